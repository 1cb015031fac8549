#include "model/editor/OverviewClipboard.h"
#include "base/MessageText.h"
#include "model/editor/OverviewText.h"
#include "store/ValueText.h"

namespace overview {

QList<QStringList> tableCells(const OverviewModel& model, const QList<int>& rows,
                              const QList<int>& columns)
{
    QList<QStringList> out;
    QStringList header;
    for (int c : columns)
        header.append(guardedCell(overview::columns()[c].caption));
    out.append(header);
    for (int r : rows) {
        QStringList line;
        line.reserve(columns.size());
        // A name such as "=HYPERLINK(...)" must reach the spreadsheet as a name, not a formula.
        for (int c : columns) {
            const QString text = model.cellText(r, c);
            line.append(overview::columns()[c].type == ColumnType::Number ? text
                                                                          : guardedCell(text));
        }
        out.append(line);
    }
    return out;
}

QString copyText(const OverviewModel& model, const QList<int>& rows, const QList<int>& columns)
{
    return tabText(tableCells(model, rows, columns));
}

QByteArray csvFile(const OverviewModel& model, const QList<int>& rows, const QList<int>& columns)
{
    return csvBytes(tableCells(model, rows, columns));
}

bool pasteCells(const OverviewModel& model, const QString& text, const QList<int>& targetRows,
                QList<OverviewModel::CellValue>* cells, QString* error)
{
    cells->clear();
    QList<QStringList> lines;
    QString why;
    if (!parseTabText(text, &lines, &why)) {
        *error = QStringLiteral("The pasted text cannot be read: %1.").arg(why);
        return false;
    }
    if (lines.isEmpty()) {
        *error = QStringLiteral("There is nothing to paste: the clipboard holds no text.");
        return false;
    }
    // Copy's own guard comes off, so a text copied and pasted back is the text it was.
    for (QStringList& line : lines)
        for (QString& cell : line)
            cell = unguardedCell(cell);

    // The header line says which column each cell goes to.
    const QStringList& header = lines.first();
    QList<int> columnOf;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const int c = indexOf(header[i]);
        if (c < 0) {
            *error = QStringLiteral("The pasted text must begin with a line naming its columns, "
                                    "as Copy writes it: \"%1\" (cell %2 of its first line) is "
                                    "not a column of the overview.")
                         .arg(msgtext::shown(header[i]))
                         .arg(i + 1);
            return false;
        }
        if (columnOf.contains(c)) {
            *error = QStringLiteral("The pasted text names the column \"%1\" twice.")
                         .arg(columns()[c].caption);
            return false;
        }
        columnOf.append(c);
    }
    const qsizetype rows = lines.size() - 1;
    if (rows == 0) {
        *error = QStringLiteral("The pasted text holds no class below its line of columns.");
        return false;
    }
    if (rows != targetRows.size() && rows != 1) {
        *error = QStringLiteral("The pasted text holds %1 classes and %2 are selected: select as "
                                "many classes as it holds, or paste one class onto every "
                                "selected class.")
                     .arg(rows)
                     .arg(targetRows.size());
        return false;
    }

    for (int t = 0; t < targetRows.size(); ++t) {
        const int line = rows == 1 ? 1 : t + 1;
        const QStringList& cellsOfLine = lines[line];
        const int target = targetRows[t];
        const QString className = model.className(target);
        const QString who =
            QStringLiteral("class %1%2")
                .arg(valuetext::toText(schema::Kind::Int16, model.classNumber(target)),
                     className.isEmpty()
                         ? QString()
                         : QStringLiteral(" \"%1\"").arg(msgtext::shown(className)));
        if (cellsOfLine.size() != header.size()) {
            *error = QStringLiteral("Row %1 of the pasted text (for %2) has %3 cells, and its "
                                    "line of columns names %4.")
                         .arg(line)
                         .arg(who)
                         .arg(cellsOfLine.size())
                         .arg(header.size());
            return false;
        }
        for (qsizetype i = 0; i < header.size(); ++i) {
            // A cell that reads as the class shows it changes nothing: a name that two
            // entries carry stays the entry the class holds.
            if (cellsOfLine[i] == model.cellText(target, columnOf[i]))
                continue;
            QVariant value;
            if (!model.parseCell(columnOf[i], cellsOfLine[i], &value, &why)) {
                *error = QStringLiteral("Row %1 of the pasted text (for %2), column \"%3\": "
                                        "\"%4\" cannot be stored: %5.")
                             .arg(line)
                             .arg(who, columns()[columnOf[i]].caption,
                                  msgtext::shown(cellsOfLine[i]), why);
                return false;
            }
            // The value in the form of EditRole: a slot's identifier, a set's bits. Texts stay
            // texts and are converted again when stored, as typed text is.
            const ColumnType type = columns()[columnOf[i]].type;
            const bool asText = type == ColumnType::Text || type == ColumnType::Number;
            cells->append({target, columnOf[i], asText ? QVariant(cellsOfLine[i]) : value});
        }
    }
    return true;
}

} // namespace overview
