// Every window on a small screen: at a scale factor of 2 on 1600x1000 and at 1 on 1024x600
// (ctest runs this program once for each, with a screen of that size), each window fits on the
// screen and every control in it can be reached (scrolled to where the window shows it) and
// clicked there.
#include "EditorFixture.h"
#include "TestMain.h"
#include "gui/config/frmConfig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <functional>

namespace {

bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// A control of the window's own: not a part of another control (a table's corner button, a
// combo box's line, a field's clear button).
bool ownControl(const QWidget* w, const QWidget* window)
{
    if (!isControl(w))
        return false;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p))
            return false;
    return true;
}

// Scrolls the control into view as a user would, and tells where the window shows its middle.
QPoint reach(QWidget* control, QWidget* window)
{
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(control, 4, 4);
    QCoreApplication::processEvents();
    return control->mapTo(window, control->rect().center());
}

} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlCanBeReached_data();
    void everyControlCanBeReached();
};

void TestSmallScreen::initTestCase()
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    qInfo("screen %dx%d at a scale of %g", screen.width(), screen.height(),
          QGuiApplication::primaryScreen()->devicePixelRatio());
    // The screens this is about; the platform's own is larger.
    QVERIFY2(screen.width() <= 1024 && screen.height() <= 600,
             "run with a small screen (QT_QPA_PLATFORM=offscreen:configfile=...)");
}

void TestSmallScreen::everyControlCanBeReached_data()
{
    QTest::addColumn<QString>("opener"); // a button or menu entry of the main window
    QTest::newRow("main window") << QString();
    QTest::newRow("class editor") << "btEdit";
    QTest::newRow("overview") << "btOverview";
    QTest::newRow("weapons") << "mnuUpdateWeapons";
    QTest::newRow("grenades") << "mnuUpdateGrenades";
    QTest::newRow("items") << "mnuEditItems";
    QTest::newRow("special abilities") << "mnuEditSpecial";
    QTest::newRow("about") << "mnuAbout";
    QTest::newRow("guide") << "mnuGuide";
}

void TestSmallScreen::everyControlCanBeReached()
{
    QFETCH(QString, opener);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    // Every box of the class editor stands for a row.
    QVERIFY(f.setBoxRows(QStringLiteral("item"), 8));
    QVERIFY(f.setBoxRows(QStringLiteral("special"), 21));
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QStringList missed;
    int controls = 0, boxes = 0;
    auto check = [&](QWidget* window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(screen.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(window->objectName())
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        for (QWidget* c : window->findChildren<QWidget*>()) {
            if (!ownControl(c, window) || !c->isVisibleTo(window))
                continue;
            ++controls;
            const QPoint at = reach(c, window);
            QWidget* hit = window->childAt(at);
            if (!window->rect().contains(at) || !hit || !(hit == c || c->isAncestorOf(hit))) {
                missed << c->objectName();
                continue;
            }
            // A box is ticked by a click where the window shows it.
            auto* box = qobject_cast<QCheckBox*>(c);
            if (!box || !box->isEnabled())
                continue;
            const bool before = box->isChecked();
            // On the box itself, where its caption does not reach.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect mark =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              box->mapTo(window, mark.center()));
            if (box->isChecked() == before)
                missed << box->objectName() + QStringLiteral(" (not ticked by a click)");
            ++boxes;
        }
    };
    if (opener.isEmpty()) {
        check(&main);
    } else {
        auto* list = main.findChild<QListView*>(QStringLiteral("classlist"));
        list->setCurrentIndex(list->model()->index(0, 0));
        f.d.onWindow([&](QWidget* window) { check(window); });
        if (auto* b = main.findChild<QAbstractButton*>(opener))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            main.findChild<QAction*>(opener)->trigger();
        QCOMPARE(f.d.windowsShown, 1);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
    QVERIFY(controls > 0);
    if (opener == QLatin1String("btEdit"))
        QCOMPARE(boxes, 8 + 21);
}

KIVO_TEST_MAIN_GUI(TestSmallScreen)
#include "tst_smallscreen.moc"
