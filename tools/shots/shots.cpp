// Pictures of the program's windows for the user guide: the real windows on a demo data
// directory, driven through their own handlers as a user would. Dialogs are drawn over the
// window they belong to instead of being run, so nothing waits for input.
//
//   kivo-shots DATA_DIR MOD_DIR OUT_DIR
//
// MOD_DIR stands for the mod's folder: the export writes classes.class there and the
// import reads it back. Every picture is OUT_DIR/<name>.png.

#include "app/Dialogs.h"
#include "app/Module1.h"
#include "config/frmConfig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIcon>
#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

void settle(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void say(const QString& text)
{
    std::fprintf(stderr, "kivo-shots: %s\n", qPrintable(text));
}

// The offscreen platform reports each window feature it lacks; those notes say nothing here.
QtMessageHandler previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        previousHandler(type, context, text);
}

// The offscreen platform draws no window frame: add a plain title bar, so the picture shows
// the caption as a desktop would.
QImage framed(QWidget* w)
{
    const QPixmap body = w->grab();
    const int bar = 26;
    QImage img(body.width() + 2, body.height() + bar + 1, QImage::Format_ARGB32);
    img.fill(QColor(0x1c, 0x2a, 0x48));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, bar);
    g.setColorAt(0, QColor(0x3d, 0x5c, 0x9a));
    g.setColorAt(1, QColor(0x29, 0x43, 0x78));
    p.fillRect(1, 1, img.width() - 2, bar - 1, g);
    QApplication::windowIcon().paint(&p, QRect(6, (bar - 16) / 2, 16, 16));
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 0, img.width() - 60, bar), Qt::AlignVCenter | Qt::AlignLeft,
               w->windowTitle());
    const QRect x(img.width() - 20, bar / 2 - 5, 10, 10);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    p.drawPixmap(1, bar, body);
    return img;
}

// top drawn centred over base; the picture grows when top is the larger one.
QImage over(const QImage& base, const QImage& top)
{
    const QSize size = base.size().expandedTo(top.size() + QSize(16, 16));
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QPoint b((size.width() - base.width()) / 2, 0);
    p.drawImage(b, base);
    const QPoint t((size.width() - top.width()) / 2, (size.height() - top.height()) / 2);
    p.fillRect(QRect(t + QPoint(4, 4), top.size()), QColor(0, 0, 0, 70)); // a little shadow
    p.drawImage(t, top);
    return img;
}

class ShotDialogs : public Dialogs
{
public:
    explicit ShotDialogs(const QString& outDir) : m_out(outDir) {}

    // What the next dialog of each kind is to be pictured as, and what it answers.
    void expectInput(const QString& shot, const QString& answer)
    {
        m_inputs.append({shot, answer});
    }
    void expectFile(const QString& shot, const QString& path) { m_files.append({shot, path}); }
    void expectMessage(const QString& shot) { m_messages.append(shot); }
    // Run for a window shown modally, by objectName; without one the window is pictured alone.
    void onWindow(const QString& name, std::function<void(QWidget*)> f) { m_windows[name] = f; }

    // The window that a dialog would come up over.
    QWidget* current() const { return m_stack.isEmpty() ? m_main : m_stack.last(); }
    void setMainWindow(QWidget* w) { m_main = w; }

    void save(const QImage& img, const QString& name)
    {
        const QString path = QDir(m_out).filePath(name + QStringLiteral(".png"));
        if (img.save(path)) {
            written.append(name);
            std::printf("%s\n", qPrintable(path));
        } else {
            say(QStringLiteral("cannot write %1").arg(path));
        }
    }

