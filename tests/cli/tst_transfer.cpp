#include "Check.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "TestServer.h"

#include "base/Progress.h"
#include "cli/CliCommands.h"
#include "model/app/Stores.h"
#include "model/config/Transfer.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/NameKey.h"
#include "store/Schema.h"
#include "store/ServerIdentity.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// push and pull between the files of a data directory and the run's own database on the test
// server (tests/support/on_server.sh). Every case starts from empty server stores.
namespace {

struct CliResult
{
    int code = -1;
    QString out;
    QString err;
};

CliResult kivoCli(const QStringList& args)
{
    CliResult r;
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    r.code = cli::runCli(QStringList{"kivo-cli"} + args, in, out, err);
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    return r;
}

bool exec(store::Connection& c, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(c.db());
    bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && !values.isEmpty()) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        ok = q.exec();
    }
    if (ok)
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

// Both stores of a data directory's files or of the server, opened as the programs open them.
struct Stores
{
    std::unique_ptr<model::Stores> m;
    store::Connection& dat() { return *m->DatDB; }
    store::Connection& ref() { return *m->RefDB; }
};

Stores openStores(const QString& dataDir, kivotest::Backend backend)
{
    Stores s{kivotest::storesAt(dataDir, backend)};
    QString error;
    if (!s.m->openStores(&error))
        qWarning() << error;
    return s;
}

// A value as text that is the same on both backends: a number column's whole number read
// from a file and the same number read from the server's floating point column agree.
QString canonical(const QVariant& v, store::schema::Kind kind)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (kind == store::schema::Kind::Number)
        return QString::number(v.toDouble(), 'g', 17);
    if (kind == store::schema::Kind::Text)
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    return QString::number(v.toLongLong());
}

// Every row of every table of a store, without the integer key unless withIds (which a copy
// gives anew), in an order both backends share.
QStringList rows(store::Connection& c, store::schema::Store store, bool withIds)
{
    QStringList out;
    for (const store::schema::Table* t : store::schema::tables(store)) {
        QStringList cols = t->columnNames();
        QString order = cols.first();
        if (t->name == QLatin1String("classdef"))
            order = QStringLiteral("package_name, class_num");
        else if (t->name == QLatin1String("package"))
            order = QStringLiteral("package_key");
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("select id, %1 from %2 order by %3")
                        .arg(cols.join(", "), t->name, order))) {
            out << t->name + QStringLiteral(" unreadable: ") + q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList row{t->name};
            if (withIds)
                row << q.value(0).toString();
            for (int k = 0; k < cols.size(); ++k)
                row << canonical(q.value(k + 1), t->columns[k].kind);
            out << row.join('|');
        }
    }
    return out;
}

QStringList everything(Stores& s, bool withIds)
{
    return rows(s.dat(), store::schema::Store::Config, withIds) +
           rows(s.ref(), store::schema::Store::Reference, withIds);
}

// A value of the column's kind that no other column and no other class of the fixture
// holds, as far as its kind lets it (a flag has two).
QVariant distinctValue(const store::classrecord::Field& f, int column, int seed)
{
    switch (f.kind) {
    case store::schema::Kind::Text:
        return QStringLiteral("%1 #%2 ünï").arg(f.name).arg(seed);
    case store::schema::Kind::Int16:
        return -30000 + column * 500 + seed;
    case store::schema::Kind::Flag:
        return (column + seed) % 2;
    case store::schema::Kind::Int32:
        return 100000 * column + seed;
    case store::schema::Kind::Number:
        return column + seed / 8.0;
    }
    return {};
}

// Adds a configuration with classes of distinct values in every column; the class numbers
// are 1..classes. A column that may be empty is left empty in the last class.
bool addConfig(store::Connection& dat, const QString& name, int classes, int seed)
{
    if (!exec(dat, "insert into package (package_name, package_key) values (?, ?)",
              {name, store::nameKey(name)}))
        return false;
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << "?";
    const QString sql = QStringLiteral("insert into classdef (%1) values (%2)")
                            .arg(store::classrecord::names().join(", "), marks.join(", "));
    for (int n = 1; n <= classes; ++n) {
        QVariantList values;
        for (int k = 0; k < fields.size(); ++k) {
            const store::classrecord::Field& f = fields[k];
            if (f.name == QLatin1String("package_name"))
                values << name;
            else if (f.name == QLatin1String("class_num"))
                values << n;
            else if (n == classes && classes > 1 && !f.notNull)
                values << QVariant();
            else
                values << distinctValue(f, k, seed + n);
        }
        if (!exec(dat, sql, values))
            return false;
    }
    return true;
}

// Reference rows beside the default ones, each column distinct, one of them with an empty
// name.
bool addReferenceRows(store::Connection& ref, int seed)
{
    return exec(ref,
                "insert into weapon (w_id, w_name, w_damage, w_speed, zn_enabled) values "
                "(?, ?, ?, ?, ?)",
                {100 + seed, QString("Ion Cannon %1").arg(seed), 12.5 + seed, 777, 0}) &&
           exec(ref,
                "insert into grenade (g_id, g_name, g_damage, g_speed, zn_enabled) values "
                "(?, ?, ?, ?, ?)",
                {200 + seed, QVariant(), 33, 0.25, 1}) &&
           exec(ref, "insert into item (i_id, i_name, zn_enabled) values (?, ?, ?)",
                {(1 << 20) + seed, QString("Quad Damage %1").arg(seed), 0}) &&
           exec(ref, "insert into special (s_id, s_name, zn_enabled) values (?, ?, ?)",
                {(1 << 24) + seed, QString("Haste"), 1});
}

