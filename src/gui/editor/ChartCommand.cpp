/*
 * Draws the chart of one configuration from the store into a picture file, without a window. The
 * kind and the QApplication are checked before anything is read. Then a ClassTable is loaded,
 * readModel turns one page or all of its rows into a ChartData, and savePicture draws that. A step
 * that fails returns false at once, so classes and firstClass are set only on success.
 */
#include "gui/editor/ChartCommand.h"

#include "base/MessageText.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ChartRender.h"
#include "gui/editor/ClassTable.h"

#include <QApplication>

namespace gui {

namespace charts {

bool drawConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                       const QString& kind, int page, const QString& path,
                       const base::ProtectedFiles& protect, int* classes, int* firstClass,
                       int* pages, QString* error)
{
    Kind k = Kind::Limits;
    if (!kind.isEmpty() && !kindFromName(kind, &k)) {
        *error = QStringLiteral("There is no chart of kind '%1': the kinds are limits, ammo "
                                "and weapons.")
                     .arg(base::msgtext::shown(kind));
        return false;
    }
    // Without a QApplication, Qt Charts would end the program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *error = QStringLiteral("A chart can only be drawn by a program with a QApplication.");
        return false;
    }
    ClassTable table;
    if (!table.load(dat, ref, configName, error))
        return false;
    const int rows = table.rowCount();
    *pages = BalanceCharts::pagesOf(rows);
    // The page count is already stored here, so the caller has it even when the page is refused. A
    // configuration without classes counts as one page, so page 1 passes.
    if (page > *pages) {
        *error =
            QStringLiteral("There is no page %1 of '%2': its %3 fill %4 of %5 classes.")
                .arg(page)
                .arg(base::msgtext::shown(configName),
                     rows == 1 ? QStringLiteral("1 class") : QStringLiteral("%1 classes").arg(rows),
                     *pages == 1 ? QStringLiteral("1 page")
                                 : QStringLiteral("%1 pages").arg(*pages))
                .arg(BalanceCharts::kPageSize);
        return false;
    }
    // Page 3 starts at row (3 - 1) * 40 = 80, and firstClass becomes 81. Page 0 starts at row 0
    // and reads every row.
    const int first = page > 0 ? (page - 1) * BalanceCharts::kPageSize : 0;
    const ChartData data = readModel(table, first, page > 0 ? BalanceCharts::kPageSize : -1);
    if (!savePicture(data, k, path, protect, error, std::nullopt,
                     page > 0 ? kWindowLabelChars : kPictureLabelChars))
        return false;
    *classes = data.classCount();
    *firstClass = first + 1;
    return true;
}

} // namespace charts

} // namespace gui
