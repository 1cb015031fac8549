// The statements that move many rows, run the same way on a SQLite file and on a server.
// The server half runs when KIVO_SERVER holds a libpq URI of a database to work in.
#include "TestMain.h"
#include "TestServer.h"
#include "store/Backend.h"
#include "store/Statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <limits>
#include <memory>

using store::Statement;

namespace {

// The tables of the tests, in each backend's words.
const char* const kSqliteTables[] = {
    "create table kv_rows (id integer primary key, i integer, r real, s text, "
    "u integer unique, c integer constraint c_not_negative check (c >= 0))",
    "create table kv_log (id integer primary key, row_id integer, s text)",
};
// The bigserial ids count up by themselves, as SQLite's integer primary key does. u and c hold 32
// bits on the server, i and row_id 64. The check has the same name in both lists, so that both
// stores can name it in a refusal.
const char* const kServerTables[] = {
    "create table kv_rows (id bigserial primary key, i bigint, r double precision, s text, "
    "u integer unique, c integer constraint c_not_negative check (c >= 0))",
    "create table kv_log (id bigserial primary key, row_id bigint, s text)",
};

// Text that every layer between the program and the store might mangle.
QStringList awkwardTexts()
{
    // The text \N is what the server's copy format writes for a null, and tabs, line breaks and
    // backslashes have a meaning there too. The last two entries are an empty text and a null one,
    // which have to stay apart all the way through the store. Callers that cannot use the null
    // leave it out.
    return {
        QStringLiteral("plain"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("C:\\dir\\file\\"),
        QStringLiteral("\\N"),
        QStringLiteral("a\tb\nc\rd\r\n"),
        QStringLiteral("\\t, not a tab"),
        QStringLiteral("Grüße, Ελληνικά, 日本語, 🙂"),
        QStringLiteral(""),
        QString(),
    };
}

} // namespace

// Runs each test once on a SQLite file and once on a server, by the global rows of
// initTestCase_data(). init() opens a connection with empty tables of its own and makes the
// backend from it; the tests get their statements and row writers from that backend, and use
// exec() and count() to prepare and check through Qt's own queries. cleanup() takes everything
// down again, so no test sees the rows of another. Where the stores differ, a test asks
// onServer().
class TestStatement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void bindsAndReadsBack_data();
    void bindsAndReadsBack();
    void questionMarkInQuotesIsNoParameter_data();
    void questionMarkInQuotesIsNoParameter();
    void errorsCarryTheStoresMessage_data();
    void errorsCarryTheStoresMessage();
    void statementsOpenAtOnce_data();
    void statementsOpenAtOnce();
    void rolledBackTransactionLeavesNothing();

    void runsOnAConnectionMadeAnew();

    void aloneReadDecodesEveryCharacter();
    void aloneReadGivesTheServersTypes();
    void aloneReadQuotesItsParameters_data();
    void aloneReadQuotesItsParameters();
    void aloneReadFailingMidwayFreesTheConnection();
    void aloneReadLeftMidwayFreesTheConnection();

    void rowWriterReadsBackExactly();
    void rowWriterNamesTheRefusedRow_data();
    void rowWriterNamesTheRefusedRow();
    void abandonedRowWriterLandsNothing();
    void runsBesideHalfReadQueryOfQt();

private:
    // Goes through QSqlQuery and not through a Statement, so the tables can be prepared and
    // transactions opened without the code under test.
    bool exec(const QString& sql);
    qint64 count(const QString& table);
    bool fillRows(int rows); // i counting from 0, s "row i"; in insertion order
    bool onServer() const { return m_server; }
    std::unique_ptr<Statement> statement(const QString& sql,
                                         Statement::Read read = Statement::Read::Whole) const
    {
        return m_backend->statement(sql, read);
    }

    // Holds the SQLite file and deletes it when reset, so the connection has to be closed first.
    // It stays null on a server.
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
    // Made from m_db in init() and given up in cleanup() before that connection closes.
    std::unique_ptr<store::Backend> m_backend;
    // The name under which Qt lists the connection, needed again to remove it.
    QString m_name;
    // Empty in a run on SQLite, which is how cleanup() knows that there is no schema to drop.
    QString m_schema;
    bool m_server = false;
};

void TestStatement::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("server") << true;
}

