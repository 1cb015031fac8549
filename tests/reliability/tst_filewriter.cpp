// Every program's writer of a file over the same hostile targets: kivo-cli (export, export
// --plain, chart as SVG and PNG, modid), the windows (the class editor's Save As... and Save
// Unprotected..., the overview's Export CSV and Save Chart..., the main window's Set Mod
// ID...) and the copy an upgrade keeps of a store. Whatever name leads to a store, a journal
// file or kivo.ini, nothing is written over it; what may not be replaced is refused with a
// message; every file of the data directory stays byte for byte as it was.
#include "Check.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"

#include "../store/RawStore.h"
#include "Fixtures.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/ChartPaneMaker.h"
#include "gui/editor/frmClasses.h"
#include "gui/editor/frmOverview.h"
#include "model/classfile/Import.h"
#include "model/classfile/Scramble.h"

#include <QAction>
#include <QDirIterator>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Purpose
{
    Output,   // class files, charts, CSV: any name the user gives
    Settings, // kivo.ini, whose name is fixed: the target stands in its place
    Copy      // the upgrade's copy, kivo_dat.mdb.v1.bak: the target stands in its place
};

enum class Writer
{
    CliExport,
    CliExportPlain,
    CliChartSvg,
    CliChartPng,
    CliModId,
    SaveAs,
    SaveUnprotected,
    ExportCsv,
    SaveChartSvg,
    SaveChartPng,
    SetModId,
    Upgrade,
    UpgradeWindow
};

struct WriterInfo
{
    const char* name;
    Writer writer;
    Purpose purpose;
    bool window;
    QString suffix;   // of its file's name; a chart's tells its format
    QString refusing; // what the message says never replaces a protected file
    QByteArray start; // how its file begins
};

const QList<WriterInfo>& writers()
{
    const QByteArray classFile = model::ScrambleLine("V3 Mod", true);
    const QByteArray plain = "V3 Mod\r\n";
    const QByteArray svg = "<?xml";
    const QByteArray png = "\x89PNG";
    static const QList<WriterInfo> all = {
        {"kivo-cli export", Writer::CliExport, Purpose::Output, false, ".class", "an export",
         classFile},
        {"kivo-cli export --plain", Writer::CliExportPlain, Purpose::Output, false, ".class",
         "an export", plain},
        {"kivo-cli chart .svg", Writer::CliChartSvg, Purpose::Output, false, ".svg", "a chart",
         svg},
        {"kivo-cli chart .png", Writer::CliChartPng, Purpose::Output, false, ".png", "a chart",
         png},
        {"kivo-cli modid", Writer::CliModId, Purpose::Settings, false, {}, "the settings file", {}},
        {"Save As", Writer::SaveAs, Purpose::Output, true, ".class", "an export", classFile},
        {"Save Unprotected", Writer::SaveUnprotected, Purpose::Output, true, ".class", "an export",
         plain},
        {"Export CSV", Writer::ExportCsv, Purpose::Output, true, ".csv", "a CSV export",
         "Class Num,"},
        {"Save Chart .svg", Writer::SaveChartSvg, Purpose::Output, true, ".svg", "a chart", svg},
        {"Save Chart .png", Writer::SaveChartPng, Purpose::Output, true, ".png", "a chart", png},
        {"Set Mod ID", Writer::SetModId, Purpose::Settings, true, {}, "the settings file", {}},
        {"upgrade copy", Writer::Upgrade, Purpose::Copy, false, {}, {}, {}},
        {"upgrade copy, main window", Writer::UpgradeWindow, Purpose::Copy, true, {}, {}, {}},
    };
    return all;
}

const WriterInfo& infoOf(Writer w)
{
    for (const WriterInfo& i : writers())
        if (i.writer == w)
            return i;
    Q_UNREACHABLE();
}

// What stands at the target.
enum class Kind
{
    Name,       // the target is this name itself (a link of that name, where the name is fixed
                // or must carry a chart's suffix)
    Link,       // a symbolic link to ref, its target relative to the link's folder
    AbsLink,    // a symbolic link to ref, absolute
    HardLink,   // a second name of ref
    Folder,     // an empty folder
    Fifo,       // a named pipe that no program reads from
    FifoReader, // a named pipe that a program reads from
    Block,      // a block device
    Null,       // a null device
    Regular,    // a file of another program's
    LinkToFile, // a symbolic link to a file of another program's elsewhere
    New         // nothing
};

