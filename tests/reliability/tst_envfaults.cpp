// Environment faults, each through the window (messages through the scripted dialogs) and
// through kivo-cli (standard error, exit 1): a data directory that cannot be written, a
// read-only store, a store locked by another process, a full disk, an unwritable kivo.ini and
// a class file path in a folder that does not exist. Each must say what failed and change
// nothing.
#include "Check.h"
#include "Faults.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "WindowDriver.h"
#include "gui/config/frmConfig.h"
#include "model/classfile/Export.h"
#include "model/classfile/Import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>

namespace {

// Everything a fault could change, taken while no fault is in place.
struct Snapshot
{
    // Names left after the filter in of(). A leftover temporary file or a vanished store makes two
    // snapshots differ.
    QStringList files;
    // Text from faults::dumpStore, one for each store, rather than the bytes of the store files.
    QString dat, ref;
    QByteArray ini;

    static Snapshot of(const QString& dir)
    {
        Snapshot s;
        // The journal files of an open store come and go with its connections.
        for (const QString& f : faults::listing(dir))
            if (!f.endsWith(QLatin1String("-wal")) && !f.endsWith(QLatin1String("-shm")))
                s.files << f;
        s.dat = faults::dumpStore(QDir(dir).filePath(QStringLiteral("kivo_dat.mdb")));
        s.ref = faults::dumpStore(QDir(dir).filePath(QStringLiteral("kivo_ref.mdb")));
        s.ini = faults::readBytes(QDir(dir).filePath(QStringLiteral("kivo.ini")));
        return s;
    }
    // Compares member by member. For files the order counts too, so both snapshots rely on
    // faults::listing giving names in the same order.
    bool operator==(const Snapshot&) const = default;
};

// Gives a kivo-cli child the same 250 that the locked-store tests set with qputenv for the window,
// which runs in this process.
kivotest::RunOptions shortTimeout()
{
    kivotest::RunOptions o;
    o.env << QStringLiteral("KIVO_BUSY_TIMEOUT_MS=250");
    return o;
}

// Another program's write transaction on a store, held until the object goes.
class Locker
{
public:
    // On return either ok() is true and the lock is held, or why() gives the reason. Callers check
    // ok() first, because without the lock the commands under test would simply succeed.
    explicit Locker(const QString& store) : m_p(QStringLiteral("sqlite3"), {store}, held())
    {
        if (!m_p.isRunning()) {
            m_why = QStringLiteral("sqlite3 cannot be started (scripts/install-deps installs it)");
            return;
        }
        QProcess& p = m_p.process();
        // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write. The
        // SELECT prints the marker that the loop below waits for. No COMMIT is ever sent, so the
        // inserted package must not turn up in a later Snapshot.
        p.write("BEGIN IMMEDIATE;\n"
                "INSERT INTO package (package_name) VALUES ('held by another program');\n"
                "SELECT 'holding';\n");
        // Until it says so, or ends: the lock is the event, however long a loaded machine
        // takes to get there.
        QByteArray said;
        // Output is collected in said because the marker may arrive in pieces, such as "hol" and
        // then "ding". The wait of at most 1000 ms per turn lets the loop notice that sqlite3 has
        // ended or that the deadline has passed.
        while (!said.contains("holding") && m_p.isRunning() && !m_p.deadline().hasExpired()) {
            p.waitForReadyRead(1000);
            said += p.readAllStandardOutput();
        }
        m_holding = said.contains("holding");
        if (!m_holding)
            m_why = QStringLiteral("sqlite3 did not take the lock: ") +
                    QString::fromLocal8Bit(p.readAllStandardError());
    }
    ~Locker() { release(); }
    bool ok() const { return m_holding; }
    QString why() const { return m_why; }
    // Ends the other program; its transaction is rolled back.
    void release()
    {
        // A test may release the lock itself and the destructor then calls this again; with the
        // program gone there is nothing left to close.
        if (!m_p.isRunning())
            return;
        // End of input is what makes sqlite3 leave while its transaction is still open. finish()
        // comes after it, as the program would otherwise go on waiting for statements.
        m_p.process().closeWriteChannel();
        m_p.finish();
    }

private:
    // Static because the constructor calls it in the initializer list, before m_p exists.
    static kivotest::RunOptions held()
    {
        kivotest::RunOptions o;
        // The statements are written after the start, and the lock lasts only as long as sqlite3
        // keeps waiting for more input.
        o.inputOpen = true;
        return o;
    }

