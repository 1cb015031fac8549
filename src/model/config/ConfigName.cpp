#include "model/config/ConfigName.h"

#include "base/Cp1252.h"

#include <QList>

namespace config {

namespace {

// What is wrong with the character, or nothing.
QString fault(char32_t c)
{
    if (c == U'\n')
        return QStringLiteral("a line break");
    if (c == U'\r')
        return QStringLiteral("a carriage return");
    // Windows-1252 leaves five bytes of 0x80-0x9F undefined; they decode to the control
    // characters of the same number.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return QStringLiteral("a control character");
    if (c > 0xFFFF || !cp1252::canEncode(QString(QChar(char16_t(c)))))
        return QStringLiteral("a character outside Windows-1252");
    return {};
}

} // namespace

bool checkName(const QString& name, QString* error)
{
    Q_ASSERT(error);
    if (name.isEmpty()) {
        *error = QStringLiteral("A configuration needs a name.");
        return false;
    }
    const QList<uint> chars = name.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QString what = fault(chars[i]);
        if (what.isEmpty())
            continue;
        *error = QStringLiteral("A configuration name cannot hold %1 (U+%2, character %3 of the "
                                "name): the class file carries the name as one line of "
                                "Windows-1252 text.")
                     .arg(what)
                     .arg(QStringLiteral("%1").arg(chars[i], 4, 16, QLatin1Char('0')).toUpper())
                     .arg(i + 1);
        return false;
    }
    return true;
}

} // namespace config
