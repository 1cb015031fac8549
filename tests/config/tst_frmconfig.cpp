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

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

QStringList names(Connection& c)
{
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("select package_name from package order by package_key"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int classRows(Connection& c, const QString& name)
{
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("select count(*) from classdef where package_name = ?"));
    q.addBindValue(name);
    q.exec();
    q.next();
    return q.value(0).toInt();
}

QStringList listed(frmConfig& w)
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
    void windowHasItsControls();
    void newAddsNamesExactlyAsTyped();
    void newRefusesANameInUse();
    void cancelledOrEmptyAnswersChangeNothing();
    void selectionByMouseAndKeyboard();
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

    std::unique_ptr<frmConfig> w;
};

void TestFrmConfig::init()
{
    setUp();
    w = std::make_unique<frmConfig>(*m);
    QVERIFY(w->Form_Load());
    w->show();
}

void TestFrmConfig::cleanup()
{
    w.reset();
    tearDown();
}

void TestFrmConfig::click(const char* button)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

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
    for (const char* dc : {"dbConfig", "dbConfig2", "dbConfig3"})
        QVERIFY(w->findChild<QWidget*>(QLatin1String(dc)));
}

void TestFrmConfig::newAddsNamesExactlyAsTyped()
{
    for (const char* n : {"Team Beta", "  padded  ", "O'Brien's Own", "alpha"}) {
        d->answerInput(QString::fromUtf8(n));
        click("btNew");
    }
    QCOMPARE(d->prompts.first(), QStringLiteral("Enter the Configuration Name"));
    QCOMPARE(d->promptTitles.first(), QStringLiteral("Enter Config Name"));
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
    d->answerInput(QStringLiteral("TEAM alpha"));
    d->expectMessage("A configuration named 'TEAM alpha' already exists.");
    click("btNew");
    QCOMPARE(names(*m->DatDB), QStringList{"Team Alpha"});
}

void TestFrmConfig::cancelledOrEmptyAnswersChangeNothing()
{
    d->answerInput(QString());
    click("btNew");
    QVERIFY(names(*m->DatDB).isEmpty());
    // Blanks alone would read back as nothing: they are no answer either.
    for (const QString& answer : {QString(), QStringLiteral("   ")}) {
        d->answerInput(answer);
        w->findChild<QAction*>(QStringLiteral("mnuSetModID"))->trigger();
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
    select(1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("B"));
    QListView* list = configlist::of(w.get());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(m->CurrentConfig, QStringLiteral("C"));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(m->CurrentConfig, QStringLiteral("A"));

    // The list shows names; neither a double click nor F2 opens one for editing: F2 asks
    // for a new name, as Rename... does.
    const QRect r = list->visualRect(list->model()->index(0, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    w->activateWindow(); // the window's keys reach it only while it is active
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    d->answerInput(QString());
    QTest::keyClick(list, Qt::Key_F2);
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter the new name of the config"));
    QVERIFY(list->viewport()->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(listed(*w), QStringList({"A", "B", "C"}));
    QCOMPARE(names(*m->DatDB), QStringList({"A", "B", "C"}));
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
    d->answerInput(QStringLiteral("A"));
    click("btNew");
    // Right after New (as after every refresh of the list) nothing is selected.
    d->expectMessage("You must select a class configuration");
    click(button.toLatin1().constData());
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
    QSqlQuery q(m->DatDB->db());
    for (const char* n : {"Keep", "O'Neil's"})
        for (int k = 1; k <= 3; ++k) {
            q.prepare(
                QStringLiteral("insert into classdef (package_name, class_num) values (?, ?)"));
            q.addBindValue(QString::fromUtf8(n));
            q.addBindValue(k);
            QVERIFY(q.exec());
        }
    select(1);
    d->answerYesNo(false);
    click("btDelete");
    QCOMPARE(d->questions, QStringList{"Are you sure you want to delete the 'O'Neil's' Config?"});
    QCOMPARE(d->questionTitles, QStringList{"Delete Confirmation"});
    QCOMPARE(names(*m->DatDB).size(), 2);
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("O'Neil's")), 3);
    QCOMPARE(m->CurrentConfig, QStringLiteral("O'Neil's"));

    d->answerYesNo(true);
    click("btDelete");
    QCOMPARE(names(*m->DatDB), QStringList{"Keep"});
    QCOMPARE(listed(*w), QStringList{"Keep"});
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("O'Neil's")), 0);
    QCOMPARE(classRows(*m->DatDB, QStringLiteral("Keep")), 3);
    QVERIFY(m->CurrentConfig.isEmpty());
}

