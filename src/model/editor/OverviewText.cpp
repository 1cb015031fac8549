/*
 * Turns rows of cells into tab-separated or comma-separated text and reads the tab-separated form
 * back. Both writers go through joined(), which they call with a different separator, line end and
 * set of characters that force quotes. Guarding a text against being taken as a formula is a
 * separate step that neither the writers nor the parser perform: it works on a single cell, before
 * writing or after reading. Nothing is remembered between calls.
 */
#include "model/editor/OverviewText.h"

#include <QCoreApplication>

namespace model {

namespace overview {
namespace {

// The specials must include the separator, the quote and the line breaks, or a cell holding one
// would be split when read back. For the clipboard form a"b becomes "a""b", while a,b stays bare.
QString quotedIfNeeded(const QString& cell, QStringView specials)
{
    bool quote = false;
    for (QChar c : cell)
        if (specials.contains(c)) {
            quote = true;
            break;
        }
    if (!quote)
        return cell;
    QString out = cell;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The line end follows every row, the last one too, so even a row without cells gives a line.
QString joined(const QList<QStringList>& rows, QChar separator, QStringView specials,
               const QString& lineEnd)
{
    QString out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += separator;
            out += quotedIfNeeded(row[i], specials);
        }
        out += lineEnd;
    }
    return out;
}

// Whether a spreadsheet would read the text, behind any leading "'"s, as a formula.
bool readAsFormula(QStringView text)
{
    // Skipping the apostrophes makes '=1 count as well: it is guarded to ''=1, and taking one off
    // gives '=1 back. An empty text, or one of apostrophes alone, is no formula.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    return i < text.size() && QStringView(u"=+-@\t\r").contains(text[i]);
}

} // namespace

QString guardedCell(const QString& text)
{
    return readAsFormula(text) ? QLatin1Char('\'') + text : text;
}

QString unguardedCell(const QString& cell)
{
    // The rest is tested without its first apostrophe: '=1 gives =1, but 'tis stays whole because
    // t starts no formula.
    if (cell.startsWith(QLatin1Char('\'')) && readAsFormula(QStringView(cell).mid(1)))
        return cell.mid(1);
    return cell;
}

QString tabText(const QList<QStringList>& rows)
{
    return joined(rows, QLatin1Char('\t'), u"\t\r\n\"", QStringLiteral("\n"));
}

bool parseTabText(const QString& text, QList<QStringList>* rows, QString* error)
{
    rows->clear();
    QStringList row;
    QString cell;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool cellStarted = false; // the current line has a cell (even an empty one)
    auto endCell = [&] {
        row.append(cell);
        cell.clear();
    };
    auto endLine = [&] {
        endCell();
        rows->append(row);
        row.clear();
        cellStarted = false;
        ++line;
    };
    while (i < n) {
        const QChar c = text[i];
        // A quote opens a quoted cell only as the cell's first character, so a"b keeps its quote.
        // The flag is needed besides isEmpty() because a closed quoted cell may itself be empty.
        if (c == QLatin1Char('"') && cell.isEmpty() && !cellStarted) {
            // A quoted cell: up to the quote that is not doubled.
            const int startLine = line;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Only "\n" counts here, so that a "\r\n" inside quotes adds one line and not two.
                if (text[i] == QLatin1Char('\n'))
                    ++line;
                cell += text[i++];
            }
            if (!closed) {
                *error = QCoreApplication::translate(
                             "model::overview",
                             "the quoted cell that begins on line %1 has no closing quote")
                             .arg(startLine);
                return false;
            }
            // Text between the closing quote and the next separator joins the same cell: "a"b is
            // read as ab.
            cellStarted = true;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            // The row is no longer empty after this, so a text ending in a tab still gets its
            // last, empty cell.
            endCell();
            cellStarted = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            i += (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            endLine();
            continue;
        }
        cell += c;
        cellStarted = true;
        ++i;
    }
    // Text that does not end with a line break still ends its last line.
    if (cellStarted || !cell.isEmpty() || !row.isEmpty())
        endLine();
    return true;
}

QByteArray csvBytes(const QList<QStringList>& rows)
{
    return joined(rows, QLatin1Char(','), u",\"\r\n", QStringLiteral("\r\n")).toUtf8();
}

} // namespace overview

} // namespace model