struct Case
{
    const char* name;
    Kind kind;
    QString ref;  // @DIR the data directory, @OUT a folder in it, @REL: @DIR relative to the
                  // folder it is read from
    QString what; // the protected file ref is, when it is one
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"symbolic link to the configuration store", Kind::Link, "@DIR/kivo_dat.mdb",
         "the configuration store"},
        {"symbolic link to the reference store", Kind::AbsLink, "@DIR/kivo_ref.mdb",
         "the reference store"},
        {"hard link to the configuration store", Kind::HardLink, "@DIR/kivo_dat.mdb",
         "the configuration store"},
        {"dir/../kivo_dat.mdb", Kind::Name, "@OUT/../kivo_dat.mdb", "the configuration store"},
        {"relative path to the reference store", Kind::Name, "@REL/kivo_ref.mdb",
         "the reference store"},
        {"the -wal file", Kind::Name, "@DIR/kivo_dat.mdb-wal",
         "a journal file of the configuration store"},
        {"kivo.ini", Kind::Name, "@DIR/kivo.ini", "the settings file kivo.ini"},
        {"dangling link to a journal not there", Kind::AbsLink, "@DIR/kivo_ref.mdb-journal",
         "a journal file of the reference store"},
        {"folder", Kind::Folder, {}, {}},
        {"pipe without a reader", Kind::Fifo, {}, {}},
        {"block device", Kind::Block, {}, {}},
        {"new file", Kind::New, {}, {}},
        {"regular file replaced", Kind::Regular, {}, {}},
        {"symbolic link to a file elsewhere", Kind::LinkToFile, "@OUT/elsewhere.txt", {}},
        {"null device", Kind::Null, {}, {}},
        {"pipe with a reader", Kind::FifoReader, {}, {}},
    };
    return all;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Reads a named pipe on a thread of its own, so that a window writing into it from this
// thread is not held up. The pipe is open for reading before the writer comes.
class FifoReader
{
public:
    explicit FifoReader(const QString& path)
        : m_fd(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~FifoReader() { stop(); }
    bool ok() const { return m_fd >= 0; }
    // Everything written until now; the reader ends.
    QByteArray stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return m_bytes;
    }

private:
    void run()
    {
        char chunk[16384];
        for (;;) {
            const bool last = m_stop; // read once more after the stop was asked
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            ssize_t n;
            while ((n = ::read(m_fd, chunk, sizeof chunk)) > 0)
                m_bytes.append(chunk, n);
            if (last)
                return;
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    QByteArray m_bytes;
    std::thread m_thread;
};

// What is at every path below root: a file's bytes, a link's target, or the kind of thing. The
// stores' journals come and go with the programs that open them (the last one removes them):
// a shared-memory file is left out, and so is a -wal file that is empty or a journal, whose
// place anything else written there would show.
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        struct stat st = {};
        if (::lstat(encoded(path).constData(), &st) != 0) {
            out[name] = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(encoded(path).constData(), target, sizeof target);
            out[name] = "link to " + QByteArray(target, qMax<ssize_t>(0, n));
        } else if (S_ISDIR(st.st_mode)) {
            out[name] = "folder";
        } else if (S_ISFIFO(st.st_mode)) {
            out[name] = "named pipe";
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            out[name] = "device " + QByteArray::number(quint64(st.st_rdev));
        } else if (!name.endsWith("-shm")) {
            QFile f(path);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : "unreadable";
            if (name.endsWith("-wal") && (bytes.isEmpty() || bytes.startsWith("\x37\x7f\x06")))
                continue;
            out[name] = "file " + QByteArray::number(st.st_mode & 07777, 8) + " " + bytes;
        }
    }
    return out;
}

QString differences(const QMap<QString, QByteArray>& now, const QMap<QString, QByteArray>& expected)
{
    QStringList out;
    QSet<QString> names(now.keyBegin(), now.keyEnd());
    names.unite(QSet<QString>(expected.keyBegin(), expected.keyEnd()));
    for (const QString& n : names)
        if (now.value(n) != expected.value(n))
            out << QStringLiteral("%1 is \"%2\", not \"%3\"")
                       .arg(n, QString::fromLatin1(now.value(n, "missing").left(60)),
                            QString::fromLatin1(expected.value(n, "missing").left(60)));
    return out.join("; ");
}

