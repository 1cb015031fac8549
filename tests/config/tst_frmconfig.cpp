/*
 * Drives the main window as a user would, with clicks, keys, menu entries and dropped files, and
 * then compares the list, the stored rows, CurrentConfig and the prompts and messages that were
 * recorded. Before each test init loads a window on the fixture's module and shows it. Answers,
 * expected messages and handlers for windows about to open are queued on d before the action that
 * uses them, since the action runs to its end first. The tests work on data files or on a server,
 * and testserver::active() picks the steps where the two differ.
 */
#include "Check.h"
#include "ConfigList.h"
#include "Fixtures.h"
#include "GuiFixture.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "TestServer.h"
#include "gui/app/frmAbout.h"
#include "gui/config/frmConfig.h"
#include "model/config/ConfigCommands.h"
#include "store/Journal.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Reads the names from the store and not from the window, so a test can tell a wrong list from a
// wrong store. Only rows that meet the journal's condition for live packages count, and the order
// by package_key is the one the list is expected to show.
QStringList names(store::Connection& c)
{
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("select package_name from package where %1 order by package_key")
               .arg(store::journal::livePackages()));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Counts the live classes of one configuration, with the name bound so that "O'Neil's" works as it
// is. A count gives one row even when nothing matches, so a configuration without classes yields
// 0.
int classRows(store::Connection& c, const QString& name)
{
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("select count(*) from classdef where package_name = ? and ") +
              store::journal::liveClasses());
    q.addBindValue(name);
    q.exec();
    q.next();
    return q.value(0).toInt();
}

QStringList listed(gui::frmConfig& w)
{
    return configlist::names(&w);
}

} // namespace

class TestFrmConfig : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void liveUpdatesOffThroughAPooler();
    void windowHasItsControls();
    void newAddsNamesExactlyAsTyped();
    void newRefusesANameInUse();
    void cancelledOrEmptyAnswersChangeNothing();
    void selectionByMouseAndKeyboard();
    void listOpensWhatItPointsAt_data();
    void listOpensWhatItPointsAt();
    void droppedClassFileIsImported();
    void showsWhichStoreItWorksOn();
    void windowsComeBackWhereTheyWereLeft_data();
    void windowsComeBackWhereTheyWereLeft();
    void guideOpensInsideTheProgram_data();
    void guideOpensInsideTheProgram();
    void commandsNeedASelection_data();
    void commandsNeedASelection();
    void deleteAsksAndRemovesTheClasses();
    void renameKeepsTheClassesAndTheSelection();
    void commandFindsItsConfigurationGone_data();
    void commandFindsItsConfigurationGone();
    void setModId();
    void setModIdPromptShowsTheIdSafely();
    void importThroughTheWindow();
    void importRefusalsChangeNothing_data();
    void importRefusalsChangeNothing();
    void cancelledImportLeavesTheStoreAsItWas();
    void aboutWindow();
    void storeThatCannotBeOpenedEndsTheLoadCleanly();
    void settingsFileThatIsNoFileIsReported();

private:
    void click(const char* button);
    void select(int row);

    std::unique_ptr<gui::frmConfig> w;
};

void TestFrmConfig::init()
{
    setUp();
    w = std::make_unique<gui::frmConfig>(*m);
    QVERIFY(w->Form_Load());
    // Shown because select clicks at the place where a row is laid out, and some tests need the
    // window active for its keys.
    w->show();
}

void TestFrmConfig::cleanup()
{
    // The window was built on *m, so it has to go before the fixture is taken down.
    w.reset();
    tearDown();
}

// Finds a button by its object name, not its caption. When there is none, QVERIFY marks the test
// as failed but returns only from this helper.
void TestFrmConfig::click(const char* button)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selects as a user does, with a click in the middle of the row. The rectangle is in the
// coordinates of the viewport, which is also the widget that takes an item view's mouse events.
// Rows count from 0 in the sorted order, not in the order of creation.
void TestFrmConfig::select(int row)
{
    QListView* list = configlist::of(w.get());
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void TestFrmConfig::windowHasItsControls()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("ZN Kivorra (KIVO) - Version 1.4"));
    const QList<QPair<QString, QString>> buttons = {
        {"btNew", "New"},          {"btDelete", "Delete"},
        {"btEdit", "Edit..."},     {"btCopy", "Make Copy"},
        {"btRename", "Rename..."}, {"btImport", "Import from Class File..."}};
    for (const auto& [name, text] : buttons) {
        auto* b = w->findChild<QPushButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text().remove(QLatin1Char('&')), text); // the words, without the access key
    }
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1"))->text().remove(QLatin1Char('&')),
             QStringLiteral("Class Configurations"));
    const QList<QPair<QString, QString>> entries = {{"mnuRefresh", "Refresh"},
                                                    {"mnuSetModID", "Set Mod ID..."},
                                                    {"mnuExit", "Exit"},
                                                    {"mnuUpdateWeapons", "Weapons..."},
                                                    {"mnuUpdateGrenades", "Grenades..."},
                                                    {"mnuEditSpecial", "Special Abilities..."},
                                                    {"mnuEditItems", "Items..."},
                                                    {"mnuAbout", "About KIVO1..."}};
    for (const auto& [name, text] : entries) {
        auto* a = w->findChild<QAction*>(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text().remove(QLatin1Char('&')), text);
    }
    // Only their presence under these names is checked, not what they show.
    for (const char* dc : {"dbConfig", "dbConfig2", "dbConfig3"})
        QVERIFY(w->findChild<QWidget*>(QLatin1String(dc)));
}

