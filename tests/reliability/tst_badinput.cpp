// Everything a user can type wrongly in the windows: numbers, names, identifiers and bit
// numbers. Each gets its message (naming the field or the name and why), the typed value
// stays on screen, and nothing is stored.
#include "Check.h"
#include "Faults.h"
#include "GuiFixture.h"
#include "TestMain.h"
#include "WindowDriver.h"
#include "gui/config/frmConfig.h"
#include "gui/refdata/RefEditors.h"
#include "model/classfile/Import.h"

#include <QDir>
#include <QSqlQuery>

namespace {

// One snapshot of what a refused input must leave alone. Tests take one before the action and one
// after it, and compare the two.
struct Stores
{
    QString dat, ref;
    QByteArray ini;
    // Compares all the members, so a member added here is checked by every test that compares
    // snapshots; stores() fills them by position and must keep this order.
    bool operator==(const Stores&) const = default;
};

} // namespace

// QObject has to be the first base, as moc requires. Qt Test pairs each test slot with the slot of
// the same name ending in _data and runs init() and cleanup() around every row of it.
class TestBadInput : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boundFieldRefusesAValue_data();
    void boundFieldRefusesAValue();
    void windowKeepsARefusedValueOpen();
    void commandRefusesAnAnswer_data();
    void commandRefusesAnAnswer();
    void bitCalculatorRefusesABitNumber_data();
    void bitCalculatorRefusesABitNumber();

private:
    Stores stores() const;
    // Opens the window the way its menu or button does and runs the handler in it.
    void inWindow(const QString& window, const std::function<void(QWidget*)>& handler);

    // Built from *m in init(), so cleanup() destroys it before the fixture is torn down.
    std::unique_ptr<gui::frmConfig> w;
};

// Every data row starts from the same state: a configuration Other of three classes, the Mod ID
// "before" and the main window on screen. The tests rely on these names and numbers: class number
// 2 is taken, for example, because Other has a second class.
void TestBadInput::init()
{
    setUp();
    QVERIFY(openStores());
    QString error;
    const QString file = dir->filePath(QStringLiteral("other.class"));
    QVERIFY(faults::writeBytes(file, faults::classFile(QStringLiteral("Other"), 3)));
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*m->DatDB, file, QStringLiteral("Other"),
                                                     nullptr, &n, &error),
                   error);
    // commandRefusesAnAnswer() expects this value to be still there after a refused Mod ID.
    QCOMPARE(m->SetModID(QStringLiteral("before"), &error), model::Stores::SetResult::Saved);
    // The window is loaded after the import so that its list shows Other, which the tests click.
    w = std::make_unique<gui::frmConfig>(*m);
    QVERIFY(w->Form_Load());
    w->show();
}

// Qt Test calls this after a failed row too, so the window never outlives the stores it was built
// from.
void TestBadInput::cleanup()
{
    w.reset();
    tearDown();
}

Stores TestBadInput::stores() const
{
    return {faults::dumpStore(m->datPath(), store::schema::Store::Config),
            faults::dumpStore(m->refPath(), store::schema::Store::Reference),
            faults::readBytes(m->iniPath())};
}

// A failed check in here, or in the handler, returns from that function alone: the test that
// called goes on, though it is already marked as failed. The handlers capture the caller's locals
// by reference, so they have to run before this returns.
void TestBadInput::inWindow(const QString& window, const std::function<void(QWidget*)>& handler)
{
    const int shown = d->windowsShown;
    // Has to come before the window opens, since the count below expects the window to have been
    // shown by the time the opening call returns.
    d->onWindow(handler);
    if (window == QLatin1String("frmClasses")) {
        QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
        // The result of the click is not checked here; a missing button opens no window and fails
        // the count below.
        drive::click(w.get(), "btEdit");
    } else if (window == QLatin1String("frmWeapons")) {
        gui::refdata::showWeapons(*m, w.get());
    } else if (window == QLatin1String("frmGrenades")) {
        gui::refdata::showGrenades(*m, w.get());
    } else if (window == QLatin1String("frmItems")) {
        gui::refdata::showItems(*m, w.get());
    } else if (window == QLatin1String("frmSpecial")) {
        gui::refdata::showSpecial(*m, w.get());
    }
    // Exactly one window has to have been shown. A window name that matches no branch above opens
    // nothing and fails here.
    QCOMPARE(d->windowsShown, shown + 1);
}