    // The window with one of its menus open.
    void menuShot(QWidget* w, const QString& menuName, const QString& shot)
    {
        auto* bar = w->findChild<QMenuBar*>();
        auto* menu = w->findChild<QMenu*>(menuName);
        if (!bar || !menu) {
            say(QStringLiteral("%1 has no menu %2").arg(w->objectName(), menuName));
            return;
        }
        const QRect at = bar->actionGeometry(menu->menuAction());
        menu->popup(bar->mapToGlobal(at.bottomLeft()));
        settle();
        QImage img = framed(w);
        QPainter p(&img);
        const QPoint pos = bar->mapTo(w, at.bottomLeft()) + QPoint(1, 26);
        p.fillRect(QRect(pos + QPoint(3, 3), menu->size()), QColor(0, 0, 0, 70));
        p.drawPixmap(pos, menu->grab());
        p.end();
        menu->hide();
        save(img, shot);
    }

    void message(const QString& text, const QString& title) override
    {
        if (m_messages.isEmpty()) {
            say(QStringLiteral("message: ") + text);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? programTitle() : title, text,
                        QMessageBox::Ok, current());
        picture(&box, m_messages.takeFirst());
    }

    bool askYesNo(const QString& text, const QString&) override
    {
        say(QStringLiteral("question answered No: ") + text);
        return false;
    }

    QString inputBox(const QString& prompt, const QString& title, const QString&) override
    {
        if (m_inputs.isEmpty()) {
            say(QStringLiteral("input box cancelled: ") + prompt);
            return QString();
        }
        const auto [shot, answer] = m_inputs.takeFirst();
        QInputDialog box(current());
        box.setWindowTitle(title.isEmpty() ? programTitle() : title);
        box.setLabelText(prompt);
        box.setTextValue(answer);
        picture(&box, shot);
        return answer;
    }

    QString openFileName(const QString& filter) override { return file(filter, false); }
    QString saveFileName(const QString& filter) override { return file(filter, true); }

    void showModal(QWidget* window) override
    {
        m_stack.append(window);
        window->show();
        settle();
        if (const auto f = m_windows.value(window->objectName()))
            f(window);
        else
            save(framed(window), window->objectName());
        window->close();
        window->hide();
        m_stack.removeLast();
    }

    void setBusy(bool) override {}
    std::unique_ptr<Progress> startProgress(const QString&) override
    {
        return std::make_unique<NoProgress>();
    }

    QStringList written;

private:
    // A dialog as the user sees it over its window.
    void picture(QWidget* dialog, const QString& shot)
    {
        dialog->show();
        settle();
        save(over(framed(current()), framed(dialog)), shot);
        dialog->hide();
    }

    QString file(const QString& filter, bool forSaving)
    {
        if (m_files.isEmpty()) {
            say(QStringLiteral("file dialog cancelled"));
            return QString();
        }
        const auto [shot, path] = m_files.takeFirst();
        QFileDialog box(current(), QString(), QFileInfo(path).absolutePath(), filter);
        box.setOption(QFileDialog::DontUseNativeDialog);
        box.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        box.selectFile(QFileInfo(path).fileName());
        box.resize(620, 380);
        // The listing is read in the background; give it the time to arrive.
        if (auto* model = box.findChild<QFileSystemModel*>()) {
            QEventLoop loop;
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            box.show();
            loop.exec();
        }
        if (!shot.isEmpty())
            picture(&box, shot);
        return path;
    }

