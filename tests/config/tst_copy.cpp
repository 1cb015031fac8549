/*
 * Checks that copying a configuration gives an exact copy or changes nothing, both through the
 * Make Copy button and by calling copyConfig directly. Before each test, init stores two
 * configurations of three classes and one without classes. The tests read rows as lists of
 * strings, copy, and compare those lists with what the store holds afterwards: a finished copy has
 * to match its source, a refused, failed or cancelled one has to leave the whole store as it was.
 * Answers and expected messages are queued on the fixture before the button is clicked, because
 * the click runs the command through before it returns.
 */
#include "Check.h"
#include "ConfigList.h"
#include "TestMain.h"

#include "GuiFixture.h"
#include "ServerRefusal.h"
#include "StoreDump.h"
#include "StoreSql.h"
#include "TestServer.h"
#include "base/Progress.h"
#include "gui/config/frmConfig.h"
#include "model/config/ConfigCommands.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The class columns a copy carries over: all but the configuration's name.
QStringList copiedColumns()
{
    // Taken from the schema, so a column added there is filled by addThreeClasses and compared by
    // classesOf without a change here. The name is left out because it is the one value in which
    // source and copy have to differ.
    QStringList cols = store::schema::classColumns();
    cols.removeAll(QStringLiteral("package_name"));
    return cols;
}

// The classes of a configuration, each as its exact stored values (kinds and nulls
// included), in class number order.
QStringList classesOf(store::Connection& c, const QString& name)
{
    // The name is bound, so apostrophes and blanks in it need no escaping; column names cannot be
    // bound and are joined into the text. The fixed order lets two results be compared position by
    // position.
    return storedump::rows(
        c.db(),
        QStringLiteral("select %1 from classdef where package_name = ? order by class_num")
            .arg(copiedColumns().join(QStringLiteral(", "))),
        {name});
}

// Everything in the configuration store, to see that a refused copy changed nothing.
QStringList wholeStore(store::Connection& c)
{
    return storedump::store(c.db(), store::schema::Store::Config);
}

// A configuration with three classes: one with a value of its own in every column (none
// of them a default), one with every column it may leave empty empty, one mixed.
bool addThreeClasses(store::Connection& c, const QString& name)
{
    QString error;
    if (!model::config::newConfig(c, name, &error))
        return false;
    const QStringList cols = copiedColumns();
    // The first placeholder takes the name and one more follows for each copied column: with three
    // columns the text ends in values (?, ?, ?, ?). The values below have to be appended in the
    // same order as cols.
    const QString sql = QStringLiteral("insert into classdef (package_name, %1) values (?%2)")
                            .arg(cols.join(", "), QString(", ?").repeated(cols.size()));
    for (int cls = 1; cls <= 3; ++cls) {
        QVariantList values{name};
        for (int k = 0; k < cols.size(); ++k) {
            const store::schema::Column* col = store::schema::classdef().column(cols[k]);
            QVariant v;
            // The number is settled first, so it is set even in class 2, where every other column
            // is null. The classes get 1, 2 and 12, which would expose a copy that renumbers. In
            // class 3 the columns at positions 0, 3, 6 and so on are null, unless one of them is
            // the number. Texts contain quotes, and the remaining values differ by class and
            // column: position 4 gives -1004 in class 1 and -3004 in class 3, so swapped columns
            // show up.
            if (col->name == QLatin1String("class_num"))
                v = cls == 3 ? 12 : cls; // numbers are kept, gaps and all
            else if (cls == 2 || (cls == 3 && k % 3 == 0))
                v = QVariant(); // no value
            else if (col->kind == store::schema::Kind::Text)
                v = QStringLiteral("%1 %2 'q'").arg(col->name).arg(cls);
            else if (col->kind == store::schema::Kind::Flag)
                v = cls == 1 ? 1 : k % 2;
            else
                v = -1000 * cls - k;
            values << v;
        }
        if (!exec(c, sql, values))
            return false;
    }
    return true;
}

