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

#include <QBuffer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

// push and pull between the files of a data directory and the run's own database on the test
// server (tests/support/on_server.sh). Every case starts from empty server stores.
namespace {

struct CliResult
{
    int code = -1;
    QString out;
    QString err;
};

CliResult cli(const QStringList& args)
{
    CliResult r;
    QBuffer in, out, err;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    r.code = runCli(QStringList{"kivo-cli"} + args, in, out, err);
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    return r;
}

bool exec(Connection& c, const QString& sql, const QVariantList& values = {})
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
    Connection& dat() { return *m->DatDB; }
    Connection& ref() { return *m->RefDB; }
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
QString canonical(const QVariant& v, schema::Kind kind)
{
    if (v.isNull())
        return QStringLiteral("null");
    if (kind == schema::Kind::Number)
        return QString::number(v.toDouble(), 'g', 17);
    if (kind == schema::Kind::Text)
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    return QString::number(v.toLongLong());
}

// Every row of every table of a store, without the integer key unless withIds (which a copy
// gives anew), in an order both backends share.
QStringList rows(Connection& c, schema::Store store, bool withIds)
{
    QStringList out;
    for (const schema::Table* t : schema::tables(store)) {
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
    return rows(s.dat(), schema::Store::Config, withIds) +
           rows(s.ref(), schema::Store::Reference, withIds);
}

// A value of the column's kind that no other column and no other class of the fixture
// holds, as far as its kind lets it (a flag has two).
QVariant distinctValue(const classrecord::Field& f, int column, int seed)
{
    switch (f.kind) {
    case schema::Kind::Text:
        return QStringLiteral("%1 #%2 ünï").arg(f.name).arg(seed);
    case schema::Kind::Int16:
        return -30000 + column * 500 + seed;
    case schema::Kind::Flag:
        return (column + seed) % 2;
    case schema::Kind::Int32:
        return 100000 * column + seed;
    case schema::Kind::Number:
        return column + seed / 8.0;
    }
    return {};
}

// Adds a configuration with classes of distinct values in every column; the class numbers
// are 1..classes. A column that may be empty is left empty in the last class.
bool addConfig(Connection& dat, const QString& name, int classes, int seed)
{
    if (!exec(dat, "insert into package (package_name, package_key) values (?, ?)",
              {name, store::nameKey(name)}))
        return false;
    const QList<classrecord::Field>& fields = classrecord::fields();
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << "?";
    const QString sql = QStringLiteral("insert into classdef (%1) values (%2)")
                            .arg(classrecord::names().join(", "), marks.join(", "));
    for (int n = 1; n <= classes; ++n) {
        QVariantList values;
        for (int k = 0; k < fields.size(); ++k) {
            const classrecord::Field& f = fields[k];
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
bool addReferenceRows(Connection& ref, int seed)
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

// A progress that runs a step when the copy reports the given share of its work done.
class Trigger : public Progress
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

qint64 backendPid(Connection& c)
{
    QSqlQuery q(c.db());
    return q.exec("select pg_backend_pid()") && q.next() ? q.value(0).toLongLong() : -1;
}

// Ends a server connection from outside, as a restart of the server or a network would.
bool cutConnection(qint64 pid)
{
    QString error;
    const auto other = Connection::open(testserver::uri(), schema::Store::Reference, &error);
    return other && exec(*other, "select pg_terminate_backend(?)", {pid});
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
    void nulIsRefusedBeforeAnythingIsWritten_data();
    void nulIsRefusedBeforeAnythingIsWritten();
    void commandLine_data();
    void commandLine();
    void manyClasses();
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
        QVERIFY(addConfig(local.dat(), "Émile", 2, 40));
        QVERIFY(addConfig(local.dat(), "Empty", 0, 0));
        QVERIFY(addReferenceRows(local.ref(), 1));
    }
    const QString uri = testserver::uri();
    CliResult r = cli({"--data-dir", from.path(), "--server", uri, "push"});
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
    r = cli({"--data-dir", back.path(), "--server", uri, "pull"});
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

    const CliResult r = cli({"--data-dir", dir.path(), "--server", testserver::uri(), "push"});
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
    const QStringList gamma = rows(server.dat(), schema::Store::Config, false).filter("Gamma");
    QCOMPARE(gamma.size(), 3);

    config::TransferResult result;
    QString error;
    KIVO_VERIFY_OK(config::transfer(files.dat(), files.ref(), server.dat(), server.ref(), true,
                                    nullptr, &result, &error),
                   error);
    QCOMPARE(result.configurations, 2);
    QCOMPARE(result.replacedConfigurations, 1);
    QCOMPARE(result.classes, 3);

    // Alpha and Beta as the files hold them, spelled as there; Gamma untouched.
    QStringList expected = rows(files.dat(), schema::Store::Config, false) + gamma;
    expected.sort();
    QStringList onServer = rows(server.dat(), schema::Store::Config, false);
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

    config::TransferResult result;
    QString error;
    QVERIFY(!config::transfer(files.dat(), files.ref(), server.dat(), server.ref(), false, nullptr,
                              &result, &error));
    QVERIFY(result.refusedPresent);
    QCOMPARE(error, QStringLiteral("The reference rows weapon w_id 2 (w_name is 'Shotgun' there, "
                                   "'Scattergun' here) and item i_id 4 (zn_enabled is 1 there, 0 "
                                   "here) are in %1 already, with other values. Nothing was "
                                   "copied.")
                        .arg(server.ref().shown()));
    // The configuration, which nothing refused, did not land either.
    QCOMPARE(everything(server, true), before);

    KIVO_VERIFY_OK(config::transfer(files.dat(), files.ref(), server.dat(), server.ref(), true,
                                    nullptr, &result, &error),
                   error);
    QCOMPARE(result.referenceRows, 2);
    QCOMPARE(result.replacedReferenceRows, 2);
    QCOMPARE(result.unchangedReferenceRows, 26);
    QCOMPARE(rows(server.ref(), schema::Store::Reference, false),
             rows(files.ref(), schema::Store::Reference, false));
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
    const int armor = classrecord::indexOf(u"max_armor");
    serverSql.replace("@ARMOR",
                      distinctValue(classrecord::fields()[armor], armor, 100 + 150).toString());
    if (!serverSql.isEmpty())
        QVERIFY(exec(server.dat(), serverSql));
    const QStringList before = everything(server, true);

    const qint64 pid = cut == "dat"   ? backendPid(server.dat())
                       : cut == "ref" ? backendPid(server.ref())
                                      : -1;
    // The cut comes once every row is written, before the commits; the cancel half way.
    Trigger trigger(cancel ? 0.5 : 1.0,
                    [&] { return cancel ? false : pid < 0 || cutConnection(pid); });
    config::TransferResult result;
    QString error;
    QVERIFY(!config::transfer(files.dat(), files.ref(), server.dat(), server.ref(), false, &trigger,
                              &result, &error));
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

    const CliResult r = cli({"--data-dir", dir.path(), "--server", testserver::uri(), "pull"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("kivo-cli: The weapon row w_id 104 was refused by ") &&
                 r.err.contains("weapons are closed") && r.err.endsWith("Nothing was copied.\n"),
             qPrintable(r.err));
    QCOMPARE(everything(files, true), before);
}

void TestTransfer::nulIsRefusedBeforeAnythingIsWritten_data()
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

void TestTransfer::nulIsRefusedBeforeAnythingIsWritten()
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
        Connection& c = store == "dat" ? files.dat() : files.ref();
        QVERIFY(exec(c, sql, {text}));
        // The file holds the text whole.
        QSqlQuery q(c.db());
        QVERIFY(q.exec(read) && q.next());
        QCOMPARE(q.value(0).toString(), text);
    }
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    const QStringList before = everything(server, true);
    const CliResult r = cli({"--data-dir", dir.path(), "--server", testserver::uri(), "push"});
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
    const CliResult r = cli(QStringList{"--data-dir", dir.path()} + args);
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
        WriteTransaction tx(files.dat());
        QString error;
        KIVO_VERIFY_OK(tx.begin(&error), error);
        for (int c = 0; c < 40; ++c)
            QVERIFY(addConfig(files.dat(), QString("Team %1").arg(c), 250, c));
        KIVO_VERIFY_OK(tx.commit(&error), error);
    }
    Stores server = openStores(dir.path(), kivotest::Backend::Server);
    QElapsedTimer timer;
    timer.start();
    config::TransferResult result;
    QString error;
    KIVO_VERIFY_OK(config::transfer(files.dat(), files.ref(), server.dat(), server.ref(), false,
                                    nullptr, &result, &error),
                   error);
    const qint64 pushed = timer.restart();
    QCOMPARE(result.classes, 10000);

    Stores pulled = openStores(back.path(), kivotest::Backend::Files);
    KIVO_VERIFY_OK(config::transfer(server.dat(), server.ref(), pulled.dat(), pulled.ref(), false,
                                    nullptr, &result, &error),
                   error);
    const qint64 pulledMs = timer.elapsed();
    qInfo("10,000 classes: pushed in %lld ms, pulled in %lld ms", pushed, pulledMs);
    QCOMPARE(rows(pulled.dat(), schema::Store::Config, false),
             rows(files.dat(), schema::Store::Config, false));
    // Seconds, not minutes, on a loaded machine too.
    QVERIFY2(pushed < 60000 && pulledMs < 60000, "10,000 classes took a minute or more");
}

KIVO_TEST_MAIN_CORE(TestTransfer)
#include "tst_transfer.moc"