void TestFrmConfig::newAddsNamesExactlyAsTyped()
{
    // Each name tries something of its own: plain, blanks at both ends, an apostrophe, a
    // lower-case start.
    for (const char* n : {"Team Beta", "  padded  ", "O'Brien's Own", "alpha"}) {
        d->answerInput(QString::fromUtf8(n));
        click("btNew");
    }
    QCOMPARE(d->prompts.first(), QStringLiteral("Enter the Configuration Name"));
    QCOMPARE(d->promptTitles.first(), QStringLiteral("Enter Config Name"));
    // Sorted without regard to case, blanks first: "alpha" stands before "O'Brien's Own", whereas
    // a comparison by character code would put it last.
    const QStringList expected = {"  padded  ", "alpha", "O'Brien's Own", "Team Beta"};
    QCOMPARE(names(*m->DatDB), expected);
    QCOMPARE(listed(*w), expected);
    // The new name is listed, not selected.
    QVERIFY(m->CurrentConfig.isEmpty());
    QVERIFY(!configlist::hasSelection(w.get()));
}

void TestFrmConfig::newRefusesANameInUse()
{
    d->answerInput(QStringLiteral("Team Alpha"));
    click("btNew");
    // The same name in other case. The refusal quotes this spelling, and the stored one stays
    // "Team Alpha".
    d->answerInput(QStringLiteral("TEAM alpha"));
    d->expectMessage("A configuration named 'TEAM alpha' already exists.");
    click("btNew");
    QCOMPARE(names(*m->DatDB), QStringList{"Team Alpha"});
}

void TestFrmConfig::cancelledOrEmptyAnswersChangeNothing()
{
    // A null string plays the Cancel button of the prompt.
    d->answerInput(QString());
    click("btNew");
    QVERIFY(names(*m->DatDB).isEmpty());
    // Blanks alone would read back as nothing: they are no answer either.
    for (const QString& answer : {QString(), QStringLiteral("   ")}) {
        d->answerInput(answer);
        w->findChild<QAction*>(QStringLiteral("mnuSetModID"))->trigger();
        // "0" is the value while no ID is set. The missing kivo.ini shows that the refused answer
        // was not written either.
        QCOMPARE(m->ModID, QStringLiteral("0"));
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("kivo.ini"))));
    }
}

void TestFrmConfig::selectionByMouseAndKeyboard()
{
    for (const char* n : {"A", "B", "C"}) {
        d->answerInput(QLatin1String(n));
        click("btNew");
    }
    // Row 1 is B, the second of the three in sorted order.
    select(1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("B"));
    QListView* list = configlist::of(w.get());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(m->CurrentConfig, QStringLiteral("C"));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(m->CurrentConfig, QStringLiteral("A"));

    // The list shows names; F2 opens none for editing in place: it asks for a new name, as
    // Rename... does.
    w->activateWindow(); // the window's keys reach it only while it is active
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    d->answerInput(QString());
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter the new name of the config"));
    // An editor opened in place would be a line edit inside the viewport, so finding none shows
    // that F2 went to the rename command.
    QVERIFY(list->viewport()->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(listed(*w), QStringList({"A", "B", "C"}));
    QCOMPARE(names(*m->DatDB), QStringList({"A", "B", "C"}));
}

void TestFrmConfig::listOpensWhatItPointsAt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << "Return";
    QTest::newRow("Enter of the keypad") << "Enter";
    QTest::newRow("double click") << "double click";
}

