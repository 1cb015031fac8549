#include "gui/editor/BalanceCharts.h"

#include "gui/app/Dialogs.h"
#include "gui/editor/ChartRender.h"

#include <QAbstractAxis>
#include <QAbstractItemModel>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QScatterSeries>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace gui {

namespace {

// A chart view that asks its owner what the tool tip at a point says.
class TipChartView : public QChartView
{
public:
    TipChartView(std::function<QString(const QPoint&)> tip, QWidget* parent)
        : QChartView(parent), m_tip(std::move(tip))
    {
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = m_tip(help->pos());
            if (text.isEmpty())
                QToolTip::hideText();
            else
                // Names are the user's text: shown as plain text, never as markup.
                QToolTip::showText(help->globalPos(),
                                   Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal),
                                   viewport());
            return true;
        }
        return QChartView::viewportEvent(event);
    }

private:
    std::function<QString(const QPoint&)> m_tip;
};

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

BalanceCharts::BalanceCharts(Dialogs& ui, QWidget* parent) : QWidget(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("BalanceCharts"));

    // Access keys apart from those of the overview around it (Table, Filter, Problems, Edit,
    // Set, Copy, Paste, Export).
    auto* caption = new QLabel(tr("C&hart:"), this);
    caption->setObjectName(QStringLiteral("lblChartKind"));
    cbChartKind = new QComboBox(this);
    cbChartKind->setObjectName(QStringLiteral("cbChartKind"));
    for (charts::Kind k : {charts::Kind::Limits, charts::Kind::Ammo, charts::Kind::Weapons})
        cbChartKind->addItem(charts::chartTitle(k), int(k));
    caption->setBuddy(cbChartKind);

    btPreviousPage = new QPushButton(tr("Previo&us"), this);
    btPreviousPage->setObjectName(QStringLiteral("btPreviousPage"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    btNextPage = new QPushButton(tr("&Next"), this);
    btNextPage->setObjectName(QStringLiteral("btNextPage"));
    btSaveChart = new QPushButton(tr("Sa&ve Chart..."), this);
    btSaveChart->setObjectName(QStringLiteral("btSaveChart"));

    // The view's own empty chart stands until the first model is set.
    m_view = new TipChartView([this](const QPoint& p) { return toolTipAt(p); }, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);

    auto* bar = new QHBoxLayout;
    bar->addWidget(caption);
    bar->addWidget(cbChartKind);
    bar->addStretch(1);
    bar->addWidget(btPreviousPage);
    bar->addWidget(lblPage);
    bar->addWidget(btNextPage);
    bar->addSpacing(12);
    bar->addWidget(btSaveChart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(cbChartKind, &QComboBox::currentIndexChanged, this, [this] {
        m_page = 0;
        invalidate(true);
    });
    connect(btPreviousPage, &QPushButton::clicked, this, &BalanceCharts::btPreviousPage_Click);
    connect(btNextPage, &QPushButton::clicked, this, &BalanceCharts::btNextPage_Click);
    connect(btSaveChart, &QPushButton::clicked, this, &BalanceCharts::btSaveChart_Click);
    updatePaging();
}

BalanceCharts::~BalanceCharts() = default;

void BalanceCharts::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_page = 0;
    if (model) {
        // Every change of the rows or their values redraws; the signals of one edit come
        // in a burst, so they are gathered into one redraw.
        const auto changed = [this] { modelChanged(); };
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, changed);
        connect(model, &QAbstractItemModel::columnsRemoved, this, changed);
        connect(model, &QAbstractItemModel::columnsMoved, this, changed);
        connect(model, &QObject::destroyed, this, changed);
    }
    invalidate(true);
}

charts::Kind BalanceCharts::kind() const
{
    return charts::Kind(cbChartKind->currentData().toInt());
}

void BalanceCharts::setKind(charts::Kind kind)
{
    cbChartKind->setCurrentIndex(cbChartKind->findData(int(kind)));
}

