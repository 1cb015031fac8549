// The program's own dialogs on Qt's real message box and input dialog: what the user typed
// or a file held is shown as it is, and a long value keeps the dialog on the screen.
#include "TestMain.h"
#include "gui/app/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

// What one dialog showed, read while it was open.
struct Seen
{
    bool found = false;
    QString shown; // the label's characters, without invisible break opportunities
    Qt::TextFormat format = Qt::AutoText;
    int lines = 0;   // lines the label's text takes at the label's width
    QSize unwrapped; // the label's size with its text on as few lines as it allows
    QRect dialog;    // in screen coordinates
    QList<QRect> buttons;
    QRect screen;
};

// The characters a label shows: a label with a buddy shows "&&" as "&" and takes a single
// "&" for the mark of its access key.
QString displayed(const QLabel* label)
{
    QString text = label->text().remove(QChar(0x200B));
    if (!label->buddy())
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        out += text.at(i);
    }
    return out;
}

QLabel* promptLabel(QDialog* dialog)
{
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return dialog->findChild<QLabel*>();
}

// Opens a dialog through run(); while it is up, reads it and then closes it.
Seen whileOpen(const std::function<void()>& run)
{
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QCoreApplication::processEvents();
        seen.found = true;
        if (QLabel* label = promptLabel(dialog)) {
            seen.shown = displayed(label);
            seen.format = label->textFormat();
            const int line = QFontMetrics(label->font()).lineSpacing();
            seen.lines = qRound(double(label->heightForWidth(label->width())) / line);
            // Unwrapped, the label lays out its text as its format reads it: markup would
            // break at <br> and lose the tags' width.
            label->setWordWrap(false);
            seen.unwrapped = label->sizeHint();
        }
        seen.dialog = dialog->frameGeometry();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible())
                seen.buttons.append(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
        seen.screen = dialog->screen()->availableGeometry();
        dialog->done(QDialog::Rejected);
    });
    run();
    return seen;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void namesAreShownAsTyped_data();
    void namesAreShownAsTyped();
    void longValueKeepsTheButtonsOnScreen_data();
    void longValueKeepsTheButtonsOnScreen();
    void inputBoxAnswers();
};

namespace {
enum class Kind
{
    Message,
    Question,
    Input
};

Seen show(Kind kind, const QString& text)
{
    gui::QtDialogs d;
    return whileOpen([&] {
        switch (kind) {
        case Kind::Message:
            d.message(text);
            break;
        case Kind::Question:
            d.askYesNo(text, QStringLiteral("Delete Confirmation"));
            break;
        case Kind::Input:
            d.inputBox(text, QStringLiteral("Mod ID"));
            break;
        }
    });
}

void addKinds(const char* what, const QString& text)
{
    QTest::newRow(qPrintable(QStringLiteral("message: ") + QLatin1String(what)))
        << Kind::Message << QStringLiteral("A configuration named '%1' already exists.").arg(text);
    QTest::newRow(qPrintable(QStringLiteral("question: ") + QLatin1String(what)))
        << Kind::Question
        << QStringLiteral("Are you sure you want to delete the '%1' Config?").arg(text);
    QTest::newRow(qPrintable(QStringLiteral("input: ") + QLatin1String(what)))
        << Kind::Input << QStringLiteral("Enter Your Mod ID (not required). Current ID = ") + text;
}
} // namespace

void TestDialogs::namesAreShownAsTyped_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    // As markup the first would be italics on two lines, the others would lose characters.
    addKinds("tags and a line break", QStringLiteral("<i>Team</i><br>X"));
    addKinds("an empty tag", QStringLiteral("Team<b></b>"));
    addKinds("an entity", QStringLiteral("R&amp;D"));
    addKinds("an ampersand", QStringLiteral("R&D"));
}

void TestDialogs::namesAreShownAsTyped()
{
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    const Seen seen = show(kind, text);
    QVERIFY(seen.found);
    QCOMPARE(seen.shown, text);
    QCOMPARE(seen.format, Qt::PlainText);
    const QFontMetrics fm(QApplication::font());
    QVERIFY2(seen.unwrapped.height() < 2 * fm.lineSpacing(),
             qPrintable(QStringLiteral("%1 high").arg(seen.unwrapped.height())));
    QVERIFY2(seen.unwrapped.width() >= fm.horizontalAdvance(text),
             qPrintable(QStringLiteral("%1 wide").arg(seen.unwrapped.width())));
}

void TestDialogs::longValueKeepsTheButtonsOnScreen_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    addKinds("300 characters without a blank", QString(300, QLatin1Char('M')));
    addKinds("a long path", QStringLiteral("/home/author/") + QString(60, QLatin1Char('q')) +
                                QStringLiteral("/quake2/") + QString(120, QLatin1Char('d')) +
                                QStringLiteral("/classes.class"));
    addKinds("many words", QStringLiteral("word ").repeated(200).trimmed());
}

void TestDialogs::longValueKeepsTheButtonsOnScreen()
{
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    const Seen seen = show(kind, text);
    QVERIFY(seen.found);
    // Every character is there, wrapped over several lines.
    QCOMPARE(seen.shown, text);
    QVERIFY2(seen.lines > 1, qPrintable(QString::number(seen.lines)));
    QVERIFY2(seen.screen.contains(seen.dialog),
             qPrintable(QStringLiteral("dialog %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(seen.dialog.x())
                            .arg(seen.dialog.y())
                            .arg(seen.dialog.width())
                            .arg(seen.dialog.height())
                            .arg(seen.screen.width())
                            .arg(seen.screen.height())));
    QVERIFY(!seen.buttons.isEmpty());
    for (const QRect& b : seen.buttons)
        QVERIFY(seen.screen.contains(b));
}

void TestDialogs::inputBoxAnswers()
{
    // The answer comes back as typed; Cancel gives empty text.
    gui::QtDialogs d;
    QString answer;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->setTextValue(QStringLiteral("  <b>x</b> "));
        box->accept();
    });
    answer = d.inputBox(QStringLiteral("Enter the Configuration Name"),
                        QStringLiteral("Enter Config Name"));
    QCOMPARE(answer, QStringLiteral("  <b>x</b> "));

    const Seen cancelled = whileOpen([&] {
        answer = d.inputBox(QStringLiteral("Enter the Configuration Name"), QString(),
                            QStringLiteral("default"));
    });
    QVERIFY(cancelled.found);
    QCOMPARE(answer, QString());
}

KIVO_TEST_MAIN_GUI(TestDialogs)
#include "tst_dialogs.moc"
