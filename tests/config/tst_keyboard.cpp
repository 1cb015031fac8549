// Every window worked from the keyboard alone, offscreen: the main window's menus open with
// Alt and their letter or with F10 and run their entries by letter; every button, menu and
// menu entry has an access key of its own; Tab reaches every control of a window; Escape
// closes each child window.
#include "Check.h"
#include "GuiFixture.h"
#include "TestMain.h"
#include "gui/app/Module1.h"
#include "gui/config/frmConfig.h"
#include "model/config/ConfigCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

#include <functional>

namespace {

// The letter after a single "&" of a caption; null when the caption has none.
QChar accessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toLower();
        ++i; // "&&" is a shown ampersand
    }
    return {};
}

bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Presses a key where a user's key would go: an open menu, else the window's control with
// the focus, else the window.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target) {
        target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window;
    }
    QTest::keyClick(target, key, mods);
}

// Every button and menu of the window, and every entry of each menu, has an access key;
// no two of one window (or of one menu) share a letter. Returns what is wrong.
QStringList accessKeyFaults(QWidget* window)
{
    QStringList faults;
    QHash<QChar, QString> taken;
    auto claim = [&](const QString& caption, bool required) {
        const QChar key = accessKey(caption);
        if (key.isNull()) {
            if (required)
                faults << QStringLiteral("no access key: \"%1\"").arg(caption);
            return;
        }
        if (taken.contains(key))
            faults << QStringLiteral("\"%1\" and \"%2\" share %3").arg(taken[key], caption, key);
        taken.insert(key, caption);
    };
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window))
            claim(b->text(), true);
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy())
            claim(l->text(), false);
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        claim(g->title(), false);
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (QAction* top : bar->actions()) {
            claim(top->text(), true);
            QHash<QChar, QString> entries;
            for (QAction* entry : top->menu()->actions()) {
                if (entry->isSeparator())
                    continue;
                const QChar key = accessKey(entry->text());
                if (key.isNull())
                    faults << QStringLiteral("no access key: \"%1\"").arg(entry->text());
                else if (entries.contains(key))
                    faults << QStringLiteral("\"%1\" and \"%2\" share %3")
                                  .arg(entries[key], entry->text(), key);
                entries.insert(key, entry->text());
            }
        }
    }
    return faults;
}

// The controls a user works: shown, enabled, and taking the focus from Tab.
QList<QWidget*> workable(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || !c->isEnabled() || c->focusProxy() ||
            !(c->focusPolicy() & Qt::TabFocus))
            continue;
        // The parts of another control (a combo box's field) are worked through it.
        if (c->parentWidget() && c->parentWidget()->focusProxy() == nullptr &&
            qobject_cast<QLineEdit*>(c) && c->parentWidget()->inherits("QComboBox"))
            continue;
        out << c;
    }
    return out;
}

// The controls that Tab visits, from the one that has the focus, once round the window.
QSet<QWidget*> tabRound(QWidget* window, int limit)
{
    QSet<QWidget*> seen;
    for (int i = 0; i < limit; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f)
            seen.insert(f->focusProxy() ? f->focusProxy() : f);
        press(window, Qt::Key_Tab);
    }
    return seen;
}

QString names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* w : widgets)
        out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName());
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestKeyboard : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();
    void arrowsWalkTheMenus();
    void menuEntriesRunByTheirLetter_data();
    void menuEntriesRunByTheirLetter();
    void buttonsPressByTheirLetter_data();
    void buttonsPressByTheirLetter();
    void listIsWorkedByKeys();
    void tabRunsDownTheButtons();
    void f2RenamesTheSelectedEntry();
    void everyWindowWithoutAMouse_data();
    void everyWindowWithoutAMouse();

private:
    std::unique_ptr<gui::frmConfig> w;
};

void TestKeyboard::init()
{
    setUp();
    w = std::make_unique<gui::frmConfig>(*m);
    QVERIFY(w->Form_Load());
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Alpha"), &error), error);
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Beta"), &error), error);
    w->RefreshList();
    w->show();
    QVERIFY(activate(w.get()));
}