// The files' stores and the server's, as push and pull take them.
model::config::SyncStores sides(Stores& files, Stores& server)
{
    return {files.dat(), files.ref(), server.dat(), server.ref(),
            store::server::identity(testserver::uri())};
}

// A progress that runs a step when the copy reports the given share of its work done.
class Trigger : public base::Progress
{
public:
    Trigger(double at, std::function<bool()> step) : m_at(at), m_step(std::move(step)) {}
    bool advance(qint64 done, qint64 total) override
    {
        if (m_fired || total == 0 || done < m_at * double(total))
            return true;
        m_fired = true;
        return m_step();
    }
    bool fired() const { return m_fired; }

private:
    double m_at;
    std::function<bool()> m_step;
    bool m_fired = false;
};

qint64 backendPid(store::Connection& c)
{
    QSqlQuery q(c.db());
    return q.exec("select pg_backend_pid()") && q.next() ? q.value(0).toLongLong() : -1;
}

// Ends a server connection from outside, as a restart of the server or a network would.
bool cutConnection(qint64 pid)
{
    QString error;
    const auto other =
        store::Connection::open(testserver::uri(), store::schema::Store::Reference, &error);
    return other && exec(*other, "select pg_terminate_backend(?)", {pid});
}

// kivo-cli itself, run as a user runs it, with what it printed and its peak memory.
struct Run
{
    int code = -1;
    QString out;
    QString err;
    qint64 peakKiB = 0;
};

QString cliProgram()
{
    const QString fromCtest = qEnvironmentVariable("KIVO_CLI");
    return fromCtest.isEmpty() ? QStringLiteral(KIVO_CLI_BUILT) : fromCtest;
}

Run program(const QString& dataDir, const QStringList& args)
{
    Run r;
    QTemporaryDir tmp;
    const QByteArray outPath = tmp.filePath("out").toLocal8Bit();
    const QByteArray errPath = tmp.filePath("err").toLocal8Bit();
    const QByteArray peakPath = tmp.filePath("peak").toLocal8Bit();
    QList<QByteArray> words{
        KIVO_PEAK_MEMORY,      peakPath,   cliProgram().toLocal8Bit(),     "--data-dir",
        dataDir.toLocal8Bit(), "--server", testserver::uri().toLocal8Bit()};
    for (const QString& a : args)
        words << a.toUtf8();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return r;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return r;
    r.code = WEXITSTATUS(status);
    QFile out(tmp.filePath("out")), err(tmp.filePath("err")), peak(tmp.filePath("peak"));
    if (peak.open(QIODevice::ReadOnly))
        r.peakKiB = peak.readAll().trimmed().toLongLong();
    if (out.open(QIODevice::ReadOnly))
        r.out = QString::fromUtf8(out.readAll());
    if (err.open(QIODevice::ReadOnly))
        r.err = QString::fromUtf8(err.readAll());
    return r;
}

// Statements separated by semicolons, on the store given.
bool script(store::Connection& c, const QString& sql)
{
    for (const QString& statement : sql.split(';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty() && !exec(c, statement.trimmed()))
            return false;
    return true;
}

// The rows a query gives, their columns joined by '|', the rows by ','.
QString answer(store::Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql))
        return QStringLiteral("unreadable: ") + q.lastError().text();
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int k = 0; k < q.record().count(); ++k)
            row << q.value(k).toString();
        rows << row.join('|');
    }
    return rows.join(',');
}

// Alice's configuration Alpha of three classes (health 100 and armor 50 each), pushed to the
// server and pulled by Bob into his own files.
bool pushedAndPulled(const TempDataDir& alice, const TempDataDir& bob)
{
    {
        Stores files = openStores(alice.path(), kivotest::Backend::Files);
        if (!addConfig(files.dat(), "Alpha", 3, 0) ||
            !exec(files.dat(), "update classdef set max_health = 100, max_armor = 50"))
            return false;
    }
    const Run pushed = program(alice.path(), {"push"});
    const Run pulled = program(bob.path(), {"pull"});
    if (pushed.code != 0 || pulled.code != 0) {
        qWarning() << pushed.err << pulled.err;
        return false;
    }
    return true;
}

} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripKeepsEveryColumn();
    void presentNameIsRefused_data();
    void presentNameIsRefused();
    void replaceReplacesWhole();
    void differingReferenceRow();
    void failureLeavesBothTargets_data();
    void failureLeavesBothTargets();
    void pullFailureLeavesTheFiles();
    void nulIsRefusedWithNothingWritten_data();
    void nulIsRefusedWithNothingWritten();
    void commandLine_data();
    void commandLine();
    void manyClasses();
    void teamOfTwo_data();
    void teamOfTwo();
    void pullTakesTheServersChanges();
    void replaceSaysWhatItOverwrote();
    void diffAgainstTheServer();
    void hundredThousandClasses();
};

void TestTransfer::init()
{
    if (!testserver::active())
        QSKIP("no test server to copy to: run through tests/support/on_server.sh");
    QString error;
    KIVO_VERIFY_OK(testserver::reset(&error), error);
}