    kivotest::Running m_p;
    bool m_holding = false;
    QString m_why;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every test
// starts from the same filled directory with no window open. Tests that compare a Snapshot take it
// before the fault and again after the fault has gone. QObject has to stay the first base class,
// as moc requires it.
class TestEnvFaults : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dataDirectoryCannotBeWritten_data();
    void dataDirectoryCannotBeWritten();
    void storeFileIsReadOnly();
    void storeLockedByAnotherProgram();
    void lockedStoreKeepsTheTypedEditUntilItLands();
    void fullDisk();
    void fullDiskAtTheLastBytesOfAnExport();
    void iniCannotBeWritten();
    void classFileInAFolderThatDoesNotExist();

private:
    QString path() const { return dir->path(); }
    QString datPath() const { return QDir(path()).filePath(QStringLiteral("kivo_dat.mdb")); }
    // Gives the result of Form_Load. After false, w and m are still set, so closeWindow() is due
    // in that case as well.
    bool openWindow();
    void closeWindow();
    // Runs a window command and checks that it gave exactly one message holding every part.
    void expectMessage(const std::function<void()>& command, const QStringList& parts);
    void expectCliFailure(const QStringList& args, const QStringList& parts,
                          const kivotest::RunOptions& options = {});

    std::unique_ptr<TempDataDir> outside; // class files that the faults do not touch
    std::unique_ptr<gui::frmConfig> w;
    // A class file of 20000 classes that lies outside the data directory. It is the input for the
    // imports that must fail, and for the one that must succeed once the disk has room again.
    QString bigFile;
};

void TestEnvFaults::initTestCase()
{
    // On Unix, permission bits do not stop root from writing, so the log has to show which kind of
    // user the read-only tests ran as.
    qInfo("running as %s", faults::isRoot() ? "root" : "an unprivileged user");
}

void TestEnvFaults::init()
{
    setUp();
    outside = std::make_unique<TempDataDir>();
    bigFile = outside->filePath(QStringLiteral("big.class"));
    QVERIFY(faults::writeBytes(bigFile, faults::classFile(QStringLiteral("Big"), 20000)));
    QVERIFY(faults::writeBytes(outside->filePath(QStringLiteral("other.class")),
                               faults::classFile(QStringLiteral("Other"), 3)));
    // The stores with one configuration and a Mod ID, made as a user would; that program
    // has ended when the test begins.
    QVERIFY(openStores());
    QString error;
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(
                       *m->DatDB, outside->filePath(QStringLiteral("other.class")),
                       QStringLiteral("Other"), nullptr, &n, &error),
                   error);
    // This puts a known identifier into kivo.ini, so the file exists to be made read-only and
    // iniCannotBeWritten() can expect "before" when it loads.
    QCOMPARE(m->SetModID(QStringLiteral("before"), &error), gui::Module1::SetResult::Saved);
    closeWindow();
}

void TestEnvFaults::cleanup()
{
    // A failed check returns from the test at once, so the window and its stores may still be open
    // here. They have to go before tearDown().
    closeWindow();
    // Done here and not at the end of the tests that set it, so that a test which fails halfway
    // does not pass its short timeout on to the next one.
    qunsetenv("KIVO_BUSY_TIMEOUT_MS");
    tearDown();
    outside.reset();
}

bool TestEnvFaults::openWindow()
{
    // Has to come first: closeWindow() leaves m null, and the window is built on *m.
    restart();
    w = std::make_unique<gui::frmConfig>(*m);
    const bool loaded = w->Form_Load();
    if (loaded)
        w->show();
    return loaded;
}

