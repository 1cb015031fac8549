// The chart benchmark: the balance charts drawn offscreen, side by side in one process
// against a bare QChartView holding the same series, and the window's redraw after one
// edit.
//
//   kivo-bench-charts [--runs N] [--classes N] [--edits N]
//
// Picture: every class of a table of N classes (1,000 unless told) in one chart, as Save
// Chart... and kivo-cli chart draw it: the table read, the chart built and drawn into a
// view of the picture's size. The bare view gets the same series, the same labels and the
// same axes, built from plain arrays, and is drawn the same way. The runs alternate.
//
// Window: BalanceCharts on the same table, shown with its first page and painted, against
// the bare view with that page's series shown and painted; for reference, since the
// window has its controls above the chart.
//
// Edit: BalanceCharts on 200 classes, shown; each edit sets one limit of a class of the
// shown page through the table, and is counted until the window has redrawn (its events
// processed and its view painted). The median of the edits (100 unless told).
//
// Prints one Markdown row per figure, like bench/run.sh's summary, and exits 1 when a
// goal is missed.

#include "BenchDialogs.h"
#include "base/Progress.h"
#include "gui/app/Dialogs.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ChartData.h"
#include "gui/editor/ChartRender.h"
#include "gui/editor/ClassTable.h"
#include "store/ClassGroups.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Classes whose values differ from class to class; the slots hold the stock weapons and
// grenades.
QList<store::classrecord::Values> makeClasses(int count)
{
    QList<store::classrecord::Values> out;
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    for (int k = 1; k <= count; ++k) {
        store::classrecord::Values v;
        for (int c = 0; c < fields.size(); ++c) {
            const store::classrecord::Field& f = fields[c];
            if (f.kind == store::schema::Kind::Text)
                v[c].setText(QStringLiteral("Text %1").arg(k));
            else if (store::classrecord::isChosenSlot(f))
                v[c].setNumber(store::classrecord::isGrenadeSlot(f) ? 1 + (k + c) % 4
                                                                    : 2 + (k * c) % 9);
            else if (store::classrecord::isLimit(f))
                v[c].setNumber(50 + (k * 37 + c * 11) % 300);
            else
                v[c].setNumber(0);
        }
        v.named(u"class_num").setNumber(k);
        v.named(u"class_name").setText(QStringLiteral("Class %1").arg(k));
        out.append(std::move(v));
    }
    return out;
}

QHash<qint64, QString> names(const QStringList& list, int firstId)
{
    QHash<qint64, QString> out;
    for (int i = 0; i < list.size(); ++i)
        out.insert(firstId + i, list[i]);
    return out;
}