void TestTransfer::roundTripKeepsEveryColumn()
{
    TempDataDir from, back;
    {
        Stores local = openStores(from.path(), kivotest::Backend::Files);
        QVERIFY(local.m->DatDB);
        QVERIFY(addConfig(local.dat(), "Alpha", 4, 0));
        // Texts that read as numbers stay texts on the way back.
        QVERIFY(exec(local.dat(),
                     "update classdef set model_name = '0042', skin_name1 = '17', skin_name2 = "
                     "'-3' where package_name = 'Alpha' and class_num = 2",
                     {}));
        QVERIFY(addConfig(local.dat(), "Émile", 2, 40));
        QVERIFY(addConfig(local.dat(), "Empty", 0, 0));
        QVERIFY(addReferenceRows(local.ref(), 1));
    }
    const QString uri = testserver::uri();
    CliResult r = kivoCli({"--data-dir", from.path(), "--server", uri, "push"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Pushed 3 configurations (6 classes) and 4 reference rows to "
                                   "kivo_dat and kivo_ref on %1 (28 reference rows already "
                                   "there).\n")
                        .arg(uri));

    // The server holds what the files hold, column for column, and so do the files a pull
    // makes from it in another data directory.
    Stores local = openStores(from.path(), kivotest::Backend::Files);
    const QStringList expected = everything(local, false);
    QCOMPARE(expected.size(), 3 + 6 + 32);
    {
        Stores server = openStores(from.path(), kivotest::Backend::Server);
        QCOMPARE(everything(server, false), expected);
    }
    r = kivoCli({"--data-dir", back.path(), "--server", uri, "pull"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith("Pulled 3 configurations (6 classes) and 4 reference rows from "
                              "kivo_dat and kivo_ref on "),
             qPrintable(r.out));
    Stores pulled = openStores(back.path(), kivotest::Backend::Files);
    QCOMPARE(everything(pulled, false), expected);
    // The file's kinds hold: a whole number pulled back into a number column is a whole
    // number, as the file that was pushed held it.
    QSqlQuery q(pulled.ref().db());
    QVERIFY(q.exec("select typeof(w_speed), typeof(w_damage) from weapon where w_id = 101"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), "integer");
    QCOMPARE(q.value(1).toString(), "real");
}

void TestTransfer::presentNameIsRefused_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("onServer");

    QTest::newRow("the same name") << "Alpha"
                                   << "Alpha";
    QTest::newRow("another case") << "Alpha"
                                  << "aLPHA";
    QTest::newRow("another case of an accented letter") << "Émile"
                                                        << "éMILE";
}