// Cancels at the given call; records every report.
class RecordingProgress : public base::Progress
{
public:
    // Calls are counted from 1, so 0 never cancels.
    explicit RecordingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    bool advance(qint64 done, qint64 total) override
    {
        calls << QStringLiteral("%1/%2").arg(done).arg(total);
        // The current call is already in the list here: with m_cancelAt 2 the second call returns
        // false, which asks the copy to stop.
        return calls.size() != m_cancelAt;
    }
    QStringList calls;

private:
    int m_cancelAt;
};

} // namespace

class tst_copy : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void copiesEveryColumn_data();
    void copiesEveryColumn();
    void refusesUsedName_data();
    void refusesUsedName();
    void storeFailureLeavesNothing_data();
    void storeFailureLeavesNothing();
    void missingSource();
    void progressAndCancel_data();
    void progressAndCancel();
    void manyClasses();

private:
    // The main window, loaded, with the source selected in its list.
    std::unique_ptr<gui::frmConfig> mainWindowOn(const QString& source);
};

void tst_copy::init()
{
    setUp();
    QVERIFY(openStores());
    QVERIFY(addThreeClasses(*m->DatDB, "Alpha"));
    // The trailing blank and the apostrophes belong to the name; lookups have to use it exactly
    // like this.
    QVERIFY(addThreeClasses(*m->DatDB, "Team 'A' "));
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, "Empty", &error), error);
}

void tst_copy::cleanup()
{
    // Checked after every test, so a command that ends early by a refusal or a failure must have
    // left its busy state as well.
    QCOMPARE(d->busyDepth, 0);
    tearDown();
}

// Gives null when the load fails, the name is not listed or the selection does not reach
// CurrentConfig, so the caller's QVERIFY(w) covers all three. Configurations have to be stored
// before the call to be found in the list.
std::unique_ptr<gui::frmConfig> tst_copy::mainWindowOn(const QString& source)
{
    auto w = std::make_unique<gui::frmConfig>(*m);
    if (!w->Form_Load())
        return nullptr;
    const QModelIndex found = configlist::indexOf(w.get(), source);
    if (!found.isValid())
        return nullptr;
    configlist::of(w.get())->setCurrentIndex(found);
    // A conditional expression does not move a local variable by itself, and a unique_ptr cannot
    // be copied, hence the explicit move.
    return m->CurrentConfig == source ? std::move(w) : nullptr;
}

void tst_copy::copiesEveryColumn_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("plain") << "Alpha"
                           << "Beta";
    // Blanks at both ends of the target show that the typed name is not trimmed, the apostrophes
    // that it does not break the SQL.
    QTest::newRow("apostrophes and blanks") << "Team 'A' "
                                            << "  O'Brien's copy ";
    QTest::newRow("no classes") << "Empty"
                                << "Empty too";
}

void tst_copy::copiesEveryColumn()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    store::Connection& dat = *m->DatDB;
    const QStringList sourceBefore = classesOf(dat, source);
    // A bystander that must not change: "Team 'A' " when Alpha is copied, Alpha for the other two
    // sources.
    const QStringList others = classesOf(dat, source == "Alpha" ? "Team 'A' " : "Alpha");

    auto w = mainWindowOn(source);
    QVERIFY(w);
    d->answerInput(target);
    w->findChild<QPushButton*>("btCopy")->click();
    QCOMPARE(d->prompts, QStringList{"Enter the name of the config you wish to copy to"});
    QCOMPARE(d->promptTitles, QStringList{"Copy Config"});
    QCOMPARE(d->busyCount, 1);

    // The copy's classes equal the source's in every column, as stored; the source and
    // the other configurations are untouched.
    QCOMPARE(classesOf(dat, target), sourceBefore);
    QCOMPARE(classesOf(dat, source), sourceBefore);
    QCOMPARE(classesOf(dat, source == "Alpha" ? "Team 'A' " : "Alpha"), others);

    // The name exactly as typed, in its sorted place in the list; nothing selected.
    QStringList names;
    QString error;
    KIVO_VERIFY_OK(model::config::configNames(dat, &names, &error), error);
    QVERIFY(names.contains(target));
    // The expected order comes from the store itself, so the list is held to the store's sorting
    // and not to one written down here.
    QCOMPARE(configlist::names(w.get()), names);
    QVERIFY(!configlist::hasSelection(w.get()));
    QVERIFY(m->CurrentConfig.isEmpty());
}