int BalanceCharts::page()
{
    ensureCurrent();
    return m_page;
}

int BalanceCharts::pageCount()
{
    ensureCurrent();
    return pagesOf(m_rows);
}

int BalanceCharts::pagesOf(int rows)
{
    return std::max(1, (rows + kPageSize - 1) / kPageSize);
}

void BalanceCharts::setPage(int page)
{
    ensureCurrent();
    page = std::clamp(page, 0, pagesOf(m_rows) - 1);
    if (page == m_page)
        return;
    m_page = page;
    invalidate(true);
}

QChart* BalanceCharts::chart()
{
    ensureCurrent();
    return m_view->chart();
}

void BalanceCharts::ensureCurrent()
{
    if (m_dirty)
        refresh();
}

void BalanceCharts::showEvent(QShowEvent* event)
{
    // A chart is laid out for the size of its view: a hidden window builds none, and
    // builds the one it shows here, once, at its size.
    ensureCurrent();
    QWidget::showEvent(event);
}

void BalanceCharts::modelChanged()
{
    invalidate(false);
}

void BalanceCharts::invalidate(bool anew)
{
    m_dirty = true;
    if (!isVisible())
        return;
    if (anew) {
        // A choice of the user's (another kind, another page) shows at once.
        m_built = false;
        refresh();
        return;
    }
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rebuildPosted = false;
            if (m_dirty)
                refresh();
        },
        Qt::QueuedConnection);
}

charts::ChartData BalanceCharts::readPage()
{
    // Only the shown page is read: an edit costs the same on forty classes as on thirty
    // thousand.
    m_rows = m_model ? m_model->rowCount() : 0;
    m_page = std::clamp(m_page, 0, pagesOf(m_rows) - 1);
    return m_model ? charts::readModel(*m_model, firstRow(), kPageSize) : charts::ChartData{};
}

charts::Range BalanceCharts::shownRange() const
{
    return {0, m_data.classCount(), charts::kWindowLabelChars};
}

void BalanceCharts::refresh()
{
    // An edit of a value is the common change: its bar takes the new value in place,
    // which costs a fraction of a chart built and laid out anew.
    const int shownPage = m_page;
    charts::ChartData fresh = readPage();
    m_dirty = false;
    if (m_built && m_page == shownPage && fresh.classCount() == m_data.classCount() &&
        charts::updateValues(m_view->chart(), m_data, fresh, kind(), shownRange())) {
        m_data = std::move(fresh);
        updatePaging();
        return;
    }
    m_data = std::move(fresh);
    rebuildChart();
}

void BalanceCharts::rebuildChart()
{
    m_built = true;
    QChart* old = m_view->chart();
    m_view->setChart(charts::buildChart(m_data, kind(), shownRange()));
    delete old;
    followPalette();
    connectClicks();
    updatePaging();
}

void BalanceCharts::followPalette()
{
    // The chart in the window's colours, a dark palette too; the saved pictures keep their
    // own light ones, as kivo-cli draws them.
    QChart* c = m_view->chart();
    if (!c)
        return;
    const QPalette p = palette();
    c->setBackgroundBrush(p.brush(QPalette::Base));
    c->setPlotAreaBackgroundVisible(false);
    c->setTitleBrush(p.brush(QPalette::Text));
    c->legend()->setLabelColor(p.color(QPalette::Text));
    QColor grid = p.color(QPalette::Text);
    grid.setAlphaF(0.2);
    for (QAbstractAxis* axis : c->axes()) {
        axis->setLabelsColor(p.color(QPalette::Text));
        axis->setTitleBrush(p.brush(QPalette::Text));
        axis->setLinePenColor(p.color(QPalette::Mid));
        axis->setGridLineColor(grid);
    }
}

void BalanceCharts::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