// The same chart as the program draws, built with Qt alone from arrays ready at hand.
QChart* bareChart(const gui::charts::ChartData& d, gui::charts::Kind kind, int first, int count,
                  const QStringList& labels)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(gui::charts::chartTitle(kind));
    if (kind == gui::charts::Kind::Weapons) {
        auto* weapons = new QScatterSeries;
        auto* grenades = new QScatterSeries;
        for (int a = 0; a < d.arms.size(); ++a)
            for (int r = first; r < first + count; ++r)
                if (!d.arms[a].inSlots[r].isEmpty())
                    (d.arms[a].grenade ? grenades : weapons)->append(r - first, a);
        chart->addSeries(weapons);
        chart->addSeries(grenades);
        auto* x = new QCategoryAxis;
        x->setStartValue(-0.5);
        for (int c = 0; c < labels.size(); ++c)
            x->append(labels[c], c + 0.5);
        x->setLabelsAngle(-90);
        x->setTruncateLabels(false);
        auto* y = new QCategoryAxis;
        y->setStartValue(-0.5);
        for (int a = 0; a < d.arms.size(); ++a)
            y->append(d.arms[a].name, a + 0.5);
        y->setReverse(true);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QScatterSeries* s : {weapons, grenades}) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        return chart;
    }
    auto* series = new QBarSeries;
    for (const gui::charts::Measure& m : d.measures(kind)) {
        auto* set = new QBarSet(m.caption);
        set->append(m.values.mid(first, count));
        series->append(set);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

// Draws the chart in a view of that size, as a window's paint does.
void draw(QChart* chart, QSize size)
{
    QChartView view(chart);
    view.resize(size);
    view.grab();
}

// Shows a window, lets it lay itself out and paints its chart view, as the first paint of
// a window does.
void showAndPaint(QWidget* window, QChartView* view)
{
    window->show();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    window->hide();
}

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int misses = 0;

void row(const QString& what, const QString& contender, double ms, double ratio,
         const QString& goal, bool ok)
{
    const QString verdict = goal.isEmpty() ? QString() : ok ? "ok" : "MISSED";
    if (!goal.isEmpty() && !ok)
        ++misses;
    std::printf("| %s | %s | %.1f ms | %s | %s | %s |\n", qPrintable(what), qPrintable(contender),
                ms, ratio > 0 ? qPrintable(QString::number(ratio, 'f', 2)) : "", qPrintable(goal),
                qPrintable(verdict));
}

// Times two ways of one job in alternation; the first is the reference.
// judged: the ratio is held against the goal; otherwise it is printed for reference.
void sideBySide(const QString& what, const QString& bareName, const QString& oursName, int runs,
                bool judged, const std::function<void()>& bare, const std::function<void()>& ours)
{
    bare();
    ours(); // a first round loads what both need (fonts, caches)
    std::vector<double> a, b;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        bare();
        a.push_back(msSince(t));
        t.restart();
        ours();
        b.push_back(msSince(t));
    }
    const double ma = median(a), mb = median(b);
    row(what, bareName, ma, 1.0, {}, true);
    row(what, oursName, mb, mb / ma, judged ? "<= 1.5" : "", mb / ma <= 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 11, classes = 1000, edits = 100;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs")
            runs = args[i + 1].toInt();
        else if (args[i] == "--classes")
            classes = args[i + 1].toInt();
        else if (args[i] == "--edits")
            edits = args[i + 1].toInt();
    }

    const QHash<qint64, QString> weapons =
        names({"Blaster", "Shotgun", "Super Shotgun", "Machinegun", "Chaingun", "Grenade Launcher",
               "Rocket Launcher", "HyperBlaster", "Railgun", "BFG10K"},
              1);
    const QHash<qint64, QString> grenades =
        names({"Hand Grenade", "Flash Grenade", "Smoke Grenade", "Cluster Grenade"}, 1);
    gui::ClassTable table;
    table.setClasses(makeClasses(classes), weapons, grenades);
    const QString many = QStringLiteral("%L1 classes").arg(classes);

    std::printf("| measurement | contender | median | ratio | goal | result |\n");
    std::printf("| --- | --- | --- | --- | --- | --- |\n");
    for (gui::charts::Kind kind :
         {gui::charts::Kind::Limits, gui::charts::Kind::Ammo, gui::charts::Kind::Weapons}) {
        const gui::charts::ChartData ready = gui::charts::readModel(table);
        const QSize size = gui::charts::pictureSize(ready, kind);
        const QStringList labels = gui::charts::axisLabels(ready.classNames, 24);
        sideBySide(
            QStringLiteral("Chart of %1, %2").arg(many, gui::charts::kindName(kind)),
            "bare QChartView, same series", "kivo chart (table read, built, drawn)", runs, true,
            [&] { draw(bareChart(ready, kind, 0, classes, labels), size); },
            [&] {
                const gui::charts::ChartData d = gui::charts::readModel(table);
                draw(gui::charts::buildChart(d, kind, {0, d.classCount(), 24}), size);
            });
    }

    // The window: its first page of the same table.
    SilentDialogs ui;
    {
        const gui::charts::ChartData ready = gui::charts::readModel(table);
        const int page = std::min(classes, gui::BalanceCharts::kPageSize);
        const QStringList labels = gui::charts::axisLabels(ready.classNames.mid(0, page), 16);
        const QSize size(1366, 640);
        sideBySide(
            QStringLiteral("Window on %1, first page").arg(many),
            QStringLiteral("bare QChartView, %1 classes").arg(page), "kivo gui::BalanceCharts",
            runs, false,
            [&] {
                QChartView view(bareChart(ready, gui::charts::Kind::Limits, 0, page, labels));
                view.resize(size);
                showAndPaint(&view, &view);
            },
            [&] {
                gui::BalanceCharts charts(ui);
                charts.resize(size.width(), size.height() + 40);
                charts.setModel(&table);
                showAndPaint(&charts, charts.view());
            });
    }

    // One edit, then the redraw, on 200 classes.
    gui::ClassTable small;
    small.setClasses(makeClasses(200), weapons, grenades);
    gui::BalanceCharts charts(ui);
    charts.resize(1366, 680);
    charts.setModel(&small);
    charts.show();
    QCoreApplication::processEvents();
    const int health = store::classrecord::indexOf(u"max_health");
    std::vector<double> times;
    for (int e = 0; e <= edits; ++e) {
        QElapsedTimer t;
        t.start();
        small.setData(small.index(e % gui::BalanceCharts::kPageSize, health), 60 + e % 200);
        QCoreApplication::processEvents();
        charts.view()->viewport()->repaint();
        if (e > 0) // the first edit is a warm-up
            times.push_back(msSince(t));
    }
    const double m = median(times);
    row("Redraw after one edit, 200 classes",
        QStringLiteral("kivo gui::BalanceCharts, %1 edits").arg(edits), m, 0, "< 50 ms", m < 50);
    return misses == 0 ? 0 : 1;
}