void TestTransfer::presentNameIsRefused()
{
    QFETCH(QString, local);
    QFETCH(QString, onServer);

    TempDataDir dir;
    {
        Stores files = openStores(dir.path(), kivotest::Backend::Files);
        QVERIFY(addConfig(files.dat(), "Zulu", 2, 0)); // not on the server: not copied either
        QVERIFY(addConfig(files.dat(), local, 3, 10));
        QVERIFY(addReferenceRows(files.ref(), 2));
    }
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    QVERIFY(addConfig(server.dat(), onServer, 1, 90));
    const QStringList before = everything(server, true);

    const CliResult r = kivoCli({"--data-dir", dir.path(), "--server", testserver::uri(), "push"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    const QString shown = local == onServer ? QStringLiteral("'%1'").arg(local)
                                            : QStringLiteral("'%1' (as '%2')").arg(local, onServer);
    QCOMPARE(r.err, QStringLiteral("kivo-cli: The configuration %1 is already in kivo_dat on %2. "
                                   "Nothing was copied. Give --replace to replace what is "
                                   "there.\n")
                        .arg(shown, testserver::uri()));
    QCOMPARE(everything(server, true), before);
}

void TestTransfer::replaceReplacesWhole()
{
    TempDataDir dir;
    Stores files = openStores(dir.path(), kivotest::Backend::Files);
    QVERIFY(addConfig(files.dat(), "Alpha", 2, 0));
    QVERIFY(addConfig(files.dat(), "Beta", 1, 5));
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    // The server's Alpha has more classes than the local one: none of them may stay.
    QVERIFY(addConfig(server.dat(), "ALPHA", 5, 70));
    QVERIFY(addConfig(server.dat(), "Gamma", 2, 80));
    const QStringList gamma =
        rows(server.dat(), store::schema::Store::Config, false).filter("Gamma");
    QCOMPARE(gamma.size(), 3);

    model::config::TransferResult result;
    QString error;
    KIVO_VERIFY_OK(model::config::push(sides(files, server), true, nullptr, &result, &error),
                   error);
    QCOMPARE(result.configurations, 2);
    QCOMPARE(result.replacedConfigurations, 1);
    QCOMPARE(result.classes, 3);

    // Alpha and Beta as the files hold them, spelled as there; Gamma untouched.
    QStringList expected = rows(files.dat(), store::schema::Store::Config, false) + gamma;
    expected.sort();
    QStringList onServer = rows(server.dat(), store::schema::Store::Config, false);
    onServer.sort();
    QCOMPARE(onServer, expected);
}

void TestTransfer::differingReferenceRow()
{
    TempDataDir dir;
    Stores files = openStores(dir.path(), kivotest::Backend::Files);
    QVERIFY(addConfig(files.dat(), "Alpha", 1, 0));
    QVERIFY(exec(files.ref(), "update weapon set w_name = 'Scattergun' where w_id = 2"));
    QVERIFY(exec(files.ref(), "update item set zn_enabled = 0 where i_id = 4"));
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    const QStringList before = everything(server, true);

    model::config::TransferResult result;
    QString error;
    QVERIFY(!model::config::push(sides(files, server), false, nullptr, &result, &error));
    QVERIFY(result.refusedPresent);
    QCOMPARE(error, QStringLiteral("The reference rows weapon w_id 2 (w_name is 'Shotgun' there, "
                                   "'Scattergun' here) and item i_id 4 (zn_enabled is 1 there, 0 "
                                   "here) are in %1 already, with other values. Nothing was "
                                   "copied.")
                        .arg(server.ref().shown()));
    // The configuration, which nothing refused, did not land either.
    QCOMPARE(everything(server, true), before);

    KIVO_VERIFY_OK(model::config::push(sides(files, server), true, nullptr, &result, &error),
                   error);
    QCOMPARE(result.referenceRows, 2);
    QCOMPARE(result.replacedReferenceRows, 2);
    QCOMPARE(result.unchangedReferenceRows, 26);
    QCOMPARE(rows(server.ref(), store::schema::Store::Reference, false),
             rows(files.ref(), store::schema::Store::Reference, false));
}

void TestTransfer::failureLeavesBothTargets_data()
{
    QTest::addColumn<QString>("serverSql"); // run on the server's configuration store first
    QTest::addColumn<QString>("cut");       // "dat" or "ref": the connection lost at the end
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");

    // The configurations are written first, then the reference rows: a refusal of the last
    // reference row comes after every class was written.
    QTest::newRow("the second store refuses a row")
        << "create function kivo_ref.refuse() returns trigger language plpgsql as $$ begin "
           "if new.s_name = 'Haste' then raise exception 'no haste here'; end if; return new; "
           "end $$; create trigger refuse before insert on kivo_ref.special for each row "
           "execute function kivo_ref.refuse()"
        << "" << false << "no haste here";
    QTest::newRow("the first store refuses a class")
        << "alter table classdef add constraint armor check (max_armor <> @ARMOR) not valid"
        << "" << false << "armor";
    QTest::newRow("the configuration store's connection is lost")
        << ""
        << "dat" << false << "the connection to the server was lost";
    QTest::newRow("the reference store's connection is lost")
        << ""
        << "ref" << false << "the connection to the server was lost";
    QTest::newRow("cancelled") << ""
                               << "" << true << "The copy was cancelled.";
}

void TestTransfer::failureLeavesBothTargets()
{
    QFETCH(QString, serverSql);
    QFETCH(QString, cut);
    QFETCH(bool, cancel);
    QFETCH(QString, message);

    TempDataDir dir;
    Stores files = openStores(dir.path(), kivotest::Backend::Files);
    for (int c = 0; c < 4; ++c)
        QVERIFY(addConfig(files.dat(), QString("Config %1").arg(c), 300, 100 * c));
    QVERIFY(addReferenceRows(files.ref(), 3));
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    QVERIFY(addConfig(server.dat(), "Resident", 2, 7));
    // The class refused is one half way through the second configuration.
    const int armor = store::classrecord::indexOf(u"max_armor");
    serverSql.replace(
        "@ARMOR", distinctValue(store::classrecord::fields()[armor], armor, 100 + 150).toString());
    if (!serverSql.isEmpty())
        QVERIFY(exec(server.dat(), serverSql));
    const QStringList before = everything(server, true);

    const qint64 pid = cut == "dat"   ? backendPid(server.dat())
                       : cut == "ref" ? backendPid(server.ref())
                                      : -1;
    // The cut comes once every row is written, before the commits; the cancel half way.
    Trigger trigger(cancel ? 0.5 : 1.0,
                    [&] { return cancel ? false : pid < 0 || cutConnection(pid); });
    model::config::TransferResult result;
    QString error;
    QVERIFY(!model::config::push(sides(files, server), false, &trigger, &result, &error));
    QVERIFY2(error.contains(message) && error.endsWith("Nothing was copied."), qPrintable(error));
    QCOMPARE(result.configurations, 0);
    QCOMPARE(result.referenceRows, 0);
    if (cancel || pid >= 0)
        QVERIFY(trigger.fired());

    // Both stores are as they were, through new connections; the old ones open again.
    Stores fresh = openStores(dir.path(), kivotest::Backend::Server);
    QCOMPARE(everything(fresh, true), before);
    QCOMPARE(everything(server, true), before);
}

void TestTransfer::pullFailureLeavesTheFiles()
{
    TempDataDir dir;
    {
        Stores server = openStores(dir.path(), kivotest::Backend::Server);
        QVERIFY(addConfig(server.dat(), "Alpha", 3, 0));
        QVERIFY(addReferenceRows(server.ref(), 4));
    }
    Stores files = openStores(dir.path(), kivotest::Backend::Files);
    QVERIFY(addConfig(files.dat(), "Local", 1, 50));
    // The reference file refuses the weapon as its last write, after the configurations.
    QVERIFY(exec(files.ref(), "create trigger refuse before insert on weapon begin "
                              "select raise(abort, 'weapons are closed'); end"));
    const QStringList before = everything(files, true);

    const CliResult r = kivoCli({"--data-dir", dir.path(), "--server", testserver::uri(), "pull"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("kivo-cli: The weapon row w_id 104 was refused by ") &&
                 r.err.contains("weapons are closed") && r.err.endsWith("Nothing was copied.\n"),
             qPrintable(r.err));
    QCOMPARE(everything(files, true), before);
}

void TestTransfer::nulIsRefusedWithNothingWritten_data()
{
    // A file keeps a NUL in a text; the server keeps none, and Qt's driver would cut the text
    // there without a word.
    QTest::addColumn<QString>("store"); // "dat" or "ref": where the text is
    QTest::addColumn<QString>("sql");   // ? the text with its NUL
    QTest::addColumn<QString>("read");  // the text back
    QTest::addColumn<QString>("message");
    QTest::newRow("a class name")
        << "dat"
        << "update classdef set class_name = ? where class_num = 2"
        << "select class_name from classdef where class_num = 2"
        << "The field Class Name of class 2 of the configuration 'Alpha' holds a NUL character, "
           "which @STORE cannot store.";
    QTest::newRow("a weapon's name")
        << "ref"
        << "update weapon set w_name = ? where w_id = 3"
        << "select w_name from weapon where w_id = 3"
        << "The column w_name of the weapon row w_id 3 holds a NUL character, which @STORE "
           "cannot store.";
    QTest::newRow("a new ability's name")
        << "ref"
        << "insert into special (s_id, s_name) values (64, ?)"
        << "select s_name from special where s_id = 64"
        << "The column s_name of the special row s_id 64 holds a NUL character, which @STORE "
           "cannot store.";
}

void TestTransfer::nulIsRefusedWithNothingWritten()
{
    QFETCH(QString, store);
    QFETCH(QString, sql);
    QFETCH(QString, read);
    QFETCH(QString, message);
    TempDataDir dir;
    {
        Stores files = openStores(dir.path(), kivotest::Backend::Files);
        QVERIFY(addConfig(files.dat(), "Alpha", 3, 0));
        QVERIFY(addReferenceRows(files.ref(), 5));
        const QString text = QStringLiteral("Rail") + QChar(u'\0') + QStringLiteral("gun");
        store::Connection& c = store == "dat" ? files.dat() : files.ref();
        QVERIFY(exec(c, sql, {text}));
        // The file holds the text whole.
        QSqlQuery q(c.db());
        QVERIFY(q.exec(read) && q.next());
        QCOMPARE(q.value(0).toString(), text);
    }
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    const QStringList before = everything(server, true);
    const CliResult r = kivoCli({"--data-dir", dir.path(), "--server", testserver::uri(), "push"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err,
             QStringLiteral("kivo-cli: ") +
                 message.replace("@STORE", (store == "dat" ? server.dat() : server.ref()).shown()) +
                 QStringLiteral(" Nothing was copied.\n"));
    QCOMPARE(everything(server, true), before);
}

void TestTransfer::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withServer"); // KIVO_SERVER set
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("push without a server")
        << QStringList{"push"} << false << 2
        << "kivo-cli: push needs a server: give --server URI or set KIVO_SERVER.";
    QTest::newRow("pull without a server")
        << QStringList{"pull", "--replace"} << false << 2
        << "kivo-cli: pull needs a server: give --server URI or set KIVO_SERVER.";
    QTest::newRow("replace with another command")
        << QStringList{"list", "--replace"} << true << 2
        << "kivo-cli: --replace applies to push and pull only.";
    QTest::newRow("an argument too many") << QStringList{"push", "Alpha"} << true << 2
                                          << "kivo-cli: unexpected argument 'Alpha' (kivo-cli "
                                             "push [--replace]).";
    QTest::newRow("a password in the URI")
        << QStringList{"--server", "postgresql://u:secret@localhost/db", "push"} << false << 1
        << "kivo-cli: the server URI carries a password; give it through PGPASSWORD or "
           "~/.pgpass instead, so it is never shown or kept";
    QTest::newRow("KIVO_SERVER names the server") << QStringList{"pull"} << true << 0 << "";
}

void TestTransfer::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withServer);
    QFETCH(int, code);
    QFETCH(QString, message);

    const QByteArray saved = qgetenv("KIVO_SERVER");
    if (!withServer)
        qunsetenv("KIVO_SERVER");
    TempDataDir dir;
    const CliResult r = kivoCli(QStringList{"--data-dir", dir.path()} + args);
    qputenv("KIVO_SERVER", saved);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err.section('\n', 0, 0), message);
    if (code == 0)
        QVERIFY2(r.out.startsWith("Pulled 0 configurations (0 classes) and 0 reference rows "),
                 qPrintable(r.out));
    if (code != 0) {
        QCOMPARE(r.out, QString());
        // A refused command line makes no stores.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
}

void TestTransfer::manyClasses()
{
    // Both folders first: a new one empties the server's stores.
    TempDataDir dir, back;
    Stores files = openStores(dir.path(), kivotest::Backend::Files);
    {
        store::WriteTransaction tx(files.dat());
        QString error;
        KIVO_VERIFY_OK(tx.begin(&error), error);
        for (int c = 0; c < 40; ++c)
            QVERIFY(addConfig(files.dat(), QString("Team %1").arg(c), 250, c));
        KIVO_VERIFY_OK(tx.commit(&error), error);
    }
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    QElapsedTimer timer;
    timer.start();
    model::config::TransferResult result;
    QString error;
    KIVO_VERIFY_OK(model::config::push(sides(files, server), false, nullptr, &result, &error),
                   error);
    const qint64 pushed = timer.restart();
    QCOMPARE(result.classes, 10000);

    Stores pulled = openStores(back.path(), kivotest::Backend::Files);
    KIVO_VERIFY_OK(model::config::pull(sides(pulled, server), false, nullptr, &result, &error),
                   error);
    const qint64 pulledMs = timer.elapsed();
    qInfo("10,000 classes: pushed in %lld ms, pulled in %lld ms", pushed, pulledMs);
    QCOMPARE(rows(pulled.dat(), store::schema::Store::Config, false),
             rows(files.dat(), store::schema::Store::Config, false));
    // Seconds, not minutes, on a loaded machine too.
    QVERIFY2(pushed < 60000 && pulledMs < 60000, "10,000 classes took a minute or more");
}

void TestTransfer::teamOfTwo_data()
{
    // Bob pulled Alpha, changed his copy; a teammate changed the server's meanwhile, with SQL,
    // as any program may. Then Bob pushes without --replace.
    QTest::addColumn<QString>("here");     // run on Bob's files
    QTest::addColumn<QString>("there");    // run on the server
    QTest::addColumn<QString>("query");    // on the server after a push that lands
    QTest::addColumn<QString>("expected"); // its answer; for a refusal, the message's part

    const QString health = "select max_health from classdef where class_num = 2";
    QTest::newRow("changed here only") << "update classdef set max_health = 150 where class_num = 2"
                                       << "" << health << "150";
    QTest::newRow("the teammate changed another field")
        << "update classdef set max_health = 150 where class_num = 2"
        << "update classdef set max_armor = 77 where class_num = 2"
        << "select max_health || '/' || max_armor from classdef where class_num = 2"
        << "150/77";
    QTest::newRow("the teammate changed another class")
        << "update classdef set max_health = 150 where class_num = 2"
        << "update classdef set max_armor = 77 where class_num = 3"
        << "select class_num || ':' || max_health || '/' || max_armor from classdef "
           "order by class_num"
        << "1:100/50,2:150/50,3:100/77";
    QTest::newRow("the same value on both sides")
        << "update classdef set max_health = 150 where class_num = 2"
        << "update classdef set max_health = 150 where class_num = 2" << health << "150";
    QTest::newRow("a class added here")
        << "insert into classdef (package_name, class_num, class_name) values ('Alpha', 4, "
           "'Medic')"
        << "update classdef set max_armor = 77 where class_num = 1"
        << "select class_num || ':' || class_name from classdef where class_num in (1, 4) or "
           "max_armor = 77 order by class_num"
        << "1:class_name #1 ünï,4:Medic";
    QTest::newRow("a class deleted here, untouched there")
        << "delete from classdef where class_num = 3"
        << "update classdef set max_armor = 77 where class_num = 1"
        << "select string_agg(class_num::text, ' ' order by class_num) from classdef"
        << "1 2";
    QTest::newRow("renamed here")
        << "update package set package_name = 'Bravo', package_key = 'bravo'"
        << "update classdef set max_armor = 77 where class_num = 1"
        << "select distinct package_name from classdef"
        << "Bravo";
    QTest::newRow("deleted here, untouched there") << "delete from classdef; delete from package"
                                                   << ""
                                                   << "select count(*) from package"
                                                   << "0";

    // Refused, naming what clashes; the server stays as it was.
    QTest::newRow("the same field on both sides")
        << "update classdef set max_health = 150 where class_num = 2"
        << "update classdef set max_health = 120 where class_num = 2"
        << ""
        << "class 2 'class_name #2 ünï' of 'Alpha', Max Health: 120 on the server, 150 here";
    // A row that INSERT OR REPLACE puts in place of the pulled one is deleted without a delete
    // trigger: the base still holds the pulled class.
    QTest::newRow("replaced here, the same field changed there")
        << "insert or replace into classdef (package_name, class_num, class_name, max_health) "
           "values ('Alpha', 2, 'class_name #2 ünï', 150)"
        << "update classdef set max_health = 120 where class_num = 2"
        << ""
        << "class 2 'class_name #2 ünï' of 'Alpha', Max Health: 120 on the server, 150 here";
    QTest::newRow("changed twice here, the same field changed there")
        << "update classdef set max_health = 150 where class_num = 2; update classdef set "
           "max_health = 140 where class_num = 2"
        << "update classdef set max_health = 120 where class_num = 2"
        << ""
        << "class 2 'class_name #2 ünï' of 'Alpha', Max Health: 120 on the server, 140 here";
    QTest::newRow("one class number added on both sides")
        << "insert into classdef (package_name, class_num, class_name) values ('Alpha', 4, "
           "'Medic')"
        << "insert into classdef (package_name, class_num, class_name) values ('Alpha', 4, "
           "'Sniper')"
        << ""
        << "class 4 'Medic' of 'Alpha' was added here and on the server with other values";
    QTest::newRow("deleted here, changed there")
        << "delete from classdef where class_num = 2"
        << "update classdef set max_armor = 77 where class_num = 2"
        << ""
        << "class 2 'class_name #2 ünï' of 'Alpha' was deleted here and changed on the server";
    QTest::newRow("renamed on both sides")
        << "update package set package_name = 'Bravo', package_key = 'bravo'"
        << "update package set package_name = 'Charlie', package_key = 'charlie'"
        << ""
        << "'Alpha' was renamed to 'Bravo' here and to 'Charlie' on the server";
    QTest::newRow("deleted here with its classes, changed there")
        << "delete from package"
        << "update classdef set max_armor = 77 where class_num = 2"
        << ""
        << "'Alpha' was deleted here and changed on the server";
    QTest::newRow("changed here, deleted there")
        << "update classdef set max_health = 150 where class_num = 2"
        << "delete from classdef; delete from package"
        << ""
        << "'Alpha' was changed here and deleted on the server";
    QTest::newRow("no base: pulled by an earlier version")
        << "delete from sync_base; update classdef set max_health = 150 where class_num = 2"
        << ""
        << ""
        << "The configuration 'Alpha' is already in kivo_dat on";
}

void TestTransfer::teamOfTwo()
{
    QFETCH(QString, here);
    QFETCH(QString, there);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    TempDataDir alice, bob;
    QVERIFY(pushedAndPulled(alice, bob));
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(script(files.dat(), here));
    }
    Stores server = openStores(bob.path(), kivotest::Backend::Server);
    QVERIFY(script(server.dat(), there));
    const QStringList before = everything(server, true);

    const Run r = program(bob.path(), {"push"});
    if (query.isEmpty()) {
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(expected) && r.err.endsWith("Nothing was copied. Give --replace "
                                                            "to replace what is there.\n"),
                 qPrintable(r.err));
        QCOMPARE(everything(server, true), before);
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(answer(server.dat(), query), expected);
    // Pushed again, nothing is left to send; and a pull brings Bob what the teammate did.
    const Run again = program(bob.path(), {"push"});
    QVERIFY2(again.out.startsWith("Pushed 0 configurations (0 classes)"), qPrintable(again.out));
    QVERIFY2(program(bob.path(), {"pull"}).code == 0, "the pull after the push failed");
    Stores files = openStores(bob.path(), kivotest::Backend::Files);
    QCOMPARE(rows(files.dat(), store::schema::Store::Config, false),
             rows(server.dat(), store::schema::Store::Config, false));
}