void TestEnvFaults::closeWindow()
{
    // The window was built on *m, so it goes before the module does.
    w.reset();
    m.reset();
}

void TestEnvFaults::expectMessage(const std::function<void()>& command, const QStringList& parts)
{
    // The count is taken before the command runs, so a second, unexpected message fails the test
    // just as a missing one does. For example, with 2 messages already shown the command must
    // leave exactly 3. A failed check in here returns only from this function; the calling test
    // carries on, marked as failed.
    const qsizetype before = d->messages.size();
    d->expectMessageContaining(parts, Qt::CaseInsensitive);
    command();
    QCOMPARE(d->messages.size(), before + 1);
    // A command that fails must also have ended its busy state, or the window would stay busy
    // after the message.
    QCOMPARE(d->busyDepth, 0);
}

void TestEnvFaults::expectCliFailure(const QStringList& args, const QStringList& parts,
                                     const kivotest::RunOptions& options)
{
    // The data directory goes in front of the arguments, so {"list"} runs as --data-dir, the
    // test's directory, list.
    const kivotest::RunResult r =
        kivotest::runKivoCli(QStringList{QStringLiteral("--data-dir"), path()} + args, options);
    // Output and error text go in through a single arg() call, so a percent sign followed by a
    // digit in r.out is not taken as the place for r.err.
    QVERIFY2(r.code == 1, qPrintable(QStringLiteral("kivo-cli %1 gave %2: %3%4")
                                         .arg(args.join(QLatin1Char(' ')))
                                         .arg(r.code)
                                         .arg(r.out, r.err)));
    // Exactly one newline means one finished line: a second line, or a line without its end, fails
    // here.
    QVERIFY2(r.err.startsWith(QLatin1String("kivo-cli: ")) && r.err.count(QLatin1Char('\n')) == 1,
             qPrintable(QStringLiteral("not one line on standard error: ") + r.err));
    for (const QString& part : parts)
        QVERIFY2(
            r.err.contains(part, Qt::CaseInsensitive),
            qPrintable(QStringLiteral("\"%1\" does not say \"%2\"").arg(r.err.trimmed(), part)));
}

// ---------------------------------------------------------------------------------------

void TestEnvFaults::dataDirectoryCannotBeWritten_data()
{
    // The first row makes the program start where there are no stores yet, the second where they
    // already exist; both must end with the same message.
    QTest::addColumn<bool>("withStores");
    QTest::newRow("empty directory") << false;
    QTest::newRow("directory holding the stores") << true;
}

void TestEnvFaults::dataDirectoryCannotBeWritten()
{
    QFETCH(bool, withStores);
    if (!withStores)
        for (const QString& f : faults::listing(path()))
            QVERIFY(QFile::remove(QDir(path()).filePath(f)));
    const Snapshot before = Snapshot::of(path());
    {
        // The inner block bounds the fault: ro is destroyed at its closing brace, so the
        // comparisons after it look at an ordinary directory again.
        faults::ReadOnly ro(path());
        if (!ro.ok())
            QSKIP(qPrintable(ro.why()));
        qInfo("data directory made read-only by %s", qPrintable(ro.how()));
        const QString shown = QDir::toNativeSeparators(path());

        // The window's load names the folder and why, and the program ends cleanly.
        d->expectMessageContaining({shown, "cannot be written"});
        QVERIFY(!openWindow());
        // An absolute count, unlike the one in expectMessage(): nothing may have been shown before
        // the load either.
        QCOMPARE(d->messages.size(), 1);
        closeWindow();

        // kivo-cli also names the option that changes the folder.
        const QStringList parts = {shown, QStringLiteral("cannot be written"),
                                   QStringLiteral("--data-dir")};
        // Even list is refused, although it only reads. This differs from a read-only store file,
        // where list still works.
        expectCliFailure({QStringLiteral("list")}, parts);
        expectCliFailure({QStringLiteral("import"), bigFile, QStringLiteral("Big")}, parts);
        expectCliFailure({QStringLiteral("modid"), QStringLiteral("after")}, parts);
    }
    // The full listing is compared with the filtered one, so a leftover -wal or -shm file fails
    // here, while the Snapshot comparison below would overlook it.
    QCOMPARE(faults::listing(path()), before.files);
    QVERIFY(Snapshot::of(path()) == before);
}