bool TestStatement::exec(const QString& sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Gives -1 when the query fails. No true count equals that, so a comparison fails and does not
// pass by chance.
qint64 TestStatement::count(const QString& table)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select count(*) from %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Fills kv_rows in one transaction, so that thousands of rows do not each wait for a commit. On a
// failure it returns with the transaction still open, and cleanup() rolls that back on a server.
// Callers wrap it in QVERIFY, because a check in here could end only this function and not the
// test.
bool TestStatement::fillRows(int rows)
{
    if (!exec(QStringLiteral("begin")))
        return false;
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_rows (i, s) values (?, ?)"));
    // The same statement is bound and run for each row: a step that ends in Done leaves it ready
    // for new values.
    for (int k = 0; k < rows; ++k) {
        insert->bindInt(1, k);
        insert->bindText(2, QStringLiteral("row %1").arg(k));
        if (insert->step() != Statement::Step::Done) {
            qWarning("%s", qPrintable(insert->error()));
            return false;
        }
    }
    return exec(QStringLiteral("commit"));
}

void TestStatement::init()
{
    QFETCH_GLOBAL(bool, server);
    m_server = server;
    // Counts the calls over the whole run, so each connection has a name of its own, and so has
    // each schema within the process.
    static int next = 0;
    m_name = QStringLiteral("tst_statement_%1").arg(++next);
    if (server) {
        const QString uri = testserver::uri();
        // Without a server the row is skipped and not failed, so the suite can run with SQLite
        // alone.
        if (uri.isEmpty())
            QSKIP("KIVO_SERVER is not set: no server to run on");
        QString why;
        m_db = testserver::open(m_name, uri, &why);
        QVERIFY2(m_db.isOpen(), qPrintable(why));
        // A schema of its own, so that runs side by side do not meet.
        m_schema = QStringLiteral("kivo_statement_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(next);
        QVERIFY(exec(QStringLiteral("create schema %1").arg(m_schema)));
        // From here on a bare kv_rows means the table in this schema. The tables are created by
        // their bare names too, so this has to come before them.
        QVERIFY(exec(QStringLiteral("set search_path to %1").arg(m_schema)));
        // Keeps back notices, such as the one a cascading drop gives about the tables it takes
        // along.
        QVERIFY(exec(QStringLiteral("set client_min_messages to error")));
        // See the file's pragma below.
        QVERIFY(exec(QStringLiteral("set synchronous_commit to off")));
        for (const char* sql : kServerTables)
            QVERIFY(exec(QString::fromLatin1(sql)));
    } else {
        // A new folder for each call, so the file starts out empty.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_dir->filePath(QStringLiteral("statement.db")));
        QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
        // These tests read back what they wrote and crash nothing: a commit need not wait for
        // the disk. (Thousands of single-row commits, each waiting for its fsync beside the
        // rest of the suite, took minutes.)
        QVERIFY(exec(QStringLiteral("pragma synchronous = off")));
        for (const char* sql : kSqliteTables)
            QVERIFY(exec(QString::fromLatin1(sql)));
    }
    QString why;
    // One call serves both kinds of connection. A null backend means failure, with the reason in
    // why.
    m_backend = store::backendOf(m_db, &why);
    QVERIFY2(m_backend, qPrintable(why));
}

void TestStatement::cleanup()
{
    if (m_db.isOpen() && !m_schema.isEmpty()) {
        // After an error inside a transaction PostgreSQL refuses everything until a rollback, so
        // without this the drop would fail and leave the schema behind. With no transaction open
        // the rollback does nothing.
        exec(QStringLiteral("rollback")); // a test that failed inside a transaction
        exec(QStringLiteral("drop schema %1 cascade").arg(m_schema));
    }
    m_schema.clear();
    // The backend works on the connection, so it goes before the connection is closed.
    m_backend.reset();
    m_db.close();
    // removeDatabase() warns that the connection is still in use as long as a QSqlDatabase refers
    // to it, so the member has to let go first. The folder goes last, once the file in it is
    // closed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_dir.reset();
}

Q_DECLARE_METATYPE(Statement::Type)

void TestStatement::bindsAndReadsBack_data()
{
    // The column of kv_rows to write and read back, chosen for its declared type: i for whole
    // numbers, r for reals, s for text.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("bind"); // how: value, int, text or null
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<Statement::Type>("type");
    QTest::addColumn<QVariant>("expected"); // as value() gives it
    QTest::addColumn<QString>("text");

    using T = Statement::Type;
    // A null comes back as a null QVariant of type QString, not as an invalid one. The test
    // compares the meta types, so the difference counts.
    const QVariant noValue = QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null") << "s"
                          << "null" << QVariant() << T::Null << noValue << QString();
    // An invalid QVariant given to bindValue() is stored as a null, just as bindNull() does it.
    QTest::newRow("null as a value") << "i"
                                     << "value" << QVariant() << T::Null << noValue << QString();
    QTest::newRow("int") << "i"
                         << "int" << QVariant(42) << T::Integer << QVariant(qint64(42)) << "42";
    QTest::newRow("negative int") << "i"
                                  << "int" << QVariant(-7) << T::Integer << QVariant(qint64(-7))
                                  << "-7";
    // 2 to the power of 40 is 1099511627776, which a 32-bit number cannot hold. It would be cut
    // short if any step on the way went through an int.
    QTest::newRow("64-bit number") << "i"
                                   << "value" << QVariant(qint64(1) << 40) << T::Integer
                                   << QVariant(qint64(1) << 40) << "1099511627776";
    // A truth value is stored as a number and comes back as the integer 1, not as a bool.
    QTest::newRow("truth value") << "i"
                                 << "value" << QVariant(true) << T::Integer << QVariant(qint64(1))
                                 << "1";
    QTest::newRow("real") << "r"
                          << "value" << QVariant(2.5) << T::Real << QVariant(2.5) << "2.5";
    // 0.1 has no exact binary form, so this row shows digits lost or added on the way. Its text
    // must be 0.1 and no longer rendering.
    QTest::newRow("real, every digit")
        << "r"
        << "value" << QVariant(0.1) << T::Real << QVariant(0.1) << "0.1";
    for (const QString& t : awkwardTexts()) {
        // The null text has its own rows above, bound in the two ways there are for it.
        if (t.isNull())
            continue;
        // Percent encoding keeps control characters and foreign letters out of the row's name: a
        // tab shows as %09. The characters listed in the call stay as they are.
        const QByteArray name = "text " + t.toUtf8().toPercentEncoding(" ,'\"");
        QTest::newRow(name.constData()) << "s"
                                        << "text" << QVariant(t) << T::Text << QVariant(t) << t;
    }
    // The '?' is inside the bound value, where it is data and must not count as a parameter.
    QTest::newRow("text as a value") << "s"
                                     << "value" << QVariant(QStringLiteral("x?y")) << T::Text
                                     << QVariant(QStringLiteral("x?y")) << "x?y";
}

void TestStatement::bindsAndReadsBack()
{
    QFETCH(QString, column);
    QFETCH(QString, bind);
    QFETCH(QVariant, bound);
    QFETCH(Statement::Type, type);
    QFETCH(QVariant, expected);
    QFETCH(QString, text);

    // A column's name cannot be a parameter, so it is put into the SQL text; the value is bound.
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_rows (%1) values (?)").arg(column));
    QVERIFY2(insert->isValid(), qPrintable(insert->error()));
    if (bind == QLatin1String("int"))
        insert->bindInt(1, bound.toInt());
    else if (bind == QLatin1String("text"))
        insert->bindText(1, bound.toString());
    else if (bind == QLatin1String("null"))
        insert->bindNull(1);
    else
        insert->bindValue(1, bound);
    QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));

    // The three ways to read must give the same answers for the same row. Each is stepped to Done
    // before the next begins, since on a server an alone read keeps the connection until it ends.
    for (const Statement::Read read :
         {Statement::Read::Whole, Statement::Read::Streamed, Statement::Read::Alone}) {
        const std::unique_ptr<Statement> select =
            statement(QStringLiteral("select %1 from kv_rows").arg(column), read);
        QVERIFY2(select->step() == Statement::Step::Row, qPrintable(select->error()));
        QCOMPARE(select->type(0), type);
        QCOMPARE(select->isNull(0), expected.isNull());
        const QVariant v = select->value(0);
        // value() gives 64-bit integers whatever was bound: the int 42 is expected back as a
        // qint64.
        QCOMPARE(v.metaType(), expected.metaType());
        QCOMPARE(v.isNull(), expected.isNull());
        QCOMPARE(v, expected);
        QCOMPARE(select->text(0), text);
        // QString takes an empty text and a null one as equal, so the comparison above cannot tell
        // them apart and this one has to.
        QCOMPARE(select->text(0).isNull(), text.isNull());
        QCOMPARE(select->utf8(0).toByteArray(), text.toUtf8());
        if (type == Statement::Type::Integer)
            QCOMPARE(select->int64(0), expected.toLongLong());
        QCOMPARE(select->step(), Statement::Step::Done);
    }

    // Qt's own driver reads the same value: nothing was stored in a form of the statement's.
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("select %1 from kv_rows").arg(column)) && q.next());
    QCOMPARE(q.value(0).isNull(), expected.isNull());
    // Compared as text, because Qt's driver may give a number in another type than value() does.
    if (!expected.isNull())
        QCOMPARE(q.value(0).toString(), expected.toString());
}