void TestKeyboard::cleanup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    w.reset();
    tearDown();
}

void TestKeyboard::menusOpenFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "mnuFile";
    QTest::newRow("Alt+U") << int(Qt::Key_U) << int(Qt::AltModifier) << "mnuUpdate";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << "mnuHelp";
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "mnuFile";
}

void TestKeyboard::menusOpenFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, menu);
    // From the list as from a button: the keys belong to the window.
    for (const char* start : {"classlist", "btCopy"}) {
        w->findChild<QWidget*>(QLatin1String(start))->setFocus();
        press(w.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY2(popup, start);
        QCOMPARE(popup->objectName(), menu);
        press(w.get(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
    }
}

void TestKeyboard::arrowsWalkTheMenus()
{
    press(w.get(), Qt::Key_F10);
    QStringList walked;
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        walked << popup->objectName();
        press(w.get(), k);
    }
    QVERIFY(QApplication::activePopupWidget());
    walked << QApplication::activePopupWidget()->objectName();
    QCOMPARE(walked, (QStringList{"mnuFile", "mnuEdit", "mnuUpdate", "mnuEdit", "mnuFile"}));
    // The letter runs the entry of the menu the arrows came to.
    d->answerInput(QString());
    press(w.get(), Qt::Key_M);
    QCOMPARE(d->prompts.size(), 1);
    QVERIFY(d->prompts.first().startsWith(QStringLiteral("Enter Your Mod ID")));
}

void TestKeyboard::menuEntriesRunByTheirLetter_data()
{
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<int>("entryKey");
    QTest::addColumn<QString>("window"); // the window the entry opens; empty for none
    QTest::newRow("Update, Weapons") << int(Qt::Key_U) << int(Qt::Key_W) << "frmWeapons";
    QTest::newRow("Update, Grenades") << int(Qt::Key_U) << int(Qt::Key_G) << "frmGrenades";
    QTest::newRow("Update, Special Abilities") << int(Qt::Key_U) << int(Qt::Key_S) << "frmSpecial";
    QTest::newRow("Update, Items") << int(Qt::Key_U) << int(Qt::Key_I) << "frmItems";
    QTest::newRow("Help, About") << int(Qt::Key_H) << int(Qt::Key_A) << "frmAbout";
    QTest::newRow("File, Set Mod ID") << int(Qt::Key_F) << int(Qt::Key_M) << "";
    QTest::newRow("File, Exit") << int(Qt::Key_F) << int(Qt::Key_X) << "";
    QTest::newRow("File, Refresh") << int(Qt::Key_F) << int(Qt::Key_R) << "";
}

void TestKeyboard::menuEntriesRunByTheirLetter()
{
    QFETCH(int, menuKey);
    QFETCH(int, entryKey);
    QFETCH(QString, window);
    QString opened;
    if (!window.isEmpty())
        d->onWindow([&](QWidget* win) { opened = win->objectName(); });
    if (entryKey == Qt::Key_M)
        d->answerInput(QStringLiteral("KEYS"));
    QSignalSpy exit(w->findChild<QAction*>(QStringLiteral("mnuExit")), &QAction::triggered);

    press(w.get(), Qt::Key(menuKey), Qt::AltModifier);
    QVERIFY(QApplication::activePopupWidget());
    press(w.get(), Qt::Key(entryKey));
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QCOMPARE(opened, window);
    QCOMPARE(d->windowsShown, window.isEmpty() ? 0 : 1);
    if (entryKey == Qt::Key_M)
        QCOMPARE(m->ModID, QStringLiteral("KEYS"));
    QCOMPARE(exit.count(), entryKey == Qt::Key_X ? 1 : 0);
}

void TestKeyboard::buttonsPressByTheirLetter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("asked"); // the start of the prompt or message that follows
    const QString select = QStringLiteral("You must select a class configuration");
    QTest::newRow("Alt+N, New") << int(Qt::Key_N) << "Enter the Configuration Name";
    QTest::newRow("Alt+D, Delete") << int(Qt::Key_D) << select;
    QTest::newRow("Alt+E, Edit...") << int(Qt::Key_E) << select;
    QTest::newRow("Alt+C, Make Copy") << int(Qt::Key_C) << select;
    QTest::newRow("Alt+R, Rename...") << int(Qt::Key_R) << select;
    QTest::newRow("Alt+I, Import from Class File...")
        << int(Qt::Key_I) << "Enter the name of the config you wish to copy to";
}

