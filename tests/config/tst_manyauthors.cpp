// The main window and the class editor while other authors work on the same stores: the
// list follows their changes (by itself on a server, on Refresh on files), and a server
// that goes away and comes back costs the user one message, never what was typed.
#include "Check.h"
#include "ConfigList.h"
#include "Fixtures.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "TestServer.h"
#include "gui/app/DataControl.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/frmClasses.h"
#include "model/config/ConfigCommands.h"
#include "store/ServerStore.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString kLost = QStringLiteral("was lost");

// The configurations' names as the store holds them, read on a connection of its own.
QStringList storedNames(const QString& location)
{
    QString error;
    auto c = store::Connection::open(location, store::schema::Store::Config, &error);
    QStringList names;
    if (!c || !model::config::configNames(*c, &names, &error))
        qWarning("%s", qPrintable(error));
    return names;
}

QVariant storedValue(const QString& location, const QString& sql, const QVariantList& params)
{
    QString error;
    auto c = store::Connection::open(location, store::schema::Store::Config, &error);
    if (!c) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    QSqlQuery q(c->db());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

bool exec(store::Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (q.exec(sql))
        return true;
    qWarning("%s", qPrintable(q.lastError().text()));
    return false;
}

// A server of the test program's own (tests/support/pg_throwaway.sh), to stop and start at
// will. One for all its tests: its initdb costs more than everything else a test here does.
class OwnServer
{
public:
    ~OwnServer()
    {
        if (!m_uri.isEmpty())
            run(QStringLiteral("destroy"));
    }
    // Starts it unless it runs; false when no server can be run here, why says so.
    bool start(QString* why)
    {
        if (m_running)
            return true;
        const QString out = run(QStringLiteral("start"));
        if (m_exit != 0) {
            *why = out;
            return false;
        }
        m_uri = out.trimmed();
        m_running = true;
        return true;
    }
    bool stop()
    {
        run(QStringLiteral("stop"));
        m_running = m_exit != 0;
        return m_exit == 0;
    }
    // Running, and without stores, as a fresh server is.
    bool fresh(QString* why)
    {
        if (!start(why))
            return false;
        const QString name = QStringLiteral("own server");
        bool emptied = false;
        {
            QSqlDatabase db = testserver::open(name, m_uri, why);
            QSqlQuery q(db);
            emptied = db.isOpen() && q.exec(QStringLiteral("set client_min_messages to warning")) &&
                      q.exec(QStringLiteral("drop schema if exists kivo_dat cascade")) &&
                      q.exec(QStringLiteral("drop schema if exists kivo_ref cascade"));
            if (db.isOpen() && !emptied)
                *why = q.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return emptied;
    }
    bool skipped() const { return m_exit == 77; }
    QString uri() const { return m_uri; }

private:
    QString run(const QString& command)
    {
        const kivotest::RunResult r =
            kivotest::runProgram(QStringLiteral(KIVO_PG_SCRIPT), {command, m_dir.path()});
        m_exit = r.code;
        // The URI alone on success; everything the script said otherwise.
        return m_exit == 0 ? r.out : r.out + r.describe();
    }
    QTemporaryDir m_dir;
    QString m_uri;
    int m_exit = 0;
    bool m_running = false;
};

} // namespace

class TestManyAuthors : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listFollowsOtherAuthorsOnAServer_data();
    void listFollowsOtherAuthorsOnAServer();
    void deletedUnderTheOpenEditor();
    void refreshReadsTheFilesAgain();
    void typedClassValuesOutliveARestart();
    void configCommandsAfterARestart_data();
    void configCommandsAfterARestart();

private:
    // The main window on the server given, or on the run's own (emptied by the fixture).
    bool openOnServer(const QString& uri = QString());
    bool openWindow();

    // Started by the first test that needs it, emptied for each, gone with the program.
    bool ownServer(QString* why);

    std::unique_ptr<OwnServer> own;
    std::unique_ptr<gui::frmConfig> w;
};

bool TestManyAuthors::ownServer(QString* why)
{
    if (!own)
        own = std::make_unique<OwnServer>();
    return own->fresh(why);
}

void TestManyAuthors::init()
{
    setUp();
}

void TestManyAuthors::cleanup()
{
    w.reset();
    tearDown();
}

bool TestManyAuthors::openWindow()
{
    w = std::make_unique<gui::frmConfig>(*m);
    if (!w->Form_Load())
        return false;
    w->show();
    return true;
}

bool TestManyAuthors::openOnServer(const QString& uri)
{
    if (uri.isEmpty())
        kivotest::placeStores(*m, kivotest::Backend::Server);
    else
        m->Server = uri;
    return openStores() && openWindow();
}

void TestManyAuthors::listFollowsOtherAuthorsOnAServer_data()
{
    QTest::addColumn<QString>("change"); // SQL of the other author, on its own connection
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("adds") << "insert into package (package_name, package_key) values "
                             "('Other', 'other')"
                          << QStringList{"Keep", "Other", "Zulu"};
    QTest::newRow("renames") << "update package set package_name = 'Alpha', package_key = "
                                "'alpha' where package_name = 'Zulu'"
                             << QStringList{"Alpha", "Keep"};
    QTest::newRow("deletes") << "delete from package where package_name = 'Zulu'"
                             << QStringList{"Keep"};
}

