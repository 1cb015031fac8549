// The window benchmark: the real windows shown offscreen on a large store, against a
// bare QMainWindow.
//
//   kivo-bench-windows show bare
//   kivo-bench-windows show bare-text
//   kivo-bench-windows show bare-form
//   kivo-bench-windows show bare-config [--empty]
//   kivo-bench-windows show config  --data-dir DIR
//   kivo-bench-windows show classes --data-dir DIR --config NAME
//   kivo-bench-windows size WINDOW ...  (any window, with the arguments of show)
//   kivo-bench-windows moves        --data-dir DIR --config NAME [--count N]
//   kivo-bench-windows repaints     --data-dir DIR --config NAME [--count N]
//   kivo-bench-windows warm         --data-dir DIR --config NAME [--count N]
//
// show builds the window, shows it, waits for its first paint and ends: hyperfine times
// the whole process, as a user sees a program start. The bare windows take the main
// window's size; bare-form and bare-config are the class editor's and the main window's
// controls built with Qt alone, the floors the real windows are judged against. size
// prints the size a window takes when shown and the number of widgets it holds. moves
// steps the class editor's data control N times (1,000 unless told) and prints the median
// time of a move until the window has repainted, and of the move alone (storing, reading
// and showing the class). repaints is the floor of a move: the class editor's controls
// built with Qt alone are given the values of the same classes one after another and
// repainted each time. warm shows each window N times (20) in one process after a first
// bare window and prints medians.

#include "BenchDialogs.h"
#include "base/Progress.h"
#include "gui/app/DataControl.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/frmClasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringListModel>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// KIVO_BENCH_TRACE=1 prints the time since main() began at each step of a show, with the
// CPU time and the page faults of the process so far.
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
    std::fprintf(stderr, "%8.2f ms  user %6.2f  sys %6.2f  faults %5ld  %s\n",
                 double(sinceStart.nsecsElapsed()) / 1e6, ms(use.ru_utime), ms(use.ru_stime),
                 use.ru_minflt + use.ru_majflt, step);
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

// Shows the window and returns once it has painted itself.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

bool exitWhenPainted = false;
QSize shownPixels;
int shownWidgets = 0;

// In show mode a painted window ends the process at once: what a show costs is the time until the
// window is on the screen, not the teardown after it.
[[noreturn]] void shown(bool ok)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