void TestFrmConfig::listOpensWhatItPointsAt()
{
    QFETCH(QString, how);
    for (const char* n : {"A", "B"}) {
        d->answerInput(QLatin1String(n));
        click("btNew");
    }
    QListView* list = configlist::of(w.get());
    select(1);
    QString opened;
    // Runs while the opened window is up and keeps its object name and heading label, for example
    // "frmClasses B", to be compared once the command has returned.
    d->onWindow([&](QWidget* win) {
        opened = win->objectName() + QLatin1Char(' ') +
                 win->findChild<QLabel*>(QStringLiteral("Label31"))->text();
    });
    if (how == QLatin1String("double click")) {
        const QRect r = list->visualRect(list->model()->index(1, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    } else {
        list->setFocus();
        // The two keys have different codes in Qt: Key_Return on the main block, Key_Enter with
        // the keypad modifier on the number pad. The list has to answer to both.
        QTest::keyClick(list, how == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter,
                        how == QLatin1String("Enter") ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QCOMPARE(d->windowsShown, 1);
    QCOMPARE(opened, QStringLiteral("frmClasses B"));
    // As Edit... leaves it: the configuration keeps its first class and stays selected.
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("B")), 1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("B"));
    QCOMPARE(d->busyDepth, 0);
}

void TestFrmConfig::droppedClassFileIsImported()
{
    // Plays a drop in the order Qt delivers it: first the enter event, and the drop itself only if
    // the enter was accepted. The result is false when the window turned the data away at either
    // step.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QListView* list = configlist::of(w.get());
        const QPoint at = list->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &dropped);
        QCoreApplication::processEvents(); // the import runs once the drop is over
        return dropped.isAccepted();
    };
    const QUrl file = QUrl::fromLocalFile(fixturePath(QStringLiteral("team_alpha.class")));
    // Two files at once, or no file at all, are no class file: the window takes none.
    QVERIFY(!drop({file, file}));
    // A web address is no local file, so it is turned down at the enter event, before any name is
    // asked for.
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/team.class"))}));
    // The name is asked as Import from Class File... asks it; the file is the dropped one.
    d->answerInput(QStringLiteral("Dropped"));
    d->expectMessage("Import Complete");
    QVERIFY(drop({file}));
    QCOMPARE(d->prompts, QStringList{"Enter the name of the config you wish to copy to"});
    // No file filter was recorded, so no file dialog came up.
    QVERIFY(d->fileFilters.isEmpty());
    QCOMPARE(listed(*w), QStringList{"Dropped"});
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("Dropped")), 1);
    // A name in use is refused before anything is read, as in the import.
    d->answerInput(QStringLiteral("dropped"));
    d->expectMessage("A configuration named 'dropped' already exists.");
    // Still true although the import is refused: the drop has been accepted by the time the name
    // is asked for and found in use.
    QVERIFY(drop({file}));
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("Dropped")), 1);
}

void TestFrmConfig::showsWhichStoreItWorksOn()
{
    auto* store = w->findChild<QLabel*>(QStringLiteral("lblStore"));
    QVERIFY(store && store->isVisible());
    if (!testserver::active()) {
        QCOMPARE(store->text(), QStringLiteral("Data directory: ") + dir->path());
        return;
    }
    // The host and the database of the server, and nothing else of its URI.
    const QUrlQuery query(QUrl(testserver::uri()));
    // The path of the URI starts with a slash, which mid(1) cuts off: "/abc" becomes "abc".
    const QString database = QUrl(testserver::uri()).path().mid(1);
    QVERIFY2(store->text().startsWith(QStringLiteral("Server: ")), qPrintable(store->text()));
    QVERIFY2(store->text().endsWith(QStringLiteral(", database ") + database),
             qPrintable(store->text()));
    // The host is looked for among the query parameters; without one there, only the start and the
    // end of the label are checked.
    const QString host = query.queryItemValue(QStringLiteral("host"));
    if (!host.isEmpty())
        QVERIFY2(store->text().contains(host), qPrintable(store->text()));
    QVERIFY(!store->text().contains(QStringLiteral("postgresql://")));
}

void TestFrmConfig::windowsComeBackWhereTheyWereLeft_data()
{
    QTest::addColumn<QString>("opener"); // a button or menu entry; none for the main window
    QTest::addColumn<bool>("sized");     // a window of a fixed size keeps its place alone
    QTest::newRow("main window") << QString() << true;
    QTest::newRow("class editor") << "btEdit" << true;
    QTest::newRow("overview") << "btOverview" << true;
    // Of a fixed size: this window has to come back at its old place but with its own size.
    QTest::newRow("weapons") << "mnuUpdateWeapons" << false;
    QTest::newRow("items") << "mnuEditItems" << false;
    QTest::newRow("guide") << "mnuGuide" << true;
}

