// The windows over a link with latency: the class editor and the overview, offscreen, on a
// server reached through bench/delay_proxy.cpp, counting the round trips of each action and
// timing it.
//
//   kivo-bench-latency --server URI --config NAME [--count N]
//
// The configuration must hold more than N + 1 classes (N, 20 unless told, is the number of
// times each action is repeated). Prints, for each action, the round trips it made (the
// program's own count of each flight of messages sent and waited for) and the median time.
// A message shown by a window fails the run.

#include "BenchDialogs.h"
#include "base/Progress.h"
#include "gui/app/DataControl.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "gui/editor/frmClasses.h"
#include "gui/editor/frmOverview.h"
#include "model/editor/OverviewModel.h"
#include "store/ServerStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Takes the counts and the time at the first paint of what it watches.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            trips = store::server::roundTrips();
            connections = store::server::connectionsMade();
            at = clock.nsecsElapsed();
        }
        return false;
    }
    bool painted = false;
    quint64 trips = 0, connections = 0;
    qint64 at = 0;       // since the clock started
    QElapsedTimer clock; // started by the caller
};

struct Measure
{
    std::vector<quint64> trips, connections;
    std::vector<double> ms;
};

// Runs the action, counting what it asked of the server and how long it took.
bool measure(Measure* m, const std::function<bool()>& action)
{
    const quint64 trips = store::server::roundTrips();
    const quint64 connections = store::server::connectionsMade();
    QElapsedTimer t;
    t.start();
    const bool ok = action();
    m->ms.push_back(double(t.nsecsElapsed()) / 1e6);
    m->trips.push_back(store::server::roundTrips() - trips);
    m->connections.push_back(store::server::connectionsMade() - connections);
    return ok;
}

template <class T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

void print(const char* action, const Measure& m)
{
    const auto [lowest, highest] = std::minmax_element(m.trips.begin(), m.trips.end());
    std::printf("%-44s round trips %llu (%llu to %llu)  connections %llu  median %.1f ms\n", action,
                static_cast<unsigned long long>(median(m.trips)),
                static_cast<unsigned long long>(*lowest), static_cast<unsigned long long>(*highest),
                static_cast<unsigned long long>(median(m.connections)), median(m.ms));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString server, config;
    int count = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--server"))
            server = args[i + 1];
        else if (args[i] == QLatin1String("--config"))
            config = args[i + 1];
        else if (args[i] == QLatin1String("--count"))
            count = args[i + 1].toInt();
    }
    if (server.isEmpty() || config.isEmpty() || count < 1) {
        std::fprintf(stderr, "usage: kivo-bench-latency --server URI --config NAME [--count N]\n");
        return 2;
    }
    // As the program runs its windows.
    store::server::boundAnswers(true);
    QTemporaryDir dir;
    SilentDialogs dialogs;
    gui::Module1 m(dir.path());
    m.Server = server;
    m.ui = &dialogs;
    QString error;
    Measure open;
    if (!measure(&open, [&] { return m.openStores(&error); })) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    print("open both stores (a start)", open);
    m.CurrentConfig = config;

    Measure load, next, edit, editAndNext;
    auto editor = std::make_unique<gui::frmClasses>(m);
    if (!measure(&load, [&] { return editor->Form_Load(); }))
        return 1;
    editor->show();
    QCoreApplication::processEvents();
    print("class editor: open", load);
    auto* data = editor->findChild<gui::DataControl*>(QStringLiteral("dbClassDef"));
    auto* health = editor->findChild<QLineEdit*>(QStringLiteral("fldHealth"));
    if (!data || !health || data->recordset()->recordCount() <= 2 * count + 1) {
        std::fprintf(stderr, "the configuration needs more than %d classes\n", 2 * count + 1);
        return 1;
    }
    for (int k = 0; k < count; ++k)
        if (!measure(&next, [&] { return data->moveNext(); }))
            return 1;
    print("class editor: next class", next);
    for (int k = 0; k < count; ++k) {
        health->setText(QString::number(100 + k));
        if (!measure(&edit, [&] { return data->storeEdits(); }))
            return 1;
        health->setText(QString::number(200 + k));
        if (!measure(&editAndNext, [&] { return data->moveNext(); }))
            return 1;
    }
    print("class editor: store an edit", edit);
    print("class editor: store an edit and move on", editAndNext);
    auto* shown = editor->findChild<QLabel*>(QStringLiteral("lblLastChange"));
    std::printf("class editor: %s\n", shown ? qPrintable(shown->text()) : "no lblLastChange");
    if (!data->canClose())
        return 1;
    editor.reset();

    Measure overview, overviewNext;
    for (int k = 0; k < std::max(3, count / 4); ++k) {
        gui::frmOverview w(m);
        auto* table = w.findChild<QTableView*>(QStringLiteral("tblClasses"));
        if (!table)
            return 1;
        // The first screen: the window painted with its first rows. What it reads after that
        // paint, the rest of the classes, is not the first screen's.
        FirstPaint paint;
        table->viewport()->installEventFilter(&paint);
        const quint64 trips = store::server::roundTrips();
        const quint64 connections = store::server::connectionsMade();
        paint.clock.start();
        if (!w.Form_Load())
            return 1;
        w.show();
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        overview.ms.push_back(double(paint.at) / 1e6);
        overview.trips.push_back(paint.trips - trips);
        overview.connections.push_back(paint.connections - connections);
        table->viewport()->removeEventFilter(&paint);
        if (w.model()->rowCount() == 0)
            return 1;
        for (int r = 0; r < 5 && table; ++r)
            measure(&overviewNext, [&] {
                table->setCurrentIndex(table->model()->index(r, 0));
                QCoreApplication::processEvents();
                return true;
            });
        w.close();
    }
    print("overview: first screen", overview);
    print("overview: next class", overviewNext);
    return dialogs.failed ? 1 : 0;
}