void TestManyAuthors::listFollowsOtherAuthorsOnAServer()
{
    QFETCH(QString, change);
    QFETCH(QStringList, listed);
    if (!testserver::active())
        QSKIP("a test of the server run");
    QVERIFY(openOnServer());
    QString error;
    for (const char* n : {"Keep", "Zulu"})
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QLatin1String(n), &error), error);
    w->reloadList();
    QListView* list = configlist::of(w.get());
    list->setCurrentIndex(configlist::indexOf(w.get(), QStringLiteral("Keep")));
    QCOMPARE(m->CurrentConfig, QStringLiteral("Keep"));

    auto other = store::Connection::open(m->Server, store::schema::Store::Config, &error);
    QVERIFY2(other, qPrintable(error));
    QVERIFY(exec(*other, change));
    // Nobody clicks: the server's notice reaches the window through the event loop.
    QTRY_COMPARE(configlist::names(w.get()), listed);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Keep"));
    QVERIFY(configlist::hasSelection(w.get()));
}

void TestManyAuthors::deletedUnderTheOpenEditor()
{
    if (!testserver::active())
        QSKIP("a test of the server run");
    QVERIFY(openOnServer());
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Doomed"), &error), error);
    QVERIFY(
        exec(*m->DatDB, QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                       "values ('Doomed', 1, 'Scout')")));
    w->reloadList();
    configlist::of(w.get())->setCurrentIndex(configlist::indexOf(w.get(), "Doomed"));

    auto other = store::Connection::open(m->Server, store::schema::Store::Config, &error);
    QVERIFY2(other, qPrintable(error));
    d->expectMessageContaining({"Class", "no longer in the store"});
    d->onWindow([&](QWidget* win) {
        auto* editor = qobject_cast<gui::frmClasses*>(win);
        QVERIFY(editor);
        KIVO_VERIFY_OK(model::config::deleteConfig(*other, QStringLiteral("Doomed"), &error),
                       error);
        // The notice comes while the editor is open: the list waits for it to close, and
        // the configuration the editor works on stays its own.
        QTest::qWait(600);
        QCOMPARE(m->CurrentConfig, QStringLiteral("Doomed"));
        QVERIFY(configlist::names(w.get()).contains(QStringLiteral("Doomed")));
        auto* name = editor->findChild<QLineEdit*>(QStringLiteral("fldClassName"));
        name->setText(QStringLiteral("Sniper"));
        auto* data = editor->findChild<gui::DataControl*>(QStringLiteral("dbClassDef"));
        QVERIFY(!data->storeEdits());
        QCOMPARE(name->text(), QStringLiteral("Sniper"));
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btEdit")), Qt::LeftButton);
    QCOMPARE(d->windowsShown, 1);
    QTRY_COMPARE(configlist::names(w.get()), QStringList());
    QVERIFY(m->CurrentConfig.isEmpty());
}

void TestManyAuthors::refreshReadsTheFilesAgain()
{
    if (testserver::active())
        QSKIP("a test of the run on files");
    QVERIFY(openStores());
    QVERIFY(openWindow());
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Mine"), &error), error);
    w->RefreshList();
    configlist::of(w.get())->setCurrentIndex(configlist::indexOf(w.get(), "Mine"));

    const kivotest::RunResult cli = kivotest::runKivoCli(
        {QStringLiteral("--data-dir"), dir->path(), QStringLiteral("import"),
         fixturePath(QStringLiteral("team_alpha.class")), QStringLiteral("From Cli")});
    QVERIFY2(cli.code == 0, qPrintable(cli.describe()));
    // A file sends no notice: the list shows the new one once the user asks.
    QCOMPARE(configlist::names(w.get()), QStringList{"Mine"});

    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(configlist::of(w.get()), Qt::Key_F5);
    QCOMPARE(configlist::names(w.get()), (QStringList{"From Cli", "Mine"}));
    QCOMPARE(m->CurrentConfig, QStringLiteral("Mine"));
    QCOMPARE(configlist::of(w.get())->currentIndex().data().toString(), QStringLiteral("Mine"));

    // The selection goes with a configuration that is gone.
    KIVO_VERIFY_OK(model::config::deleteConfig(*m->DatDB, QStringLiteral("Mine"), &error), error);
    w->findChild<QAction*>(QStringLiteral("mnuRefresh"))->trigger();
    QCOMPARE(configlist::names(w.get()), QStringList{"From Cli"});
    QVERIFY(m->CurrentConfig.isEmpty());
    QVERIFY(!configlist::hasSelection(w.get()));
}

void TestManyAuthors::typedClassValuesOutliveARestart()
{
    if (testserver::active())
        QSKIP("runs a server of its own, once, in the run on files");
    QString why;
    if (!ownServer(&why)) {
        if (own->skipped())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    QVERIFY(openOnServer(own->uri()));
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Alpha"), &error), error);
    QVERIFY(
        exec(*m->DatDB, QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                       "values ('Alpha', 1, 'Scout'), ('Alpha', 2, 'Medic')")));
    m->CurrentConfig = QStringLiteral("Alpha");
    gui::frmClasses editor(*m);
    QVERIFY(editor.Form_Load());
    editor.show();
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("fldClassName"));
    auto* data = editor.findChild<gui::DataControl*>(QStringLiteral("dbClassDef"));
    QCOMPARE(name->text(), QStringLiteral("Scout"));
    name->setText(QStringLiteral("Sniper"));

    // Moving on stores the edit. With the server gone it says so and keeps the class
    // shown as typed; once the server is back the next move connects again and lands.
    QVERIFY(own->stop());
    d->expectMessageContaining(
        {"The row cannot be stored", "connection to the server", kLost, "stays on screen"});
    QVERIFY(!data->moveNext());
    QCOMPARE(name->text(), QStringLiteral("Sniper"));
    QCOMPARE(data->recordset()->field(QStringLiteral("class_num")).toInt(), 1);
    QVERIFY(!d->messages.first().contains(QLatin1Char('\n')));

    KIVO_VERIFY_OK(own->start(&why), why);
    QVERIFY(data->moveNext());
    QCOMPARE(name->text(), QStringLiteral("Medic"));
    QCOMPARE(storedValue(own->uri(),
                         QStringLiteral("select class_name from classdef where class_num = ?"), {1})
                 .toString(),
             QStringLiteral("Sniper"));

    // The same on closing with an unsaved edit.
    name->setText(QStringLiteral("Field Medic"));
    QVERIFY(own->stop());
    d->expectMessageContaining({"connection to the server", kLost});
    d->expectMessageContaining({"The window stays open"});
    QVERIFY(!editor.close());
    QCOMPARE(name->text(), QStringLiteral("Field Medic"));
    KIVO_VERIFY_OK(own->start(&why), why);
    QVERIFY(editor.close());
    QCOMPARE(storedValue(own->uri(),
                         QStringLiteral("select class_name from classdef where class_num = ?"), {2})
                 .toString(),
             QStringLiteral("Field Medic"));
}

