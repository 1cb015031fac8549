#include "TestMain.h"
#include "gui/app/ProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

class TestProgress : public QObject
{
    Q_OBJECT
private slots:
    void shortRunShowsNothing();
    void longRunShowsTheDialogAndTakesCancel();
};

void TestProgress::shortRunShowsNothing()
{
    gui::ProgressDialog p(QStringLiteral("Importing"), nullptr, 60000);
    for (int i = 0; i < 100; ++i)
        QVERIFY(p.advance(i, 100));
    QVERIFY(!p.dialog());
}

void TestProgress::longRunShowsTheDialogAndTakesCancel()
{
    gui::ProgressDialog p(QStringLiteral("Importing 'Team Alpha'..."), nullptr, 0);
    QVERIFY(p.advance(10, 100));
    QVERIFY(p.dialog());
    QVERIFY(p.dialog()->isVisible());
    QCOMPARE(p.dialog()->labelText(), QStringLiteral("Importing 'Team Alpha'..."));
    QCOMPARE(p.dialog()->value(), 100);
    auto* cancel = p.dialog()->findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::qWait(60);
    QVERIFY(!p.advance(20, 100));
    // Once cancelled it stays cancelled.
    QVERIFY(!p.advance(30, 100));
}

KIVO_TEST_MAIN_GUI(TestProgress)
#include "tst_progress.moc"