    QString m_out;
    QWidget* m_main = nullptr;
    QList<QWidget*> m_stack;
    QList<std::pair<QString, QString>> m_inputs;
    QList<std::pair<QString, QString>> m_files;
    QStringList m_messages;
    QHash<QString, std::function<void(QWidget*)>> m_windows;
};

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kivo/icon.png")));

    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        say(QStringLiteral("usage: kivo-shots DATA_DIR MOD_DIR OUT_DIR"));
        return 2;
    }
    const QString modDir = args.at(2);
    const QString classFile = QDir(modDir).filePath(QStringLiteral("classes.class"));
    ShotDialogs d(args.at(3));
    Module1 m(args.at(1));
    m.ui = &d;

    frmConfig main(m);
    m.MainForm = &main;
    d.setMainWindow(&main);
    if (!main.Form_Load())
        return 1;
    main.resize(520, 340);
    main.show();
    settle();

    // The main window with the demo configuration selected, and its menus.
    auto* list = main.findChild<QListView*>(QStringLiteral("classlist"));
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                             QStringLiteral("Team Alpha"), 1, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentIndex(found.first());
    settle();
    d.save(framed(&main), QStringLiteral("main-window"));
    d.menuShot(&main, QStringLiteral("mnuFile"), QStringLiteral("file-menu"));
    d.menuShot(&main, QStringLiteral("mnuUpdate"), QStringLiteral("update-menu"));
    d.expectInput(QStringLiteral("set-mod-id"), m.ModID);
    main.mnuSetModID_Click();

    // The class editor, its export menu, and both exports into the mod's folder.
    d.onWindow(QStringLiteral("frmClasses"), [&](QWidget* w) {
        d.save(framed(w), QStringLiteral("class-editor"));
        d.menuShot(w, QStringLiteral("mnuFile"), QStringLiteral("export-menu"));
        d.expectFile(QStringLiteral("export-save-as"), classFile);
        trigger(w, "mnuSaveAs");
        // The same dialog again; only the file it writes matters here.
        d.expectFile(QString(), QDir(modDir).filePath(QStringLiteral("classes-plain.class")));
        trigger(w, "mnuSaveUnprotected");
    });
    main.btEdit_Click();

    // The class overview of the same configuration.
    d.onWindow(QStringLiteral("frmOverview"),
               [&](QWidget* w) { d.save(framed(w), QStringLiteral("overview")); });
    main.btOverview_Click();

    // The reference editors.
    const QHash<QString, QString> names = {
        {QStringLiteral("frmWeapons"), QStringLiteral("weapons")},
        {QStringLiteral("frmGrenades"), QStringLiteral("grenades")},
        {QStringLiteral("frmItems"), QStringLiteral("items")},
        {QStringLiteral("frmSpecial"), QStringLiteral("special")}};
    for (auto it = names.begin(); it != names.end(); ++it) {
        const QString shot = it.value();
        d.onWindow(it.key(), [&d, shot](QWidget* w) { d.save(framed(w), shot); });
    }
    main.mnuUpdateWeapons_Click();
    main.mnuUpdateGrenades_Click();
    main.mnuEditItems_Click();
    main.mnuEditSpecial_Click();

    // About, over the main window as it comes up.
    d.onWindow(QStringLiteral("frmAbout"), [&](QWidget* w) {
        d.save(over(framed(&main), framed(w)), QStringLiteral("about"));
    });
    main.mnuAbout_Click();

    // Import of the exported (scrambled) file as a second configuration.
    d.expectInput(QStringLiteral("import-name"), QStringLiteral("Team Bravo"));
    d.expectFile(QStringLiteral("import-file"), classFile);
    d.expectMessage(QStringLiteral("import-done"));
    main.btImport_Click();

    const QStringList wanted = {QStringLiteral("main-window"),    QStringLiteral("file-menu"),
                                QStringLiteral("update-menu"),    QStringLiteral("set-mod-id"),
                                QStringLiteral("class-editor"),   QStringLiteral("export-menu"),
                                QStringLiteral("export-save-as"), QStringLiteral("weapons"),
                                QStringLiteral("grenades"),       QStringLiteral("items"),
                                QStringLiteral("special"),        QStringLiteral("about"),
                                QStringLiteral("import-name"),    QStringLiteral("import-file"),
                                QStringLiteral("import-done"),    QStringLiteral("overview")};
    QStringList missing;
    for (const QString& w : wanted)
        if (!d.written.contains(w))
            missing.append(w);
    if (!missing.isEmpty()) {
        say(QStringLiteral("not pictured: ") + missing.join(QStringLiteral(", ")));
        return 1;
    }
    return 0;
}
