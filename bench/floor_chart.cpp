// The chart floor: a bare QChart holding the same series as kivo-cli chart's limits picture,
// drawn into an SVG file the same size. It reads the classes' names and their three limits
// with the SQLite C API in class_num order, builds the charts from those arrays and draws
// them with Qt alone: no table model, no class record, no writer beside the file.
//
//   kivo-floor-chart STORE NAME FILE [--whole]
//
// By default the classes are drawn as the program draws a picture of many: strips of 200
// side by side, one value range for all, the title and the legend on the first. --whole
// draws one chart of every class instead, which Qt Charts lays out in time that grows
// faster than the classes.

#include "BenchSqlite.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kStrip = 200;
constexpr int kPerClass = 30;

struct Classes
{
    QStringList names;
    QList<double> health, armor, speed;
};

Classes read(const char* store, const char* name)
{
    sqlite3* db = bench::openStore(store);
    sqlite3_stmt* st = bench::prepare(db, "SELECT class_name, max_health, max_armor, max_speed "
                                          "FROM classdef WHERE package_name = ?1 "
                                          "ORDER BY class_num");
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    Classes c;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        c.names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                     sqlite3_column_bytes(st, 0));
        c.health << sqlite3_column_double(st, 1);
        c.armor << sqlite3_column_double(st, 2);
        c.speed << sqlite3_column_double(st, 3);
    }
    if (rc != SQLITE_DONE)
        bench::fail(db, "select");
    sqlite3_finalize(st);
    sqlite3_close(db);
    return c;
}

QChart* chartOf(const Classes& c, int first, int count, double high, bool leading)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    if (leading)
        chart->setTitle(QStringLiteral("Health, Armor and Speed"));
    else
        chart->legend()->hide();
    auto* series = new QBarSeries;
    const std::pair<const char*, const QList<double>*> sets[] = {
        {"Max Health", &c.health}, {"Max Armor", &c.armor}, {"Max Speed", &c.speed}};
    for (const auto& [label, values] : sets) {
        auto* set = new QBarSet(QString::fromLatin1(label));
        set->append(values->mid(first, count));
        series->append(set);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(c.names.mid(first, count));
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    auto* y = new QValueAxis;
    y->setRange(0, high);
    y->applyNiceNumbers();
    if (!leading)
        y->setLabelsVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

void draw(QChart* chart, QPainter* painter, const QRectF& at)
{
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->resize(at.size());
    chart->layout()->activate();
    const QRectF source(QPointF(0, 0), at.size());
    scene.setSceneRect(source);
    scene.render(painter, at, source);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kivo-floor-chart STORE NAME FILE [--whole]\n");
        return 2;
    }
    const bool whole = argc > 4 && !std::strcmp(argv[4], "--whole");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Classes c = read(argv[1], argv[2]);
    const int n = int(c.names.size());
    double high = 1;
    for (const QList<double>* v : {&c.health, &c.armor, &c.speed})
        for (double x : *v)
            high = std::max(high, x);
    const QSize size(std::max(1000, 200 + kPerClass * n), 650);

    QFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], qPrintable(file.errorString()));
        return 1;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    if (whole || n <= kStrip) {
        draw(chartOf(c, 0, n, high, true), &painter, QRectF(QPointF(0, 0), size));
    } else {
        for (int first = 0; first < n; first += kStrip) {
            const int count = std::min(kStrip, n - first);
            const double left = first == 0 ? 0 : 200 + first * kPerClass;
            const double width = kPerClass * count + (first == 0 ? 200 : 0);
            draw(chartOf(c, first, count, high, first == 0), &painter,
                 QRectF(left, 0, width, size.height()));
        }
    }
    return painter.end() && file.flush() ? 0 : 1;
}