void TestEnvFaults::storeFileIsReadOnly()
{
    const Snapshot before = Snapshot::of(path());
    {
        // Only the kivo_dat.mdb file is read-only; its directory is left as it was.
        faults::ReadOnly ro(datPath());
        if (!ro.ok())
            QSKIP(qPrintable(ro.why()));
        qInfo("store made read-only by %s", qPrintable(ro.how()));
        // SQLite's own text for this failure is "attempt to write a readonly database", so the
        // messages are expected to pass the reason on.
        const QString readOnly = QStringLiteral("readonly");

        // Reading works; every command that writes says so and stores nothing.
        QVERIFY(openWindow());
        QCOMPARE(drive::listed(w.get()), QStringList{QStringLiteral("Other")});
        // Answers are queued ahead of the command, because click() returns only after the command
        // and its dialogs are done.
        d->answerInput(QStringLiteral("Fresh"));
        expectMessage([&] { drive::click(w.get(), "btNew"); }, {QStringLiteral("Fresh"), readOnly});
        QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
        d->answerInput(QStringLiteral("Other copy"));
        expectMessage([&] { drive::click(w.get(), "btCopy"); },
                      {QStringLiteral("Other copy"), readOnly});
        QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
        // The delete has to be confirmed, or it would stop at the question and never reach the
        // store.
        d->answerYesNo(true);
        expectMessage([&] { drive::click(w.get(), "btDelete"); },
                      {QStringLiteral("Other"), readOnly});
        d->answerInput(QStringLiteral("Big"));
        d->answerFile(bigFile);
        expectMessage([&] { drive::click(w.get(), "btImport"); }, {readOnly});
        QCOMPARE(drive::listed(w.get()), QStringList{QStringLiteral("Other")});

        // An edit in the class editor is refused when it is stored, and kept on screen.
        QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
        QString kept;
        // The function is kept until the click on btEdit below opens the editor. That is why the
        // queued part stands before the click and kept is compared after it.
        d->onWindow([&](QWidget* editor) {
            const QString original = drive::text(editor, "fldClassName");
            QVERIFY(drive::type(editor, "fldClassName", QStringLiteral("Renamed")));
            // Moving on to the next class is what stores the edit, so this is the point where the
            // read-only store is met.
            expectMessage([&] { drive::next(editor); }, {readOnly});
            kept = drive::text(editor, "fldClassName");
            // The user gives up the edit, so the window can close.
            QVERIFY(drive::type(editor, "fldClassName", original));
        });
        drive::click(w.get(), "btEdit");
        QCOMPARE(kept, QStringLiteral("Renamed"));
        // With the original name typed back there is no unsaved edit, and the editor must have
        // closed without objecting.
        QVERIFY(!d->closeRefused);
        closeWindow();

        const QStringList parts = {readOnly};
        expectCliFailure({QStringLiteral("copy"), QStringLiteral("Other"), QStringLiteral("Copy")},
                         parts);
        expectCliFailure({QStringLiteral("delete"), QStringLiteral("Other")}, parts);
        expectCliFailure({QStringLiteral("import"), bigFile, QStringLiteral("Big")}, parts);
        const kivotest::RunResult list =
            kivotest::runKivoCli({QStringLiteral("--data-dir"), path(), QStringLiteral("list")});
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out, QStringLiteral("Other\n"));
    }
    // Taken outside the block, once the store can be written again.
    QVERIFY(Snapshot::of(path()) == before);
}