void TestBadInput::boundFieldRefusesAValue_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("newRow"); // typed into a row added with Add Record
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("parts"); // of the message, besides the typed text

    // These are the limits of signed 16-bit and 32-bit integers. The rows below include values one
    // step outside: 32768, -32769, 2147483648 and -2147483649.
    const QString whole16 = QStringLiteral("whole number from -32768 to 32767");
    const QString whole32 = QStringLiteral("whole number from -2147483648 to 2147483647");
    const QString number = QStringLiteral("must be a number");
    const QString taken = QStringLiteral("another row already has this value");
    // The values must be streamed in the order and with the types of the columns declared above,
    // as Qt Test matches them by position.
    const auto row = [](const char* name, const char* window, bool newRow, const char* field,
                        const QString& typed, const QStringList& parts) {
        QTest::newRow(name) << QString::fromLatin1(window) << newRow << QString::fromLatin1(field)
                            << typed << parts;
    };
    // Class editor: every number field, the class number's key.
    row("class num: letters", "frmClasses", false, "Text1", "abc", {"Class Num", whole16});
    row("class num: fraction", "frmClasses", false, "Text1", "1.5", {"Class Num", whole16});
    row("class num: too big", "frmClasses", false, "Text1", "32768", {"Class Num", whole16});
    // The editor opens on class 1, so 2 belongs to another row of the same configuration.
    row("class num: taken", "frmClasses", false, "Text1", "2", {"Class Num", taken});
    row("class num: empty", "frmClasses", false, "Text1", "", {"Class Num", "needs a value"});
    row("max armor: letters", "frmClasses", false, "fldArmor", "lots", {"Max Armor", whole16});
    row("max speed: too big", "frmClasses", false, "fldSpeed", "40000", {"Max Speed", whole16});
    row("max health: too small", "frmClasses", false, "fldHealth", "-32769",
        {"Max Health", whole16});
    // Read as a number this is 1000, well within the range: the notation is what gets refused, not
    // the size.
    row("decoy skin: exponent", "frmClasses", false, "fldDecoySkin", "1e3",
        {"Decoy Skin", whole16});
    // Must not be read as 12 with the rest dropped.
    row("bullets: trailing letter", "frmClasses", false, "maxbullets", "12a", {"Bullets", whole16});
    row("slugs: thousands separator", "frmClasses", false, "maxslugs", "1,000", {"Slugs", whole16});
    // The texts a class file carries: seven-bit text alone, as the export takes it.
    const QString sevenBit = QStringLiteral("which a class file cannot carry");
    row("class name: accented letter", "frmClasses", false, "fldClassName",
        QString::fromUtf8("Sold\u00e0t"),
        {"Class Name", QString::fromUtf8("\"\u00e0\""), sevenBit});
    // This sign has a place in Windows-1252 but lies above U+007F, so the row shows that the limit
    // is seven bits and not the Windows code page.
    row("model: Windows-1252 sign", "frmClasses", false, "fldModel", QString::fromUtf8("m\u2122"),
        {"Model Name", QString::fromUtf8("\"\u2122\""), sevenBit});
    row("red skin: Greek", "frmClasses", false, "fldSkin1", QString::fromUtf8("\u03a9"),
        {"Red Skin", sevenBit});
    // QString holds this character as two 16-bit units. The row asks for the field and the reason
    // only, not for the character quoted by itself.
    row("blue skin: beyond 16 bits", "frmClasses", false, "fldSkin2",
        QString::fromUtf8("b\U0001F600"), {"Blue Skin", sevenBit});
    // Weapon and grenade editors: identifier, numbers, the enabled flag; also in a new row.
    row("weapon id: letters", "frmWeapons", false, "Text1", "two", {"Weapon ID", whole16});
    row("weapon id: too big", "frmWeapons", false, "Text1", "70000", {"Weapon ID", whole16});
    row("weapon id: taken", "frmWeapons", false, "Text1", "2", {"Weapon ID", taken});
    row("weapon id: empty", "frmWeapons", false, "Text1", "", {"Weapon ID", "needs a value"});
    row("weapon id: taken in a new row", "frmWeapons", true, "Text1", "3", {"Weapon ID", taken});
    row("damage: not a number", "frmWeapons", false, "Text3", "high", {"Damage", number});
    // Qt's own text-to-double conversion accepts "inf", and "nan" as in the grenade row below, so
    // a successful conversion alone is not enough to pass a value.
    row("speed: infinite", "frmWeapons", false, "Text4", "inf", {"Speed", number});
    row("enabled: not a number", "frmWeapons", false, "Text5", "yes", {"Enabled", number});
    row("grenade id: fraction", "frmGrenades", false, "Text1", "2.5", {"Grenade ID", whole16});
    row("grenade damage: not a number", "frmGrenades", false, "Text3", "nan", {"Damage", number});
    // Item and special-ability editors: 32-bit identifiers.
    row("item id: too big", "frmItems", false, "Text1", "2147483648", {"Item ID", whole32});
    row("item id: taken", "frmItems", false, "Text1", "2", {"Item ID", taken});
    row("item id: letters in a new row", "frmItems", true, "Text1", "x1", {"Item ID", whole32});
    row("item enabled: not a number", "frmItems", false, "Text5", "on", {"Enabled", number});
    row("special id: too small", "frmSpecial", false, "Text1", "-2147483649",
        {"Special ID", whole32});
    row("special id: taken", "frmSpecial", false, "Text1", "4", {"Special ID", taken});
}

