/*
 * Checks the functions that name, number and add the classes of a configuration, straight on the
 * stores and without a window. insert() writes a configuration with given class numbers, and the
 * function under test then works on the same data store, either by itself or through a Recordset
 * opened on that configuration. init() builds a new fixture before each test and cleanup() drops
 * it, so no data row sees the classes of an earlier one.
 */
#include "Check.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "model/app/Stores.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/ClassCommands.h"
#include "store/Recordset.h"

#include <QSqlQuery>

class TestClassCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultClassName_data();
    void defaultClassName();
    void nextClassNumber_data();
    void nextClassNumber();
    void addClassTakesTableDefaults_data();
    void addClassTakesTableDefaults();
    void addClassRefusalLeavesRecordset();

private:
    bool insert(const QString& config, const QList<int>& numbers);
    std::unique_ptr<StoreFixture> f;
};

// QtTest calls this before each test function and again for each of its data rows. If the
// verification fails here, the test body is not run, so the tests use f without checking it.
void TestClassCommands::init()
{
    f = std::make_unique<StoreFixture>();
    QString error;
    KIVO_VERIFY_OK(f->open(&error), error);
}

void TestClassCommands::cleanup()
{
    f.reset();
}

// Creates the configuration and then one class row per number, in the order given; an empty list
// leaves a configuration without classes. It stops at the first failure and drops the reason, so
// callers wrap it in QVERIFY.
bool TestClassCommands::insert(const QString& config, const QList<int>& numbers)
{
    QString error;
    if (!model::config::newConfig(f->dat(), config, &error))
        return false;
    QSqlQuery q(f->dat().db());
    for (int n : numbers) {
        q.prepare(QStringLiteral("insert into classdef (package_name, class_num) values (?, ?)"));
        q.addBindValue(config);
        q.addBindValue(n);
        if (!q.exec())
            return false;
    }
    return true;
}

void TestClassCommands::defaultClassName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1 << "Class # 1";
    QTest::newRow("two digits") << 12 << "Class # 12";
    QTest::newRow("zero") << 0 << "Class # 0";
    // The place after # belongs to the sign: 1 gives "# 1", -3 gives "#-3".
    QTest::newRow("negative") << -3 << "Class #-3";
    QTest::newRow("largest") << 32767 << "Class # 32767";
}

void TestClassCommands::defaultClassName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(model::classes::defaultClassName(number), name);
}

void TestClassCommands::nextClassNumber_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("next");
    QTest::newRow("none") << "Alpha" << QList<int>{} << 1;
    // The next number is the largest plus one, not the first one free: 3 is free here, yet 8 is
    // expected.
    QTest::newRow("gap") << "Alpha" << QList<int>{1, 2, 7} << 8;
    QTest::newRow("unordered") << "Alpha" << QList<int>{5, 3} << 6;
    // The same rule below zero: the largest is -2, so -1 follows and not 1.
    QTest::newRow("negative") << "Alpha" << QList<int>{-9, -2} << -1;
    QTest::newRow("apostrophe") << "O'Neil's" << QList<int>{4} << 5;
    // The number is worked out past the 16-bit limit without an error; refusing 32768 is left to
    // addClass().
    QTest::newRow("past the largest") << "Alpha" << QList<int>{32767} << 32768;
}

void TestClassCommands::nextClassNumber()
{
    QFETCH(QString, config);
    QFETCH(QList<int>, numbers);
    QFETCH(int, next);
    QVERIFY(insert(config, numbers));
    // Classes of another configuration must not count: over the whole table the "gap" row would
    // give 201 instead of 8.
    QVERIFY(insert(QStringLiteral("Other"), {100, 200}));
    int n = 0;
    QString error;
    KIVO_VERIFY_OK(model::classes::nextClassNumber(f->dat(), config, &n, &error), error);
    QCOMPARE(n, next);
}

void TestClassCommands::addClassTakesTableDefaults_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("after class 1") << 2 << "Class # 2";
    QTest::newRow("the largest number itself") << 32767 << "Class # 32767";
}

void TestClassCommands::addClassTakesTableDefaults()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QVERIFY(insert(QStringLiteral("Alpha"), {1}));
    store::Recordset rs(f->dat(), model::classes::classSource(), {QStringLiteral("Alpha")});
    QString error;
    KIVO_VERIFY_OK(rs.open(&error), error);
    KIVO_VERIFY_OK(model::classes::addClass(rs, QStringLiteral("Alpha"), number, &error), error);
    QCOMPARE(rs.recordCount(), 2);
    // Positions count from 0, so the added class is the second row and the current one, which the
    // field checks below read.
    QCOMPARE(rs.position(), 1);
    QCOMPARE(rs.field(QStringLiteral("class_num")).toInt(), number);
    QCOMPARE(rs.field(QStringLiteral("class_name")).toString(), name);
    QCOMPARE(rs.field(QStringLiteral("model_name")).toString(), QStringLiteral("male"));
    QCOMPARE(rs.field(QStringLiteral("max_health")).toInt(), 100);
    QCOMPARE(rs.field(QStringLiteral("w1")).toInt(), 1);
    QVERIFY(rs.field(QStringLiteral("i1")).isNull() || rs.field(QStringLiteral("i1")).toInt() == 0);
}

void TestClassCommands::addClassRefusalLeavesRecordset()
{
    QVERIFY(insert(QStringLiteral("Alpha"), {1, 2}));
    store::Recordset rs(f->dat(), model::classes::classSource(), {QStringLiteral("Alpha")});
    QString error;
    KIVO_VERIFY_OK(rs.open(&error), error);
    // Standing on class 2 lets the last checks show whether a refused add moved the recordset.
    KIVO_VERIFY_OK(rs.moveLast(&error), error);
    // A number in use, one past the 16-bit range, a configuration that does not exist.
    QVERIFY(!model::classes::addClass(rs, QStringLiteral("Alpha"), 2, &error));
    QVERIFY2(error.contains(QStringLiteral("Alpha")), qPrintable(error));
    QVERIFY(!model::classes::addClass(rs, QStringLiteral("Alpha"), 32768, &error));
    QVERIFY2(error.contains(QStringLiteral("32767")), qPrintable(error));
    QVERIFY(!model::classes::addClass(rs, QStringLiteral("Gone"), 3, &error));
    QCOMPARE(rs.recordCount(), 2);
    // A refusal must leave no half-made row pending. The separate query then looks at the table
    // itself, past the recordset.
    QVERIFY(!rs.isNew());
    QCOMPARE(rs.field(QStringLiteral("class_num")).toInt(), 2);
    QSqlQuery q(f->dat().db());
    QVERIFY(q.exec(QStringLiteral("select count(*) from classdef")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

KIVO_TEST_MAIN_CORE(TestClassCommands)
#include "tst_classcommands.moc"