void TestEnvFaults::storeLockedByAnotherProgram()
{
    const Snapshot before = Snapshot::of(path());
    // Set before the window opens, so that the value is in place when the stores are opened.
    qputenv("KIVO_BUSY_TIMEOUT_MS", "250");
    QVERIFY(openWindow());
    // The lock comes after the load, so what is tested is the commands and not the opening of the
    // stores.
    Locker lock(datPath());
    if (!lock.ok())
        QFAIL(qPrintable(lock.why()));
    const QString locked = QStringLiteral("locked");

    // Each command below returns with its message while the lock is still held: it gave up
    // after the busy timeout instead of waiting for the other program.
    d->answerInput(QStringLiteral("Fresh"));
    expectMessage([&] { drive::click(w.get(), "btNew"); }, {QStringLiteral("Fresh"), locked});
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->answerInput(QStringLiteral("Other copy"));
    expectMessage([&] { drive::click(w.get(), "btCopy"); }, {QStringLiteral("Other copy"), locked});
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->answerYesNo(true);
    expectMessage([&] { drive::click(w.get(), "btDelete"); }, {QStringLiteral("Other"), locked});
    d->answerInput(QStringLiteral("Big"));
    d->answerFile(bigFile);
    expectMessage([&] { drive::click(w.get(), "btImport"); }, {QStringLiteral("Big"), locked});
    // Reading is not held up by another program's write.
    const kivotest::RunResult list = kivotest::runKivoCli(
        {QStringLiteral("--data-dir"), path(), QStringLiteral("list")}, shortTimeout());
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out, QStringLiteral("Other\n"));

    const QStringList parts = {locked};
    expectCliFailure({QStringLiteral("copy"), QStringLiteral("Other"), QStringLiteral("Copy")},
                     parts, shortTimeout());
    expectCliFailure({QStringLiteral("delete"), QStringLiteral("Other")}, parts, shortTimeout());
    expectCliFailure({QStringLiteral("import"), bigFile, QStringLiteral("Big")}, parts,
                     shortTimeout());
    // The lock goes first, so that closing the window and taking the last Snapshot both happen
    // without a fault in place.
    lock.release();
    closeWindow();
    QVERIFY(Snapshot::of(path()) == before);
}

