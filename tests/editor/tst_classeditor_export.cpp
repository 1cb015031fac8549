/*
 * Drives the class editor's two export commands through a fixture that answers the file dialog and
 * records messages, then looks at the file, the store and the window afterwards. A test builds the
 * three-class configuration "Squad", opens the editor on it, queues the dialog's answer and
 * triggers the command. A successful export is compared byte for byte with one made by calling the
 * exporter directly. The cancelled and refused ones must leave the window on its class and the
 * existing files as they were. The answer and any expected message have to be queued before the
 * command runs.
 */
#include "Check.h"
#include "EditorFixture.h"
#include "TestMain.h"
#include "TestServer.h"
#include "model/classfile/Export.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. Callers therefore check
// that the bytes are not empty before comparing them, or two failed reads would pass as equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A configuration as a mod author would keep it.
bool realisticConfig(EditorFixture& f)
{
    // The numbers are given out of order. The rows below find their class by class_num, so Grunt
    // is class 1 and the first one the editor shows, whatever the order of creation.
    if (!f.addConfig(QStringLiteral("Squad"), {3, 1, 2}))
        return false;
    const char* rows[][4] = {{"1", "Grunt", "male", "grunt"},
                             {"2", "Athena", "female", "athena"},
                             {"3", "Oni", "cyborg", "oni911"}};
    for (const auto& r : rows)
        if (!f.dat(
                QStringLiteral("update classdef set class_name = ?, model_name = ?, skin_name1 = "
                               "?, skin_name2 = ?, w2 = 2, w3 = 4, g1 = 1, g2 = 3, i2 = 1, "
                               "s1 = 1, max_health = 120 where class_num = ?"),
                {QLatin1String(r[1]), QLatin1String(r[2]), QLatin1String(r[3]), QLatin1String(r[3]),
                 QLatin1String(r[0])}))
            return false;
    return true;
}

} // namespace

class TestClassEditorExport : public QObject
{
    Q_OBJECT
private slots:
    void menuExportMatchesDirectExport_data();
    void menuExportMatchesDirectExport();
    void exportSaysWhereTheFileWent();
    void cancelWritesNothing();
    void refusedExportLeavesWindow();
    void saveAsNeverReplacesTheStore_data();
    void saveAsNeverReplacesTheStore();
};

void TestClassEditorExport::menuExportMatchesDirectExport_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("protect");
    // The second column is the value ProtectOutput must have after the action ran, and it also
    // picks the kind of direct export the file is compared with.
    QTest::newRow("Save As...") << "mnuSaveAs" << true;
    QTest::newRow("Save Unprotected...") << "mnuSaveUnprotected" << false;
}

void TestClassEditorExport::menuExportMatchesDirectExport()
{
    QFETCH(QString, action);
    QFETCH(bool, protect);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(realisticConfig(f));
    f.m->ModID = QStringLiteral("4711");
    // Starts as the opposite of what the action stands for, so the comparison after the trigger
    // passes only if the action set the flag itself.
    f.m->ProtectOutput = !protect;
    QVERIFY(f.openEditor(QStringLiteral("Squad")));
    // Moves from class 1 to class 2, so the edits below are made on a class that is not the one
    // shown after the export.
    f.click("btnNext");
    // A pending edit of the shown class goes into the file.
    f.field(QStringLiteral("fldModel"))->setText(QStringLiteral("crakhor"));
    f.picker(QStringLiteral("w9"))->setCurrentIndex(6);

    const QString viaMenu = f.dir.filePath(QStringLiteral("menu.class"));
    f.d.answerFile(viaMenu);
    QAction* a = f.child<QAction>(action);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(f.d.fileFilters, QStringList{gui::classFileFilter()});
    QCOMPARE(f.m->ProtectOutput, protect);
    QCOMPARE(f.d.busyDepth, 0);
    // The pending edit must reach the store too. The direct export below reads the store, so its
    // file holds the edit only for that reason.
    QCOMPARE(f.datValue(QStringLiteral("select model_name from classdef where class_num = 2"))
                 .toString(),
             QStringLiteral("crakhor"));
    // Afterwards the window shows the first class.
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("Grunt"));

    const QString direct = f.dir.filePath(QStringLiteral("direct.class"));
    int classes = 0;
    QString error;
    KIVO_VERIFY_OK(model::classfile::exportConfiguration(
                       *f.m->DatDB, *f.m->RefDB,
                       {QStringLiteral("Squad"), QStringLiteral("4711"), protect, direct}, nullptr,
                       &classes, &error),
                   error);
    // Squad has three classes, and the exporter reports how many it wrote.
    QCOMPARE(classes, 3);
    const QByteArray bytes = readAll(viaMenu);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes, readAll(direct));
    // The edited model name can be read in the unprotected file and must not appear as plain bytes
    // in the protected one.
    QCOMPARE(bytes.contains("crakhor"), !protect);
}