void TestFrmConfig::windowsComeBackWhereTheyWereLeft()
{
    QFETCH(QString, opener);
    QFETCH(bool, sized);
    const QRect place(70, 60, 700, 450);
    if (opener.isEmpty()) {
        // The main window is not opened by a command, so it is moved, closed and replaced by a new
        // one on the same module, which must take up the same rectangle when it loads and shows.
        w->setGeometry(place);
        w->close();
        w = std::make_unique<gui::frmConfig>(*m);
        QVERIFY(w->Form_Load());
        w->show();
        QCOMPARE(w->geometry(), place);
        return;
    }
    d->answerInput(QStringLiteral("Alpha"));
    click("btNew");
    // Selects the only configuration first, because the class editor cannot open without a
    // selection. The opener may name a button or a menu entry: the button is looked for first, and
    // if there is none the entry of that name is triggered.
    auto open = [&](const std::function<void(QWidget*)>& handler) {
        select(0);
        d->onWindow(handler);
        if (auto* b = w->findChild<QPushButton*>(opener))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            w->findChild<QAction*>(opener)->trigger();
    };
    QSize own;
    open([&](QWidget* win) {
        win->setGeometry(place);
        // Read back after the resize: a window of fixed size ignores 700 by 450, and the size it
        // kept is the one to expect next time.
        own = win->size();
    });
    QRect again;
    open([&](QWidget* win) { again = win->geometry(); });
    QCOMPARE(d->windowsShown, 2);
    // The class editor has to return at 70, 60 with 700 by 450, the weapons window at 70, 60 with
    // the size in own.
    QCOMPARE(again, QRect(place.topLeft(), sized ? place.size() : own));
    // Remembering window places must not create the settings file, which holds the Mod ID.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("kivo.ini"))));
}

void TestFrmConfig::guideOpensInsideTheProgram_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1") << true;
    QTest::newRow("Help > KIVO Guide") << false;
}

void TestFrmConfig::guideOpensInsideTheProgram()
{
    QFETCH(bool, byKey);
    QString title, firstHeading;
    int pictures = 0;
    d->onWindow([&](QWidget* win) {
        title = win->windowTitle();
        auto* text = win->findChild<QTextBrowser*>(QStringLiteral("txtGuide"));
        QVERIFY(text);
        firstHeading = text->document()->firstBlock().text();
        // Every picture of the guide is there to be shown.
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // The document is walked block by block and fragment by fragment. A picture is a
                // fragment whose format is an image format; runs of text give an invalid one and
                // are skipped.
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                if (!image.isValid())
                    continue;
                // Asks the document for the picture by its name, the way it is fetched for
                // display. The result may hold an image or a pixmap, so either will do, and a name
                // that cannot be resolved gives neither.
                const QVariant loaded =
                    text->document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
                QVERIFY2(!loaded.value<QImage>().isNull() || !loaded.value<QPixmap>().isNull(),
                         qPrintable(image.name()));
                ++pictures;
            }
    });
    if (byKey) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The key goes to the list, not to the window itself, so F1 has to work from where the
        // focus usually is.
        QTest::keyClick(configlist::of(w.get()), Qt::Key_F1);
    } else {
        w->findChild<QAction*>(QStringLiteral("mnuGuide"))->trigger();
    }
    QCOMPARE(d->windowsShown, 1);
    QCOMPARE(title, QStringLiteral("KIVO Guide"));
    QCOMPARE(firstHeading, QStringLiteral("KIVO user guide"));
    // Without this lower bound the loop above would also pass for a guide in which it found no
    // pictures at all.
    QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
}

void TestFrmConfig::commandsNeedASelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Delete") << "btDelete";
    QTest::newRow("Edit") << "btEdit";
    QTest::newRow("Make Copy") << "btCopy";
    QTest::newRow("Rename") << "btRename";
}

void TestFrmConfig::commandsNeedASelection()
{
    QFETCH(QString, button);
    // One configuration exists, so the refusal is about the missing selection and not about an
    // empty list.
    d->answerInput(QStringLiteral("A"));
    click("btNew");
    // Right after New (as after every refresh of the list) nothing is selected.
    d->expectMessage("You must select a class configuration");
    click(button.toLatin1().constData());
    // One message was shown, and its title was empty.
    QCOMPARE(d->messageTitles, QStringList{QString()});
    QCOMPARE(d->windowsShown, 0);
    QCOMPARE(names(*m->DatDB), QStringList{"A"});
}