void tst_copy::refusesUsedName_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("another configuration") << "Team 'A' ";
    // Differs from a stored name only in case: names that differ in nothing else count as the
    // same.
    QTest::newRow("another in other case") << "team 'a' ";
    QTest::newRow("the source itself") << "Alpha";
    QTest::newRow("the source in other case") << "ALPHA";
}

void tst_copy::refusesUsedName()
{
    QFETCH(QString, target);
    const QStringList before = wholeStore(*m->DatDB);
    auto w = mainWindowOn("Alpha");
    QVERIFY(w);
    d->answerInput(target);
    // The message quotes the name as typed, so for "ALPHA" it says 'ALPHA' and not the stored
    // 'Alpha'.
    d->expectMessage(QStringLiteral("A configuration named '%1' already exists.").arg(target));
    w->findChild<QPushButton*>("btCopy")->click();
    QCOMPARE(wholeStore(*m->DatDB), before);
}

void tst_copy::storeFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("because");
    QTest::newRow("a class row refused") << "refuse"
                                         << "no room for class 2";
    QTest::newRow("the store locked by another program") << "lock"
                                                         << "locked";
}

void tst_copy::storeFailureLeavesNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, because);
    store::Connection& dat = *m->DatDB;
    const QStringList before = wholeStore(dat);
    // The transaction is built on the connection, so it is declared after it and is thereby
    // destroyed first when a failed check leaves the test early.
    std::unique_ptr<store::Connection> other;
    std::unique_ptr<store::WriteTransaction> othersLock;
    // On a file the trigger is a temporary one of this connection, so it never becomes part of the
    // stored data. Its abort undoes only the statement that failed; the package row written
    // earlier in the transaction goes away only if the copy rolls back.
    if (cause == "refuse") {
        // The store takes the package row and the first class, then refuses the second.
        if (testserver::active())
            QVERIFY(serverrefusal::add("kivo_dat", "refuse_second", "classdef",
                                       "new.package_name = 'Gamma' and new.class_num = 2",
                                       "no room for class 2"));
        else
            QVERIFY(exec(dat, "create temp trigger refuse_second before insert on main.classdef "
                              "when new.package_name = 'Gamma' and new.class_num = 2 "
                              "begin select raise(abort, 'no room for class 2'); end"));
    } else {
        // The short wait is in the environment only while this one connection is opened; the
        // test's own connection gets its wait further down.
        qputenv("KIVO_BUSY_TIMEOUT_MS", "50");
        QString error;
        other = store::Connection::open(m->datPath(), store::schema::Store::Config, &error);
        qunsetenv("KIVO_BUSY_TIMEOUT_MS");
        QVERIFY2(other, qPrintable(error));
        othersLock = std::make_unique<store::WriteTransaction>(*other);
        KIVO_VERIFY_OK(othersLock->begin(&error), error);
        // Our own connection waits only briefly for the lock.
        if (testserver::active())
            QVERIFY(exec(dat, "select set_config('lock_timeout', '50', false)"));
        else
            QVERIFY(exec(dat, "pragma busy_timeout = 50"));
    }

    // Loaded while the obstacle is in place: reading the list has to work even with the other
    // connection's write transaction open.
    auto w = mainWindowOn("Alpha");
    QVERIFY(w);
    d->answerInput("Gamma");
    d->expectMessageContaining({"'Alpha'", "'Gamma'", because, "Nothing was stored"});
    w->findChild<QPushButton*>("btCopy")->click();
    // The lock has to go before the second copy below, which writes. In the "refuse" case the
    // pointer is empty and this does nothing.
    othersLock.reset();

    QCOMPARE(wholeStore(dat), before);
    // The store is usable afterwards: no transaction was left open.
    if (cause == "refuse" && testserver::active())
        QVERIFY(serverrefusal::drop("kivo_dat", "refuse_second", "classdef"));
    else if (cause == "refuse")
        QVERIFY(exec(dat, "drop trigger temp.refuse_second"));
    QString error;
    // The same target name again: had the failed attempt left its package row behind, this copy
    // would be refused as a name in use.
    KIVO_VERIFY_OK(model::config::copyConfig(dat, "Alpha", "Gamma", nullptr, &error), error);
    QCOMPARE(classesOf(dat, "Gamma"), classesOf(dat, "Alpha"));
}

