// The class overview's benchmark: frmOverview on a large configuration, against the floor of a
// bare QTableView over a QSqlQueryModel of the same rows and columns.
//
//   kivo-bench-overview show floor    --data-dir DIR --config NAME
//   kivo-bench-overview show floor-all --data-dir DIR --config NAME
//   kivo-bench-overview show overview --data-dir DIR --config NAME
//   kivo-bench-overview loaded floor|overview --data-dir DIR --config NAME
//   kivo-bench-overview ops           --data-dir DIR --config NAME [--count N]
//
// show builds the window, shows it, waits for its first paint and ends: hyperfine times the
// whole process; floor-all reads every row of its query model before the view is shown (the
// floor of the overview with every class read). loaded does the same, then reads every row (the
// floor fetches every row of its query model, the overview reads every class) before it ends, for
// the peak memory. ops opens the overview, waits until every class is read and prints the time that
// took, then the median of N (20 unless told) sorts by a number column, each in the other direction
// than the last, and of N scrolls between the first and the last row, each counted until
// the table has painted.

#include "BenchDialogs.h"
#include "base/Progress.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "gui/editor/frmOverview.h"
#include "model/editor/OverviewColumns.h"
#include "model/editor/OverviewModel.h"
#include "model/editor/OverviewStore.h"
#include "store/ClassRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <vector>

namespace {

// KIVO_BENCH_TRACE=1 prints the time since main() began at each step, with the CPU time of
// the process so far.
QElapsedTimer sinceStart;
void trace(const char* step)
{
    static const bool on = qEnvironmentVariableIsSet("KIVO_BENCH_TRACE");
    if (!on)
        return;
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    std::fprintf(stderr, "%8.2f ms  user %6.2f  sys %6.2f  %s\n",
                 double(sinceStart.nsecsElapsed()) / 1e6, ms(use.ru_utime), ms(use.ru_stime), step);
}

// The offscreen platform's note on every shown window is noise here.
QtMessageHandler previous = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (previous)
        previous(type, context, text);
}

class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Runs the event loop until the widget has painted once more.
bool waitForPaint(QWidget* w)
{
    PaintWatch watch;
    w->installEventFilter(&watch);
    w->update();
    QElapsedTimer t;
    t.start();
    while (watch.paints == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&watch);
    return watch.paints > 0;
}

bool showAndPaint(QWidget* w)
{
    PaintWatch watch;
    w->installEventFilter(&watch);
    w->show();
    QElapsedTimer t;
    t.start();
    while (watch.paints == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&watch);
    return watch.paints > 0;
}

// In show mode a painted window ends the process at once: its teardown is not part of
// showing it.
[[noreturn]] void done(bool ok)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

struct Args
{
    QString mode, window, dataDir, config;
    int count = 20;
};

bool parse(const QStringList& a, Args* out)
{
    if (a.size() < 2)
        return false;
    out->mode = a[1];
    int i = 2;
    if (out->mode != QLatin1String("ops")) {
        if (a.size() < 3)
            return false;
        out->window = a[2];
        i = 3;
    }
    for (; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--data-dir") && i + 1 < a.size())
            out->dataDir = a[++i];
        else if (a[i] == QLatin1String("--config") && i + 1 < a.size())
            out->config = a[++i];
        else if (a[i] == QLatin1String("--count") && i + 1 < a.size())
            out->count = a[++i].toInt();
        else
            return false;
    }
    return !out->dataDir.isEmpty() && !out->config.isEmpty() && out->count > 0;
}