void TestFrmConfig::deleteAsksAndRemovesTheClasses()
{
    for (const char* n : {"Keep", "O'Neil's"}) {
        d->answerInput(QString::fromUtf8(n));
        click("btNew");
    }
    // The classes are put in by plain SQL, three for each configuration, so the counts below can
    // show whose rows were removed.
    QSqlQuery q(m->DatDB->db());
    for (const char* n : {"Keep", "O'Neil's"})
        for (int k = 1; k <= 3; ++k) {
            q.prepare(
                QStringLiteral("insert into classdef (package_name, class_num) values (?, ?)"));
            q.addBindValue(QString::fromUtf8(n));
            q.addBindValue(k);
            QVERIFY(q.exec());
        }
    // "Keep" sorts first, so row 1 is "O'Neil's".
    select(1);
    d->answerYesNo(false);
    click("btDelete");
    QCOMPARE(d->questions, QStringList{"Are you sure you want to delete the 'O'Neil's' Config?"});
    QCOMPARE(d->questionTitles, QStringList{"Delete Confirmation"});
    QCOMPARE(names(*m->DatDB).size(), 2);
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("O'Neil's")), 3);
    QCOMPARE(m->CurrentConfig, QStringLiteral("O'Neil's"));

    d->answerYesNo(true);
    // Nothing is selected again before this click: it relies on the selection having outlasted the
    // No.
    click("btDelete");
    QCOMPARE(names(*m->DatDB), QStringList{"Keep"});
    QCOMPARE(listed(*w), QStringList{"Keep"});
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("O'Neil's")), 0);
    // The neighbour's classes are counted too, since a delete that reached too far would leave the
    // list looking right.
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("Keep")), 3);
    QVERIFY(m->CurrentConfig.isEmpty());
}

void TestFrmConfig::renameKeepsTheClassesAndTheSelection()
{
    QString error;
    for (const char* n : {"Alpha", "Beta"})
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QLatin1String(n), &error), error);
    QSqlQuery q(m->DatDB->db());
    for (int k = 1; k <= 3; ++k) {
        q.prepare(QStringLiteral("insert into classdef (package_name, class_num) values (?, ?)"));
        q.addBindValue(QStringLiteral("Alpha"));
        q.addBindValue(k);
        QVERIFY(q.exec());
    }
    // The classes by the name they carry, exactly (a file compares A-Z without case).
    const auto classNames = [&] {
        QStringList out;
        QSqlQuery c(m->DatDB->db());
        // Reads all classes without a condition. Only the renamed configuration has any, so three
        // equal names mean that every class followed and none kept the old name.
        c.exec(QStringLiteral("select package_name from classdef"));
        while (c.next())
            out << c.value(0).toString();
        return out;
    };
    // The configurations were stored without the window's help, so the list has to be read again
    // before a row can be selected.
    w->RefreshList();
    select(0);

    // The field starts with the name as it is.
    d->answerInput(QStringLiteral("Team Gamma"));
    click("btRename");
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter the new name of the config"));
    QCOMPARE(d->promptTitles.last(), QStringLiteral("Rename Config"));
    QCOMPARE(d->promptDefaults.last(), QStringLiteral("Alpha"));
    QCOMPARE(names(*m->DatDB), QStringList({"Beta", "Team Gamma"}));
    QCOMPARE(listed(*w), QStringList({"Beta", "Team Gamma"}));
    QCOMPARE(classNames(), QStringList(3, QStringLiteral("Team Gamma")));
    // It stays selected under its new name.
    QCOMPARE(m->CurrentConfig, QStringLiteral("Team Gamma"));
    // The rename moves the entry: Alpha was in row 0, Team Gamma sorts after Beta into row 1. The
    // selection has to follow the name and not stay on the row, or Beta would now be selected.
    QCOMPARE(configlist::of(w.get())->selectionModel()->selectedIndexes(),
             QModelIndexList{configlist::indexOf(w.get(), QStringLiteral("Team Gamma"))});

    // Another configuration's name, in any case, is refused; the selection stays.
    d->answerInput(QStringLiteral("BETA"));
    d->expectMessage(QStringLiteral("A configuration named 'BETA' already exists."));
    click("btRename");
    QCOMPARE(names(*m->DatDB), QStringList({"Beta", "Team Gamma"}));
    QCOMPARE(m->CurrentConfig, QStringLiteral("Team Gamma"));

    // Its own name in another case is taken, and the classes follow.
    d->answerInput(QStringLiteral("TEAM GAMMA"));
    // The check for used names ignores case, so it has to leave out the configuration being
    // renamed; otherwise this would be refused as a clash with itself.
    click("btRename");
    QCOMPARE(names(*m->DatDB), QStringList({"Beta", "TEAM GAMMA"}));
    QCOMPARE(classNames(), QStringList(3, QStringLiteral("TEAM GAMMA")));
    // The prompt starts with the name that was current when it opened, in the case stored until
    // then.
    QCOMPARE(d->promptDefaults.last(), QStringLiteral("Team Gamma"));

    // Cancel changes nothing.
    d->answerInput(QString());
    click("btRename");
    QCOMPARE(names(*m->DatDB), QStringList({"Beta", "TEAM GAMMA"}));
    QCOMPARE(m->CurrentConfig, QStringLiteral("TEAM GAMMA"));
}