void TestStatement::questionMarkInQuotesIsNoParameter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("serverOnly");
    QTest::addColumn<qint64>("expected");

    // Of the three stored texts the literal matches '?' and the bound value matches x, which makes
    // 2. If the quoted '?' were counted as a parameter, the x would go to the wrong place.
    QTest::newRow("literal") << "select count(*) from kv_rows where s = '?' or s = ?" << false
                             << qint64(2);
    // The doubled quote stands for one quote and does not end the literal, so the '?' after it is
    // still text. It matches the stored "it's ?".
    QTest::newRow("doubled quote")
        << "select count(*) from kv_rows where s = 'it''s ?' or s = ?" << false << qint64(2);
    QTest::newRow("quoted name") << "select count(*) as \"how many?\" from kv_rows where s = ?"
                                 << false << qint64(1);
    QTest::newRow("block comment")
        << "select count(*) /* ? */ from kv_rows where s = ?" << false << qint64(1);
    QTest::newRow("line comment") << "select count(*) -- ?\nfrom kv_rows where s = ?" << false
                                  << qint64(1);
    // In an E string the backslash escapes the quote, so the literal runs on to the quote after
    // the '?'. A reader that closes it at the escaped quote would take that '?' for a parameter.
    QTest::newRow("escape string")
        << "select count(*) from kv_rows where s = E'it\\'s ?' or s = ?" << true << qint64(2);
    // $q$ opens and closes a literal without quotes, so this one is the text '?' and matches the
    // first stored row.
    QTest::newRow("dollar quote") << "select count(*) from kv_rows where s = $q$?$q$ or s = ?"
                                  << true << qint64(2);
}

void TestStatement::questionMarkInQuotesIsNoParameter()
{
    QFETCH(QString, sql);
    QFETCH(bool, serverOnly);
    QFETCH(qint64, expected);
    if (serverOnly && !onServer())
        QSKIP("the server's own quoting");
    QVERIFY(exec(QStringLiteral("insert into kv_rows (s) values ('?'), ('it''s ?'), ('x')")));

    const std::unique_ptr<Statement> s = statement(sql);
    QVERIFY2(s->isValid(), qPrintable(s->error()));
    // Place 1 is the bare '?' at the end, whatever stands in quotes or comments before it.
    s->bindText(1, QStringLiteral("x"));
    QVERIFY2(s->step() == Statement::Step::Row, qPrintable(s->error()));
    QCOMPARE(s->int64(0), expected);
    QCOMPARE(s->step(), Statement::Step::Done);
    // One parameter, no more.
    s->bindText(2, QStringLiteral("x"));
    // The bind that finds no place shows up as the error of the next step.
    QCOMPARE(s->step(), Statement::Step::Error);
}

void TestStatement::errorsCarryTheStoresMessage_data()
{
    // Run before the row count is taken; empty where the statement fails without preparation.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sql");
    // The place at which the value 1 is bound to provoke the error.
    QTest::addColumn<int>("param");
    QTest::addColumn<QStringList>("sqliteSays");
    QTest::addColumn<QStringList>("serverSays");
    QTest::addColumn<int>("goodValue"); // a value the statement then stores; -1 for none

    // The setup stores u = 1, so binding 1 again breaks the key, while 2 is free for the second
    // try.
    QTest::newRow("unique key") << "insert into kv_rows (u) values (1)"
                                << "insert into kv_rows (u) values (?)" << 1
                                << QStringList{"UNIQUE constraint failed: kv_rows.u"}
                                << QStringList{"duplicate key value violates unique constraint",
                                               "Key (u)=(1) already exists"}
                                << 2;
    // The bound 1 gives c = 1 - 2 = -1, which the check refuses; the good value 5 gives 3. Both
    // stores are expected to use SQLite's words here, while the unique key above keeps the
    // server's own.
    QTest::newRow("check constraint")
        << ""
        << "insert into kv_rows (c) values (? - 2)" << 1
        << QStringList{"CHECK constraint failed: c_not_negative"}
        << QStringList{"CHECK constraint failed: c_not_negative"} << 5;
    QTest::newRow("no such table")
        << ""
        << "select s from kv_missing where id = ?" << 1 << QStringList{"no such table: kv_missing"}
        << QStringList{"relation \"kv_missing\" does not exist"} << -1;
    // The statement has one parameter and the value is bound at place 2. The 3 bound at place 1
    // afterwards must be stored, so the failed bind may not stick to the statement.
    QTest::newRow("no such parameter")
        << ""
        << "insert into kv_rows (u) values (?)" << 2 << QStringList{"column index out of range"}
        << QStringList{"there is no parameter 2"} << 3;
}