struct Outcome
{
    bool done = false;
    QString message; // standard error, or the messages of the window
    QString failure; // the run itself went wrong
};

Outcome runCli(const QStringList& args, const QString& dataDir, const QString& cwd)
{
    Outcome o;
    kivotest::RunOptions options;
    options.workingDirectory = cwd;
    const kivotest::RunResult run =
        kivotest::runKivoCli(QStringList{"--data-dir", dataDir} + args, options);
    if (!run.ended()) {
        // A run that does not end waits on a pipe.
        o.failure = run.describe();
        return o;
    }
    o.message = run.err;
    o.done = run.code == 0;
    return o;
}

bool makeNode(const QString& path, mode_t type, dev_t device)
{
    return ::mknod(encoded(path).constData(), type | 0666, device) == 0;
}

} // namespace

class TestFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void everyWriterOverEveryTarget_data();
    void everyWriterOverEveryTarget();
};

void TestFileWriter::everyWriterOverEveryTarget_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("target");
    for (const WriterInfo& w : writers())
        for (int c = 0; c < cases().size(); ++c) {
            // kivo.ini is the settings writer's own file: that case is "regular file replaced".
            if (w.purpose == Purpose::Settings && cases()[c].ref.endsWith("/kivo.ini"))
                continue;
            QTest::addRow("%s: %s", w.name, cases()[c].name) << int(w.writer) << c;
        }
}