// The floor: the rows the overview reads, read by Qt's own query model into Qt's own view, in
// a window of the overview's size. The model fetches the rows as the view needs them, or, with
// all, every row before the view is shown.
int floor(const Args& a, bool loaded, bool all)
{
    // The columns the overview reads: those it shows, and the few its problems need.
    QStringList columns;
    for (int f : model::overview::ClassRows::fields())
        columns.append(store::classrecord::fields()[f].name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(a.dataDir + QStringLiteral("/kivo_dat.mdb"));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? ORDER BY class_num")
                  .arg(columns.join(QStringLiteral(", "))));
    q.addBindValue(a.config);
    if (!q.exec())
        return 1;
    QSqlQueryModel model;
    model.setQuery(std::move(q));
    // floor-all: every row read before the view is shown.
    if (all)
        while (model.canFetchMore())
            model.fetchMore();
    QTableView view;
    view.setWindowTitle(QStringLiteral("floor"));
    view.setModel(&model);
    view.resize(1180, 640);
    trace("floor model");
    const bool painted = showAndPaint(&view);
    trace("painted");
    if (!loaded)
        done(painted);
    while (model.canFetchMore())
        model.fetchMore();
    std::printf("floor rows %d\n", model.rowCount());
    done(painted && model.rowCount() > 0);
}

struct Overview
{
    SilentDialogs dialogs;
    std::unique_ptr<gui::Module1> m;
    std::unique_ptr<gui::frmOverview> w;

    bool open(const Args& a)
    {
        m = std::make_unique<gui::Module1>(a.dataDir);
        m->ui = &dialogs;
        QString error;
        if (!m->openStores(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        trace("stores open");
        m->CurrentConfig = a.config;
        w = std::make_unique<gui::frmOverview>(*m);
        trace("window built");
        const bool ok = w->Form_Load();
        trace("window loaded");
        return ok;
    }
    bool readAll()
    {
        QElapsedTimer t;
        t.start();
        while (!w->model()->isComplete() && t.elapsed() < 60000)
            QCoreApplication::processEvents();
        return w->model()->isComplete() && !dialogs.failed;
    }
};

int overviewShow(const Args& a, bool loaded)
{
    Overview o;
    if (!o.open(a))
        return 1;
    const bool painted = showAndPaint(o.w.get());
    trace("painted");
    if (!loaded)
        done(painted && !o.dialogs.failed);
    const bool read = o.readAll();
    trace("every class read, the problems listed");
    std::printf("overview rows %d\n", o.w->model()->rowCount());
    done(painted && read);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int ops(const Args& a)
{
    Overview o;
    QElapsedTimer t;
    t.start();
    if (!o.open(a) || !showAndPaint(o.w.get()) || !o.readAll())
        return 1;
    const double readMs = double(t.nsecsElapsed()) / 1e6;
    auto* table = o.w->findChild<QTableView*>(QStringLiteral("tblClasses"));
    const int health = model::overview::indexOf(u"max_health");
    std::vector<double> sorts, scrolls;
    for (int k = 0; k < a.count; ++k) {
        t.start();
        table->sortByColumn(health, k % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        if (!waitForPaint(table->viewport()))
            return 1;
        sorts.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    for (int k = 0; k < a.count; ++k) {
        t.start();
        if (k % 2)
            table->scrollToTop();
        else
            table->scrollToBottom();
        if (!waitForPaint(table->viewport()))
            return 1;
        scrolls.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("classes %d  all read %.1f ms  sort median %.2f ms (max %.2f)  scroll median "
                "%.2f ms (max %.2f)\n",
                o.w->model()->rowCount(), readMs, median(sorts),
                *std::max_element(sorts.begin(), sorts.end()), median(scrolls),
                *std::max_element(scrolls.begin(), scrolls.end()));
    return o.dialogs.failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    trace("application");
    Args a;
    if (!parse(QCoreApplication::arguments(), &a)) {
        std::fprintf(stderr, "usage: see the head of bench/overview.cpp\n");
        return 2;
    }
    const bool loaded = a.mode == QLatin1String("loaded");
    if (a.mode == QLatin1String("show") || loaded) {
        if (a.window == QLatin1String("floor") || a.window == QLatin1String("floor-all"))
            return floor(a, loaded, a.window == QLatin1String("floor-all"));
        if (a.window == QLatin1String("overview"))
            return overviewShow(a, loaded);
        return 2;
    }
    if (a.mode == QLatin1String("ops"))
        return ops(a);
    return 2;
}
