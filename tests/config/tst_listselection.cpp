// The configuration the main window's commands work on is always the one the list
// highlights: a highlight the user clears takes the selection with it.
#include "Check.h"
#include "ConfigList.h"
#include "GuiFixture.h"
#include "TestMain.h"
#include "gui/app/Module1.h"
#include "gui/config/frmConfig.h"
#include "model/config/ConfigCommands.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>

// QObject has to stay the first base class, as moc requires. The members m and d used below come
// from GuiFixture.
class TestListSelection : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clearedHighlightClearsTheSelection_data();
    void clearedHighlightClearsTheSelection();
    void highlightAndSelectionMoveTogether();

private:
    void clickRow(int row, Qt::KeyboardModifiers mods = {});

    std::unique_ptr<gui::frmConfig> w;
    // Looked up in w by each init and not owned here, so it must not be used after cleanup has
    // reset w.
    QListView* list = nullptr;
};

void TestListSelection::init()
{
    setUp();
    w = std::make_unique<gui::frmConfig>(*m);
    QVERIFY(w->Form_Load());
    QString error;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QLatin1String(name), &error), error);
    // The three configurations went straight into the store, so the window has to read its list
    // again before rows 0 to 2 can be clicked.
    w->RefreshList();
    w->resize(460, 400); // room below the three entries
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    list = configlist::of(w.get());
}

void TestListSelection::cleanup()
{
    // The window was built on *m, so it goes before the fixture is torn down.
    w.reset();
    tearDown();
}

void TestListSelection::clickRow(int row, Qt::KeyboardModifiers mods)
{
    // visualRect answers in the coordinates of the viewport, which is why the click goes to the
    // viewport and not to the list itself.
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
}

void TestListSelection::clearedHighlightClearsTheSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click below the entries") << "below";
    QTest::newRow("Ctrl and a click on the entry") << "ctrl-click";
    QTest::newRow("Ctrl+Space on the entry") << "ctrl-space";
}

void TestListSelection::clearedHighlightClearsTheSelection()
{
    QFETCH(QString, how);
    clickRow(1);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    QVERIFY(configlist::hasSelection(w.get()));

    if (how == QLatin1String("below")) {
        const QRect last = list->visualRect(list->model()->index(2, 0));
        // Three row heights under the last entry: with rows 20 high and the last one ending at 59,
        // y is 119. The two checks below make sure that the point is still inside the viewport and
        // hits no entry.
        const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
        QVERIFY(list->viewport()->rect().contains(below));
        QVERIFY(!list->indexAt(below).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    } else if (how == QLatin1String("ctrl-click")) {
        clickRow(1, Qt::ControlModifier);
    } else {
        // A key press acts on the current entry, which the click above made Beta.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    QVERIFY(!configlist::hasSelection(w.get()));
    QCOMPARE(m->CurrentConfig, QString());

    // Delete, Edit... and Make Copy now ask for a selection instead of acting on Beta.
    for (const char* button : {"btDelete", "btEdit", "btCopy"}) {
        d->expectMessage(QStringLiteral("You must select a class configuration"));
        QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    QCOMPARE(d->messages.size(), 3);
    // Delete must stop at its message and not go on to ask for confirmation.
    QVERIFY(d->questions.isEmpty());
}

void TestListSelection::highlightAndSelectionMoveTogether()
{
    clickRow(0);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Alpha"));
    clickRow(2);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Gamma"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    // The question names the highlighted entry.
    d->answerYesNo(false);
    // The question comes up while the click is being handled, so its answer is queued beforehand.
    // Answering no leaves Beta in the list for the checks below.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btDelete")), Qt::LeftButton);
    QCOMPARE(d->questions, QStringList{"Are you sure you want to delete the 'Beta' Config?"});
    const QModelIndexList shown = list->selectionModel()->selectedIndexes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().data().toString(), QStringLiteral("Beta"));
}

KIVO_TEST_MAIN_GUI(TestListSelection)
#include "tst_listselection.moc"