void TestFrmConfig::commandFindsItsConfigurationGone_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer"); // the name asked for; empty for none
    QTest::newRow("Delete") << "btDelete"
                            << "";
    QTest::newRow("Edit") << "btEdit"
                          << "";
    QTest::newRow("Overview") << "btOverview"
                              << "";
    // Make Copy and Rename ask for a name before they touch the store, so they need an answer even
    // though the command then fails.
    QTest::newRow("Make Copy") << "btCopy"
                               << "Copy";
    QTest::newRow("Rename") << "btRename"
                            << "Renamed";
}

void TestFrmConfig::commandFindsItsConfigurationGone()
{
    // Another program deletes the selected configuration: the command says so, the list
    // drops it and nothing stays selected, so no second command trips over it.
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QString error;
    for (const char* n : {"Alpha", "Beta"})
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QLatin1String(n), &error), error);
    w->RefreshList();
    select(1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    {
        // A second connection stands in for the other program and is closed again at the end of
        // this block. The window is not refreshed, so it still lists and selects Beta when the
        // button is clicked.
        const auto other =
            store::Connection::open(m->datPath(), store::schema::Store::Config, &error);
        QVERIFY2(other, qPrintable(error));
        KIVO_VERIFY_OK(model::config::deleteConfig(*other, QStringLiteral("Beta"), &error), error);
    }
    // Delete asks for confirmation before it finds the configuration gone.
    if (button == QLatin1String("btDelete"))
        d->answerYesNo(true);
    if (!answer.isEmpty())
        d->answerInput(answer);
    // All five commands have to report this in the same words, which are taken from the model and
    // not repeated here.
    d->expectMessage(model::config::noSuchConfig(QStringLiteral("Beta")));
    click(button.toLatin1().constData());
    QCOMPARE(d->windowsShown, 0);
    QCOMPARE(listed(*w), QStringList{"Alpha"});
    QVERIFY(m->CurrentConfig.isEmpty());
    QVERIFY(!configlist::hasSelection(w.get()));
    QCOMPARE(names(*m->DatDB), QStringList{"Alpha"});
}

void TestFrmConfig::setModId()
{
    d->answerInput(QStringLiteral("  Rocket Mod "));
    w->findChild<QAction*>(QStringLiteral("mnuSetModID"))->trigger();
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter Your Mod ID (not required). Current ID = 0"));
    QCOMPARE(d->promptTitles.last(), QStringLiteral("Mod ID"));
    QCOMPARE(m->ModID, QStringLiteral("  Rocket Mod "));
    // Stored between quotes, which keep the blanks at both ends, and closed by a carriage return
    // and a line feed.
    QCOMPARE(dir->readFile(QStringLiteral("kivo.ini")), QByteArray("\"  Rocket Mod \"\r\n"));

    // After a restart the prompt shows the stored value, trimmed.
    gui::frmConfig again(*m);
    // A second window on the same module loads the settings anew and so plays the restart.
    QVERIFY(again.Form_Load());
    d->answerInput(QString());
    again.mnuSetModID_Click();
    QCOMPARE(d->prompts.last(),
             QStringLiteral("Enter Your Mod ID (not required). Current ID = Rocket Mod"));
}

void TestFrmConfig::setModIdPromptShowsTheIdSafely()
{
    // A hand-edited kivo.ini may hold a long identifier with terminal escapes: the prompt
    // shows it escaped and cut, so its buttons stay on the screen.
    QVERIFY(dir->writeFile(QStringLiteral("kivo.ini"),
                           "\"" + QByteArray(20000, 'W') + "\x1b[2J\"\r\n"));
    gui::frmConfig again(*m);
    QVERIFY(again.Form_Load());
    // 20000 letters and the four characters of the escape sequence: ESC, [, 2 and J. The ID is
    // kept whole; only the prompt shortens it.
    QCOMPARE(m->ModID.size(), 20004);
    d->answerInput(QString());
    again.mnuSetModID_Click();
    // 256 characters are shown, then an ellipsis (U+2026). The escape sequence lies beyond the cut
    // and does not appear.
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter Your Mod ID (not required). Current ID = ") +
                                    QString(256, QLatin1Char('W')) + QChar(0x2026));
    QVERIFY(dir->writeFile(QStringLiteral("kivo.ini"), "\"Mod\x1b[2J\"\r\n"));
    // Loading the same window again reads the changed file.
    QVERIFY(again.Form_Load());
    d->answerInput(QString());
    again.mnuSetModID_Click();
    // Short enough to be shown whole: the single ESC character appears as the four characters
    // \x1b, and the harmless rest, [2J, stays as it is.
    QCOMPARE(d->prompts.last(),
             QStringLiteral("Enter Your Mod ID (not required). Current ID = Mod\\x1b[2J"));
}

