#include "TestMain.h"
#include "gui/app/ProgressDialog.h"
#include "gui/app/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <functional>

namespace {

// A configuration name as a user may type it, or a line of a broken class file.
const QString kMarkup = QStringLiteral("<b>Bold</b> <img src=\"/etc/hostname\"> Team");

// Opens the dialog of this kind with the text, and calls `look` on it before closing it.
// False when no dialog appeared.
bool runDialog(int kind, const QString& text, const std::function<void(QDialog*)>& look)
{
    gui::QtDialogs dialogs;
    bool seen = false;
    // The dialog runs its own loop: look at it from inside, then close it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        look(dialog);
        dialog->reject();
    });
    poll.start();
    switch (kind) {
    case 0:
        dialogs.message(text);
        break;
    case 1:
        if (dialogs.askYesNo(text, QStringLiteral("Delete Confirmation")))
            return false;
        break;
    case 2:
        if (!dialogs.inputBox(text, QStringLiteral("Mod ID")).isEmpty())
            return false;
        break;
    }
    return seen;
}

void dialogKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("message") << 0;
    QTest::newRow("question") << 1;
    QTest::newRow("input box") << 2;
}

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
    void longTextIsCutShort_data();
    void longTextIsCutShort();
};

void TestQtDialogs::textsShowAsTheyStand_data()
{
    dialogKinds();
}

void TestQtDialogs::textsShowAsTheyStand()
{
    QFETCH(int, kind);
    const QString text = QStringLiteral("Are you sure you want to delete the '") + kMarkup +
                         QStringLiteral("' Config?");
    QStringList wrong;
    QVERIFY(runDialog(kind, text, [&](QDialog* dialog) { wrong = labelsReadAsMarkup(dialog); }));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestQtDialogs::progressLabelShowsAsItStands()
{
    gui::ProgressDialog p(QStringLiteral("Importing '") + kMarkup + QStringLiteral("'..."), nullptr,
                          0);
    QVERIFY(p.advance(10, 100));
    QVERIFY(p.dialog());
    const QStringList wrong = labelsReadAsMarkup(p.dialog());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestQtDialogs::longTextIsCutShort_data()
{
    dialogKinds();
}

void TestQtDialogs::longTextIsCutShort()
{
    // A class file line of megabytes in "Bad Class Record: ": the window must not hang
    // laying it out, and the start of the line is what tells the user where to look.
    QFETCH(int, kind);
    const QString line = QStringLiteral("[") + QString(2'000'000, QLatin1Char('x'));
    const QString text = QStringLiteral("Bad Class Record: ") + line;
    QString shown;
    QVERIFY(runDialog(kind, text, [&](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Without the invisible places where a long run may wrap.
            const QString t = label->text().remove(QChar(0x200B));
            if (t.startsWith(QStringLiteral("Bad Class Record: [x")))
                shown = t;
        }
    }));
    QVERIFY2(shown.size() > 1000 && shown.size() < 5000, qPrintable(QString::number(shown.size())));
    QVERIFY2(shown.endsWith(QStringLiteral("(%1 more characters)").arg(text.size() - 4000)),
             qPrintable(shown.right(80)));
}

KIVO_TEST_MAIN_GUI(TestQtDialogs)
#include "tst_qtdialogs.moc"