void TestClassEditorExport::exportSaysWhereTheFileWent()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(realisticConfig(f));
    QVERIFY(f.openEditor(QStringLiteral("Squad")));
    auto* status = f.child<QStatusBar>(QStringLiteral("statusBar"));
    QVERIFY(status && status->isVisible());
    // A class file takes no suffix of its own: the name is the one typed.
    const QString path = f.dir.filePath(QStringLiteral("classes"));
    // The answer carries a filter with a suffix, "*.class", beside a name without one. The file
    // must appear as "classes", and no "classes.class" beside it.
    f.d.answerSaveFile(path, QStringLiteral("Class Config (*.class)"));
    f.child<QAction>(QStringLiteral("mnuSaveAs"))->trigger();
    QVERIFY(f.d.allUsed());
    QVERIFY(!readAll(path).isEmpty());
    QVERIFY(!QFile::exists(path + QStringLiteral(".class")));
    QCOMPARE(status->currentMessage(),
             QStringLiteral("Class file written to ") + QDir::toNativeSeparators(path));
}

void TestClassEditorExport::cancelWritesNothing()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(realisticConfig(f));
    QVERIFY(f.openEditor(QStringLiteral("Squad")));
    const QString path = f.dir.filePath(QStringLiteral("first.class"));
    f.d.answerFile(path);
    f.editor->mnuSaveUnprotected_Click();
    // The first export gives the file known content, against which the cancelled one is compared.
    const QByteArray first = readAll(path);
    QVERIFY(!first.isEmpty());

    f.click("btnLast");
    f.field(QStringLiteral("fldClassName"))->setText(QStringLiteral("Renamed"));
    // An empty file name is how the dialog reports Cancel. The renamed class is still a pending
    // edit at this point, on class 3, and the window must stay on that class.
    f.d.answerFile(QString());
    f.editor->mnuSaveAs_Click();
    QVERIFY(f.d.allUsed());
    QCOMPARE(readAll(path), first);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("3"));
}

void TestClassEditorExport::refusedExportLeavesWindow()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(realisticConfig(f));
    QVERIFY(f.openEditor(QStringLiteral("Squad")));
    f.click("btnNext");
    // The folder does not exist, so opening the file for writing fails.
    const QString path = f.dir.filePath(QStringLiteral("no-such-folder/out.class"));
    f.d.answerFile(path);
    f.d.expectMessageContaining({QDir::toNativeSeparators(path), "cannot be written"});
    f.editor->mnuSaveAs_Click();
    QVERIFY(f.d.allUsed());
    QVERIFY(!QFile::exists(path));
    QVERIFY(f.child<QStatusBar>(QStringLiteral("statusBar"))->currentMessage().isEmpty());
    QVERIFY(f.editor->isVisible());
    // A successful export returns to the first class; a refused one stays on class 2, where
    // btnNext had put the window.
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("2"));
    QCOMPARE(f.d.busyDepth, 0);
}

void TestClassEditorExport::saveAsNeverReplacesTheStore_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("what");
    QTest::newRow("configuration store") << "store"
                                         << "the configuration store";
    QTest::newRow("settings file") << "kivo.ini"
                                   << "the settings file kivo.ini";
}

void TestClassEditorExport::saveAsNeverReplacesTheStore()
{
    QFETCH(QString, target);
    QFETCH(QString, what);
    EditorFixture f;
    if (target == QLatin1String("store") && testserver::active())
        QSKIP("the configuration store is no file when it is on a server");
    QVERIFY(f.open());
    // The settings file needs content of its own, as an empty one would fail the check on the
    // bytes read before the export.
    QVERIFY(f.dir.writeFile(QStringLiteral("kivo.ini"), "\"Mod\"\r\n"));
    QVERIFY(realisticConfig(f));
    QVERIFY(f.openEditor(QStringLiteral("Squad")));
    // The target is the very path the model uses for its store or its settings, so the refusal has
    // to come from comparing paths and not from a failed open.
    const QString path = target == QLatin1String("store") ? f.m->datPath() : f.m->iniPath();
    const QByteArray before = readAll(path);
    QVERIFY(!before.isEmpty());
    f.d.answerFile(path);
    f.d.expectMessage(QStringLiteral("The class file %1 cannot be written: it is %2, which an "
                                     "export never replaces.")
                          .arg(QDir::toNativeSeparators(path), what));
    f.editor->mnuSaveAs_Click();
    QVERIFY(f.d.allUsed());
    QCOMPARE(readAll(path), before);
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.d.busyDepth, 0);
}

KIVO_TEST_MAIN_GUI(TestClassEditorExport)
#include "tst_classeditor_export.moc"