void TestStatement::errorsCarryTheStoresMessage()
{
    QFETCH(QString, setup);
    QFETCH(QString, sql);
    QFETCH(int, param);
    QFETCH(QStringList, sqliteSays);
    QFETCH(QStringList, serverSays);
    QFETCH(int, goodValue);
    if (!setup.isEmpty())
        QVERIFY(exec(setup));
    // Taken after the setup, so a row stored there does not count as one that the statement left.
    const qint64 before = count(QStringLiteral("kv_rows"));

    const std::unique_ptr<Statement> s = statement(sql);
    // A statement on a missing table may be refused as soon as it is made. It then has its message
    // already and cannot be stepped.
    if (s->isValid()) {
        s->bindInt(param, 1);
        QCOMPARE(s->step(), Statement::Step::Error);
    }
    for (const QString& part : onServer() ? serverSays : sqliteSays)
        QVERIFY2(s->error().contains(part), qPrintable(s->error()));
    // A refused statement must not leave a row behind.
    QCOMPARE(count(QStringLiteral("kv_rows")), before);

    // The statement runs again once its values are right.
    if (goodValue >= 0) {
        s->bindInt(1, goodValue);
        QVERIFY2(s->step() == Statement::Step::Done, qPrintable(s->error()));
        QCOMPARE(count(QStringLiteral("kv_rows")), before + 1);
    }
}

void TestStatement::statementsOpenAtOnce_data()
{
    // The alone read has no row here, since on a server it lets no other statement run until it
    // ends.
    QTest::addColumn<Statement::Read>("read");
    QTest::newRow("whole") << Statement::Read::Whole;
    QTest::newRow("streamed") << Statement::Read::Streamed;
}

Q_DECLARE_METATYPE(Statement::Read)

void TestStatement::statementsOpenAtOnce()
{
    QFETCH(Statement::Read, read);
    // More rows than a streamed read fetches at a time.
    constexpr int rows = 4500;
    {
        QVERIFY(exec(QStringLiteral("begin")));
        const std::unique_ptr<Statement> insert =
            statement(QStringLiteral("insert into kv_rows (i, s) values (?, ?)"));
        for (int k = 0; k < rows; ++k) {
            insert->bindInt(1, k);
            insert->bindText(2, QStringLiteral("row %1").arg(k));
            QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));
        }
        QVERIFY(exec(QStringLiteral("commit")));
    }

    // This read stays half done while the two statements below and Qt's own queries run between
    // its rows. None of them may disturb its place or lose rows it has yet to give.
    const std::unique_ptr<Statement> all =
        statement(QStringLiteral("select id, i from kv_rows order by i"), read);
    const std::unique_ptr<Statement> one =
        statement(QStringLiteral("select s from kv_rows where id = ?"));
    const std::unique_ptr<Statement> log =
        statement(QStringLiteral("insert into kv_log (row_id, s) values (?, ?)"));
    int seen = 0;
    Statement::Step step;
    while ((step = all->step()) == Statement::Step::Row) {
        // The rows were stored with i counting from 0 and are read in that order, so a skipped or
        // repeated row shows at once.
        QCOMPARE(all->int64(1), qint64(seen));
        one->bindValue(1, all->int64(0));
        QVERIFY2(one->step() == Statement::Step::Row, qPrintable(one->error()));
        const QString s = one->text(0);
        QCOMPARE(s, QStringLiteral("row %1").arg(seen));
        // The id is the primary key, so a second step finds nothing. The statement has then ended
        // and can be bound for the next row.
        QCOMPARE(one->step(), Statement::Step::Done);
        log->bindValue(1, all->int64(0));
        log->bindText(2, s);
        QVERIFY2(log->step() == Statement::Step::Done, qPrintable(log->error()));
        // Happens for 0, 1000, 2000, 3000 and 4000. The current row has just been logged, so the
        // table holds one row more than seen says.
        if (seen % 1000 == 0) // and Qt's own queries on the connection
            QCOMPARE(count(QStringLiteral("kv_log")), qint64(seen + 1));
        ++seen;
    }
    // The loop also ends on an error, so the last step is looked at before the number of rows.
    QVERIFY2(step == Statement::Step::Done, qPrintable(all->error()));
    QCOMPARE(seen, rows);
    QCOMPARE(count(QStringLiteral("kv_log")), qint64(rows));

    // Once done, it runs again from the start.
    QCOMPARE(all->step(), Statement::Step::Row);
    QCOMPARE(all->int64(1), qint64(0));
}

void TestStatement::rolledBackTransactionLeavesNothing()
{
    QVERIFY(exec(QStringLiteral("begin")));
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_rows (i, s) values (?, ?)"));
    for (int k = 0; k < 3; ++k) {
        insert->bindInt(1, k);
        insert->bindText(2, QStringLiteral("gone"));
        QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));
    }
    // Inside the transaction the rows are there, for the statements and for Qt's queries.
    const std::unique_ptr<Statement> read = statement(
        QStringLiteral("select count(*) from kv_rows where s = ?"), Statement::Read::Streamed);
    read->bindText(1, QStringLiteral("gone"));
    QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
    QCOMPARE(read->int64(0), qint64(3));
    // Read to its end inside the transaction, so that nothing of the read is left open when the
    // rollback comes.
    QCOMPARE(read->step(), Statement::Step::Done);
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(3));
    QVERIFY(exec(QStringLiteral("rollback")));

    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(0));
    // No value is bound again: the statement keeps "gone" from before and runs anew, now outside a
    // transaction. It has to count afresh and find nothing.
    QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
    QCOMPARE(read->int64(0), qint64(0));
}

