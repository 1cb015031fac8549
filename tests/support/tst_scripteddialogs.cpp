// The scripted dialogs are what keeps every window test honest about what the user sees, so
// their own failures are tested: each failure is expected (QEXPECT_FAIL) and the check that
// follows it turns into an unexpected pass when the failure did not come.
#include "GuiFixture.h"
#include "TestMain.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace {

using Step = std::function<void(ScriptedDialogs&)>;

// Each dialog the windows can open, opened with nothing prepared for it.
const QList<QPair<const char*, Step>>& dialogs()
{
    // preparationCountsUntilUsed_data() picks entries by position: 0 message, 1 question, 2 input
    // box, 4 save file, 5 window. A new dialog belongs at the end, or those rows open the wrong
    // one.
    static const QList<QPair<const char*, Step>> all = {
        {"message", [](ScriptedDialogs& d) { d.message(QStringLiteral("Hello")); }},
        {"question",
         [](ScriptedDialogs& d) { d.askYesNo(QStringLiteral("Sure?"), QStringLiteral("T")); }},
        {"input box",
         [](ScriptedDialogs& d) { d.inputBox(QStringLiteral("Name?"), QStringLiteral("T")); }},
        {"open file dialog", [](ScriptedDialogs& d) { d.openFileName(gui::classFileFilter()); }},
        {"save file dialog", [](ScriptedDialogs& d) { d.saveFileName(gui::classFileFilter()); }},
        {"window",
         [](ScriptedDialogs& d) {
             QWidget w;
             w.setObjectName(QStringLiteral("frmSomething"));
             d.showModal(&w);
         }},
    };
    return all;
}

} // namespace

// Makes Step usable as a column type of the test tables, for addColumn() and QFETCH. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Step)

class TestScriptedDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it made.
    void unpreparedDialogFails_data();
    void unpreparedDialogFails();
    void expectedMessage_data();
    void expectedMessage();
    void allowedMessagesPass();
    void preparationCountsUntilUsed_data();
    void preparationCountsUntilUsed();
    void fixtureFailsOnWhatWasNeverUsed();
};

void TestScriptedDialogs::unpreparedDialogFails_data()
{
    // The rows come from dialogs(), so a dialog added there is covered here without further work.
    QTest::addColumn<Step>("open");
    for (const auto& [name, open] : dialogs())
        QTest::newRow(name) << open;
}

void TestScriptedDialogs::unpreparedDialogFails()
{
    QFETCH(Step, open);
    ScriptedDialogs d;
    // Covers just the next check that runs, which is the one inside the dialog call. Continue lets
    // the test go on to the count below, where the sum must be 1: 0 would mean the dialog left no
    // record, 2 that it was recorded twice.
    QEXPECT_FAIL("", "nothing was prepared for this dialog", Continue);
    open(d);
    // The program goes on as after a cancel, and the dialog is on record.
    QCOMPARE(d.messages.size() + d.questions.size() + d.prompts.size() + d.fileFilters.size() +
                 d.windowsShown,
             1);
}

void TestScriptedDialogs::expectedMessage_data()
{
    // With exact set, the whole text has to be equal; otherwise each string of expected has to
    // occur in shown. The caseSensitive column plays no part in the exact rows.
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact text") << true << QStringList{"Import Complete"} << true
                                << "Import Complete" << true;
    // A single added full stop is enough to miss.
    QTest::newRow("exact: more text")
        << true << QStringList{"Import Complete"} << true << "Import Complete." << false;
    QTest::newRow("exact: other case")
        << true << QStringList{"Import Complete"} << true << "import complete" << false;
    QTest::newRow("every part") << false << QStringList{"'Alpha'", "locked"} << true
                                << "'Alpha' cannot be copied: the store is locked" << true;
    // 'Alpha' is found but "locked" is not, so one hit among the parts must not do.
    QTest::newRow("one part missing") << false << QStringList{"'Alpha'", "locked"} << true
                                      << "'Alpha' cannot be copied: the disk is full" << false;
    QTest::newRow("part in other case")
        << false << QStringList{"Locked"} << true << "the store is locked" << false;
    QTest::newRow("part in other case, case ignored")
        << false << QStringList{"Locked"} << false << "the store is locked" << true;
}

void TestScriptedDialogs::expectedMessage()
{
    QFETCH(bool, exact);
    QFETCH(QStringList, expected);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, shown);
    QFETCH(bool, matches);
    ScriptedDialogs d;
    if (exact)
        d.expectMessage(expected.first());
    else
        d.expectMessageContaining(expected,
                                  caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Checked before the message comes, so that the same check at the end proves a change.
    QVERIFY(!d.allUsed());
    // Set only for rows that should miss: in a matching row the check passes, and an expected
    // failure that passes is itself reported as a failure.
    if (!matches)
        QEXPECT_FAIL("", "the message is not the expected one", Continue);
    d.message(shown);
    // Matched or not, the expectation was used by the message that came.
    QVERIFY(d.allUsed());
}