void TestTransfer::pullTakesTheServersChanges()
{
    TempDataDir alice, bob;
    QVERIFY(pushedAndPulled(alice, bob));
    Stores server = openStores(bob.path(), kivotest::Backend::Server);
    QVERIFY(script(server.dat(), "update classdef set max_armor = 77 where class_num = 2; "
                                 "insert into classdef (package_name, class_num, class_name) "
                                 "values ('Alpha', 4, 'Sniper')"));
    const QString health2 = "select max_health || '/' || max_armor from classdef where "
                            "class_num = 2";
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(exec(files.dat(), "update classdef set max_health = 150 where class_num = 2"));
    }
    const Run pulled = program(bob.path(), {"pull"});
    QVERIFY2(pulled.code == 0, qPrintable(pulled.err));
    QVERIFY2(pulled.out.contains("(1 class merged;"), qPrintable(pulled.out));
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QCOMPARE(answer(files.dat(), health2), "150/77");
        QCOMPARE(answer(files.dat(), "select class_name from classdef where class_num = 4"),
                 "Sniper");
    }
    // The server has not got Bob's own change yet; his next push brings it.
    QCOMPARE(answer(server.dat(), health2), "100/77");
    QVERIFY(program(bob.path(), {"push"}).code == 0);
    QCOMPARE(answer(server.dat(), health2), "150/77");

    // The same field changed on both sides refuses the pull too, with his files unchanged.
    QVERIFY(exec(server.dat(), "update classdef set max_speed = 1 where class_num = 1"));
    QStringList before;
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(exec(files.dat(), "update classdef set max_speed = 2 where class_num = 1"));
        before = everything(files, true);
    }
    const Run refused = program(bob.path(), {"pull"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains("class 1 'class_name #1 ünï' of 'Alpha', Max Speed: 1 on the "
                                  "server, 2 here"),
             qPrintable(refused.err));
    Stores files = openStores(bob.path(), kivotest::Backend::Files);
    QCOMPARE(everything(files, true), before);
}