// Types a bad value, tries to leave the row, and expects one message with the row still shown. The
// value is then taken back inside the window, so that closing has nothing left to refuse and the
// final comparison also covers what closing might store.
void TestBadInput::boundFieldRefusesAValue()
{
    QFETCH(QString, window);
    QFETCH(bool, newRow);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, parts);
    const Stores before = stores();
    const QByteArray fieldName = field.toLatin1();

    inWindow(window, [&](QWidget* win) {
        if (newRow) {
            QVERIFY(drive::click(win, "Command1")); // Add Record
            // A name, so the new row counts as typed into.
            QVERIFY(drive::type(win, "Text2", QStringLiteral("Typed by mistake")));
        }
        const QString original = drive::text(win, fieldName.constData());
        // type() also checks that the field holds exactly this text, so a field that dropped or
        // changed characters while typing would fail here, before any message is due.
        QVERIFY(drive::type(win, fieldName.constData(), typed));
        // The message quotes what was typed, when there is something to quote.
        d->expectMessageContaining(
            typed.isEmpty() ? parts : parts + QStringList{QStringLiteral("\"%1\"").arg(typed)});
        // Leaving the row is what makes the editor store it: a second Add Record for a new row,
        // the Next button for an existing one.
        QVERIFY(newRow ? drive::click(win, "Command1") : drive::next(win));
        QVERIFY(d->allUsed());
        // The row stays shown with what was typed.
        QCOMPARE(drive::text(win, fieldName.constData()), typed);
        // The user takes the mistake back, and the window closes as usual.
        QVERIFY(drive::type(win, fieldName.constData(), original));
        // With the name cleared as well, the new row no longer counts as typed into, and closing
        // must not store it.
        if (newRow)
            QVERIFY(drive::type(win, "Text2", QString()));
    });
    QVERIFY(!d->closeRefused);
    QVERIFY(stores() == before);
}

