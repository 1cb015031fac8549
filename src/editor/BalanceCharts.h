#pragma once

#include "editor/ChartData.h"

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

    charts::Kind kind() const;
    void setKind(charts::Kind kind);
    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);

    // What is drawn, brought up to date with the model first.
    const charts::ChartData& chartData();
    QChart* chart();
    QChartView* view() const { return m_view; }

    // The text of the tool tip at a point of the chart view: the full name of the class
    // under it and its values; empty where no class is.
    QString toolTipAt(const QPoint& viewPos);

    // Writes the shown chart of every class of the model as an SVG or PNG file.
    bool saveChart(const QString& path, QString* error);

    void btSaveChart_Click();
    void btPreviousPage_Click() { setPage(m_page - 1); }
    void btNextPage_Click() { setPage(m_page + 1); }

signals:
    // A bar or mark was clicked: row is the model's row of its class.
    void classClicked(int row);

private:
    void modelChanged();
    void rebuild();
    void connectClicks();
    int classAt(const QPoint& viewPos, int* armIndex);
    void updatePaging();

    Dialogs& m_ui;
    QPointer<QAbstractItemModel> m_model;
    charts::ChartData m_data;
    bool m_dirty = true;
    bool m_rebuildPosted = false;
    int m_page = 0;

    QComboBox* cbChartKind = nullptr;
    QPushButton* btPreviousPage = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* btNextPage = nullptr;
    QPushButton* btSaveChart = nullptr;
    QChartView* m_view = nullptr;
};