void TestStatement::runsOnAConnectionMadeAnew()
{
    if (!onServer())
        QSKIP("only a server connection is made again under a statement");
    // Run outside a transaction, so the row is committed at once and outlives the connection that
    // is closed below.
    QVERIFY(exec(QStringLiteral("insert into kv_rows (i) values (7)")));
    const std::unique_ptr<Statement> s =
        statement(QStringLiteral("select i from kv_rows where i = ?"));
    s->bindInt(1, 7);
    QCOMPARE(s->step(), Statement::Step::Row);
    QCOMPARE(s->step(), Statement::Step::Done);
    // A lost connection is made again on the same driver, with a handle of its own.
    m_db.close();
    QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
    // The settings of a session end with its connection. Without the search path the statement
    // would not find kv_rows on the new one.
    QVERIFY(exec(QStringLiteral("set search_path to %1").arg(m_schema)));
    QVERIFY(exec(QStringLiteral("set client_min_messages to error")));
    // Whatever the server had prepared for this statement went with the old session, yet it must
    // run, with the 7 bound before the connection was closed.
    QVERIFY2(s->step() == Statement::Step::Row, qPrintable(s->error()));
    QCOMPARE(s->int64(0), qint64(7));
    QCOMPARE(s->step(), Statement::Step::Done);
    // A closed one is said to be so.
    m_db.close();
    QCOMPARE(s->step(), Statement::Step::Error);
    QCOMPARE(s->error(), QStringLiteral("the store is not open"));
    // cleanup() drops the schema only on an open connection. It names the schema in full, so no
    // search path is needed for that.
    QVERIFY(m_db.open());
    QVERIFY(exec(QStringLiteral("set client_min_messages to error")));
}

void TestStatement::aloneReadDecodesEveryCharacter()
{
    // Every seven-bit character but the zero, alone and between others, and text the
    // server's copy format escapes, beside nulls and empty values in every place of a row.
    QStringList texts = awkwardTexts();
    // Two texts for each of 127 characters, with the nine awkward ones and the two below, make 265
    // rows.
    for (char16_t c = 1; c < 128; ++c) {
        texts.append(QString(QChar(c)));
        // For the letter N this gives <N>\N\, so the copy format's mark for a null stands in the
        // middle of a text, and a backslash at its end.
        texts.append(QStringLiteral("<%1>\\%1\\").arg(QChar(c)));
    }
    // Two backslashes and an N: the form in which the copy format writes the text \N. Undoing the
    // escapes twice, or not at all, gives another text.
    texts.append(QStringLiteral("\\\\N"));
    // \x41 and \101 are ways the copy format can write an A. As stored text they have to come back
    // character by character.
    texts.append(QStringLiteral("\b\f\v\\x41\\101\\"));
    QVERIFY(exec(QStringLiteral("begin")));
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_rows (i, s, r, u) values (?, ?, ?, ?)"));
    for (int k = 0; k < texts.size(); ++k) {
        insert->bindInt(1, k);
        if (texts[k].isNull())
            insert->bindNull(2);
        else
            insert->bindText(2, texts[k]);
        // r is null in every third row and u in every second, so six rows in a row show all four
        // mixes of null and value. Adding 0.25 gives numbers that a double holds exactly.
        if (k % 3 == 0)
            insert->bindNull(3);
        else
            insert->bindValue(3, k + 0.25);
        if (k % 2 == 0)
            insert->bindNull(4);
        else
            insert->bindInt(4, -k);
        QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));
    }
    QVERIFY(exec(QStringLiteral("commit")));

    // The columns are asked for in another order than they were stored, which puts the ones with
    // nulls at both ends of the row.
    const std::unique_ptr<Statement> read = statement(
        QStringLiteral("select r, s, i, u from kv_rows order by i"), Statement::Read::Alone);
    QVERIFY2(read->isValid(), qPrintable(read->error()));
    for (int k = 0; k < texts.size(); ++k) {
        QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
        QCOMPARE(read->isNull(0), k % 3 == 0);
        if (k % 3 != 0)
            QCOMPARE(read->value(0), QVariant(k + 0.25));
        QCOMPARE(read->isNull(1), texts[k].isNull());
        QCOMPARE(read->text(1), texts[k]);
        QCOMPARE(read->utf8(1).toByteArray(), texts[k].toUtf8());
        QCOMPARE(read->int64(2), qint64(k));
        QCOMPARE(read->type(3), k % 2 == 0 ? Statement::Type::Null : Statement::Type::Integer);
        // int64() of a null is 0.
        QCOMPARE(read->int64(3), k % 2 == 0 ? qint64(0) : qint64(-k));
    }
    QCOMPARE(read->step(), Statement::Step::Done);
    // The connection is free again, for the statements and for Qt's queries.
    const std::unique_ptr<Statement> after =
        statement(QStringLiteral("select count(*) from kv_rows where u is null"));
    QVERIFY2(after->step() == Statement::Step::Row, qPrintable(after->error()));
    // u is null where k is even: of 265 rows that is (265 + 1) / 2 = 133.
    QCOMPARE(after->int64(0), qint64((texts.size() + 1) / 2));
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(texts.size()));
}

