#include "TempDataDir.h"
#include "TestMain.h"
#include "app/Module1.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/ValueText.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

qint64 count(Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool exec(Connection& c, const QString& sql, QString* error = nullptr)
{
    QSqlQuery q(c.db());
    if (q.exec(sql))
        return true;
    if (error)
        *error = store::describe(q.lastError());
    return false;
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void missingStoresAreCreatedWithDefaults();
    void connectionsUseWalAndForeignKeys();
    void fileThatIsNotAStoreIsNeverChanged_data();
    void fileThatIsNotAStoreIsNeverChanged();
    void kindsAreEnforcedOnWrite_data();
    void kindsAreEnforcedOnWrite();
    void namesAreUniqueWithoutRegardToCase();
    void classesGoWithTheirConfiguration();
    void recordsetMovesOverAKeyset();
    void recordsetAddsChangesAndDeletesByKey();
    void recordsetTakesBoundValues();
    void valueText_data();
    void valueText();
};

void TestStore::missingStoresAreCreatedWithDefaults()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY2(m.openStores(&error), qPrintable(error));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kivo_dat.mdb"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("kivo_ref.mdb"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("kivo.ini"))));
    QCOMPARE(count(*m.DatDB, QStringLiteral("select count(*) from package")), 0);
    // The stock weapons from the Blaster on, enabled, and identifiers 1, 2, 4, 8 ...
    QSqlQuery q(m.RefDB->db());
    QVERIFY(q.exec(QStringLiteral("select w_id, w_name, zn_enabled from weapon order by w_id")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Blaster"));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(count(*m.RefDB, QStringLiteral("select count(*) from grenade")) > 0);
    for (const QString& t : {QStringLiteral("item"), QStringLiteral("special")}) {
        const QString p = t.left(1);
        QVERIFY(count(*m.RefDB, QStringLiteral("select count(*) from %1").arg(t)) >= 4);
        // Every identifier is the power of two of its position.
        QCOMPARE(count(*m.RefDB,
                       QStringLiteral("select count(*) from %1 a where %2_id <> "
                                      "(select 1 << count(*) from %1 b where b.%2_id < a.%2_id)")
                           .arg(t, p)),
                 0);
        QCOMPARE(
            count(*m.RefDB, QStringLiteral("select count(*) from %1 where zn_enabled <> 1").arg(t)),
            0);
    }
    // A second start opens what the first created and adds nothing.
    Module1 again(dir.path());
    QVERIFY(again.openStores(&error));
    QCOMPARE(count(*again.RefDB, QStringLiteral("select count(*) from weapon")),
             count(*m.RefDB, QStringLiteral("select count(*) from weapon")));
}

void TestStore::connectionsUseWalAndForeignKeys()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    QSqlQuery q(m.DatDB->db());
    QVERIFY(q.exec(QStringLiteral("pragma journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("pragma foreign_keys")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestStore::fileThatIsNotAStoreIsNeverChanged_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database")
        << "kivo_dat.mdb" << QByteArray("Standard Jet DB\0\0garbage", 24) << "not a database";
    QTest::newRow("empty file") << "kivo_ref.mdb" << QByteArray() << "holds no tables";
    QTest::newRow("directory") << "kivo_dat.mdb" << QByteArray("<dir>") << "not a file";
}

void TestStore::fileThatIsNotAStoreIsNeverChanged()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TempDataDir dir;
    if (bytes == "<dir>")
        QVERIFY(QDir(dir.path()).mkdir(file));
    else
        QVERIFY(dir.writeFile(file, bytes));
    Module1 m(dir.path());
    QString error;
    QVERIFY(!m.openStores(&error));
    QVERIFY2(error.contains(file), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    if (bytes != "<dir>")
        QCOMPARE(dir.readFile(file), bytes);
    QVERIFY(!QFile::exists(dir.filePath(file + QStringLiteral("-wal"))));
}

void TestStore::kindsAreEnforcedOnWrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    const QString ins =
        QStringLiteral("insert into classdef (package_name, class_num, %1) values ('A', 1, %2)");
    QTest::newRow("16-bit in range") << ins.arg("max_health", "32767") << true;
    QTest::newRow("16-bit too large") << ins.arg("max_health", "32768") << false;
    QTest::newRow("16-bit text") << ins.arg("max_health", "'abc'") << false;
    QTest::newRow("16-bit digits as text become a number") << ins.arg("max_health", "'12'") << true;
    QTest::newRow("16-bit fraction") << ins.arg("w2", "1.5") << false;
    QTest::newRow("flag 1") << ins.arg("i3", "1") << true;
    QTest::newRow("flag 2") << ins.arg("i3", "2") << false;
    QTest::newRow("null allowed") << ins.arg("model_name", "null") << true;
    QTest::newRow("class number needed")
        << QStringLiteral("insert into classdef (package_name) values ('A')") << false;
}

void TestStore::kindsAreEnforcedOnWrite()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    QVERIFY(exec(*m.DatDB, QStringLiteral("insert into package (package_name) values ('A')")));
    QCOMPARE(exec(*m.DatDB, sql, &error), accepted);
}

void TestStore::namesAreUniqueWithoutRegardToCase()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    QVERIFY(
        exec(*m.DatDB, QStringLiteral("insert into package (package_name) values ('Team Alpha')")));
    QVERIFY(!exec(*m.DatDB,
                  QStringLiteral("insert into package (package_name) values ('team ALPHA')")));
    QVERIFY(exec(*m.DatDB, QStringLiteral("insert into package (package_name) values ('alpha')")));
    QSqlQuery q(m.DatDB->db());
    QVERIFY(q.exec(QStringLiteral("select package_name from package order by package_name")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList({"alpha", "Team Alpha"}));
}

void TestStore::classesGoWithTheirConfiguration()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    // A class of no configuration is refused when the transaction ends.
    QVERIFY(
        !exec(*m.DatDB,
              QStringLiteral("insert into classdef (package_name, class_num) values ('none', 1)")));
    QVERIFY(exec(*m.DatDB, QStringLiteral("insert into package (package_name) values ('A')")));
    QVERIFY(exec(*m.DatDB,
                 QStringLiteral("insert into classdef (package_name, class_num) values ('A', 1)")));
    QVERIFY(!exec(*m.DatDB, QStringLiteral(
                                "insert into classdef (package_name, class_num) values ('A', 1)")));
    QVERIFY(exec(*m.DatDB, QStringLiteral("delete from package where package_name = 'A'")));
    QCOMPARE(count(*m.DatDB, QStringLiteral("select count(*) from classdef")), 0);
}