void TestTransfer::replaceSaysWhatItOverwrote()
{
    TempDataDir alice, bob;
    QVERIFY(pushedAndPulled(alice, bob));
    // Nine fields of each of the three classes, changed on both sides: 27 conflicts.
    const QString fields = "max_health = %1, max_armor = %1, max_speed = %1, maxbullets = %1, "
                           "maxshells = %1, maxrockets = %1, maxgrenades = %1, maxcells = %1, "
                           "maxslugs = %1";
    Stores server = openStores(bob.path(), kivotest::Backend::Server);
    QVERIFY(exec(server.dat(), "update classdef set " + fields.arg(1)));
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(exec(files.dat(), "update classdef set " + fields.arg(2)));
    }
    const Run refused = program(bob.path(), {"push"});
    QCOMPARE(refused.code, 1);
    QVERIFY2(refused.err.contains("; and 7 more (kivo-cli diff NAME shows them all)."),
             qPrintable(refused.err));

    const Run r = program(bob.path(), {"push", "--replace"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), model::config::kListedOverwrites + 2);
    QCOMPARE(lines.first(), "Overwritten: class 1 'class_name #1 ünï' of 'Alpha', Max Health: 1 "
                            "on the server was overwritten with 2");
    QCOMPARE(lines[model::config::kListedOverwrites],
             "and 7 more overwritten (kivo-cli diff NAME lists every difference before a push "
             "or pull)");
    QVERIFY2(lines.last().startsWith("Pushed 1 configuration (3 classes) and 0 reference rows"),
             qPrintable(lines.last()));
    QCOMPARE(answer(server.dat(), "select distinct max_health || '/' || maxslugs from classdef"),
             "2/2");
}