void TestFrmConfig::importThroughTheWindow()
{
    d->answerInput(QStringLiteral("  Imported 'One' "));
    d->answerFile(fixturePath(QStringLiteral("team_alpha.class")));
    d->expectMessage("Import Complete");
    click("btImport");
    QCOMPARE(d->prompts, QStringList{"Enter the name of the config you wish to copy to"});
    QCOMPARE(d->promptTitles, QStringList{"Copy Config"});
    // The file was asked for once, with the filter for class files.
    QCOMPARE(d->fileFilters, QStringList{gui::classFileFilter()});
    QCOMPARE(listed(*w), QStringList{"  Imported 'One' "});
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("  Imported 'One' ")), 1);
    QVERIFY(m->CurrentConfig.isEmpty());
    QCOMPARE(d->busyDepth, 0);
}

void TestFrmConfig::importRefusalsChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad record") << "B" << QByteArray("V3 0\r\nX\r\nx\r\n[A]\r\n\r\n")
                                << "Bad Class Record: x";
    // An empty file means that the test queues no answer for the file dialog, because the refusal
    // has to come before it.
    QTest::newRow("name in use") << "keep" << QByteArray()
                                 << "A configuration named 'keep' already exists.";
    // "<missing>" is a mark for the test, not file content: the path handed over is that of
    // nothing.class, which is never written, and the message has to name it.
    QTest::newRow("missing file") << "C" << QByteArray("<missing>") << "nothing.class";
}

