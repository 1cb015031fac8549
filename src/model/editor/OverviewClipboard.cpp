/*
 * Turns chosen rows and columns of the overview into cells for Copy and for a CSV file, and turns
 * pasted text back into values for the model's cells. A paste is split into lines, freed of Copy's
 * guard and then read in one of two ways: by column captions onto the selected classes, or as a
 * plain block from the current cell. Both ways end in pasteCell(), which checks a cell and adds it
 * to the list. The model is only read here; storing the list is left to the caller, who should use
 * it only when pasteCells() returns true, since a failure can leave it partly filled.
 */
#include "model/editor/OverviewClipboard.h"
#include "base/MessageText.h"
#include "model/editor/Captions.h"
#include "model/editor/OverviewText.h"
#include "store/ValueText.h"

#include <QCoreApplication>

#include <algorithm>

namespace model {

namespace overview {

QList<QStringList> tableCells(const OverviewModel& model, const QList<int>& rows,
                              const QList<int>& columns)
{
    QList<QStringList> out;
    QStringList header;
    // The line of captions is written even when no row is chosen. It holds the untranslated
    // captions of columns(), by which namesColumns() recognises the text when it is pasted back.
    for (int c : columns)
        header.append(guardedCell(overview::columns()[c].caption));
    out.append(header);
    for (int r : rows) {
        QStringList line;
        line.reserve(columns.size());
        // A name such as "=HYPERLINK(...)" must reach the spreadsheet as a name, not a formula.
        for (int c : columns) {
            const QString text = model.cellText(r, c);
            // Only a number column's text goes out as it stands; every other type, a slot or a set
            // included, is guarded like a name.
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

namespace {

// "class 3 \"Scout\"", for messages.
QString classWho(const OverviewModel& model, int row)
{
    // A class without a name is called by its number alone, "class 3", with no empty quotes after
    // it.
    const QString className = model.className(row);
    return QCoreApplication::translate("model::overview", "class %1%2")
        .arg(store::valuetext::toText(store::schema::Kind::Int16, model.classNumber(row)),
             className.isEmpty() ? QString()
                                 : QCoreApplication::translate("model::overview", " \"%1\"")
                                       .arg(base::msgtext::shown(className)));
}

// One pasted cell for a class's column: nothing when it reads as the class shows it already
// (a name that two entries carry stays the entry the class holds), else its value.
bool pasteCell(const OverviewModel& model, int line, int row, int column, const QString& text,
               QList<OverviewModel::CellValue>* cells, QString* error)
{
    // Compared before parsing, so an unchanged cell adds no change, and its text cannot make the
    // paste fail even if parseCell() would refuse it.
    if (text == model.cellText(row, column))
        return true;
    QVariant value;
    QString why;
    // Text and number columns are parsed too, although their value is not used below: a text that
    // does not fit is refused here, with its row and column named, before anything is stored.
    if (!model.parseCell(column, text, &value, &why)) {
        *error = QCoreApplication::translate(
                     "model::overview", "Row %1 of the pasted text (for %2), column \"%3\": \"%4\" "
                                        "cannot be stored: %5.")
                     .arg(line)
                     .arg(classWho(model, row), captions::shown(columns()[column].caption),
                          base::msgtext::shown(text), why);
        return false;
    }
    // The value in the form of EditRole: a slot's identifier, a set's bits. Texts stay texts
    // and are converted again when stored, as typed text is.
    const ColumnType type = columns()[column].type;
    const bool asText = type == ColumnType::Text || type == ColumnType::Number;
    cells->append({row, column, asText ? QVariant(text) : value});
    return true;
}

// Lines of the column captions Copy writes: every cell of the first line names a column.
bool namesColumns(const QStringList& line)
{
    // A single cell that is no caption makes the whole line values: "Max Armor" beside "50" is
    // read as a block, not as a line of columns.
    return std::all_of(line.begin(), line.end(), [](const QString& c) { return indexOf(c) >= 0; });
}

// Pastes lines under a line of captions: the captions choose the columns, in whatever order they
// come, and targetRows the classes. The current cell plays no part. The first line must have
// passed namesColumns().
bool pasteCaptioned(const OverviewModel& model, const QList<QStringList>& lines,
                    const QList<int>& targetRows, QList<OverviewModel::CellValue>* cells,
                    QString* error)
{
    // The header line says which column each cell goes to.
    const QStringList& header = lines.first();
    QList<int> columnOf;
    for (const QString& caption : header) {
        // Not negative, since namesColumns() has found every caption of this line; columns()[c]
        // below relies on that.
        const int c = indexOf(caption);
        // A column named twice would give one cell of a class two values, with nothing to say
        // which one counts.
        if (columnOf.contains(c)) {
            *error = QCoreApplication::translate("model::overview",
                                                 "The pasted text names the column \"%1\" twice.")
                         .arg(captions::shown(columns()[c].caption));
            return false;
        }
        columnOf.append(c);
    }
    // The line of captions is not a class, so it is taken off the count.
    const qsizetype rows = lines.size() - 1;
    if (rows == 0) {
        *error = QCoreApplication::translate(
            "model::overview", "The pasted text holds no class below its line of columns.");
        return false;
    }
    // Three lines need three selected classes and go to them in order; three lines onto two are
    // refused rather than cut short. One line fits any number of classes.
    if (rows != targetRows.size() && rows != 1) {
        *error = QCoreApplication::translate(
                     "model::overview",
                     "The pasted text holds %1 classes and %2 are selected: select as "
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
        // Each line is measured before its cells are read, because the loop below indexes it by
        // the header's length.
        if (cellsOfLine.size() != header.size()) {
            *error =
                QCoreApplication::translate(
                    "model::overview", "Row %1 of the pasted text (for %2) has %3 cells, and its "
                                       "line of columns names %4.")
                    .arg(line)
                    .arg(classWho(model, target))
                    .arg(cellsOfLine.size())
                    .arg(header.size());
            return false;
        }
        for (qsizetype i = 0; i < header.size(); ++i)
            if (!pasteCell(model, line, target, columnOf[i], cellsOfLine[i], cells, error))
                return false;
    }
    return true;
}

// A block of values as a spreadsheet pastes it: from the current cell to the right and down,
// in the order the table shows; one line onto several selected classes fills each of them.
bool pasteBlock(const OverviewModel& model, const QList<QStringList>& lines,
                const PasteTarget& target, QList<OverviewModel::CellValue>* cells, QString* error)
{
    // The first line sets the width for all; pasteCells() has made sure that there is one.
    const qsizetype width = lines.first().size();
    for (qsizetype l = 1; l < lines.size(); ++l)
        if (lines[l].size() != width) {
            *error =
                QCoreApplication::translate(
                    "model::overview", "Row %1 of the pasted text has %2 cells, and its first row "
                                       "has %3: a block to paste has as many cells in each row.")
                    .arg(l + 1)
                    .arg(lines[l].size())
                    .arg(width);
            return false;
        }
    // Places in the shown order, not the model's own numbers, so that a step to the right or down
    // lands on the next column or class of the lists in target. A current cell that is not among
    // them gives -1.
    const qsizetype firstColumn = target.shownColumns.indexOf(target.currentColumn);
    const qsizetype firstRow = target.shownRows.indexOf(target.currentRow);
    if (firstColumn < 0 || firstRow < 0) {
        *error = QCoreApplication::translate("model::overview",
                                             "Choose the cell the pasted text begins at.");
        return false;
    }
    // The block is never clipped. With five columns shown and the current one at index 3, a block
    // three wide would end at 6, past 5, and the message says that 2 are left.
    if (firstColumn + width > target.shownColumns.size()) {
        *error =
            QCoreApplication::translate(
                "model::overview", "The pasted text is %1 columns wide, and the table shows %2 "
                                   "from the current cell to its right edge.")
                .arg(width)
                .arg(target.shownColumns.size() - firstColumn);
        return false;
    }
    QList<int> rows;
    // The current cell then gives only the column to begin at; the classes filled are the selected
    // ones, wherever they stand. With one class selected or none, the line goes to the current
    // row.
    if (lines.size() == 1 && target.selectedRows.size() > 1) {
        rows = target.selectedRows;
    } else {
        // With ten classes shown and the current one at index 8, four lines would reach 12, so the
        // paste is refused and the message says 2.
        if (firstRow + lines.size() > target.shownRows.size()) {
            *error = QCoreApplication::translate(
                         "model::overview", "The pasted text holds %1 rows, and the table shows %2 "
                                            "classes from the current one down.")
                         .arg(lines.size())
                         .arg(target.shownRows.size() - firstRow);
            return false;
        }
        rows = target.shownRows.mid(firstRow, lines.size());
    }
    for (int t = 0; t < rows.size(); ++t) {
        // Counted from 0 here, as there is no line of captions; pasteCell() gets line + 1 for its
        // message.
        const int line = lines.size() == 1 ? 0 : t;
        for (qsizetype i = 0; i < width; ++i)
            if (!pasteCell(model, line + 1, rows[t], target.shownColumns[firstColumn + i],
                           lines[line][i], cells, error))
                return false;
    }
    return true;
}

} // namespace

bool pasteCells(const OverviewModel& model, const QString& text, const PasteTarget& target,
                QList<OverviewModel::CellValue>* cells, QString* error)
{
    // Emptied first, so no values of an earlier paste are left when this one fails.
    cells->clear();
    QList<QStringList> lines;
    QString why;
    if (!parseTabText(text, &lines, &why)) {
        *error =
            QCoreApplication::translate("model::overview", "The pasted text cannot be read: %1.")
                .arg(why);
        return false;
    }
    if (lines.isEmpty()) {
        *error = QCoreApplication::translate(
            "model::overview", "There is nothing to paste: the clipboard holds no text.");
        return false;
    }
    // Copy's own guard comes off, so a text copied and pasted back is the text it was.
    for (QStringList& line : lines)
        for (QString& cell : line)
            cell = unguardedCell(cell);
    // Asked only after the guard is off, because tableCells() guards the captions as well and a
    // guarded one might not be recognised.
    if (namesColumns(lines.first()))
        return pasteCaptioned(model, lines, target.selectedRows, cells, error);
    return pasteBlock(model, lines, target, cells, error);
}

} // namespace overview

} // namespace model
