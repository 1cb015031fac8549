#include "TestMain.h"
#include "app/ProgressDialog.h"
#include "app/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <functional>

namespace {

// A configuration name as a user may type it, or a line of a broken class file.
const QString kMarkup = QStringLiteral("<b>Bold</b> <img src=\"/etc/hostname\"> Team");

// The labels of a dialog that carry the text: each must show it as plain text.
QStringList labelsReadAsMarkup(QWidget* dialog)
{
    QStringList wrong;
    bool found = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().contains(kMarkup))
            continue;
        found = true;
        if (label->textFormat() != Qt::PlainText)
            wrong << label->text();
    }
    if (!found)
        wrong << QStringLiteral("(no label shows the text)");
    return wrong;
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void textsShowAsTheyStand_data();
    void textsShowAsTheyStand();
    void progressLabelShowsAsItStands();
};

void TestQtDialogs::textsShowAsTheyStand_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("message") << 0;
    QTest::newRow("question") << 1;
    QTest::newRow("input box") << 2;
}

void TestQtDialogs::textsShowAsTheyStand()
{
    QFETCH(int, kind);
    QtDialogs dialogs;
    QStringList wrong;
    bool seen = false;
    // The dialog runs its own loop: look at it from inside, then close it.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        wrong = labelsReadAsMarkup(dialog);
        dialog->reject();
    });
    poll.start();
    const QString text = QStringLiteral("Are you sure you want to delete the '") + kMarkup +
                         QStringLiteral("' Config?");
    switch (kind) {
    case 0:
        dialogs.message(text);
        break;
    case 1:
        QCOMPARE(dialogs.askYesNo(text, QStringLiteral("Delete Confirmation")), false);
        break;
    case 2:
        QCOMPARE(dialogs.inputBox(text, QStringLiteral("Mod ID")), QString());
        break;
    }
    QVERIFY(seen);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestQtDialogs::progressLabelShowsAsItStands()
{
    ProgressDialog p(QStringLiteral("Importing '") + kMarkup + QStringLiteral("'..."), nullptr, 0);
    QVERIFY(p.advance(10, 100));
    QVERIFY(p.dialog());
    const QStringList wrong = labelsReadAsMarkup(p.dialog());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

KIVO_TEST_MAIN_GUI(TestQtDialogs)
#include "tst_qtdialogs.moc"