void TestScriptedDialogs::allowedMessagesPass()
{
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("first"));
    d.allowMessages();
    // Expected messages are matched first, in order; the others are only recorded.
    QEXPECT_FAIL("", "the expected message comes first", Continue);
    // "second" meets the expectation of "first" and fails, yet uses it up. From then on nothing is
    // expected, and "third" and "fourth" pass through allowMessages().
    d.message(QStringLiteral("second"));
    QCOMPARE(d.messages, QStringList{QStringLiteral("second")});
    d.message(QStringLiteral("third"));
    d.message(QStringLiteral("fourth"), QStringLiteral("Title"));
    QCOMPARE(d.messages, (QStringList{"second", "third", "fourth"}));
    // Titles run parallel to the messages; a message shown without one adds an empty string, so
    // the indexes stay in step.
    QCOMPARE(d.messageTitles, (QStringList{QString(), QString(), "Title"}));
    QVERIFY(d.allUsed());
}

void TestScriptedDialogs::preparationCountsUntilUsed_data()
{
    // Each row pairs a preparation with the dialog that uses it up, and gives the exact text by
    // which unused() must name it until then.
    QTest::addColumn<Step>("prepare");
    QTest::addColumn<Step>("use");
    QTest::addColumn<QString>("named");
    // The lambda is wrapped in Step because a table row accepts only values of its column's type.
    QTest::newRow("input answer") << Step([](ScriptedDialogs& d) {
        d.answerInput(QStringLiteral("Team"));
    }) << dialogs().at(2).second << "input box answer \"Team\"";
    QTest::newRow("question answer") << Step([](ScriptedDialogs& d) { d.answerYesNo(false); })
                                     << dialogs().at(1).second << "question answer No";
    QTest::newRow("file answer") << Step([](ScriptedDialogs& d) {
        d.answerFile(QStringLiteral("a.class"));
    }) << dialogs().at(4).second << "file dialog answer \"a.class\"";
    // A handler has no text to show, so the windows still to come are named by their number.
    QTest::newRow("window handler") << Step([](ScriptedDialogs& d) { d.onWindow([](QWidget*) {}); })
                                    << dialogs().at(5).second << "1 window(s) to handle";
    QTest::newRow("expected message")
        << Step([](ScriptedDialogs& d) { d.expectMessage(QStringLiteral("Hello")); })
        << dialogs().at(0).second << "message \"Hello\"";
    // Both parts occur in "Hello", the text that the first entry of dialogs() shows.
    QTest::newRow("message with parts") << Step([](ScriptedDialogs& d) {
        d.expectMessageContaining({"Hel", "lo"});
    }) << dialogs().at(0).second << "message containing \"Hel\", \"lo\"";
    // Starting the long command is enough to use up the cancel; report 3 is never reached in this
    // test.
    QTest::newRow("cancel of a long command")
        << Step([](ScriptedDialogs& d) { d.cancelProgressAt(3); })
        << Step([](ScriptedDialogs& d) { d.startProgress(QStringLiteral("Importing")); })
        << "cancel of a long command at report 3";
}

void TestScriptedDialogs::preparationCountsUntilUsed()
{
    QFETCH(Step, prepare);
    QFETCH(Step, use);
    QFETCH(QString, named);
    ScriptedDialogs d;
    prepare(d);
    QVERIFY(!d.allUsed());
    // Comparing the whole list also shows that one preparation leaves one entry and nothing beside
    // it.
    QCOMPARE(d.unused(), QStringList{named});
    // Forgetting what was seen keeps what is still to come.
    d.clear();
    QCOMPARE(d.unused(), QStringList{named});
    use(d);
    // On a failure the message lists what is still unused.
    QVERIFY2(d.allUsed(), qPrintable(d.unused().join(QLatin1Char(';'))));
}

void TestScriptedDialogs::fixtureFailsOnWhatWasNeverUsed()
{
    // Lives outside the block so that it can be read after the fixture is gone.
    bool asked = false;
    {
        GuiFixture f;
        // The fixture's program has to talk to the scripted dialogs and work in the fixture's own
        // directory; otherwise the preparations below would reach nothing.
        QCOMPARE(f.m->ui, f.d.get());
        QCOMPARE(f.m->DataDir, f.dir->path());
        f.d->answerYesNo(true);
        f.d->onWindow([&](QWidget*) { asked = true; });
        // Has to be the last statement of the block: the check it covers comes from the fixture's
        // end, as f goes out of scope.
        QEXPECT_FAIL("", "the answer and the window handler were never used", Continue);
    }
    // The fixture must report the unused handler, not run it.
    QVERIFY(!asked);

    // Everything used, the end of the fixture passes.
    {
        GuiFixture f;
        f.d->answerYesNo(true);
        // The call returns the prepared Yes and uses it up. No failure is expected in this block,
        // so a complaint at the fixture's end would fail the test.
        QVERIFY(f.d->askYesNo(QStringLiteral("Sure?"), QStringLiteral("T")));
    }
}

// Supplies main(), with the environment prepared before QApplication exists. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not a header.
KIVO_TEST_MAIN_GUI(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