void TestBadInput::windowKeepsARefusedValueOpen()
{
    // Closing with a refused value keeps the window open and the value typed.
    const Stores before = stores();
    inWindow(QStringLiteral("frmClasses"), [&](QWidget* win) {
        QVERIFY(drive::type(win, "fldArmor", QStringLiteral("plenty")));
        // Two messages are due from one close: the refusal of the value, then the notice that the
        // window stays open.
        d->expectMessageContaining({"Max Armor", "\"plenty\""});
        d->expectMessageContaining({"stays open"});
        QVERIFY(!win->close());
        QVERIFY(win->isVisible());
        QVERIFY(d->allUsed());
        QCOMPARE(drive::text(win, "fldArmor"), QStringLiteral("plenty"));
        // Nothing in the handler leaves the row after this, so storing 77 is left to the closing
        // of the window.
        QVERIFY(drive::type(win, "fldArmor", QStringLiteral("77")));
    });
    QVERIFY(!d->closeRefused);
    // Only the corrected value landed.
    QSqlQuery q(m->DatDB->db());
    QVERIFY(q.exec(QStringLiteral("select max_armor from classdef where package_name = 'Other' "
                                  "and class_num = 1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 77);
    // Only the reference store is compared, because the configuration store has rightly changed.
    QVERIFY(before.ref == stores().ref);
}

void TestBadInput::commandRefusesAnAnswer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers"); // input boxes, in order
    QTest::addColumn<QByteArray>("file");     // a class file to import, if any
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("new: name in use, other case") << "btNew" << QStringList{"OTHER"} << QByteArray()
                                                  << QStringList{"'OTHER'", "already exists"};
    QTest::newRow("copy: name in use") << "btCopy" << QStringList{"other"} << QByteArray()
                                       << QStringList{"'other'", "already exists"};
    // The file column is empty, so no file answer is queued: the name alone has to bring the
    // refusal.
    QTest::newRow("import: name in use") << "btImport" << QStringList{"Other"} << QByteArray()
                                         << QStringList{"'Other'", "already exists"};
    QTest::newRow("import: not a class file")
        << "btImport" << QStringList{"Fresh"}
        << QByteArray("name,value\r\nmodel,male\r\n\r\nhello world\r\nmore\r\n")
        << QStringList{"Line 1: \"name,value\" is not how a class file begins",
                       "so this is not a class file"};
    QTest::newRow("import: another version")
        << "btImport" << QStringList{"Fresh"} << QByteArray("V9 9\r\nX\r\n")
        << QStringList{"Line 1: \"V9 9\" begins a class file of version 9"};
    // The model line is the fifth line of the file, after the version, a text line, a blank and
    // [A]. The message must show the tab as a backslash and a t.
    QTest::newRow("import: a tab typed for a blank")
        << "btImport" << QStringList{"Fresh"}
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale\tr b 1\r\n1 2\r\n1\r\n1 1 1  0  0\r\n"
                      "1 1 1 1 1 1\r\n")
        << QStringList{"Line 5: the model line \"male\\tr b 1\" holds the control character \\t"};
    QTest::newRow("import: number out of range")
        << "btImport" << QStringList{"Fresh"}
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale r b 1\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n"
                      "100 300 150  0  0\r\n1 2 3 4 5 6\r\n\r\n[B]\r\nmale r b "
                      "99999\r\n1\r\n1\r\n1\r\n1\r\n")
        << QStringList{"Line 12", "99999", "Decoy Skin"};
    QTest::newRow("import: file cut inside a record")
        << "btImport" << QStringList{"Fresh"}
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale r b 1\r\n1\r\n")
        << QStringList{"Line 4", "\"A\"", "ends inside the record"};
    // Names and the Mod ID as a class file carries them: seven-bit text.
    const QString sevenBit = QStringLiteral("seven-bit (ASCII)");
    QTest::newRow("new: accented letter")
        << "btNew" << QStringList{QString::fromUtf8("Ch\u00e2teau")} << QByteArray()
        << QStringList{QString::fromUtf8("\"\u00e2\""), "U+00E2", sevenBit};
    QTest::newRow("copy: Windows-1252 sign")
        << "btCopy" << QStringList{QString::fromUtf8("Other\u2122")} << QByteArray()
        << QStringList{QString::fromUtf8("\"\u2122\""), sevenBit};
    QTest::newRow("rename: accented letter")
        << "btRename" << QStringList{QString::fromUtf8("\u00c9quipe")} << QByteArray()
        << QStringList{QString::fromUtf8("\"\u00c9\""), sevenBit};
    QTest::newRow("import: accented letter")
        << "btImport" << QStringList{QString::fromUtf8("Fr\u00e9sh")} << QByteArray()
        << QStringList{QString::fromUtf8("\"\u00e9\""), sevenBit};
    QTest::newRow("mod id: Windows-1252 letter")
        << "mnuSetModID" << QStringList{QString::fromUtf8("mod \u00e9")} << QByteArray()
        << QStringList{QString::fromUtf8("\"\u00e9\""), sevenBit};
    QTest::newRow("mod id: character outside Windows-1252")
        << "mnuSetModID" << QStringList{QStringLiteral("mod \u03a9")} << QByteArray()
        << QStringList{QStringLiteral("\u03a9"), sevenBit};
    // kivo.ini keeps it between quotes: "a\"b" would read back as "a".
    QTest::newRow("mod id: double quote") << "mnuSetModID" << QStringList{QStringLiteral("a\"b")}
                                          << QByteArray() << QStringList{"double quote"};
    // The same record A as in the out-of-range row, without its final line end. Nothing in the
    // file tells a whole 6 from the start of a longer number such as 65.
    QTest::newRow("import: last line cut short")
        << "btImport" << QStringList{"Fresh"}
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale r b 1\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n"
                      "100 300 150  0  0\r\n1 2 3 4 5 6")
        << QStringList{"Line 9", "may be cut short", "add a line end"};
    // The raw escape sequence would clear a terminal's screen if printed as it is, so the message
    // must spell out the escape byte as \x1b.
    QTest::newRow("import: terminal escapes shown escaped")
        << "btImport" << QStringList{"Fresh"} << QByteArray("V3 0\r\nX\r\n\x1b[2Jx\r\n\r\n")
        << QStringList{"Bad Class Record: \\x1b[2Jx"};
}