void TestFrmConfig::renameKeepsTheClassesAndTheSelection()
{
    QString error;
    for (const char* n : {"Alpha", "Beta"})
        KIVO_VERIFY_OK(config::newConfig(*m->DatDB, QLatin1String(n), &error), error);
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
        c.exec(QStringLiteral("select package_name from classdef"));
        while (c.next())
            out << c.value(0).toString();
        return out;
    };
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
    click("btRename");
    QCOMPARE(names(*m->DatDB), QStringList({"Beta", "TEAM GAMMA"}));
    QCOMPARE(classNames(), QStringList(3, QStringLiteral("TEAM GAMMA")));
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
        KIVO_VERIFY_OK(config::newConfig(*m->DatDB, QLatin1String(n), &error), error);
    w->RefreshList();
    select(1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    {
        const auto other = Connection::open(m->datPath(), schema::Store::Config, &error);
        QVERIFY2(other, qPrintable(error));
        KIVO_VERIFY_OK(config::deleteConfig(*other, QStringLiteral("Beta"), &error), error);
    }
    if (button == QLatin1String("btDelete"))
        d->answerYesNo(true);
    if (!answer.isEmpty())
        d->answerInput(answer);
    d->expectMessage(config::noSuchConfig(QStringLiteral("Beta")));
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
    QCOMPARE(dir->readFile(QStringLiteral("kivo.ini")), QByteArray("\"  Rocket Mod \"\r\n"));

    // After a restart the prompt shows the stored value, trimmed.
    frmConfig again(*m);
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
    frmConfig again(*m);
    QVERIFY(again.Form_Load());
    QCOMPARE(m->ModID.size(), 20004);
    d->answerInput(QString());
    again.mnuSetModID_Click();
    QCOMPARE(d->prompts.last(), QStringLiteral("Enter Your Mod ID (not required). Current ID = ") +
                                    QString(256, QLatin1Char('W')) + QChar(0x2026));
    QVERIFY(dir->writeFile(QStringLiteral("kivo.ini"), "\"Mod\x1b[2J\"\r\n"));
    QVERIFY(again.Form_Load());
    d->answerInput(QString());
    again.mnuSetModID_Click();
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
    QCOMPARE(d->fileFilters, QStringList{classFileFilter()});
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
    QTest::newRow("name in use") << "keep" << QByteArray()
                                 << "A configuration named 'keep' already exists.";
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
    QVERIFY(q.exec(QStringLiteral("select count(*) from classdef")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(d->busyDepth, 0);
}

void TestFrmConfig::cancelledImportLeavesTheStoreAsItWas()
{
    QByteArray file("V3 0\r\nBig\r\n");
    for (int i = 0; i < 600; ++i)
        file += "\r\n[C]\r\nmale grunt grunt 0\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n100 300 100  0  "
                "0\r\n"
                "200 100 50 50 200 50\r\n";
    QVERIFY(dir->writeFile(QStringLiteral("big.class"), file));
    d->answerInput(QStringLiteral("Big"));
    d->answerFile(dir->filePath(QStringLiteral("big.class")));
    d->cancelProgressAt(2);
    d->expectMessageContaining({"cancel"});
    click("btImport");
    QCOMPARE(d->progressLabels.size(), 1);
    QCOMPARE(d->progressReports, 2);
    QVERIFY(names(*m->DatDB).isEmpty());
    QSqlQuery q(m->DatDB->db());
    QVERIFY(q.exec(QStringLiteral("select count(*) from classdef")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestFrmConfig::aboutWindow()
{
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
    TempDataDir other;
    Module1 broken(other.path());
    kivotest::placeStores(broken);
    broken.ui = d.get();
    // In the place of the configuration store: a file, or on a server a schema, that is not
    // a store at all.
    QString named;
    std::function<QStringList()> what;
    std::unique_ptr<RawServer> raw;
    if (testserver::active()) {
        raw = std::make_unique<RawServer>();
        QVERIFY(
            raw->script(QStringLiteral("create schema kivo_dat;\n"
                                       "create table kivo_dat.notes (body text);\n"
                                       "insert into kivo_dat.notes values ('not a store');\n")));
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
    frmConfig win(broken);
    d->expectMessageContaining({named, "cannot be opened"});
    QVERIFY(!win.Form_Load());
    QCOMPARE(what(), before);
}

void TestFrmConfig::settingsFileThatIsNoFileIsReported()
{
    // A named pipe would hold the load up for good; the window says so and goes on with "0".
    TempDataDir other;
    const QString ini = other.filePath(QStringLiteral("kivo.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    Module1 piped(other.path());
    kivotest::placeStores(piped);
    piped.ui = d.get();
    frmConfig win(piped);
    d->expectMessage(ini + QStringLiteral(" is a named pipe, not a settings file, so the Mod ID "
                                          "is not read from it; remove it or put a regular file "
                                          "there."));
    QVERIFY(win.Form_Load());
    QCOMPARE(piped.ModID, QStringLiteral("0"));
    // Set Mod ID does not put a file in its place.
    d->answerInput(QStringLiteral("New"));
    d->expectMessageContaining({ini, "it is a named pipe, which the settings file never replaces"});
    win.mnuSetModID_Click();
    QVERIFY(d->allUsed());
    QVERIFY(!QFileInfo(ini).isFile());
}

KIVO_TEST_MAIN_GUI(TestFrmConfig)
#include "tst_frmconfig.moc"