void TestStore::recordsetMovesOverAKeyset()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    Recordset rs(m.RefDB->db(), QStringLiteral("select * from weapon order by w_id desc"));
    QVERIFY2(rs.open(&error), qPrintable(error));
    const int n = rs.recordCount();
    QVERIFY(n >= 10);
    QCOMPARE(rs.field(QStringLiteral("w_id")).toInt(), n);
    QVERIFY(rs.moveNext());
    QCOMPARE(rs.field(QStringLiteral("W_NAME")).isNull(), false);
    QVERIFY(rs.moveLast());
    QCOMPARE(rs.field(QStringLiteral("w_name")).toString(), QStringLiteral("Blaster"));
    QVERIFY(rs.moveNext());
    QVERIFY(rs.atEnd());
    QVERIFY(rs.field(QStringLiteral("w_name")).isNull());

    Recordset empty(m.DatDB->db(), QStringLiteral("select * from package"));
    QVERIFY(empty.open(&error));
    QVERIFY(empty.atEnd());
    QCOMPARE(empty.recordCount(), 0);

    // Table names are matched without regard to case.
    Recordset items(m.RefDB->db(), QStringLiteral("select * from Item order by i_id"));
    QVERIFY(items.open(&error));
    QCOMPARE(items.field(QStringLiteral("i_id")).toInt(), 1);
}