void TestBadInput::commandRefusesAnAnswer()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, parts);
    const Stores before = stores();
    for (const QString& a : answers)
        d->answerInput(a);
    // A file answer is queued only for rows that get as far as choosing a file.
    if (!file.isEmpty()) {
        const QString path = dir->filePath(QStringLiteral("typed.class"));
        QVERIFY(faults::writeBytes(path, file));
        d->answerFile(path);
    }
    // Copy and rename act on the configuration selected in the list; the other commands need no
    // selection.
    if (command == QLatin1String("btCopy") || command == QLatin1String("btRename"))
        QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->expectMessageContaining(parts);
    const QByteArray name = command.toLatin1();
    // Menu commands are actions and are triggered by name; the others are buttons and get a real
    // click.
    QVERIFY(command.startsWith(QLatin1String("mnu")) ? drive::trigger(w.get(), name.constData())
                                                     : drive::click(w.get(), name.constData()));
    QVERIFY(d->allUsed());
    // A command refused halfway must also have ended any busy state it began.
    QCOMPARE(d->busyDepth, 0);
    // The list on screen and the Mod ID in memory are checked apart from the stores, since either
    // could change without anything being written.
    QCOMPARE(drive::listed(w.get()), QStringList{QStringLiteral("Other")});
    QCOMPARE(m->ModID, QStringLiteral("before"));
    QVERIFY(stores() == before);
}

void TestBadInput::bitCalculatorRefusesABitNumber_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    // Seven texts in each of two windows. 30.6 and -0.6 round to 31 and -1 but would truncate to
    // 30 and 0, which are allowed, so these rows catch a calculator that cuts off the fraction.
    for (const char* window : {"frmItems", "frmSpecial"})
        for (const char* typed : {"31", "-1", "30.6", "-0.6", "abc", "", "1 0"})
            QTest::addRow("%s: \"%s\"", window, typed)
                << QString::fromLatin1(window) << QString::fromLatin1(typed);
}

void TestBadInput::bitCalculatorRefusesABitNumber()
{
    QFETCH(QString, window);
    QFETCH(QString, typed);
    const Stores before = stores();
    inWindow(window, [&](QWidget* win) {
        // A good answer first, so a refusal can be seen to leave it alone.
        QVERIFY(drive::type(win, "fldBitNum", QStringLiteral("5")));
        QVERIFY(drive::click(win, "btnCalc"));
        // Bit 5 has the value 2 to the power of 5, which is 32.
        QCOMPARE(drive::text(win, "fldResult"), QStringLiteral("32"));
        QVERIFY(drive::type(win, "fldBitNum", typed));
        d->expectMessage(QStringLiteral("Number must be between 0 and 30"));
        QVERIFY(drive::click(win, "btnCalc"));
        QVERIFY(d->allUsed());
        // The earlier result must neither be cleared nor replaced by the refused number.
        QCOMPARE(drive::text(win, "fldResult"), QStringLiteral("32"));
    });
    QVERIFY(stores() == before);
}

KIVO_TEST_MAIN_GUI(TestBadInput)
#include "tst_badinput.moc"
