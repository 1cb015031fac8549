/*
 * Makes outside text fit for a message in a single pass: escapeInto() joins surrogate pairs into
 * code points, asks needsEscape() about each one, and either copies it or hands it to
 * appendEscape(). The public functions differ in the limit they pass and in whether a cut is
 * marked with an ellipsis. No state is kept between calls.
 */
#include "base/MessageText.h"
#include "base/Cp1252.h"

#include <QDir>

namespace base {

namespace msgtext {

namespace {

const QChar kEllipsis(0x2026);

bool needsEscape(char32_t u)
{
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return true;
    const QChar::Category c = QChar::category(u);
    // Only an unpaired half arrives as a surrogate, because escapeInto() joins valid pairs first.
    return c == QChar::Other_Format || c == QChar::Separator_Line ||
           c == QChar::Separator_Paragraph || c == QChar::Other_Surrogate;
}

void appendEscape(QString& out, char32_t u)
{
    switch (u) {
    case '\t':
        out += QLatin1String("\\t");
        return;
    case '\n':
        out += QLatin1String("\\n");
        return;
    case '\r':
        out += QLatin1String("\\r");
        return;
    default:
        break;
    }
    if (u < 0x100)
        out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
    else if (u < 0x10000)
        out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\U%1").arg(uint(u), 8, 16, QLatin1Char('0'));
}

// Escapes the first `limit` characters of text (a surrogate pair counts as one and is never
// split); true when text was longer.
bool escapeInto(QString& out, const QString& text, qsizetype limit)
{
    // Counts source characters, not output: 256 escape characters (U+001B) pass the limit of 256
    // and become 1024 characters.
    qsizetype taken = 0;
    qsizetype i = 0;
    for (; i < text.size() && taken < limit; ++taken) {
        char32_t u = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (needsEscape(u))
            appendEscape(out, u);
        else
            out += QStringView(text).mid(i, width);
        i += width;
    }
    return i < text.size();
}

} // namespace

QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    escapeInto(out, text, text.size());
    return out;
}

QString shown(const QString& text)
{
    QString out;
    out.reserve(qMin(text.size(), kMaxShown) + 1);
    if (escapeInto(out, text, kMaxShown))
        out += kEllipsis;
    return out;
}

QString shown(const QByteArray& cp1252Bytes)
{
    // One character a byte: only what is shown is decoded, however long the line.
    const bool cut = cp1252Bytes.size() > kMaxShown;
    // At most kMaxShown characters reach the inner call, so it adds no ellipsis itself; a line of
    // 300 bytes gets exactly one, below.
    QString out = shown(cp1252::decode(cut ? cp1252Bytes.left(kMaxShown) : cp1252Bytes));
    if (cut)
        out += kEllipsis;
    return out;
}

QString shownPath(const QString& path)
{
    return shown(QDir::toNativeSeparators(path));
}

} // namespace msgtext

} // namespace base