void TestStore::recordsetAddsChangesAndDeletesByKey()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    Recordset rs(m.RefDB->db(), QStringLiteral("select * from grenade order by g_id"));
    QVERIFY(rs.open(&error));
    const int before = rs.recordCount();
    rs.addNew();
    rs.setField(QStringLiteral("g_id"), 50);
    rs.setField(QStringLiteral("g_name"), QStringLiteral("Plasma"));
    QVERIFY2(rs.update(&error), qPrintable(error));
    // The new row joins the end and is current, with the table's defaults filled in.
    QCOMPARE(rs.recordCount(), before + 1);
    QCOMPARE(rs.position(), before);
    QCOMPARE(rs.field(QStringLiteral("g_name")).toString(), QStringLiteral("Plasma"));
    QCOMPARE(rs.field(QStringLiteral("zn_enabled")).toInt(), 1);

    rs.setField(QStringLiteral("g_name"), QStringLiteral("Plasma Ball"));
    QVERIFY(rs.update(&error));
    QCOMPARE(count(*m.RefDB,
                   QStringLiteral("select count(*) from grenade where g_name = 'Plasma Ball'")),
             1);

    // A refused change leaves the stored row as it was.
    rs.setField(QStringLiteral("g_id"), 1);
    QVERIFY(!rs.update(&error));
    QVERIFY2(error.contains(QStringLiteral("UNIQUE")), qPrintable(error));
    rs.cancelUpdate();
    QCOMPARE(rs.field(QStringLiteral("g_id")).toInt(), 50);

    QVERIFY(rs.deleteCurrent(&error));
    QVERIFY(!rs.hasCurrent());
    QCOMPARE(rs.recordCount(), before);
    QCOMPARE(count(*m.RefDB, QStringLiteral("select count(*) from grenade where g_id = 50")), 0);
}

void TestStore::recordsetTakesBoundValues()
{
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QVERIFY(m.openStores(&error));
    const QStringList names = {QStringLiteral("O'Brien's"), QStringLiteral("x' OR '1'='1"),
                               QStringLiteral(" blanks "),
                               QString::fromUtf8("Zo\u00eb \u00dcnter")};
    for (const QString& n : names)
        QVERIFY(exec(*m.DatDB, QStringLiteral("insert into package (package_name) values (%1)")
                                   .arg(QLatin1Char('\'') + QString(n).replace("'", "''") + "'")));
    for (const QString& n : names) {
        Recordset rs(m.DatDB->db(), QStringLiteral("select * from package where package_name = ?"),
                     {n});
        QVERIFY(rs.open(&error));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("package_name")).toString(), n);
    }
    // Whole numbers are bound as numbers (an expression has no column affinity to turn text
    // into a number), and no value matches nothing.
    Recordset byId(m.DatDB->db(),
                   QStringLiteral("select * from package where id + 0 > ? order by id"),
                   {qint64(2)});
    QVERIFY(byId.open(&error));
    QCOMPARE(byId.recordCount(), 2);
    QCOMPARE(byId.field(QStringLiteral("package_name")).toString(), names[2]);
    Recordset none(m.DatDB->db(), QStringLiteral("select * from package where package_name = ?"),
                   {QVariant()});
    QVERIFY(none.open(&error));
    QCOMPARE(none.recordCount(), 0);
}

void TestStore::valueText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    using schema::Kind;
    QTest::newRow("int16") << int(Kind::Int16) << "-32768" << true << "-32768";
    QTest::newRow("int16 blanks around") << int(Kind::Int16) << " 12 " << true << "12";
    QTest::newRow("int16 empty is no value") << int(Kind::Int16) << "" << true << "";
    QTest::newRow("int16 out of range") << int(Kind::Int16) << "32768" << false << "";
    QTest::newRow("int16 letters") << int(Kind::Int16) << "abc" << false << "";
    QTest::newRow("int16 fraction") << int(Kind::Int16) << "1.5" << false << "";
    QTest::newRow("int32") << int(Kind::Int32) << "1073741824" << true << "1073741824";
    QTest::newRow("int32 out of range") << int(Kind::Int32) << "2147483648" << false << "";
    QTest::newRow("number fraction") << int(Kind::Number) << "2.5" << true << "2.5";
    QTest::newRow("number whole") << int(Kind::Number) << "100" << true << "100";
    QTest::newRow("number letters") << int(Kind::Number) << "fast" << false << "";
    QTest::newRow("text kept as typed") << int(Kind::Text) << " a b " << true << " a b ";
}

void TestStore::valueText()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QVariant v;
    QString reason;
    QCOMPARE(valuetext::fromText(schema::Kind(kind), typed, &v, &reason), accepted);
    if (accepted)
        QCOMPARE(valuetext::toText(schema::Kind(kind), v), shown);
    else
        QVERIFY(!reason.isEmpty());
}

KIVO_TEST_MAIN_CORE(TestStore)
#include "tst_store.moc"