bool showAndPaint(QWidget* w)
{
    PaintWatch watch;
    w->installEventFilter(&watch);
    w->show();
    trace("shown");
    QElapsedTimer t;
    t.start();
    while (!watch.painted && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    w->removeEventFilter(&watch);
    trace("painted");
    shownPixels = w->size();
    shownWidgets = int(w->findChildren<QWidget*>().size());
    if (exitWhenPainted)
        shown(watch.painted);
    return watch.painted;
}

struct Args
{
    QString mode, window, dataDir, config;
    int count = 0;
    bool empty = false; // bare-config: no names, as an empty store
};

bool parse(const QStringList& a, Args* out)
{
    if (a.size() < 2)
        return false;
    out->mode = a[1];
    int i = 2;
    if (out->mode == QLatin1String("show") || out->mode == QLatin1String("size")) {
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
        else if (a[i] == QLatin1String("--empty"))
            out->empty = true;
        else
            return false;
    }
    return true;
}

// The windows as the program builds them: the main window loads itself; the class
// editor opens on CurrentConfig with both stores open, as Edit... leaves them.
struct Bench
{
    SilentDialogs dialogs;
    std::unique_ptr<gui::Module1> m;

    bool open(const QString& dataDir)
    {
        m = std::make_unique<gui::Module1>(dataDir);
        m->ui = &dialogs;
        QString error;
        if (!m->openStores(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        return true;
    }
};

bool showBare()
{
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.resize(460, 320);
    return showAndPaint(&w);
}

// The same bare main window with a menu and one line of text: what every window with text
// pays for loading the fonts, which the empty window never does.
bool showBareText()
{
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.menuBar()->addMenu(QStringLiteral("File"));
    w.setCentralWidget(new QLabel(QStringLiteral("Class Configurations"), &w));
    w.resize(460, 320);
    return showAndPaint(&w);
}

// The class editor's kinds and numbers of controls, with texts of the same lengths, built
// and laid out with Qt alone: no store, no bindings, no handlers. No window that shows
// these controls can show faster; the class editor's own cost is what it takes beyond.
struct BareForm
{
    QMainWindow w;
    // In the order of the columns that fill them (see fill()): the top band's nine fields,
    // the six ammunition limits, the 13 hidden fields; the 12 pickers; the 29 boxes.
    std::vector<QLineEdit*> fields;
    std::vector<QComboBox*> pickers;
    std::vector<QCheckBox*> boxes;

    BareForm();
    // The columns of a class in the order of fields, pickers and boxes.
    static QStringList columns();
    // Shows a class's values (as columns() lists them) as Qt alone would.
    void fill(const QVariantList& values);
};

BareForm::BareForm()
{
    w.setWindowTitle(QStringLiteral("bare form"));
    QMenu* file = w.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save As..."));
    file->addAction(QStringLiteral("Save Unprotected..."));
    auto* central = new QWidget(&w);
    w.setCentralWidget(central);
    auto* top = new QGridLayout;
    const char* captions[] = {
        "Class Name:", "Model Name:", "Red Skin:",   "Blue Skin:",          "Class Num:",
        "Max Armor:",  "Max Speed:",  "Max Health:", "Decoy Skin # (blue):"};
    for (int k = 0; k < 9; ++k) {
        top->addWidget(new QLabel(QLatin1String(captions[k]), central), k % 5 + 1, k / 5 * 2);
        auto* f =
            new QLineEdit(k < 4 ? QStringLiteral("Commando") : QStringLiteral("100"), central);
        top->addWidget(f, k % 5 + 1, k / 5 * 2 + 1);
        fields.push_back(f);
    }
    top->addWidget(new QLabel(QStringLiteral("Config Name:"), central), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Editor 1"), central), 0, 1);
    top->addWidget(
        new QLabel(QStringLiteral("(Note: Use File Menu To Export to Class File)"), central), 0, 2,
        1, 3);
    auto* navigator = new QHBoxLayout;
    for (Qt::ArrowType a : {Qt::LeftArrow, Qt::LeftArrow, Qt::RightArrow, Qt::RightArrow}) {
        auto* b = new QToolButton(central);
        b->setArrowType(a);
        navigator->addWidget(b);
    }
    navigator->addWidget(new QLabel(QStringLiteral("Class Def"), central), 1);
    top->addLayout(navigator, 1, 4);
    top->addWidget(new QPushButton(QStringLiteral("Add  Class"), central), 2, 4);
    top->addWidget(new QPushButton(QStringLiteral("Delete Class"), central), 3, 4);

    const auto picker = [this](QWidget* parent, int entries) {
        auto* c = new QComboBox(parent);
        for (int e = 0; e < entries; ++e)
            c->addItem(QStringLiteral("Weapon %1").arg(e), e);
        c->setPlaceholderText(QStringLiteral("(not in the list)"));
        pickers.push_back(c);
        return c;
    };
    auto* weapons = new QGroupBox(QStringLiteral("Weapons"), central);
    auto* wl = new QGridLayout(weapons);
    for (int s = 1; s <= 10; ++s) {
        wl->addWidget(new QLabel(QStringLiteral("%1.").arg(s), weapons), s, 0);
        wl->addWidget(s == 1 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Blaster"), weapons))
                             : picker(weapons, 10),
                      s, 1);
    }
    auto* grenades = new QGroupBox(QStringLiteral("Grenades"), central);
    auto* gl = new QGridLayout(grenades);
    for (int s = 1; s <= 3; ++s) {
        gl->addWidget(new QLabel(QStringLiteral("%1.").arg(s), grenades), s, 0);
        gl->addWidget(picker(grenades, 4), s, 1);
    }
    // As many boxes shown as the reference tables a new store starts with have rows (8
    // items, 6 abilities); the others are there, hidden.
    const auto boxGroup = [this, central](const QString& title, int count, int shown,
                                          const char* caption) {
        auto* g = new QGroupBox(title, central);
        auto* l = new QVBoxLayout(g);
        for (int k = 0; k < count; ++k) {
            auto* b = new QCheckBox(g);
            l->addWidget(b);
            if (k < shown)
                b->setText(QStringLiteral("%1 %2").arg(QLatin1String(caption)).arg(k + 1));
            else
                b->hide();
            boxes.push_back(b);
        }
        return g;
    };
    QGroupBox* items = boxGroup(QStringLiteral("Items"), 8, 8, "Item");
    QGroupBox* special = boxGroup(QStringLiteral("Special"), 21, 6, "Ability");
    auto* ammo = new QGroupBox(QStringLiteral("Ammo Limits"), central);
    auto* al = new QGridLayout(ammo);
    const char* rounds[] = {"Bullets", "Shells", "Rockets", "Grenades", "Cells", "Slugs"};
    for (int a = 0; a < 6; ++a) {
        al->addWidget(new QLabel(QLatin1String(rounds[a]), ammo), a, 0);
        auto* f = new QLineEdit(QStringLiteral("200"), ammo);
        al->addWidget(f, a, 1);
        fields.push_back(f);
    }
    for (int k = 0; k < 13; ++k) { // the hidden fields
        auto* f = new QLineEdit(central);
        f->hide();
        fields.push_back(f);
    }
    auto* left = new QVBoxLayout;
    left->addWidget(weapons);
    left->addWidget(grenades);
    auto* middle = new QVBoxLayout;
    middle->addWidget(items);
    middle->addWidget(ammo);
    auto* lower = new QHBoxLayout;
    lower->addLayout(left);
    lower->addLayout(middle);
    lower->addWidget(special);
    auto* main = new QVBoxLayout(central);
    main->addLayout(top);
    main->addLayout(lower, 1);
}

QStringList BareForm::columns()
{
    QStringList c = {"class_name", "model_name", "skin_name1",  "skin_name2", "class_num",
                     "max_armor",  "max_speed",  "max_health",  "decoyskin",  "maxbullets",
                     "maxshells",  "maxrockets", "maxgrenades", "maxcells",   "maxslugs"};
    for (int s = 1; s <= 10; ++s)
        c << QStringLiteral("w%1").arg(s);
    for (int s = 1; s <= 3; ++s)
        c << QStringLiteral("g%1").arg(s);
    for (int s = 2; s <= 10; ++s)
        c << QStringLiteral("w%1").arg(s);
    for (int s = 1; s <= 3; ++s)
        c << QStringLiteral("g%1").arg(s);
    for (int k = 1; k <= 8; ++k)
        c << QStringLiteral("i%1").arg(k);
    for (int k = 1; k <= 21; ++k)
        c << QStringLiteral("s%1").arg(k);
    return c;
}

void BareForm::fill(const QVariantList& values)
{
    int v = 0;
    for (QLineEdit* f : fields)
        f->setText(values.at(v++).toString());
    for (QComboBox* p : pickers)
        p->setCurrentIndex(p->findData(values.at(v++).toInt()));
    for (QCheckBox* b : boxes)
        b->setChecked(values.at(v++).toInt() != 0);
}

bool showBareForm()
{
    BareForm form;
    return showAndPaint(&form.w);
}

// The main window's controls built with Qt alone: its menus, the list of 10,000 names (as
// many as the benchmark's store holds; none with --empty), the five buttons. The main
// window's floor, and the editor's start's.
bool showBareConfig(int count)
{
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare config"));
    QMenu* file = w.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Set Mod ID..."));
    file->addAction(QStringLiteral("Exit"));
    QMenu* update = w.menuBar()->addMenu(QStringLiteral("Update"));
    for (const char* entry : {"Weapons...", "Grenades...", "Special Abilities...", "Items..."})
        update->addAction(QLatin1String(entry));
    w.menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About KIVO1..."));
    auto* central = new QWidget(&w);
    w.setCentralWidget(central);
    QStringList names;
    names.reserve(count);
    for (int k = 1; k < count; ++k)
        names << QStringLiteral("Config %1").arg(k);
    if (count > 0)
        names << QStringLiteral("Editor 1");
    auto* list = new QListView(central);
    list->setModel(new QStringListModel(names, list));
    list->setUniformItemSizes(true);
    auto* buttons = new QVBoxLayout;
    for (const char* b : {"New", "Delete", "Edit...", "Make Copy", "Import from Class File..."})
        buttons->addWidget(new QPushButton(QLatin1String(b), central));
    buttons->addStretch(1);
    auto* grid = new QGridLayout(central);
    grid->addWidget(new QLabel(QStringLiteral("Class Configurations"), central), 0, 0);
    grid->addWidget(list, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(0, 1);
    w.resize(460, 320);
    return showAndPaint(&w);
}

bool showConfig(Bench& s)
{
    gui::frmConfig w(*s.m);
    trace("frmConfig built");
    s.m->MainForm = &w;
    const bool ok = w.Form_Load() && (trace("frmConfig loaded"), showAndPaint(&w));
    s.m->MainForm = nullptr;
    return ok && !s.dialogs.failed;
}

bool showClasses(Bench& s, const QString& config)
{
    s.m->CurrentConfig = config;
    gui::frmClasses w(*s.m);
    trace("frmClasses built");
    return w.Form_Load() && (trace("frmClasses loaded"), showAndPaint(&w)) && !s.dialogs.failed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printTimes(const char* what, int count, std::vector<double> ms, const char* extra)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s %d  median %.3f ms  p90 %.3f ms  max %.3f ms%s\n", what, count, median(ms),
                ms[size_t(count * 9 / 10)], ms.back(), extra);
}

int moves(Bench& s, const Args& a)
{
    s.m->CurrentConfig = a.config;
    gui::frmClasses w(*s.m);
    if (!w.Form_Load() || !showAndPaint(&w))
        return 1;
    auto* data = w.findChild<gui::DataControl*>(QStringLiteral("dbClassDef"));
    if (!data || !data->recordset())
        return 1;
    const int count = a.count > 0 ? a.count : 1000;
    if (data->recordset()->recordCount() <= count) {
        std::fprintf(stderr, "the configuration has %d classes; %d moves need more\n",
                     data->recordset()->recordCount(), count);
        return 1;
    }
    std::vector<double> whole, alone;
    whole.reserve(size_t(count));
    alone.reserve(size_t(count));
    QElapsedTimer t;
    for (int k = 0; k < count; ++k) {
        t.start();
        if (!data->moveNext())
            return 1;
        alone.push_back(double(t.nsecsElapsed()) / 1e6);
        // A move counts once the window has caught up with it (pickers, captions).
        QCoreApplication::processEvents();
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const QByteArray extra = QStringLiteral("  (the move alone: median %1 ms) of %2 classes")
                                 .arg(median(alone), 0, 'f', 3)
                                 .arg(data->recordset()->recordCount())
                                 .toLatin1();
    printTimes("moves", count, whole, extra.constData());
    return s.dialogs.failed ? 1 : 0;
}

// The floor of a move: the class editor's controls with Qt alone, given the values of the
// same classes in the same order, each repainted.
int repaints(const Args& a)
{
    const int count = a.count > 0 ? a.count : 1000;
    std::vector<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "floor");
        db.setDatabaseName(QDir(a.dataDir).filePath(QStringLiteral("kivo_dat.mdb")));
        if (!db.open())
            return 2;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? ORDER BY "
                                 "class_num LIMIT ?")
                      .arg(BareForm::columns().join(QStringLiteral(", "))));
        q.addBindValue(a.config);
        // Never fewer rows than a full run reads, so that runs of different lengths differ
        // only in their steps (for counting instructions).
        q.addBindValue(qMax(count, 1000) + 1);
        if (!q.exec())
            return 2;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            rows.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    if (int(rows.size()) <= count) {
        std::fprintf(stderr, "the configuration has %zu classes; %d repaints need more\n",
                     rows.size(), count);
        return 1;
    }
    BareForm form;
    form.fill(rows.front());
    if (!showAndPaint(&form.w))
        return 1;
    std::vector<double> ms;
    ms.reserve(size_t(count));
    QElapsedTimer t;
    for (int k = 1; k <= count; ++k) {
        t.start();
        form.fill(rows[size_t(k)]);
        QCoreApplication::processEvents();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    printTimes("repaints", count, ms, "");
    return 0;
}

int warm(Bench& s, const Args& a)
{
    if (!showBare()) // the first window of a process pays for fonts and style: not counted
        return 1;
    const int count = a.count > 0 ? a.count : 20;
    std::vector<double> bare, config, classes;
    QElapsedTimer t;
    for (int k = 0; k < count; ++k) {
        t.start();
        if (!showBare())
            return 1;
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        if (!showConfig(s))
            return 1;
        config.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        if (!showClasses(s, a.config))
            return 1;
        classes.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double b = median(bare);
    std::printf(
        "warm shows %d  bare %.2f ms  gui::frmConfig %.2f ms (%.1fx)  gui::frmClasses %.2f ms "
        "(%.1fx)\n",
        count, b, median(config), median(config) / b, median(classes), median(classes) / b);
    return 0;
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
        std::fprintf(stderr, "usage: see the head of bench/windows.cpp\n");
        return 2;
    }
    exitWhenPainted = a.mode == QLatin1String("show");
    const bool show = exitWhenPainted || a.mode == QLatin1String("size");
    // show ends the process at the first paint; size gets here and reports the window.
    const auto exitCode = [&](bool ok) {
        if (ok && a.mode == QLatin1String("size"))
            std::printf("%dx%d, %d widgets\n", shownPixels.width(), shownPixels.height(),
                        shownWidgets);
        return ok ? 0 : 1;
    };
    if (show && a.window == QLatin1String("bare"))
        return exitCode(showBare());
    if (show && a.window == QLatin1String("bare-text"))
        return exitCode(showBareText());
    if (show && a.window == QLatin1String("bare-form"))
        return exitCode(showBareForm());
    if (show && a.window == QLatin1String("bare-config"))
        return exitCode(showBareConfig(a.count > 0 ? a.count : a.empty ? 0 : 10000));
    if (a.mode == QLatin1String("repaints") && !a.dataDir.isEmpty() && !a.config.isEmpty())
        return repaints(a);
    Bench s;
    if (a.dataDir.isEmpty() || !s.open(a.dataDir))
        return 2;
    trace("stores open");
    if (show && a.window == QLatin1String("config"))
        return exitCode(showConfig(s));
    if (a.config.isEmpty())
        return 2;
    if (show && a.window == QLatin1String("classes"))
        return exitCode(showClasses(s, a.config));
    if (a.mode == QLatin1String("moves"))
        return moves(s, a);
    if (a.mode == QLatin1String("warm"))
        return warm(s, a);
    return 2;
}