void TestStatement::aloneReadGivesTheServersTypes()
{
    if (!onServer())
        QSKIP("the server's own types");
    // A value of each kind the server prints, read alone as a whole read reads it.
    const QString sql = QStringLiteral(
        "select true, false, 2::smallint, 70000::integer, (-9223372036854775807 - 1)::bigint, "
        "26::oid, 1.5::real, 0.1::double precision, 12.340::numeric, 'a b'::char(4), "
        "'v\\w'::varchar, 'n'::name, '\\x00ff5c0a09'::bytea, ''::bytea, null::bytea, "
        "null::integer, null::text, 'Grüße'::text");
    const std::unique_ptr<Statement> whole = statement(sql);
    const std::unique_ptr<Statement> alone = statement(sql, Statement::Read::Alone);
    // A statement that starts while an alone read is under way is refused on a server, so the
    // whole read takes its row first.
    QVERIFY2(whole->step() == Statement::Step::Row, qPrintable(whole->error()));
    QVERIFY2(alone->step() == Statement::Step::Row, qPrintable(alone->error()));
    // The select has 18 columns; a column added there has to be counted here. Each way of reading
    // is compared for each of them, even int64() of a text, where the two reads must still agree.
    for (int c = 0; c < 18; ++c) {
        QCOMPARE(alone->type(c), whole->type(c));
        QCOMPARE(alone->isNull(c), whole->isNull(c));
        QCOMPARE(alone->value(c), whole->value(c));
        QCOMPARE(alone->value(c).metaType(), whole->value(c).metaType());
        QCOMPARE(alone->text(c), whole->text(c));
        QCOMPARE(alone->int64(c), whole->int64(c));
        QCOMPARE(alone->utf8(c).toByteArray(), whole->utf8(c).toByteArray());
    }
    // Two reads that share a mistake would still agree, so some columns are also held against
    // fixed values: true reads as 1, and column 4 is the lowest 64-bit number.
    QCOMPARE(alone->int64(0), qint64(1));
    QCOMPARE(alone->int64(4), std::numeric_limits<qint64>::min());
    QCOMPARE(alone->type(12), Statement::Type::Blob);
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end.
    QCOMPARE(alone->value(12), QVariant(QByteArray("\x00\xff\x5c\x0a\x09", 5)));
    QCOMPARE(alone->value(13), QVariant(QByteArray("")));
    QCOMPARE(alone->text(10), QStringLiteral("v\\w"));
    QCOMPARE(alone->step(), Statement::Step::Done);
    QCOMPARE(whole->step(), Statement::Step::Done);
}

void TestStatement::aloneReadQuotesItsParameters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("conformingStrings"); // the server reads '\' as itself
    QStringList texts = awkwardTexts();
    texts.removeAll(QString()); // a null matches nothing
    // Put into the SQL without proper quoting, these would end their literal early, add a
    // condition or a command, or pass for parameters and dollar quotes.
    texts << QStringLiteral("'); drop table kv_rows; --") << QStringLiteral("E'\\'' or ''='")
          << QStringLiteral("$1 $$ ? $q$") << QStringLiteral("\\' or 1=1 --")
          << QStringLiteral("'\\\\''\\");
    // With the setting off, the server reads a backslash in an ordinary literal as an escape.
    // Quoting that only doubles the quotes is then not enough, so each text runs under both
    // settings.
    for (const bool conforming : {true, false}) {
        for (const QString& t : texts) {
            const QByteArray name = (conforming ? "" : "backslash escapes, ") +
                                    t.toUtf8().toPercentEncoding(" ,'\"$?=-;()");
            QTest::newRow(name.constData()) << t << conforming;
        }
    }
}

void TestStatement::aloneReadQuotesItsParameters()
{
    QFETCH(QString, text);
    QFETCH(bool, conformingStrings);
    if (!conformingStrings && !onServer())
        QSKIP("the server's setting");
    if (!conformingStrings)
        QVERIFY(exec(QStringLiteral("set standard_conforming_strings to off")));
    // The text is stored beside rows it must not match.
    QVERIFY(exec(QStringLiteral("insert into kv_rows (i, s) values (1, 'x'), (3, '''')")));
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_rows (i, s) values (2, ?)"));
    // Stored by a whole statement, so the row does not depend on the way of quoting that the alone
    // read is tested for.
    insert->bindText(1, text);
    QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));

    // The same text bound where it is compared, echoed back, beside a number and a null.
    const std::unique_ptr<Statement> read =
        statement(QStringLiteral("select i, ?, ? is null from kv_rows where s = ? and i < ? "
                                 "order by i"),
                  Statement::Read::Alone);
    QVERIFY2(read->isValid(), qPrintable(read->error()));
    read->bindText(1, text);
    // A bound null must arrive as a null and not as a text: "? is null" is then true, which is
    // read as 1 below.
    read->bindNull(2);
    read->bindText(3, text);
    read->bindInt(4, 10);
    QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
    // Of the three rows only the one with i = 2 holds the text. A match on 1 or 3 would mean that
    // the text had changed the condition.
    QCOMPARE(read->int64(0), qint64(2));
    QCOMPARE(read->text(1), text);
    QCOMPARE(read->int64(2), qint64(1));
    QCOMPARE(read->step(), Statement::Step::Done);
    // Bound anew, it runs again.
    read->bindInt(4, 2);
    // i < 2 leaves out the one row whose text matches, so the read ends at once. The other three
    // parameters keep their values.
    QCOMPARE(read->step(), Statement::Step::Done);
    // All three rows are still there, so no part of a text was run as a command.
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(3));
    if (!conformingStrings)
        QVERIFY(exec(QStringLiteral("set standard_conforming_strings to on")));
}