void BalanceCharts::connectClicks()
{
    for (QAbstractSeries* s : m_view->chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            connect(bars, &QBarSeries::clicked, this,
                    [this](int index, QBarSet*) { emit classClicked(firstRow() + index); });
        else if (auto* marks = qobject_cast<QScatterSeries*>(s))
            connect(marks, &QScatterSeries::clicked, this, [this](const QPointF& p) {
                emit classClicked(firstRow() + int(std::lround(p.x())));
            });
    }
}

void BalanceCharts::updatePaging()
{
    const int first = firstRow();
    lblPage->setText(m_rows == 0 ? tr("No classes")
                                 : tr("Classes %1-%2 of %3")
                                       .arg(first + 1)
                                       .arg(first + m_data.classCount())
                                       .arg(m_rows));
    btPreviousPage->setEnabled(m_page > 0);
    btNextPage->setEnabled(m_page + 1 < pagesOf(m_rows));
    // Paging is there only when the classes do not fit one page.
    const bool paged = pagesOf(m_rows) > 1;
    btPreviousPage->setVisible(paged);
    btNextPage->setVisible(paged);
}

int BalanceCharts::classAt(const QPoint& viewPos, int* armIndex)
{
    *armIndex = -1;
    QChart* c = chart();
    if (c->series().isEmpty())
        return -1;
    const QPointF at = c->mapFromScene(m_view->mapToScene(viewPos));
    const QRectF plot = c->plotArea();
    // Inside the plot, or below it where the names stand.
    if (at.x() < plot.left() || at.x() > plot.right() || at.y() < plot.top())
        return -1;
    const QPointF value = c->mapToValue(at, c->series().first());
    const int index = int(std::floor(value.x() + 0.5));
    if (index < 0 || index >= m_data.classCount())
        return -1;
    if (kind() == charts::Kind::Weapons && at.y() <= plot.bottom()) {
        const int arm = int(std::floor(value.y() + 0.5));
        if (arm >= 0 && arm < m_data.arms.size())
            *armIndex = arm;
    }
    return index;
}

QString BalanceCharts::toolTipAt(const QPoint& viewPos)
{
    int arm = -1;
    const int index = classAt(viewPos, &arm);
    if (index < 0)
        return {};
    QStringList lines{m_data.classNames[index]};
    if (kind() == charts::Kind::Weapons) {
        if (arm >= 0) {
            const charts::Arm& a = m_data.arms[arm];
            lines << (a.inSlots[index].isEmpty()
                          ? tr("%1: not carried").arg(a.name)
                          : tr("%1: %2").arg(a.name, a.inSlots[index].join(", ")));
        }
    } else {
        for (const charts::Measure& m : m_data.measures(kind()))
            lines << tr("%1: %2").arg(m.caption, number(m.values[index]));
    }
    return lines.join(QLatin1Char('\n'));
}

bool BalanceCharts::saveChart(const QString& path, QString* error,
                              std::optional<charts::Format> unnamedFormat)
{
    // The picture holds every class of the table, not only the shown page.
    const charts::ChartData all = m_model ? charts::readModel(*m_model) : charts::ChartData{};
    return charts::savePicture(all, kind(), path, m_protected, error, unnamedFormat);
}

void BalanceCharts::btSaveChart_Click()
{
    QString chosen;
    const QString path = withFilterSuffix(
        m_ui.saveFileName(tr("SVG Picture (*.svg);;PNG Picture (*.png)"), &chosen), chosen);
    if (path.isEmpty())
        return;
    Hourglass busy(m_ui);
    QString error;
    // A pipe or a file picked without a suffix of its own takes the format of the filter chosen.
    const bool png = filterSuffix(chosen) == QLatin1String(".png");
    const bool saved = saveChart(path, &error, png ? charts::Format::Png : charts::Format::Svg);
    busy.release();
    if (!saved)
        m_ui.message(error);
    else
        emit chartSaved(path);
}

} // namespace gui