void TestFrmConfig::importRefusalsChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    d->answerInput(QStringLiteral("Keep"));
    click("btNew");
    d->answerInput(name);
    // A name in use is refused before the file is asked for.
    if (!file.isEmpty()) {
        // An absent file is answered with a path too; only the writing of the file is skipped for
        // it.
        const QString path = dir->filePath(file == "<missing>" ? QStringLiteral("nothing.class")
                                                               : QStringLiteral("in.class"));
        if (file != "<missing>")
            QVERIFY(dir->writeFile(QStringLiteral("in.class"), file));
        d->answerFile(path);
    }
    d->expectMessageContaining({message});
    click("btImport");
    QCOMPARE(names(*m->DatDB), QStringList{"Keep"});
    QSqlQuery q(m->DatDB->db());
    // Counts the classes of all configurations. "Keep" has none, so a single row would come from
    // the refused import.
    QVERIFY(q.exec(QStringLiteral("select count(*) from classdef")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(d->busyDepth, 0);
}

void TestFrmConfig::cancelledImportLeavesTheStoreAsItWas()
{
    QByteArray file("V3 0\r\nBig\r\n");
    // 600 classes, so the import is long enough to report progress more than once and can be
    // cancelled in the middle.
    for (int i = 0; i < 600; ++i)
        file += "\r\n[C]\r\nmale grunt grunt 0\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n100 300 100  0  "
                "0\r\n"
                "200 100 50 50 200 50\r\n";
    QVERIFY(dir->writeFile(QStringLiteral("big.class"), file));
    d->answerInput(QStringLiteral("Big"));
    d->answerFile(dir->filePath(QStringLiteral("big.class")));
    // Cancels at the second report, when the import is already under way.
    d->cancelProgressAt(2);
    d->expectMessageContaining({"cancel"});
    click("btImport");
    QCOMPARE(d->progressLabels.size(), 1);
    // Exactly two: after the cancelled report no further one may come.
    QCOMPARE(d->progressReports, 2);
    QVERIFY(names(*m->DatDB).isEmpty());
    QSqlQuery q(m->DatDB->db());
    // Counted without the condition for live rows, so rows that were stored and then merely marked
    // as gone would be noticed as well.
    QVERIFY(q.exec(QStringLiteral("select count(*) from classdef")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestFrmConfig::aboutWindow()
{
    // The checks are made in the handler, while the window is open; OK is clicked at the end and
    // has to hide it.
    d->onWindow([](QWidget* win) {
        QCOMPARE(win->windowTitle(), QStringLiteral("About MyApp"));
        QCOMPARE(win->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("The Kivorra (KIVO)"));
        QVERIFY(win->findChild<QLabel*>(QStringLiteral("lblDescription"))
                    ->text()
                    .startsWith(QStringLiteral("The Kivorra is a tool that allows mod authors")));
        QCOMPARE(win->findChild<QLabel*>(QStringLiteral("picIcon"))->size(), QSize(32, 32));
        auto* ok = win->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QVERIFY(ok->isDefault());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!win->isVisible());
    });
    w->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    QCOMPARE(d->windowsShown, 1);
    QVERIFY(!d->closeRefused);
}

void TestFrmConfig::storeThatCannotBeOpenedEndsTheLoadCleanly()
{
    // A directory of its own, so the stores on which the fixture's window is open are not
    // involved.
    TempDataDir other;
    gui::Module1 broken(other.path());
    kivotest::placeStores(broken);
    // The second module reports to the same recorder, so its messages are matched against those
    // queued on d.
    broken.ui = d.get();
    // In the place of the configuration store: a file, or on a server a schema, that is not
    // a store at all.
    QString named;
    // Reads the foreign content afresh at each call, once before the load and once after it. It
    // refers to raw and other, so both have to live as long as it is used.
    std::function<QStringList()> what;
    std::unique_ptr<RawServer> raw;
    if (testserver::active()) {
        raw = std::make_unique<RawServer>();
        QVERIFY(
            raw->script(QStringLiteral("create schema kivo_dat;\n"
                                       "create table kivo_dat.notes (body text);\n"
                                       "insert into kivo_dat.notes values ('not a store');\n")));
        // The message has to tell which store failed: schema and server here, the full path of the
        // file in the other case.
        named = QStringLiteral("kivo_dat on ") + testserver::uri();
        what = [&] {
            return raw->column(QStringLiteral("select table_name::text from "
                                              "information_schema.tables where table_schema = "
                                              "'kivo_dat' order by 1")) +
                   raw->column(QStringLiteral("select body from kivo_dat.notes"));
        };
    } else {
        QVERIFY(other.writeFile(QStringLiteral("kivo_dat.mdb"), "not a store at all"));
        named = other.filePath("kivo_dat.mdb");
        what = [&] { return QStringList{other.readFile(QStringLiteral("kivo_dat.mdb"))}; };
    }
    const QStringList before = what();
    gui::frmConfig win(broken);
    d->expectMessageContaining({named, "cannot be opened"});
    QVERIFY(!win.Form_Load());
    // The failed load must not have turned the foreign content into a store, added to it or
    // emptied it.
    QCOMPARE(what(), before);
}

void TestFrmConfig::settingsFileThatIsNoFileIsReported()
{
    // A named pipe would hold the load up for good; the window says so and goes on with "0".
    TempDataDir other;
    const QString ini = other.filePath(QStringLiteral("kivo.ini"));
    // Opening a pipe for reading waits until someone opens it for writing, which nobody does here.
    // The load therefore has to find out what kind of file it is before opening it.
    QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    gui::Module1 piped(other.path());
    kivotest::placeStores(piped);
    piped.ui = d.get();
    gui::frmConfig win(piped);
    d->expectMessage(ini + QStringLiteral(" is a named pipe, not a settings file, so the Mod ID "
                                          "is not read from it; remove it or put a regular file "
                                          "there."));
    // Unlike a store that cannot be opened, this is only reported and the load succeeds.
    QVERIFY(win.Form_Load());
    QCOMPARE(piped.ModID, QStringLiteral("0"));
    // Set Mod ID does not put a file in its place.
    d->answerInput(QStringLiteral("New"));
    d->expectMessageContaining({ini, "it is a named pipe, which the settings file never replaces"});
    win.mnuSetModID_Click();
    // Both expected messages were shown and the queued answer was taken, so the refusal came after
    // the ID had been entered.
    QVERIFY(d->allUsed());
    // The path must not have become a regular file, as it would if the ID had been written to a
    // new file and moved there.
    QVERIFY(!QFileInfo(ini).isFile());
}

void TestFrmConfig::liveUpdatesOffThroughAPooler()
{
    if (!testserver::active())
        QSKIP("a server's URI says whether a pooler stands between");
    // The same stores, said to be reached through a pooler: nothing to listen on.
    gui::Module1 pooled(dir->path());
    // Joined with &, so the server's URI has to have a query part already.
    pooled.Server = testserver::uri() + QStringLiteral("&pool_mode=transaction");
    pooled.ui = d.get();
    gui::frmConfig win(pooled);
    QVERIFY(win.Form_Load());
    const auto* note = win.findChild<QLabel*>(QStringLiteral("lblLiveUpdates"));
    QVERIFY(note);
    // The note has to name Refresh, the way to see other people's changes while live updates are
    // off.
    QVERIFY2(note->text().startsWith(QLatin1String("Live updates are off: ")) &&
                 note->text().contains(QLatin1String("Refresh")),
             qPrintable(note->text()));
    // The fixture's window reaches the same server without the parameter, so it must not show the
    // note.
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("lblLiveUpdates")));

    // Another author's configuration shows after Refresh.
    d->answerInput(QStringLiteral("From Elsewhere"));
    click("btNew");
    QCOMPARE(listed(*w), QStringList({"From Elsewhere"}));
    // The configuration was added through the other window, and this one has no live updates, so
    // its list is read again by hand.
    win.RefreshList();
    QCOMPARE(listed(win), QStringList({"From Elsewhere"}));
    QVERIFY(d->allUsed());
}

KIVO_TEST_MAIN_GUI(TestFrmConfig)
#include "tst_frmconfig.moc"