void TestKeyboard::buttonsPressByTheirLetter()
{
    QFETCH(int, key);
    QFETCH(QString, asked);
    if (asked.startsWith(QLatin1String("You must")))
        d->expectMessage(asked);
    else
        d->answerInput(QString()); // the prompt is cancelled
    w->findChild<QWidget*>(QStringLiteral("classlist"))->setFocus();
    press(w.get(), Qt::Key(key), Qt::AltModifier);
    // An access key presses the button as a click would, after showing it pressed.
    QTRY_COMPARE(d->prompts.size() + d->messages.size(), 1);
    const QString seen = (d->prompts + d->messages).first();
    QVERIFY2(seen.startsWith(asked), qPrintable(seen));
}

void TestKeyboard::listIsWorkedByKeys()
{
    // Alt+L reaches the list from anywhere; the arrows select; Space on the entry with
    // Ctrl clears the highlight, and with it the selection.
    w->findChild<QWidget*>(QStringLiteral("btImport"))->setFocus();
    press(w.get(), Qt::Key_L, Qt::AltModifier);
    auto* list = w->findChild<QListView*>(QStringLiteral("classlist"));
    QCOMPARE(QApplication::focusWidget(), list);
    press(w.get(), Qt::Key_End);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    press(w.get(), Qt::Key_Up);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Alpha"));
    press(w.get(), Qt::Key_Down);
    QCOMPARE(m->CurrentConfig, QStringLiteral("Beta"));
    d->answerYesNo(false);
    press(w.get(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(d->questions, QStringList{"Are you sure you want to delete the 'Beta' Config?"});
    list->setFocus();
    press(w.get(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!list->selectionModel()->hasSelection());
    QCOMPARE(m->CurrentConfig, QString());
}

void TestKeyboard::tabRunsDownTheButtons()
{
    // From the list, Tab takes the buttons in the order they stand, and comes back.
    w->findChild<QWidget*>(QStringLiteral("classlist"))->setFocus();
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        press(w.get(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"btNew", "btDelete", "btEdit", "btOverview", "btCopy",
                                   "btRename", "btImport", "classlist"}));
}

void TestKeyboard::f2RenamesTheSelectedEntry()
{
    auto* list = w->findChild<QListView*>(QStringLiteral("classlist"));
    // F2 belongs to the list: on a button it does nothing (an input box would fail here).
    w->findChild<QWidget*>(QStringLiteral("btCopy"))->setFocus();
    press(w.get(), Qt::Key_F2);
    QVERIFY(d->prompts.isEmpty());

    press(w.get(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    press(w.get(), Qt::Key_Space); // the entry with the focus frame, the first
    QCOMPARE(m->CurrentConfig, QStringLiteral("Alpha"));
    d->answerInput(QStringLiteral("Gamma"));
    press(w.get(), Qt::Key_F2);
    QTRY_COMPARE(d->prompts, QStringList{"Enter the new name of the config"});
    QCOMPARE(d->promptDefaults, QStringList{"Alpha"});
    QStringList names;
    QString error;
    KIVO_VERIFY_OK(model::config::configNames(*m->DatDB, &names, &error), error);
    QCOMPARE(names, (QStringList{"Beta", "Gamma"}));
    QCOMPARE(m->CurrentConfig, QStringLiteral("Gamma"));
    // Without a selection it says so, as the button does.
    press(w.get(), Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(m->CurrentConfig, QString());
    d->expectMessage(QStringLiteral("You must select a class configuration"));
    press(w.get(), Qt::Key_F2);
    QTRY_COMPARE(d->messages.size(), 1);
}

void TestKeyboard::everyWindowWithoutAMouse_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("menuKey"); // the main window's menu and entry that open it
    QTest::addColumn<int>("entryKey");
    QTest::newRow("main window") << "frmConfig" << 0 << 0;
    QTest::newRow("class editor") << "frmClasses" << 0 << 0;
    QTest::newRow("weapons") << "frmWeapons" << int(Qt::Key_U) << int(Qt::Key_W);
    QTest::newRow("grenades") << "frmGrenades" << int(Qt::Key_U) << int(Qt::Key_G);
    QTest::newRow("items") << "frmItems" << int(Qt::Key_U) << int(Qt::Key_I);
    QTest::newRow("special abilities") << "frmSpecial" << int(Qt::Key_U) << int(Qt::Key_S);
    QTest::newRow("about") << "frmAbout" << int(Qt::Key_H) << int(Qt::Key_A);
}

void TestKeyboard::everyWindowWithoutAMouse()
{
    QFETCH(QString, window);
    QFETCH(int, menuKey);
    QFETCH(int, entryKey);

    // What a user can do in the window by keys alone; the checks run after it closed.
    QStringList faults;
    QString missed;
    bool closedByEscape = true;
    const auto work = [&](QWidget* win) {
        if (!activate(win)) {
            faults << QStringLiteral("the window did not become active");
            return;
        }
        faults << accessKeyFaults(win);
        const QList<QWidget*> controls = workable(win);
        const QSet<QWidget*> reached = tabRound(win, int(controls.size()) + 2);
        QList<QWidget*> notReached;
        for (QWidget* c : controls)
            if (!reached.contains(c))
                notReached << c;
        missed = names(notReached);
        // F10 opens the window's own first menu, when it has menus.
        if (auto* bar = win->findChild<QMenuBar*>()) {
            press(win, Qt::Key_F10);
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || popup != bar->actions().first()->menu())
                faults << QStringLiteral("F10 does not open the first menu");
            // Escape closes the menu; a second one leaves the menu bar, as on any desktop.
            press(win, Qt::Key_Escape);
            if (QApplication::activePopupWidget()) {
                faults << QStringLiteral("Escape does not close the menu");
                QApplication::activePopupWidget()->close();
            }
            if (qobject_cast<QMenuBar*>(QApplication::focusWidget()))
                press(win, Qt::Key_Escape);
            if (!QApplication::focusWidget() ||
                qobject_cast<QMenuBar*>(QApplication::focusWidget()))
                faults << QStringLiteral("the focus does not come back from the menu bar");
        }
        if (win != w.get()) {
            press(win, Qt::Key_Escape);
            closedByEscape = !win->isVisible();
        }
    };

    if (window == QLatin1String("frmConfig")) {
        work(w.get());
    } else {
        d->onWindow([&](QWidget* win) {
            QCOMPARE(win->objectName(), window);
            work(win);
        });
        if (window == QLatin1String("frmClasses")) {
            press(w.get(), Qt::Key_L, Qt::AltModifier);
            press(w.get(), Qt::Key_Space); // the entry with the focus frame, the first
            QCOMPARE(m->CurrentConfig, QStringLiteral("Alpha"));
            press(w.get(), Qt::Key_E, Qt::AltModifier);
        } else {
            press(w.get(), Qt::Key(menuKey), Qt::AltModifier);
            press(w.get(), Qt::Key(entryKey));
        }
        QTRY_COMPARE(d->windowsShown, 1);
        QVERIFY2(!d->closeRefused, "the window refused to close");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches ") + missed));
    QVERIFY2(closedByEscape, "Escape does not close the window");
}

KIVO_TEST_MAIN_GUI(TestKeyboard)
#include "tst_keyboard.moc"