void TestEnvFaults::lockedStoreKeepsTheTypedEditUntilItLands()
{
    qputenv("KIVO_BUSY_TIMEOUT_MS", "250");
    QVERIFY(openWindow());
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->onWindow([&](QWidget* editor) {
        // Taken inside the callback, when the editor is already open, so the first write to meet
        // the lock is the one made by next().
        Locker lock(datPath());
        QVERIFY2(lock.ok(), qPrintable(lock.why()));
        QVERIFY(drive::type(editor, "fldClassName", QStringLiteral("Renamed")));
        // A second field of another kind, so that keeping or storing just the name would not pass.
        QVERIFY(drive::type(editor, "fldArmor", QStringLiteral("123")));
        expectMessage([&] { drive::next(editor); }, {QStringLiteral("locked")});
        QCOMPARE(drive::text(editor, "fldClassName"), QStringLiteral("Renamed"));
        QCOMPARE(drive::text(editor, "fldArmor"), QStringLiteral("123"));
        // Once the other program is done, the same move stores what was typed.
        lock.release();
        // The number of messages must stay the same over the second attempt: this time the move
        // has to succeed silently.
        const qsizetype shown = d->messages.size();
        drive::next(editor);
        QCOMPARE(d->messages.size(), shown);
        // Showing the second class proves that the move really took place; after the refused
        // attempt the editor was still on the first.
        QCOMPARE(drive::text(editor, "fldClassName"), QStringLiteral("Other class 2"));
    });
    drive::click(w.get(), "btEdit");
    closeWindow();
    QCOMPARE(
        kivotest::runKivoCli({QStringLiteral("--data-dir"), path(), QStringLiteral("list")}).code,
        0);
    // A second module opened on the directory after the window has closed, so the values checked
    // come from the store and not from the editor's memory.
    gui::Module1 check(path());
    QString error;
    KIVO_VERIFY_OK(check.openStores(&error), error);
    QSqlQuery q(check.DatDB->db());
    // In class_num order the first row must hold both typed values, Renamed and 123. The second
    // row must still have its old name, which shows that the edit did not land on the class moved
    // to.
    QVERIFY(q.exec(QStringLiteral("select class_name, max_armor from classdef where "
                                  "package_name = 'Other' order by class_num")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Renamed"));
    QCOMPARE(q.value(1).toInt(), 123);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Other class 2"));
}

void TestEnvFaults::fullDisk()
{
    // The data directory moves onto a small disk of its own.
    const QString diskDir = QDir(outside->path()).filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(diskDir));
    faults::SmallDisk disk(diskDir, 4 << 20);
    if (!disk.ok())
        QSKIP(qPrintable(QStringLiteral("full disk not tested: ") + disk.why()));
    // Copied while no module is open, since closeWindow() at the end of init() dropped the
    // connections to these stores.
    for (const QString& f : faults::listing(path()))
        QVERIFY(QFile::copy(QDir(path()).filePath(f), QDir(diskDir).filePath(f)));
    // An existing file that the failing Save As and export are told to overwrite. Its bytes are
    // compared at the end of the test.
    const QString earlier = QDir(diskDir).filePath(QStringLiteral("earlier.class"));
    QVERIFY(faults::writeBytes(earlier, faults::classFile(QStringLiteral("Earlier"), 2)));

    restart(diskDir);
    w = std::make_unique<gui::frmConfig>(*m);
    QVERIFY(w->Form_Load());
    w->show();
    // Taken with the window open, so here the journal files may exist and the filter in Snapshot
    // matters.
    const Snapshot before = Snapshot::of(diskDir);
    QVERIFY(disk.leaveFree(-1));
    // Confirms that nothing is free, so the commands below are known to meet a full disk and not
    // merely a tight one.
    QCOMPARE(disk.freeBytes(), 0);
    // Store failures carry SQLite's text, "database or disk is full". Plain files such as kivo.ini
    // and the class file report the system's "No space left on device", hence the other word,
    // "space", for those.
    const QString full = QStringLiteral("full");

    d->answerInput(QStringLiteral("Big"));
    d->answerFile(bigFile);
    expectMessage([&] { drive::click(w.get(), "btImport"); }, {QStringLiteral("Big"), full});
    d->answerInput(QStringLiteral("Fresh"));
    expectMessage([&] { drive::click(w.get(), "btNew"); }, {QStringLiteral("Fresh"), full});
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->answerInput(QStringLiteral("Other copy"));
    expectMessage([&] { drive::click(w.get(), "btCopy"); }, {QStringLiteral("Other copy"), full});
    d->answerInput(QStringLiteral("after"));
    expectMessage([&] { drive::trigger(w.get(), "mnuSetModID"); },
                  {QStringLiteral("kivo.ini"), QStringLiteral("space")});
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->onWindow([&](QWidget* editor) {
        d->answerFile(earlier);
        expectMessage([&] { drive::trigger(editor, "mnuSaveAs"); },
                      {QDir::toNativeSeparators(earlier), QStringLiteral("space")});
    });
    drive::click(w.get(), "btEdit");
    QCOMPARE(drive::listed(w.get()), QStringList{QStringLiteral("Other")});

    // Stands in for expectCliFailure(), which runs on path() and not on the small disk. An empty
    // parts list checks the exit code alone.
    const auto failsOnDisk = [&](const QStringList& args, const QStringList& parts) {
        const kivotest::RunResult r =
            kivotest::runKivoCli(QStringList{QStringLiteral("--data-dir"), diskDir} + args);
        QVERIFY2(r.code == 1, qPrintable(args.join(' ') + QLatin1String(": ") + r.err));
        for (const QString& p : parts)
            QVERIFY2(r.err.contains(p, Qt::CaseInsensitive), qPrintable(r.err));
    };
    failsOnDisk({QStringLiteral("import"), bigFile, QStringLiteral("Big")}, {});
    failsOnDisk({QStringLiteral("copy"), QStringLiteral("Other"), QStringLiteral("Copy")}, {});
    failsOnDisk({QStringLiteral("modid"), QStringLiteral("after")}, {QStringLiteral("kivo.ini")});
    failsOnDisk({QStringLiteral("export"), QStringLiteral("Other"), earlier},
                {QDir::toNativeSeparators(earlier)});

    // With room again the store takes the same commands: nothing was left half done.
    QVERIFY(disk.leaveFree(disk.freeBytes() + (1 << 30)));
    closeWindow();
    QVERIFY(Snapshot::of(diskDir) == before);
    QCOMPARE(faults::readBytes(earlier), faults::classFile(QStringLiteral("Earlier"), 2));
    const kivotest::RunResult again =
        kivotest::runKivoCli({QStringLiteral("--data-dir"), diskDir, QStringLiteral("import"),
                              bigFile, QStringLiteral("Big")});
    QVERIFY2(again.code == 0, qPrintable(again.err));
    // The import that failed on the full disk now succeeds under the same name, with all 20000
    // classes counted.
    QCOMPARE(again.out, QStringLiteral("Imported 20000 classes into 'Big'.\n"));
}

void TestEnvFaults::fullDiskAtTheLastBytesOfAnExport()
{
    // The disk runs out at every point near the end of the file: the export either lands
    // whole or reports the failure and leaves the earlier file.
    const QString diskDir = QDir(outside->path()).filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(diskDir));
    faults::SmallDisk disk(diskDir, 8 << 20);
    if (!disk.ok())
        QSKIP(qPrintable(QStringLiteral("full disk not tested: ") + disk.why()));
    // The stores stay in the test's own directory; only the export's target lies on the small
    // disk, so the shortage can hit nothing but the written file.
    gui::Module1 mod(path());
    QString error;
    KIVO_VERIFY_OK(mod.openStores(&error), error);
    const QString file = outside->filePath(QStringLiteral("mid.class"));
    QVERIFY(faults::writeBytes(file, faults::classFile(QStringLiteral("Big"), 2000)));
    int n = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(*mod.DatDB, file, QStringLiteral("Big"),
                                                     nullptr, &n, &error),
                   error);
    const QString complete = outside->filePath(QStringLiteral("complete.class"));
    KIVO_VERIFY_OK(model::classfile::exportConfiguration(
                       *mod.DatDB, *mod.RefDB,
                       {QStringLiteral("Big"), QStringLiteral("0"), true, complete}, nullptr, &n,
                       &error),
                   error);
    // The yardstick for the sweep, exported where there is room. Comparing with it relies on the
    // same configuration giving the same bytes at each export.
    const QByteArray whole = faults::readBytes(complete);
    const QByteArray earlierBytes = faults::classFile(QStringLiteral("Earlier"), 2);
    const QString target = QDir(diskDir).filePath(QStringLiteral("out.class"));

    int landed = 0, refused = 0;
    // Runs from 65536 bytes below the file's size to 16384 above it in steps of 4096, which makes
    // 21 passes. For a file of 1000000 bytes, free goes from 934464 to 1016384. The file must be
    // larger than 65536 bytes, or the first values would not be positive.
    for (qint64 free = whole.size() - 64 * 1024; free <= whole.size() + 16 * 1024; free += 4096) {
        QVERIFY(disk.leaveFree(disk.freeBytes() + (1 << 30))); // room for the earlier file
        // Written before the free space is set, so the room this earlier file takes up is not part
        // of the amount left for the export.
        QVERIFY(faults::writeBytes(target, earlierBytes));
        QVERIFY(disk.leaveFree(free));
        // Cleared so that the text of an earlier refusal cannot satisfy the check on error in this
        // pass.
        error.clear();
        const bool ok = model::classfile::exportConfiguration(
            *mod.DatDB, *mod.RefDB, {QStringLiteral("Big"), QStringLiteral("0"), true, target},
            nullptr, &n, &error);
        const QByteArray now = faults::readBytes(target);
        if (ok) {
            ++landed;
            // An export reported as done must match byte for byte; a file cut short by the full
            // disk would show up here.
            QVERIFY2(now == whole, qPrintable(QStringLiteral("with %1 bytes free the export was "
                                                             "reported done but the file holds "
                                                             "%2 of %3 bytes")
                                                  .arg(free)
                                                  .arg(now.size())
                                                  .arg(whole.size())));
        } else {
            ++refused;
            QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
            // A refused export must leave the old file as it was, neither emptied nor partly
            // overwritten.
            QVERIFY2(now == earlierBytes, qPrintable(QStringLiteral("with %1 bytes free the "
                                                                    "failed export changed the "
                                                                    "earlier file")
                                                         .arg(free)));
        }
        // No temporary file of the export may stay behind, whichever way the pass went. The extra
        // parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(faults::listing(diskDir),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("out.class")}));
    }
    // The sweep crossed the point where the file fits.
    QVERIFY2(landed > 0 && refused > 0,
             qPrintable(QStringLiteral("%1 landed, %2 refused").arg(landed).arg(refused)));
}