void TestStatement::aloneReadFailingMidwayFreesTheConnection()
{
    // The failure lies well inside the rows, so the read has given many of them before the error
    // comes.
    constexpr int rows = 4500, failing = 3000;
    QVERIFY(fillRows(rows));
    // The row of i = 3000 asks for the absolute value of the lowest 64-bit number: both
    // stores refuse it, after the rows before it have come.
    const std::unique_ptr<Statement> read =
        statement(QStringLiteral("select i, abs((%1 - i) + (-9223372036854775807 - 1)) "
                                 "from kv_rows")
                      .arg(failing),
                  Statement::Read::Alone);
    // At i = 2999 the sum is the lowest number plus 1, whose absolute value just fits; at i = 3000
    // it is the lowest itself, which has no positive twin. The select has no "order by", since a
    // sort could have all the rows worked out before the first is given. It relies on the rows
    // coming in the order they were stored.
    int seen = 0;
    Statement::Step step;
    while ((step = read->step()) == Statement::Step::Row) {
        QCOMPARE(read->int64(0), qint64(seen));
        ++seen;
    }
    QCOMPARE(step, Statement::Step::Error);
    // The rows 0 to 2999 have come, and the failing one is not among them.
    QCOMPARE(seen, failing);
    QVERIFY2(read->error().contains(onServer() ? "bigint out of range" : "integer overflow"),
             qPrintable(read->error()));

    // The next statement runs as if the read had never been.
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_log (s) values (?)"));
    insert->bindText(1, QStringLiteral("after"));
    QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));
    QCOMPARE(count(QStringLiteral("kv_log")), qint64(1));
    const std::unique_ptr<Statement> again = statement(
        QStringLiteral("select count(*) from kv_rows where i >= ?"), Statement::Read::Alone);
    // A second alone read on the same connection must start as freely as the insert did.
    again->bindInt(1, failing);
    QVERIFY2(again->step() == Statement::Step::Row, qPrintable(again->error()));
    // The rows from 3000 to 4499 are 4500 - 3000 = 1500.
    QCOMPARE(again->int64(0), qint64(rows - failing));
    QCOMPARE(again->step(), Statement::Step::Done);
}

void TestStatement::aloneReadLeftMidwayFreesTheConnection()
{
    constexpr int rows = 4500;
    QVERIFY(fillRows(rows));
    // The read is begun inside an open transaction, which must still be usable when the read is
    // given up.
    QVERIFY(exec(QStringLiteral("begin")));
    QVERIFY(exec(QStringLiteral("insert into kv_log (s) values ('before')")));
    {
        // The end of this block destroys the read after 10 of 4500 rows. On a server that has to
        // end the copy still under way, or the connection could take no further statement.
        const std::unique_ptr<Statement> read = statement(
            QStringLiteral("select i, s from kv_rows order by i"), Statement::Read::Alone);
        for (int k = 0; k < 10; ++k) {
            QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
            QCOMPARE(read->text(1), QStringLiteral("row %1").arg(k));
        }
        // SQLite lets several statements be open at once, so there is nothing to refuse there.
        if (onServer()) {
            // The read owns the connection until it ends.
            const std::unique_ptr<Statement> other =
                statement(QStringLiteral("select count(*) from kv_rows"));
            QCOMPARE(other->step(), Statement::Step::Error);
            QCOMPARE(other->error(), QStringLiteral("a copy is under way on the connection"));
        }
    }
    // Left, it let the connection go with its transaction intact.
    const std::unique_ptr<Statement> insert =
        statement(QStringLiteral("insert into kv_log (s) values (?)"));
    insert->bindText(1, QStringLiteral("after"));
    QVERIFY2(insert->step() == Statement::Step::Done, qPrintable(insert->error()));
    QVERIFY(exec(QStringLiteral("commit")));
    // One row from before the read and one from after it. Had giving up the read broken the
    // transaction, the insert would have been refused and the first row lost.
    QCOMPARE(count(QStringLiteral("kv_log")), qint64(2));
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(rows));
}

void TestStatement::rowWriterReadsBackExactly()
{
    const QStringList texts = awkwardTexts();
    // Enough rows that a server's copy hands its data over in several pieces.
    constexpr int bulk = 20000;
    QVERIFY(exec(QStringLiteral("begin")));
    {
        // Values are added in the order of the columns named here, one for each, and endRow()
        // closes the row. finish() ends the whole and tells whether the store took it.
        const std::unique_ptr<store::RowWriter> copy =
            m_backend->rowWriter(QStringLiteral("kv_rows"),
                                 {QStringLiteral("i"), QStringLiteral("s"), QStringLiteral("u")});
        QVERIFY2(copy->isValid(), qPrintable(copy->error()));
        for (int k = 0; k < texts.size(); ++k) {
            copy->addInt(k);
            if (texts[k].isNull())
                copy->addNull();
            else
                copy->addText(texts[k]);
            copy->addInt(-k);
            QVERIFY2(copy->endRow(), qPrintable(copy->error()));
        }
        // u is null in all of these rows: a unique column takes any number of nulls, while a
        // repeated number would be refused.
        for (int k = texts.size(); k < texts.size() + bulk; ++k) {
            copy->addInt(k);
            // The tab parts columns in the copy format and the backslash begins an escape, here
            // right before the end of the column. Both have to be escaped in each row.
            copy->addText(QStringLiteral("row\t%1\\").arg(k));
            copy->addNull();
            QVERIFY2(copy->endRow(), qPrintable(copy->error()));
        }
        // The ends of the columns' ranges, the lowest of which has no positive twin.
        copy->addInt(std::numeric_limits<qint64>::max());
        copy->addText(QStringLiteral("ends"));
        // u has 32 bits on the server, so its lowest number is that of a qint32, while i takes the
        // whole 64-bit range.
        copy->addInt(std::numeric_limits<qint32>::min());
        QVERIFY2(copy->endRow(), qPrintable(copy->error()));
        // Must be called and checked even when each endRow() went well, since a store may refuse
        // rows only here.
        QVERIFY2(copy->finish(), qPrintable(copy->error()));
    }
    QVERIFY(exec(QStringLiteral("commit")));

    // Sorted by i the rows come back as they were written, and the one with the largest number
    // comes last: 9 + 20000 + 1 = 20010 in all.
    const std::unique_ptr<Statement> read = statement(
        QStringLiteral("select i, s, u from kv_rows order by i"), Statement::Read::Streamed);
    for (int k = 0; k < texts.size() + bulk; ++k) {
        QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
        QCOMPARE(read->int64(0), qint64(k));
        if (k < texts.size()) {
            QCOMPARE(read->isNull(1), texts[k].isNull());
            QCOMPARE(read->text(1), texts[k]);
            QCOMPARE(read->int64(2), qint64(-k));
        } else {
            QCOMPARE(read->text(1), QStringLiteral("row\t%1\\").arg(k));
            QVERIFY(read->isNull(2));
        }
    }
    QVERIFY2(read->step() == Statement::Step::Row, qPrintable(read->error()));
    QCOMPARE(read->int64(0), std::numeric_limits<qint64>::max());
    QCOMPARE(read->text(1), QStringLiteral("ends"));
    QCOMPARE(read->int64(2), qint64(std::numeric_limits<qint32>::min()));
    QCOMPARE(read->step(), Statement::Step::Done);
}