void TestTransfer::diffAgainstTheServer()
{
    TempDataDir alice, bob;
    QVERIFY(pushedAndPulled(alice, bob));
    const Run same = program(bob.path(), {"diff", "Alpha"});
    QCOMPARE(same.code, 0);
    QCOMPARE(same.out, QString());
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(exec(files.dat(), "update classdef set max_health = 150 where class_num = 2"));
    }
    Stores server = openStores(bob.path(), kivotest::Backend::Server);
    QVERIFY(script(server.dat(), "update classdef set max_armor = 77 where class_num = 2; "
                                 "update classdef set max_health = 120 where class_num = 3; "
                                 "insert into classdef (package_name, class_num, class_name) "
                                 "values ('Alpha', 4, 'Sniper')"));
    {
        Stores files = openStores(bob.path(), kivotest::Backend::Files);
        QVERIFY(exec(files.dat(), "update classdef set max_health = 130 where class_num = 3"));
    }
    const Run r = program(bob.path(), {"diff", "alpha"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, "2\tclass_name #2 ünï\tMax Health\t150\t100\tchanged here\n"
                    "2\tclass_name #2 ünï\tMax Armor\t50\t77\tchanged on the server\n"
                    "3\t\tMax Health\t130\t120\tchanged on both sides\n"
                    "4\tSniper\tonly on the server\n");
    const Run missing = program(bob.path(), {"diff", "Zulu"});
    QCOMPARE(missing.code, 2);
    QVERIFY2(missing.err.contains("Zulu"), qPrintable(missing.err));
}