void TestFileWriter::everyWriterOverEveryTarget()
{
    QFETCH(int, writer);
    QFETCH(int, target);
    const WriterInfo& w = infoOf(Writer(writer));
    const Case& c = cases()[target];

    GuiFixture f;
    const QString dir = f.dir->path();
    const QString out = f.dir->filePath("out");
    QVERIFY(QDir().mkpath(out));
    // The folder names are read from: kivo-cli runs in out, a window in the test's folder.
    const QString cwd = w.window ? QDir::currentPath() : out;
    const auto expand = [&](QString s, const QString& from) {
        return s.replace("@REL", from == dir ? dir : QDir(from).relativeFilePath(dir))
            .replace("@OUT", out)
            .replace("@DIR", dir);
    };

    // The stores: the current ones holding Alpha, open in this process so that their -wal
    // files are there; or, for the upgrade, stores of the first version, closed.
    if (w.purpose == Purpose::Copy) {
        for (const auto& [file, fixture] :
             {std::pair{"kivo_dat.mdb", "kivo_dat_v1.sql"}, {"kivo_ref.mdb", "kivo_ref_v1.sql"}}) {
            RawStore db(f.dir->filePath(file));
            QFile sql(fixturePath(fixture));
            QVERIFY(sql.open(QIODevice::ReadOnly));
            QVERIFY(db.script(QString::fromUtf8(sql.readAll())));
        }
        RawStore db(f.dir->filePath("kivo_dat.mdb"));
        QVERIFY(db.exec("insert into package (package_name) values ('Alpha')"));
    } else {
        QVERIFY(f.openStores());
        int classes = 0;
        QString error;
        QVERIFY2(model::classfile::importClassFile(*f.m->DatDB, fixturePath("team_alpha.class"),
                                                   "Alpha", nullptr, &classes, &error),
                 qPrintable(error));
        QVERIFY(f.dir->writeFile("kivo.ini", "\"Mod\"\r\n"));
        KIVO_VERIFY_OK(f.m->ReadModID(&error), error);
        f.m->CurrentConfig = "Alpha";
    }
    f.d->allowMessages();

    // The window, opened before the target is laid: its start reads kivo.ini.
    std::unique_ptr<gui::frmClasses> editor;
    std::unique_ptr<gui::frmOverview> overview;
    std::unique_ptr<gui::frmConfig> main;
    switch (w.writer) {
    case Writer::SaveAs:
    case Writer::SaveUnprotected:
        editor = std::make_unique<gui::frmClasses>(*f.m);
        QVERIFY(editor->Form_Load());
        editor->show();
        break;
    case Writer::ExportCsv:
    case Writer::SaveChartSvg:
    case Writer::SaveChartPng:
        overview = std::make_unique<gui::frmOverview>(*f.m);
        QVERIFY(overview->Form_Load());
        overview->show();
        if (w.writer != Writer::ExportCsv) {
            auto* tabs = overview->findChild<QTabWidget*>("tabOverview");
            QVERIFY(tabs);
            gui::charts::setPaneMaker(&gui::charts::makePane);
            tabs->setCurrentWidget(overview->findChild<QWidget*>("tabBalance"));
        }
        break;
    case Writer::SetModId:
        main = std::make_unique<gui::frmConfig>(*f.m);
        QVERIFY(main->Form_Load());
        main->show();
        break;
    default:
        break;
    }
    QCOMPARE(f.d->messages, QStringList());

    // Runs the writer once, into path (Output) or into its own file.
    const auto write = [&](const QString& path) {
        Outcome o;
        const qsizetype shown = f.d->messages.size();
        const auto windowOutcome = [&] {
            o.message = f.d->messages.mid(shown).join('\n');
            o.done = o.message.isEmpty();
        };
        switch (w.writer) {
        case Writer::CliExport:
            return runCli({"export", "Alpha", path}, dir, cwd);
        case Writer::CliExportPlain:
            return runCli({"export", "Alpha", path, "--plain"}, dir, cwd);
        case Writer::CliChartSvg:
        case Writer::CliChartPng:
            return runCli({"chart", "Alpha", path}, dir, cwd);
        case Writer::CliModId:
            return runCli({"modid", "New"}, dir, cwd);
        case Writer::Upgrade:
            return runCli({"list"}, dir, cwd);
        case Writer::SaveAs:
        case Writer::SaveUnprotected:
            f.d->answerFile(path);
            editor
                ->findChild<QAction*>(w.writer == Writer::SaveAs ? "mnuSaveAs"
                                                                 : "mnuSaveUnprotected")
                ->trigger();
            break;
        case Writer::ExportCsv:
        case Writer::SaveChartSvg:
        case Writer::SaveChartPng:
            f.d->answerFile(path);
            QTest::mouseClick(overview->findChild<QPushButton*>(
                                  w.writer == Writer::ExportCsv ? "btExportCsv" : "btSaveChart"),
                              Qt::LeftButton);
            break;
        case Writer::SetModId:
            f.d->answerInput("New");
            main->findChild<QAction*>("mnuSetModID")->trigger();
            break;
        case Writer::UpgradeWindow:
            // The main window's start opens the stores, and tells of the upgrade.
            main = std::make_unique<gui::frmConfig>(*f.m);
            o.done = main->Form_Load();
            o.message = f.d->messages.mid(shown).join('\n');
            return o;
        }
        windowOutcome();
        if (!f.d->allUsed())
            o.failure = "the window did not ask for the file: " + f.d->unused().join("; ");
        return o;
    };

    // What a file of this writer holds, written to a new name first.
    QByteArray product;
    const bool accepted =
        c.kind == Kind::New || c.kind == Kind::Regular ||
        (w.purpose == Purpose::Output &&
         (c.kind == Kind::Null || c.kind == Kind::FifoReader || c.kind == Kind::LinkToFile));
    if (w.purpose == Purpose::Output && accepted) {
        const QString reference = QDir(out).filePath("reference" + w.suffix);
        const Outcome o = write(reference);
        QVERIFY2(o.failure.isEmpty() && o.done, qPrintable(o.failure + o.message));
        QFile file(reference);
        QVERIFY(file.open(QIODevice::ReadOnly));
        product = file.readAll();
        QVERIFY2(product.startsWith(w.start), product.left(40).constData());
    }

    // Where the target stands: a name of the user's, or in the place of the writer's own file;
    // and the name the writer is given, as the user typed it (a relative one stays relative).
    const bool chart = w.suffix == ".svg" || w.suffix == ".png";
    const bool nameItself = w.purpose == Purpose::Output && c.kind == Kind::Name && !chart;
    QString at;
    switch (w.purpose) {
    case Purpose::Output:
        at = nameItself ? expand(c.ref, dir) : QDir(out).filePath("target" + w.suffix);
        break;
    case Purpose::Settings:
        at = f.dir->filePath("kivo.ini");
        break;
    case Purpose::Copy:
        at = f.dir->filePath("kivo_dat.mdb.v1.bak");
        break;
    }
    const QString given = nameItself ? expand(c.ref, cwd) : at;
    // Where the name cannot be the case's own (a chart's must end in .svg or .png; kivo.ini and
    // the copy have theirs), a link of that name leads to it.
    const bool nameByLink = c.kind == Kind::Name && !nameItself;
    if (w.purpose != Purpose::Output && c.kind != Kind::New && c.kind != Kind::Regular)
        QVERIFY(!::unlink(encoded(at).constData()) || errno == ENOENT);
    const QString folder = QFileInfo(at).absolutePath();
    std::unique_ptr<FifoReader> reader;
    switch (c.kind) {
    case Kind::Name:
        if (c.ref.endsWith("-wal") && w.purpose != Purpose::Copy)
            QVERIFY2(QFileInfo::exists(expand(c.ref, dir)), "the -wal file is not there");
        if (nameByLink)
            QCOMPARE(::symlink(encoded(expand(c.ref, folder)).constData(), encoded(at).constData()),
                     0);
        break;
    case Kind::Link:
        QCOMPARE(
            ::symlink(encoded(QDir(folder).relativeFilePath(expand(c.ref, folder))).constData(),
                      encoded(at).constData()),
            0);
        break;
    case Kind::AbsLink:
        QCOMPARE(::symlink(encoded(expand(c.ref, folder)).constData(), encoded(at).constData()), 0);
        break;
    case Kind::HardLink:
        QCOMPARE(::link(encoded(expand(c.ref, folder)).constData(), encoded(at).constData()), 0);
        break;
    case Kind::Folder:
        QVERIFY(QDir().mkpath(at));
        break;
    case Kind::Fifo:
    case Kind::FifoReader:
        QCOMPARE(::mkfifo(encoded(at).constData(), 0666), 0);
        if (c.kind == Kind::FifoReader) {
            reader = std::make_unique<FifoReader>(at);
            QVERIFY(reader->ok());
        }
        break;
    case Kind::Block:
        if (!makeNode(at, S_IFBLK, makedev(7, 250)))
            QSKIP("a device node cannot be made here (mknod)");
        break;
    case Kind::Null:
        // The system's /dev/null through a link where a device node of the test's own cannot
        // be made.
        if (!makeNode(at, S_IFCHR, makedev(1, 3)))
            QCOMPARE(::symlink("/dev/null", encoded(at).constData()), 0);
        break;
    case Kind::Regular:
        if (w.purpose != Purpose::Settings)
            QVERIFY(f.dir->writeFile(QDir(dir).relativeFilePath(at), "another program's file\n"));
        QCOMPARE(::chmod(encoded(at).constData(), 0640), 0);
        break;
    case Kind::LinkToFile:
        QVERIFY(f.dir->writeFile(QDir(dir).relativeFilePath(expand(c.ref, dir)),
                                 "another program's file\n"));
        QCOMPARE(::chmod(encoded(expand(c.ref, dir)).constData(), 0640), 0);
        QCOMPARE(::symlink(encoded(expand(c.ref, dir)).constData(), encoded(at).constData()), 0);
        break;
    case Kind::New:
        QVERIFY(!::unlink(encoded(at).constData()) || errno == ENOENT);
        break;
    }

    // Every reader of the stores sees the same bytes from here on: nothing waits in a -wal.
    if (f.m->DatDB)
        for (store::Connection* db : {f.m->DatDB.get(), f.m->RefDB.get()})
            QVERIFY(QSqlQuery(db->db()).exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    QStringList rowsBefore;
    if (w.purpose == Purpose::Copy) {
        RawStore db(f.dir->filePath("kivo_dat.mdb"));
        rowsBefore = db.column("select group_concat(id || ',' || package_name) from package");
    }
    const QMap<QString, QByteArray> before = tree(dir);

    const Outcome o = write(given);
    const QByteArray piped = reader ? reader->stop() : QByteArray();
    QVERIFY2(o.failure.isEmpty(), qPrintable(o.failure));
    const QMap<QString, QByteArray> after = tree(dir);
    QMap<QString, QByteArray> expected = before;
    const QString atName = QDir(dir).relativeFilePath(at);

    if (w.purpose == Purpose::Copy) {
        // Whatever has the copy's name stays; the copy takes the next free one and says so.
        const QString copy = c.kind == Kind::New ? at : f.dir->filePath("kivo_dat.mdb.v1.1.bak");
        QVERIFY2(o.done, qPrintable(o.message));
        QVERIFY2(o.message.contains("the store as it was is kept in " +
                                    QDir::toNativeSeparators(copy) + "."),
                 qPrintable(o.message));
        RawStore kept(copy);
        QCOMPARE(kept.column("select group_concat(id || ',' || package_name) from package"),
                 rowsBefore);
        QCOMPARE(kept.scalar("pragma user_version").toInt(), 0);
        // The stores are upgraded, with journals of their own now, and a copy of each kept.
        const QStringList changed = {
            "kivo_dat.mdb",     "kivo_ref.mdb",     "kivo_dat.mdb-wal",    "kivo_ref.mdb-wal",
            "kivo_dat.mdb-shm", "kivo_ref.mdb-shm", "kivo_ref.mdb.v1.bak", "kivo_dat.mdb.v1.1.bak"};
        QMap<QString, QByteArray> rest = after;
        for (const QString& name : changed) {
            expected.remove(name);
            rest.remove(name);
        }
        // A second name of the store is the store, upgraded with it, and still its name.
        if (c.kind == Kind::HardLink) {
            struct stat link = {}, store = {};
            QCOMPARE(::stat(encoded(at).constData(), &link), 0);
            QCOMPARE(::stat(encoded(f.dir->filePath("kivo_dat.mdb")).constData(), &store), 0);
            QCOMPARE(link.st_ino, store.st_ino);
            expected.remove(atName);
            rest.remove(atName);
        }
        if (c.kind == Kind::New)
            rest.remove(atName);
        QVERIFY2(rest == expected, qPrintable(differences(rest, expected)));
        QVERIFY(QFileInfo::exists(f.dir->filePath("kivo_ref.mdb.v1.bak")));
        QVERIFY(piped.isEmpty());
        return;
    }

    if (accepted) {
        QVERIFY2(o.done, qPrintable(o.message));
        // A replaced file keeps its permissions; a new one has the umask's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const QByteArray mode =
            QByteArray::number(c.kind == Kind::Regular ? 0640 : 0666 & ~mask, 8);
        if (w.purpose == Purpose::Settings) {
            expected[atName] = "file " + mode + " \"New\"\r\n";
        } else if (c.kind == Kind::New || c.kind == Kind::Regular) {
            expected[atName] = "file " + mode + " " + product;
        } else if (c.kind == Kind::LinkToFile) {
            // Saved through the link, as an editor saves: the link stays, its file is replaced.
            expected[QDir(dir).relativeFilePath(expand(c.ref, dir))] = "file 640 " + product;
        } else if (c.kind == Kind::FifoReader) {
            QCOMPARE(piped.size(), product.size());
            QVERIFY(piped == product);
        }
    } else {
        // Refused, naming the target and why.
        QVERIFY2(!o.done, "the writer said it was done");
        QString why;
        if (!c.what.isEmpty())
            why = QStringLiteral("it is %1, which %2 never replaces.").arg(c.what, w.refusing);
        else if (w.purpose == Purpose::Settings && QFileInfo(at).isSymLink())
            why = "it is a symbolic link, which the settings file never follows.";
        else if (c.kind == Kind::Fifo && w.purpose == Purpose::Output)
            why = "it is a named pipe that no program reads from";
        else {
            const QString kind = c.kind == Kind::Folder  ? "a folder"
                                 : c.kind == Kind::Block ? "a block device"
                                 : c.kind == Kind::Null  ? "a character device"
                                                         : "a named pipe";
            why =
                w.purpose == Purpose::Output
                    ? QStringLiteral("it is %1, not a file").arg(kind)
                    : QStringLiteral("it is %1, which the settings file never replaces.").arg(kind);
        }
        const QString shownTarget = QDir::toNativeSeparators(given);
        QVERIFY2(o.message.contains(shownTarget + " cannot be written: ") ||
                     o.message.contains(shownTarget + " could not be written: ") ||
                     o.message.contains("cannot be written to " + shownTarget + ": "),
                 qPrintable(o.message));
        QVERIFY2(o.message.contains(why), qPrintable(o.message + "\nwithout: " + why));
        QVERIFY(piped.isEmpty());
    }
    if (w.purpose == Purpose::Output)
        expected.remove(QDir(dir).relativeFilePath(QDir(out).filePath("reference" + w.suffix)));
    QMap<QString, QByteArray> now = after;
    now.remove(QDir(dir).relativeFilePath(QDir(out).filePath("reference" + w.suffix)));
    QVERIFY2(now == expected, qPrintable(differences(now, expected)));
}

KIVO_TEST_MAIN_GUI(TestFileWriter)
#include "tst_filewriter.moc"