void TestStatement::rowWriterNamesTheRefusedRow_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values"); // one row each; the text of the value
    // Counted from 0 over the rows of the writer.
    QTest::addColumn<qint64>("refused");
    QTest::addColumn<QStringList>("sqliteSays"); // empty: SQLite takes every row
    QTest::addColumn<QStringList>("serverSays");

    // The third value, -1, breaks the check, so the refused row is 2.
    QTest::newRow("check constraint") << "c" << QStringList{"1", "2", "-1", "3"} << qint64(2)
                                      << QStringList{"CHECK constraint failed: c_not_negative"}
                                      << QStringList{"CHECK constraint failed: c_not_negative"};
    // The 1 at place 3 repeats the one at place 0, so the key is broken within the rows of one
    // writer.
    QTest::newRow("unique key") << "u" << QStringList{"1", "2", "3", "1", "4"} << qint64(3)
                                << QStringList{"UNIQUE constraint failed: kv_rows.u"}
                                << QStringList{"duplicate key value", "Key (u)=(1)"};
    // The tab must reach the server as part of the value. Were it sent bare, it would end the
    // column and the complaint would be about the number of columns.
    QTest::newRow("not a number") << "u" << QStringList{"1", "2", "x\ty"} << qint64(2)
                                  << QStringList{}
                                  << QStringList{"invalid input syntax for type integer"};
}

void TestStatement::rowWriterNamesTheRefusedRow()
{
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    QFETCH(qint64, refused);
    QFETCH(QStringList, sqliteSays);
    QFETCH(QStringList, serverSays);
    const QStringList says = onServer() ? serverSays : sqliteSays;
    // An empty list marks a store that takes all the rows, so there is no refusal to look at.
    if (says.isEmpty())
        QSKIP("SQLite stores text in a number column");

    QVERIFY(exec(QStringLiteral("begin")));
    const std::unique_ptr<store::RowWriter> rows =
        m_backend->rowWriter(QStringLiteral("kv_rows"), {column});
    QVERIFY2(rows->isValid(), qPrintable(rows->error()));
    // A store may refuse the row as it comes, or only at the end.
    qint64 ended = 0;
    for (const QString& v : values) {
        // Numbers are added as text too, and the store turns them into the column's type.
        rows->addText(v);
        if (!rows->endRow())
            break;
        ++ended;
    }
    // For the check this allows 2, when the row itself is refused, or 4, when all were taken and
    // finish() reports it.
    QVERIFY(ended == refused || ended == values.size());
    // finish() has to fail in both cases, also when endRow() has already said so.
    QVERIFY(!rows->finish());
    for (const QString& part : says)
        QVERIFY2(rows->error().contains(part), qPrintable(rows->error()));
    QCOMPARE(rows->failedRow(), refused);
    // A refused copy leaves the server's transaction broken, and the count below would fail until
    // it is rolled back.
    QVERIFY(exec(QStringLiteral("rollback")));
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(0));
}

void TestStatement::runsBesideHalfReadQueryOfQt()
{
    QVERIFY(exec(QStringLiteral("insert into kv_rows (i) values (1), (2), (3)")));
    QSqlQuery q(m_db);
    // A forward-only query is not fetched whole by Qt's server driver, so rows are still waiting
    // on the connection after the one next() below.
    q.setForwardOnly(true);
    QVERIFY(q.exec(QStringLiteral("select i from kv_rows order by i")));
    QVERIFY(q.next());
    // Qt's driver reads a forward-only query on the server a row at a time, and a query of
    // its own run meanwhile lets the rest go; so does a statement, rather than fail.
    const std::unique_ptr<Statement> s = statement(QStringLiteral("select count(*) from kv_rows"));
    QVERIFY2(s->step() == Statement::Step::Row, qPrintable(s->error()));
    QCOMPARE(s->int64(0), qint64(3));
    QCOMPARE(s->step(), Statement::Step::Done);
    // Ends Qt's query before the count, which shows that the connection serves Qt's queries as
    // before.
    q.finish();
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(3));
}

void TestStatement::abandonedRowWriterLandsNothing()
{
    QVERIFY(exec(QStringLiteral("begin")));
    QVERIFY(exec(QStringLiteral("insert into kv_log (s) values ('before')")));
    {
        // The writer is destroyed at the end of the block without finish(), and the row it was
        // given must not be stored.
        const std::unique_ptr<store::RowWriter> copy =
            m_backend->rowWriter(QStringLiteral("kv_rows"), {QStringLiteral("s")});
        QVERIFY2(copy->isValid(), qPrintable(copy->error()));
        copy->addText(QStringLiteral("never"));
        QVERIFY(copy->endRow());
        // Checked on the server alone, where the copy takes up the whole connection.
        if (onServer()) {
            // Nothing else runs on the connection while the copy is under way.
            const std::unique_ptr<Statement> other =
                statement(QStringLiteral("select count(*) from kv_rows"));
            QCOMPARE(other->step(), Statement::Step::Error);
            QCOMPARE(other->error(), QStringLiteral("a copy is under way on the connection"));
        }
    }
    // Has to succeed after the writer is gone, which it could not if the copy still held the
    // connection.
    QVERIFY(exec(QStringLiteral("rollback")));
    QCOMPARE(count(QStringLiteral("kv_rows")), qint64(0));
    // The row written before the copy is gone as well, so giving up the writer did not commit the
    // transaction around it.
    QCOMPARE(count(QStringLiteral("kv_log")), qint64(0));
}

KIVO_TEST_MAIN_CORE(TestStatement)
#include "tst_statement.moc"