void TestEnvFaults::iniCannotBeWritten()
{
    const QString ini = QDir(path()).filePath(QStringLiteral("kivo.ini"));
    const Snapshot before = Snapshot::of(path());
    {
        faults::ReadOnly ro(ini);
        if (!ro.ok())
            QSKIP(qPrintable(ro.why()));
        qInfo("kivo.ini made read-only by %s", qPrintable(ro.how()));
        QVERIFY(openWindow());
        // Loading still works with a read-only kivo.ini: the identifier stored by init() is read
        // back.
        QCOMPARE(m->ModID, QStringLiteral("before"));
        d->answerInput(QStringLiteral("after"));
        expectMessage([&] { drive::trigger(w.get(), "mnuSetModID"); },
                      {QDir::toNativeSeparators(ini), QStringLiteral("could not be saved")});
        // The new identifier holds for the run, as the message says.
        QCOMPARE(m->ModID, QStringLiteral("after"));
        closeWindow();
        expectCliFailure({QStringLiteral("modid"), QStringLiteral("after")},
                         {QDir::toNativeSeparators(ini)});
    }
    // Holding for the run is not the same as being stored: the bytes of kivo.ini must still be
    // those with "before".
    QVERIFY(Snapshot::of(path()) == before);
}

void TestEnvFaults::classFileInAFolderThatDoesNotExist()
{
    // Only the path is built; the folder is never created, and the end of the test checks that no
    // command created it either.
    const QString missing = QDir(outside->path()).filePath(QStringLiteral("no such folder"));
    const QString file = QDir(missing).filePath(QStringLiteral("team.class"));
    const QString shown = QDir::toNativeSeparators(file);
    const Snapshot before = Snapshot::of(path());
    QVERIFY(openWindow());

    // The same path is used for reading and for writing, so both directions must name the file
    // that they could not open.
    d->answerInput(QStringLiteral("Team"));
    d->answerFile(file);
    expectMessage([&] { drive::click(w.get(), "btImport"); }, {shown});
    QVERIFY(drive::select(w.get(), QStringLiteral("Other")));
    d->onWindow([&](QWidget* editor) {
        d->answerFile(file);
        expectMessage([&] { drive::trigger(editor, "mnuSaveAs"); }, {shown});
        d->answerFile(file);
        expectMessage([&] { drive::trigger(editor, "mnuSaveUnprotected"); }, {shown});
    });
    drive::click(w.get(), "btEdit");
    closeWindow();

    expectCliFailure({QStringLiteral("export"), QStringLiteral("Other"), file}, {shown});
    expectCliFailure({QStringLiteral("import"), file, QStringLiteral("Team")}, {shown});
    expectCliFailure({QStringLiteral("check"), file}, {shown});
    // A failing export must not make the folder on its way to the error.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(Snapshot::of(path()) == before);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output is included at the end, where the
// class is already complete.
KIVO_TEST_MAIN_GUI(TestEnvFaults)
#include "tst_envfaults.moc"