void tst_copy::missingSource()
{
    // Another program may delete a configuration while it is selected here.
    const QStringList before = wholeStore(*m->DatDB);
    QString error;
    // Called without the window, because a name that is not in the list cannot be selected there.
    QVERIFY(!model::config::copyConfig(*m->DatDB, "Nobody", "Copy", nullptr, &error));
    QCOMPARE(error, QStringLiteral("There is no configuration named 'Nobody'."));
    QCOMPARE(wholeStore(*m->DatDB), before);
}

void tst_copy::progressAndCancel_data()
{
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("copied");
    QTest::newRow("not cancelled") << 0 << QStringList{"0/3", "3/3"} << true;
    QTest::newRow("cancelled before") << 1 << QStringList{"0/3"} << false;
    // The second report comes when all three rows are written, so cancelling there shows that
    // finished rows are taken back too.
    QTest::newRow("cancelled after the rows") << 2 << QStringList{"0/3", "3/3"} << false;
}

void tst_copy::progressAndCancel()
{
    QFETCH(int, cancelAt);
    QFETCH(QStringList, calls);
    QFETCH(bool, copied);
    const QStringList before = wholeStore(*m->DatDB);
    RecordingProgress progress(cancelAt);
    QString error;
    QCOMPARE(model::config::copyConfig(*m->DatDB, "Alpha", "Delta", &progress, &error), copied);
    QCOMPARE(progress.calls, calls);
    if (copied) {
        QCOMPARE(classesOf(*m->DatDB, "Delta"), classesOf(*m->DatDB, "Alpha"));
    } else {
        QVERIFY2(error.contains("cancelled"), qPrintable(error));
        QCOMPARE(wholeStore(*m->DatDB), before);
    }
}

void tst_copy::manyClasses()
{
    // A large configuration copies whole (its speed is measured in bench/).
    store::Connection& dat = *m->DatDB;
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(dat, "Big", &error), error);
    {
        // One transaction for all 10000 rows spares a commit per row. The inner block ends it
        // before copyConfig writes on the same connection.
        store::WriteTransaction tx(dat);
        KIVO_VERIFY_OK(tx.begin(&error), error);
        QSqlQuery q(dat.db());
        q.prepare(
            "insert into classdef (package_name, class_num, class_name) values ('Big', ?, ?)");
        for (int i = 1; i <= 10000; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Class %1").arg(i));
            QVERIFY(q.exec());
        }
        KIVO_VERIFY_OK(tx.commit(&error), error);
    }

    KIVO_VERIFY_OK(model::config::copyConfig(dat, "Big", "Big copy", nullptr, &error), error);
    QCOMPARE(classesOf(dat, "Big copy"), classesOf(dat, "Big"));
}

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included after the definition.
KIVO_TEST_MAIN_GUI(tst_copy)
#include "tst_copy.moc"