void TestTransfer::hundredThousandClasses()
{
    // Four configurations of 25,000 classes: pushed to an empty server, pulled into empty
    // files, then every class changed on one side and sent again. None of these holds a store
    // whole: each stays far below the 64 MiB a million classes may take.
    TempDataDir alice, bob;
    {
        Stores files = openStores(alice.path(), kivotest::Backend::Files);
        store::WriteTransaction tx(files.dat());
        QString error;
        QVERIFY(tx.begin(&error));
        for (int c = 0; c < 4; ++c) {
            const QString name = QString("Team %1").arg(c);
            QVERIFY(exec(files.dat(),
                         "insert into package (package_name, package_key) values (?, ?)",
                         {name, store::nameKey(name)}));
            QVERIFY(exec(files.dat(),
                         "with recursive n(k) as (select 1 union all select k + 1 from n where k "
                         "< 25000) insert into classdef (package_name, class_num, class_name, "
                         "model_name, max_health, w2, i3, s7) select ?, k, 'Class ' || k, "
                         "'model' || (k % 7), k % 30000, k % 11, k % 2, (k / 2) % 2 from n",
                         {name}));
        }
        QVERIFY(tx.commit(&error));
    }
    [[maybe_unused]] constexpr qint64 kBoundKiB = 64 * 1024;
    QElapsedTimer timer;
    timer.start();
    const Run pushed = program(alice.path(), {"push"});
    const qint64 pushMs = timer.restart();
    QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
    QVERIFY2(pushed.out.startsWith("Pushed 4 configurations (100000 classes)"),
             qPrintable(pushed.out));
    const Run pulled = program(bob.path(), {"pull"});
    const qint64 pullMs = timer.restart();
    QVERIFY2(pulled.code == 0, qPrintable(pulled.err));
    {
        Stores a = openStores(alice.path(), kivotest::Backend::Files),
               b = openStores(bob.path(), kivotest::Backend::Files);
        QCOMPARE(rows(b.dat(), store::schema::Store::Config, false),
                 rows(a.dat(), store::schema::Store::Config, false));
        QVERIFY(exec(b.dat(), "update classdef set max_armor = max_armor + 1"));
    }
    timer.restart();
    const Run changed = program(bob.path(), {"push"});
    const qint64 changedMs = timer.elapsed();
    QVERIFY2(changed.code == 0, qPrintable(changed.err));
    QVERIFY2(changed.out.startsWith("Pushed 4 configurations (100000 classes)"),
             qPrintable(changed.out));
    qInfo("100,000 classes: pushed in %lld ms (%lld KiB), pulled in %lld ms (%lld KiB), every "
          "class changed pushed in %lld ms (%lld KiB)",
          pushMs, pushed.peakKiB, pullMs, pulled.peakKiB, changedMs, changed.peakKiB);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own shadow memory and quarantine are no measure of the program's.
    QVERIFY2(pushed.peakKiB < kBoundKiB, qPrintable(QString::number(pushed.peakKiB)));
    QVERIFY2(pulled.peakKiB < kBoundKiB, qPrintable(QString::number(pulled.peakKiB)));
    QVERIFY2(changed.peakKiB < kBoundKiB, qPrintable(QString::number(changed.peakKiB)));
#endif
    Stores server = openStores(bob.path(), kivotest::Backend::Server);
    QCOMPARE(answer(server.dat(), "select count(*) from classdef where max_armor = 101"), "100000");
}

KIVO_TEST_MAIN_CORE(TestTransfer)
#include "tst_transfer.moc"