void TestManyAuthors::configCommandsAfterARestart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("after"); // the configurations once the command has worked
    QTest::newRow("New") << "btNew" << QStringList{"Alpha", "Beta"};
    QTest::newRow("Delete") << "btDelete" << QStringList{};
    QTest::newRow("Make Copy") << "btCopy" << QStringList{"Alpha", "Beta"};
    QTest::newRow("Edit") << "btEdit" << QStringList{"Alpha"};
}

void TestManyAuthors::configCommandsAfterARestart()
{
    QFETCH(QString, command);
    QFETCH(QStringList, after);
    if (testserver::active())
        QSKIP("runs a server of its own, once, in the run on files");
    QString why;
    if (!ownServer(&why)) {
        if (own->skipped())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    QVERIFY(openOnServer(own->uri()));
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Alpha"), &error), error);
    w->reloadList();
    configlist::of(w.get())->setCurrentIndex(configlist::indexOf(w.get(), "Alpha"));

    const auto answer = [&] {
        if (command == QLatin1String("btNew") || command == QLatin1String("btCopy"))
            d->answerInput(QStringLiteral("Beta"));
        else if (command == QLatin1String("btDelete"))
            d->answerYesNo(true);
    };
    const auto run = [&] {
        // Not through a click: the test decides when the event loop runs, and with it when
        // the connection's socket reports the loss.
        if (command == QLatin1String("btNew"))
            w->btNew_Click();
        else if (command == QLatin1String("btDelete"))
            w->btDelete_Click();
        else if (command == QLatin1String("btCopy"))
            w->btCopy_Click();
        else
            w->btEdit_Click();
    };

    QVERIFY(own->stop());
    answer();
    d->expectMessageContaining({"connection to the server", kLost});
    run();
    QVERIFY2(d->allUsed(), qPrintable(d->unused().join('\n')));
    QVERIFY(!d->messages.first().contains(QLatin1Char('\n')));
    QCOMPARE(d->windowsShown, 0);
    KIVO_VERIFY_OK(own->start(&why), why);
    QCOMPARE(storedNames(own->uri()), QStringList{"Alpha"});

    answer();
    if (command == QLatin1String("btEdit"))
        d->onWindow(
            [](QWidget* win) { QCOMPARE(win->objectName(), QStringLiteral("frmClasses")); });
    if (!m->CurrentConfig.isEmpty() || command == QLatin1String("btNew"))
        run();
    else
        QFAIL("the failed command lost the selection");
    QCOMPARE(storedNames(own->uri()), after);
    QCOMPARE(configlist::names(w.get()), after);
}

KIVO_TEST_MAIN_GUI(TestManyAuthors)
#include "tst_manyauthors.moc"
