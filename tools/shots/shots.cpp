// Pictures of the program's windows for the user guide, taken from the real program on an
// X display (scripts/screenshots runs it under Xvfb with a window manager): the main window
// and the program's own dialogs, driven through their handlers as a user would, each
// picture a crop of the whole screen as `import -window root` takes it.
//
//   kivo-shots DATA_DIR OUT_DIR
//
// The working directory stands for the mod's folder: the file dialogs open there, as they
// open in the folder the program was started from, and the export writes classes.class
// there for the import to read back. Every picture is OUT_DIR/<name>.png.

#include "gui/app/Module1.h"
#include "gui/app/QtDialogs.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ClassTable.h"
#include "gui/editor/frmOverview.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace gui;

namespace {

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void say(const QString& text)
{
    std::fprintf(stderr, "kivo-shots: %s\n", qPrintable(text));
}

class Camera
{
public:
    explicit Camera(const QString& outDir) : m_out(outDir) {}

    // The screen as X shows it, cut to the frames of the given windows and a margin.
    void shoot(const QString& name, const QList<QWidget*>& windows)
    {
        settle();
        const QString raw = m_scratch.filePath(QStringLiteral("screen.png"));
        if (QProcess::execute(QStringLiteral("/usr/bin/import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), raw}) != 0) {
            say(QStringLiteral("import -window root failed for %1").arg(name));
            return;
        }
        const QImage screen(raw);
        QRect area;
        for (QWidget* w : windows)
            if (w && w->isVisible())
                area |= w->frameGeometry();
        area = area.adjusted(-12, -12, 12, 12).intersected(screen.rect());
        const QString path = QDir(m_out).filePath(name + QStringLiteral(".png"));
        if (screen.isNull() || area.isEmpty() || !screen.copy(area).save(path)) {
            say(QStringLiteral("cannot write %1").arg(path));
            return;
        }
        written.append(name);
        std::printf("%s\n", qPrintable(path));
    }

    // The window with one of its menus open, as the menu's access key opens it.
    void menu(QWidget* w, const QString& menuName, const QString& name)
    {
        auto* bar = w->findChild<QMenuBar*>();
        auto* menu = w->findChild<QMenu*>(menuName);
        if (!bar || !menu) {
            say(QStringLiteral("%1 has no menu %2").arg(w->objectName(), menuName));
            return;
        }
        bar->setActiveAction(menu->menuAction());
        shoot(name, {w, menu});
        menu->hide();
        bar->setActiveAction(nullptr);
        settle(100);
    }

    QStringList written;

private:
    QString m_out;
    QTemporaryDir m_scratch;
};

// Runs act on the next modal window to come up over `over` (or over nothing), once it is
// shown; it is up while the handler that opened it waits for it.
void whenUp(QWidget* over, std::function<void(QWidget*)> act)
{
    QPointer<QWidget> below(over);
    auto* poll = new QTimer;
    poll->setInterval(50);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [=] {
        QWidget* top = QApplication::activeModalWidget();
        if (++*tries > 200) { // ten seconds: something else is up; leave it to the user
            say(QStringLiteral("no window came up"));
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (!top || top == below.data() || !top->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(top);
    });
    poll->start();
}

// Types into the dialog's field as the user would, then answers OK.
void answer(QWidget* dialog, const QString& text)
{
    if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
        input->setTextValue(text);
        input->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(text);
        static_cast<QDialog*>(files)->accept(); // QFileDialog::accept, as Save or Open does
    } else if (auto* box = qobject_cast<QDialog*>(dialog)) {
        box->accept();
    }
}

void cancel(QWidget* dialog)
{
    if (auto* box = qobject_cast<QDialog*>(dialog))
        box->reject();
}

void trigger(QWidget* w, const char* action)
{
    if (auto* a = w->findChild<QAction*>(QLatin1String(action)))
        a->trigger();
    else
        say(QStringLiteral("%1 has no %2").arg(w->objectName(), QLatin1String(action)));
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own start: Main's settings, the real dialogs.
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivo"));
    QApplication::setOrganizationName(QStringLiteral("KIVO"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kivo/icon.png")));

    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        say(QStringLiteral("usage: kivo-shots DATA_DIR OUT_DIR (in the mod's folder)"));
        return 2;
    }
    Camera camera(args.at(2));
    QtDialogs dialogs;
    Module1 m(args.at(1));
    m.ui = &dialogs;
    frmConfig main(m);
    m.MainForm = &main;
    dialogs.setParentWindow(&main);
    if (!main.Form_Load())
        return 1;
    main.resize(520, 340);
    main.move(40, 40);
    main.show();
    settle(800);

    // The main window with the demo configuration selected, and its menus.
    auto* list = main.findChild<QListView*>(QStringLiteral("classlist"));
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                             QStringLiteral("Team Alpha"), 1, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentIndex(found.first());
    camera.shoot(QStringLiteral("main-window"), {&main});
    camera.menu(&main, QStringLiteral("mnuFile"), QStringLiteral("file-menu"));
    camera.menu(&main, QStringLiteral("mnuUpdate"), QStringLiteral("update-menu"));

    // Set Mod ID as it comes up: the current identifier in the prompt, the field empty.
    whenUp(nullptr, [&](QWidget* box) {
        camera.shoot(QStringLiteral("set-mod-id"), {&main, box});
        cancel(box);
    });
    main.mnuSetModID_Click();

    // The class editor, its export menu, and both exports into the mod's folder.
    whenUp(nullptr, [&](QWidget* editor) {
        camera.shoot(QStringLiteral("class-editor"), {editor});
        camera.menu(editor, QStringLiteral("mnuFile"), QStringLiteral("export-menu"));
        whenUp(editor, [&](QWidget* files) {
            camera.shoot(QStringLiteral("export-save-as"), {editor, files});
            answer(files, QStringLiteral("classes.class"));
        });
        trigger(editor, "mnuSaveAs");
        whenUp(editor,
               [&](QWidget* files) { answer(files, QStringLiteral("classes-plain.class")); });
        trigger(editor, "mnuSaveUnprotected");
        editor->close();
    });
    main.btEdit_Click();

    // The class overview of the same configuration, a class selected.
    whenUp(nullptr, [&](QWidget* w) {
        if (auto* overview = qobject_cast<frmOverview*>(w))
            overview->selectClassRow(2);
        camera.shoot(QStringLiteral("overview"), {w});
        w->close();
    });
    main.btOverview_Click();
    // The balance charts of the same configuration: the limits, and who carries what.
    {
        ClassTable table;
        QString error;
        if (!table.load(*m.DatDB, *m.RefDB, QStringLiteral("Team Alpha"), &error))
            say(error);
        BalanceCharts charts(dialogs);
        charts.setWindowTitle(QStringLiteral("ZN KIVO 1 - Balance"));
        charts.setModel(&table);
        charts.resize(900, 560);
        charts.move(40, 40);
        charts.show();
        camera.shoot(QStringLiteral("balance-limits"), {&charts});
        charts.setKind(charts::Kind::Weapons);
        camera.shoot(QStringLiteral("balance-weapons"), {&charts});
    }

    // The reference editors, each as it opens over the main window.
    const QList<std::pair<void (frmConfig::*)(), QString>> editors = {
        {&frmConfig::mnuUpdateWeapons_Click, QStringLiteral("weapons")},
        {&frmConfig::mnuUpdateGrenades_Click, QStringLiteral("grenades")},
        {&frmConfig::mnuEditItems_Click, QStringLiteral("items")},
        {&frmConfig::mnuEditSpecial_Click, QStringLiteral("special")}};
    for (const auto& [open, name] : editors) {
        whenUp(nullptr, [&camera, name = name](QWidget* w) {
            camera.shoot(name, {w});
            w->close();
        });
        (main.*open)();
    }

    whenUp(nullptr, [&](QWidget* about) {
        camera.shoot(QStringLiteral("about"), {&main, about});
        answer(about, QString());
    });
    main.mnuAbout_Click();

    // The guide inside the program, as Help > KIVO Guide (F1) shows it.
    whenUp(nullptr, [&](QWidget* guide) {
        guide->resize(820, 600);
        guide->move(60, 40);
        settle(400);
        camera.shoot(QStringLiteral("guide"), {guide});
        guide->close();
    });
    main.mnuGuide_Click();

    // Import of the exported (scrambled) file as a second configuration.
    whenUp(nullptr, [&](QWidget* name) {
        if (auto* input = qobject_cast<QInputDialog*>(name))
            input->setTextValue(QStringLiteral("Team Bravo"));
        camera.shoot(QStringLiteral("import-name"), {&main, name});
        whenUp(name, [&](QWidget* files) {
            // The name typed, as the user would before pressing Open.
            if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QStringLiteral("classes.class"));
            camera.shoot(QStringLiteral("import-file"), {&main, files});
            whenUp(files, [&](QWidget* done) {
                camera.shoot(QStringLiteral("import-done"), {&main, done});
                answer(done, QString());
            });
            answer(files, QStringLiteral("classes.class"));
        });
        answer(name, QStringLiteral("Team Bravo"));
    });
    main.btImport_Click();

    const QStringList wanted = {QStringLiteral("main-window"),    QStringLiteral("file-menu"),
                                QStringLiteral("update-menu"),    QStringLiteral("set-mod-id"),
                                QStringLiteral("class-editor"),   QStringLiteral("export-menu"),
                                QStringLiteral("export-save-as"), QStringLiteral("weapons"),
                                QStringLiteral("grenades"),       QStringLiteral("items"),
                                QStringLiteral("special"),        QStringLiteral("about"),
                                QStringLiteral("guide"),          QStringLiteral("import-name"),
                                QStringLiteral("import-file"),    QStringLiteral("import-done"),
                                QStringLiteral("overview"),       QStringLiteral("balance-limits"),
                                QStringLiteral("balance-weapons")};
    QStringList missing;
    for (const QString& w : wanted)
        if (!camera.written.contains(w))
            missing.append(w);
    if (!missing.isEmpty()) {
        say(QStringLiteral("not pictured: ") + missing.join(QStringLiteral(", ")));
        return 1;
    }
    return 0;
}
