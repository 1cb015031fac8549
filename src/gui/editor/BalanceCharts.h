#pragma once

#include "gui/editor/ChartData.h"
#include "gui/editor/ChartRender.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace gui {

class Dialogs;

// The balance charts of a table of classes (the overview's sorted and filtered rows): the
// limits and the ammunition limits as grouped bars, and a table of marks of who carries
// which weapon and grenade. The charts follow the model's rows and redraw after every
// change; a class is chosen by clicking its bar or mark.
class BalanceCharts : public QWidget
{
    Q_OBJECT
public:
    // Classes on one page: the names stay readable at 1366x768.
    static constexpr int kPageSize = 40;

    explicit BalanceCharts(Dialogs& ui, QWidget* parent = nullptr);
    ~BalanceCharts() override;

    // The table to draw; its roles are described in ChartData.h. Not owned.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }

    // The pages a table of rows classes fills (1 when it has none).
    static int pagesOf(int rows);

    charts::Kind kind() const;
    void setKind(charts::Kind kind);
    int page();
    int pageCount();
    void setPage(int page);

    // What is drawn, brought up to date with the model first.
    QChart* chart();
    QChartView* view() const { return m_view; }

    // The text of the tool tip at a point of the chart view: the full name of the class
    // under it and its values; empty where no class is.
    QString toolTipAt(const QPoint& viewPos);

    // The files a saved chart never replaces (the stores, kivo.ini).
    void setProtectedFiles(const base::ProtectedFiles& files) { m_protected = files; }
    // Writes the shown chart of every class of the model as an SVG or PNG file.
    // A name that does not say the picture's format (.svg, .png) is drawn in unnamedFormat,
    // or refused without one.
    bool saveChart(const QString& path, QString* error,
                   std::optional<charts::Format> unnamedFormat = std::nullopt);

    void btSaveChart_Click();
    void btPreviousPage_Click() { setPage(m_page - 1); }
    void btNextPage_Click() { setPage(m_page + 1); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

signals:
    // A bar or mark was clicked: row is the model's row of its class.
    void classClicked(int row);
    // Save Chart... wrote the picture into that file.
    void chartSaved(const QString& path);

private:
    void modelChanged();
    // The chart is brought up to date when it is asked for or shown, or, while shown, once
    // the burst of signals of a change has passed.
    void invalidate(bool anew); // anew: built anew (not updated in place), at once if shown
    void ensureCurrent();
    void refresh();      // the page read again; the chart updated in place or built anew
    void rebuildChart(); // the chart built anew from what was read
    charts::ChartData readPage();
    charts::Range shownRange() const;
    int firstRow() const { return m_page * kPageSize; }
    void connectClicks();
    void followPalette();
    int classAt(const QPoint& viewPos, int* armIndex);
    void updatePaging();

    Dialogs& m_ui;
    QPointer<QAbstractItemModel> m_model;
    base::ProtectedFiles m_protected;
    charts::ChartData m_data; // the shown page's classes
    int m_rows = 0;           // the model's rows
    bool m_dirty = true;
    bool m_built = false; // the view shows a chart of m_data
    bool m_rebuildPosted = false;
    int m_page = 0;

    QComboBox* cbChartKind = nullptr;
    QPushButton* btPreviousPage = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* btNextPage = nullptr;
    QPushButton* btSaveChart = nullptr;
    QChartView* m_view = nullptr;
};

} // namespace gui
