#include "TestMain.h"

#include "model/refdata/BitMath.h"

#include <optional>

Q_DECLARE_METATYPE(std::optional<int>) // qint32 is int: one declaration serves both

class tst_bitmath : public QObject
{
    Q_OBJECT
private slots:
    void bitNumber_data();
    void bitNumber();
    void calculatorAnswer_data();
    void calculatorAnswer();
};

void tst_bitmath::bitNumber_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<std::optional<int>>("bit");
    const std::optional<int> none;

    QTest::newRow("1") << "1" << std::optional<int>(0);
    QTest::newRow("0") << "0" << std::optional<int>(0);
    QTest::newRow("1024") << "1024" << std::optional<int>(10);
    QTest::newRow("2^30") << "1073741824" << std::optional<int>(30);
    // Not powers of two: the number of rounded halvings down to 1.
    QTest::newRow("3") << "3" << std::optional<int>(2);
    QTest::newRow("6") << "6" << std::optional<int>(3);
    QTest::newRow("100") << "100" << std::optional<int>(7);
    QTest::newRow("largest 32-bit") << "2147483647" << std::optional<int>(31);
    // Texts that give no bit number leave the shown one alone.
    QTest::newRow("empty") << "" << none;
    QTest::newRow("negative") << "-4" << none;
    QTest::newRow("letters") << "abc" << none;
    QTest::newRow("fraction") << "3.5" << none;
    QTest::newRow("beyond 32 bits") << "2147483648" << none;
}

void tst_bitmath::bitNumber()
{
    QFETCH(QString, id);
    QFETCH(std::optional<int>, bit);
    QCOMPARE(model::bitmath::bitNumber(id), bit);
}

void tst_bitmath::calculatorAnswer_data()
{
    QTest::addColumn<QString>("bit");
    QTest::addColumn<std::optional<qint32>>("answer");
    const std::optional<qint32> none;

    QTest::newRow("0") << "0" << std::optional<qint32>(1);
    QTest::newRow("10") << "10" << std::optional<qint32>(1024);
    QTest::newRow("30") << "30" << std::optional<qint32>(1073741824);
    QTest::newRow("31") << "31" << none;
    QTest::newRow("-1") << "-1" << none;
    // Fractions go to the nearest whole number, a half to the even one.
    QTest::newRow("2.5 is 2") << "2.5" << std::optional<qint32>(4);
    QTest::newRow("3.5 is 4") << "3.5" << std::optional<qint32>(16);
    QTest::newRow("30.5 is 30") << "30.5" << std::optional<qint32>(1073741824);
    QTest::newRow("30.6 is 31") << "30.6" << none;
    QTest::newRow("-0.5 is 0") << "-0.5" << std::optional<qint32>(1);
    QTest::newRow("-0.6 is -1") << "-0.6" << none;
    // No number, or none within 16 bits: the same answer as any number outside 0 to 30.
    QTest::newRow("empty") << "" << none;
    QTest::newRow("letters") << "ten" << none;
    QTest::newRow("beyond 16 bits") << "40000" << none;
    QTest::newRow("below 16 bits") << "-40000" << none;
}

void tst_bitmath::calculatorAnswer()
{
    QFETCH(QString, bit);
    QFETCH(std::optional<qint32>, answer);
    QCOMPARE(model::bitmath::calculatorAnswer(bit), answer);
}

KIVO_TEST_MAIN_CORE(tst_bitmath)
#include "tst_bitmath.moc"
