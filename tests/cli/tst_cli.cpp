/*
 * Tests the kivo-cli commands from the command line down to the stored rows and written files.
 * kivoCli() runs them inside the test process on memory buffers, which suits checks of text and
 * data; tests that turn on real descriptors, pipes, a terminal, the environment or failing syncs
 * start the real program. Data lives in temporary directories, and snapshot() or state() taken
 * before and after a command shows what it changed. The table of edges_data() joins a Setup, a
 * command line and the expected changes, and edges() carries out each row in that order.
 */
#include "Check.h"
#include "Fixtures.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"

#include "cli/CliCommands.h"
#include "model/app/Stores.h"
#include "model/classfile/Export.h"
#include "model/classfile/Scramble.h"
#include "store/Database.h"
#include "store/NameKey.h"
#include "store/ServerStore.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What one run inside the test process gave. The code -1 marks a Result that no run has filled
// yet.
struct Result
{
    int code = -1;
    QString out;
    QString err;
    // Kept beside out because file contents on standard output need not be UTF-8, and decoding
    // could replace bytes. Class files are compared through this one.
    QByteArray outBytes;
};

// Calls cli::runCli in this process with buffers in place of the three standard streams, so a run
// needs no second program. The environment is the test's own, so KIVO_SERVER or KIVO_DATA_DIR set
// there counts for the command as well.
Result kivoCli(const QStringList& args, const QByteArray& input = {})
{
    Result r;
    QBuffer in, out, err;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    r.code = cli::runCli(QStringList{"kivo-cli"} + args, in, out, err);
    r.out = QString::fromUtf8(out.data());
    r.err = QString::fromUtf8(err.data());
    r.outBytes = out.data();
    return r;
}

// Works on its own copy of the arguments, so the list a row has fetched keeps its @DIR.
QStringList withDir(QStringList args, const TempDataDir& dir)
{
    for (QString& a : args)
        a.replace("@DIR", dir.path());
    return args;
}

// Where the program keeps a store in this run: its file in the data directory, or the
// test server.
QString storeAt(const QString& dataDir, store::schema::Store store)
{
    if (testserver::active())
        return testserver::uri();
    return QDir(dataDir).filePath(store == store::schema::Store::Config
                                      ? store::schema::kConfigStoreFile
                                      : store::schema::kReferenceStoreFile);
}

// Every row of a store, one line each.
QStringList storeRows(const QString& dataDir, store::schema::Store store)
{
    QString error;
    const auto c = store::Connection::open(storeAt(dataDir, store), store, &error);
    // A store that does not open gives its error as the one row, so the reason shows up in the
    // output of a failed comparison.
    if (!c)
        return {error};
    QStringList out;
    // Tables come in the schema's order and rows by id, so two calls on an unchanged store give
    // equal lists.
    for (const store::schema::Table* table : store::schema::tables(store)) {
        QSqlQuery q(c->db());
        if (!q.exec(QStringLiteral("select * from %1 order by id").arg(table->name)))
            out << table->name + " cannot be read";
        // Qt builds the record anew at each call, a field for every column: once, not per value.
        const int columns = q.record().count();
        while (q.next()) {
            // A null reads as the word null and an empty text as nothing between two bars, so a
            // change from one to the other is seen.
            QStringList row{table->name};
            for (int k = 0; k < columns; ++k)
                row << (q.isNull(k) ? "null" : q.value(k).toString());
            out << row.join('|');
        }
    }
    return out;
}

// Every row of the configuration store and the settings file, to see that nothing changed.
QStringList snapshot(const TempDataDir& dir)
{
    // Latin-1 gives each byte a character of its own, so a changed byte of kivo.ini changes the
    // text even where the file is no valid UTF-8.
    return QStringList{QString::fromLatin1(dir.readFile("kivo.ini"))} +
           storeRows(dir.path(), store::schema::Store::Config);
}

// A data directory holding configuration Alpha, imported from the worked example.
bool withAlpha(const TempDataDir& dir)
{
    // Gives back whether it worked and leaves the check to the caller: a QVERIFY in a helper would
    // return from the helper alone, and the test would go on without its data.
    const Result r =
        kivoCli({"--data-dir", dir.path(), "import", fixturePath("team_alpha.class"), "Alpha"});
    if (r.code != 0)
        qWarning() << r.err;
    return r.code == 0;
}

// Each line is scrambled by itself and its CR LF is added afterwards, after the last line too.
QByteArray scrambledFile(const QByteArrayList& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += model::ScrambleLine(l, true) + "\r\n";
    return out;
}

// ---- edge cases through the real program

// The data directory of a case and the folder of its class files inside it.
struct Paths
{
    QString dir;
    QString out;

    // Takes its text by value, so the row's own text stays unexpanded. In edges() the output
    // folder lies inside the data directory, so one listing of the data directory covers both.
    QString expand(QString text) const { return text.replace("@OUT", out).replace("@DIR", dir); }
};

// Prepares a case: links, pipes, files or rows of its own. Empty when done; "skip: why" when
// the case cannot be set up here; any other text is a failure.
using Setup = std::function<QString(const Paths&)>;

// For rows that need nothing beyond what edges() prepares; the empty text it returns means done.
Setup nothing()
{
    return [](const Paths&) { return QString(); };
}

// A relative target is stored as written and resolved from the link's own folder, so
// "../kivo_dat.mdb" in @OUT reaches the store. symlink() does not ask whether the target exists,
// on which the row with a dangling link depends.
Setup symlinkAt(const QString& path, const QString& target)
{
    return [=](const Paths& p) {
        const bool ok = ::symlink(QFile::encodeName(p.expand(target)).constData(),
                                  QFile::encodeName(p.expand(path)).constData()) == 0;
        return ok ? QString() : "symlink " + path;
    };
}

// Unlike a symbolic link this needs a target that exists, on the same file system. Afterwards both
// names are the same file, which a comparison of paths alone cannot tell.
Setup hardLinkAt(const QString& path, const QString& target)
{
    return [=](const Paths& p) {
        const bool ok = ::link(QFile::encodeName(p.expand(target)).constData(),
                               QFile::encodeName(p.expand(path)).constData()) == 0;
        return ok ? QString() : "link " + path;
    };
}

// Takes the place of whatever is at path.
Setup fifoAt(const QString& path)
{
    return [=](const Paths& p) {
        const QByteArray where = QFile::encodeName(p.expand(path));
        ::unlink(where.constData());
        // mkfifo fails on a path that exists, which is why the unlink comes first. Its result does
        // not matter, as the path may be free already.
        return ::mkfifo(where.constData(), 0666) == 0 ? QString() : "mkfifo " + path;
    };
}

// mkpath makes missing parents as well and also succeeds when the folder is there already.
Setup folderAt(const QString& path)
{
    return [=](const Paths& p) { return QDir().mkpath(p.expand(path)) ? QString() : path; };
}

// Replaces the content of a file that exists, kivo.ini for instance. A short write counts as a
// failure. The file is closed when the step returns, before the program is started.
Setup fileAt(const QString& path, const QByteArray& bytes)
{
    return [=](const Paths& p) {
        QFile f(p.expand(path));
        const bool ok =
            f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        return ok ? QString() : "write " + path;
    };
}

// A null device of the test's own: made with mknod by root, so that a fault could not replace
// the system's /dev/null; a link to /dev/null for another user, who cannot replace it.
Setup nullDeviceAt(const QString& path)
{
    return [=](const Paths& p) {
        const QByteArray where = QFile::encodeName(p.expand(path));
        if (::geteuid() != 0)
            return ::symlink("/dev/null", where.constData()) == 0 ? QString() : "symlink " + path;
        // Major 1, minor 3 is the null device on Linux. Even root may be refused here, in a
        // container for instance, so this failure skips the case and does not fail it.
        if (::mknod(where.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            return QStringLiteral("skip: a device node cannot be made here (mknod)");
        return QString();
    };
}

// Runs one statement straight on the configuration store, past the checks of the commands, to
// store what a command would refuse. The connection closes when the step returns.
Setup storeSql(const QString& sql)
{
    return [=](const Paths& p) {
        QString error;
        const auto c = store::Connection::open(storeAt(p.dir, store::schema::Store::Config),
                                               store::schema::Store::Config, &error);
        if (!c)
            return error;
        QSqlQuery q(c->db());
        return q.exec(sql) ? QString() : sql;
    };
}

// Runs a command inside the test process as a preparation and gives its standard error as the
// failure text. The arguments are expanded when the step runs, since the paths are not known yet
// while the table is built.
Setup inProcess(const QStringList& args)
{
    return [=](const Paths& p) {
        QStringList expanded;
        for (const QString& a : args)
            expanded << p.expand(a);
        const Result r = kivoCli(expanded);
        return r.code == 0 ? QString() : r.err;
    };
}

// Runs b only after a has succeeded. A failure of a, or its "skip: ", is passed on as it stands.
Setup both(const Setup& a, const Setup& b)
{
    return [=](const Paths& p) {
        const QString first = a(p);
        return first.isEmpty() ? b(p) : first;
    };
}

// What is at every path below root: a file's bytes, a link's target, or the kind of thing.
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> out;
    // Hidden and System bring in dot files, pipes, devices and dangling links, which a plain
    // listing leaves out. Without FollowSymlinks the walk does not enter a linked folder.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        // lstat describes a link itself. stat would follow it and hide that a link had been
        // replaced by a file.
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            out[name] = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            // readlink writes no terminating zero, so the length it returns marks the end. A
            // failure, -1, is taken as 0 and gives an empty target.
            const ssize_t n =
                ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            out[name] = "link to " + QByteArray(target, qMax<ssize_t>(0, n));
        } else if (S_ISDIR(st.st_mode)) {
            out[name] = "folder";
        } else if (S_ISFIFO(st.st_mode)) {
            out[name] = "named pipe";
        } else if (S_ISCHR(st.st_mode)) {
            out[name] = "character device";
        } else {
            // Pipes and character devices are dealt with above and not opened: opening a pipe that
            // has no writer would block the test, and a device may have no end.
            QFile f(path);
            out[name] = "file " + (f.open(QIODevice::ReadOnly) ? f.readAll() : "unreadable");
        }
    }
    return out;
}

// Read anew at each call, so a caller may change its copy in place. Empty when the fixture cannot
// be read.
QByteArray fixtureBytes()
{
    QFile f(fixturePath("team_alpha.class"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a case could change: every path below the data directory and, on a server run, the
// rows of the two stores there, under the names "server:kivo_dat" and "server:kivo_ref".
QMap<QString, QByteArray> state(const QString& dataDir)
{
    // The server's rows share the map with the file paths; the "server:" in front of the schema
    // name keeps them apart from files of the data directory.
    QMap<QString, QByteArray> out = tree(dataDir);
    if (testserver::active())
        for (const store::schema::Store store :
             {store::schema::Store::Config, store::schema::Store::Reference})
            out["server:" + store::server::schemaName(store)] =
                storeRows(dataDir, store).join('\n').toUtf8();
    return out;
}

// A path of a case's changes as state() names it: on a server run the configuration store's
// rows are on the server.
QString changedPath(const QString& path)
{
    // kivo_dat.mdb becomes server:kivo_dat on a server run, while kivo.ini and the files in out
    // stay in the data directory and keep their names.
    if (testserver::active() && path == store::schema::kConfigStoreFile)
        return "server:" + store::server::schemaName(store::schema::Store::Config);
    return path;
}

// The environment that makes syncing fail below a folder (see SyncFault.cpp).
QStringList syncFault(const QString& what, const QString& under)
{
    // Options already set are kept and the new one is appended after a colon: "detect_leaks=0"
    // becomes "detect_leaks=0:verify_asan_link_order=0". With nothing set the colon is left out.
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // A preloaded library comes before the sanitizer's runtime, which it would refuse.
    asan += QStringLiteral("%1verify_asan_link_order=0").arg(asan.isEmpty() ? "" : ":");
    // The texts may still hold @OUT or @DIR, which edges() expands before the program starts. The
    // folder is compared as a prefix of the path, so @DIR takes in what lies below it, @OUT too.
    return {QStringLiteral("LD_PRELOAD=" KIVO_SYNC_FAULT_LIB), "KIVO_SYNC_FAULT=" + what,
            "KIVO_SYNC_FAULT_UNDER=" + under, "ASAN_OPTIONS=" + asan};
}

// Reads a named pipe while kivo-cli writes into it: the reader is there before the writer
// opens it, and takes everything until the writer is done.
class PipeReader
{
public:
    // Opening a pipe for reading normally waits for a writer. O_NONBLOCK makes it return at once,
    // so a single thread can open the reader first and then start the program. Later reads do not
    // wait either.
    explicit PipeReader(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    // Closes the descriptor unless close() has done so already.
    ~PipeReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // To be checked before the other calls, as they use the descriptor without looking at it.
    bool ok() const { return m_fd >= 0; }
    // True once the pipe holds all it can, so that its writer waits in the middle of a write.
    bool full() const
    {
        // Compares the bytes waiting in the pipe with the capacity the kernel gives for it, so no
        // size is assumed here. A failing ioctl counts as not full.
        int held = 0;
        return ::ioctl(m_fd, FIONREAD, &held) == 0 && held >= ::fcntl(m_fd, F_GETPIPE_SZ);
    }
    // The reader goes away without reading on.
    void close()
    {
        ::close(m_fd);
        // Keeps the destructor from closing the number a second time, when it may already belong
        // to another file.
        m_fd = -1;
    }
    // Reads what is there now; false when nothing was.
    bool drain()
    {
        char chunk[16384];
        bool got = false;
        ssize_t n;
        // read gives 0 when no writer has the pipe open, and -1 when the pipe is empty but a
        // writer is there; both end the loop. The result therefore says whether something arrived,
        // not whether the writer is done.
        while ((n = ::read(m_fd, chunk, sizeof chunk)) > 0) {
            bytes.append(chunk, n);
            got = true;
        }
        return got;
    }
    // What the calls of drain() have taken so far, in the order it was written.
    QByteArray bytes;

private:
    // -1 when the pipe could not be opened or close() has been called.
    int m_fd;
};

} // namespace

// Lets a std::function travel through a QTest column: addColumn and QFETCH need the type known to
// Qt's meta-type system. It stands outside the unnamed namespace, since the macro specialises a
// template of Qt.
Q_DECLARE_METATYPE(Setup)

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void help();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void failures_data();
    void failures();
    void listImportCheck();
    void show();
    void showToATerminal();
    void readersAgree_data();
    void readersAgree();
    void exportMatchesEditor_data();
    void exportMatchesEditor();
    void modid();
    void copyAndDelete();
    void setHistoryRevert();
    void where();
    void serverOption_data();
    void serverOption();
    void transferWithAServerOutOfReach_data();
    void transferWithAServerOutOfReach();
    void serverNoticesStayOffStandardError_data();
    void serverNoticesStayOffStandardError();
    void process_data();
    void process();
    void edges_data();
    void edges();
    void exportIntoANamedPipe();
    void exportIntoAPipeClosedEarly_data();
    void exportIntoAPipeClosedEarly();
    void editorTextWithoutDisplay_data();
    void editorTextWithoutDisplay();
};

// Looks for pieces of the help and not for its whole wording. A rephrased description passes,
// while a lost synopsis or rule about the data directory from the list below fails.
void TestCli::help()
{
    const Result r = kivoCli({"--help"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    for (const char* text :
         {"list",
          "export NAME FILE [--plain]",
          "import FILE NAME",
          "show FILE",
          "check FILE",
          "modid [NEW]",
          "copy SOURCE NEW",
          "rename OLD NEW",
          "delete NAME",
          "where",
          "--data-dir DIR",
          "KIVO_DATA_DIR",
          "program's own directory, when it holds the stores or a file kivo.portable",
          "per-user data directory",
          "also when the program's directory could be written",
          "-v, --version",
          "kivo-cli delete -- -old-",
          "A FILE of - is standard input",
          "set NAME CLASS COLUMN=VALUE...",
          "history [NAME] [--class N] [--since TIME]",
          "revert CHANGE [--reference]",
          "upgrade"})
        QVERIFY2(r.out.contains(QLatin1String(text)), text);
    // The usage is built from the commands: each synopsis starts a line, in one column.
    for (const char* synopsis : {"  list ", "  export NAME FILE [--plain] ", "  where "})
        QVERIFY2(r.out.contains(QLatin1Char('\n') + QLatin1String(synopsis)), synopsis);
    // One wider than the column has a line of its own, the description below it.
    QVERIFY(r.out.contains("\n  chart NAME FILE [--kind limits|ammo|weapons] [--page N]\n" +
                           QString(29, ' ') + "draw "));
}

// The expected reason is the whole first line after "kivo-cli: ". For a missing or an unexpected
// argument it ends with the synopsis of the command in question.
void TestCli::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no command") << QStringList{"--data-dir", "@DIR"} << "no command given.";
    QTest::newRow("unknown command")
        << QStringList{"--data-dir", "@DIR", "lsit"} << "unknown command 'lsit'.";
    QTest::newRow("extra argument") << QStringList{"--data-dir", "@DIR", "list", "Alpha"}
                                    << "unexpected argument 'Alpha' (kivo-cli list).";
    QTest::newRow("export without file")
        << QStringList{"--data-dir", "@DIR", "export", "Alpha"}
        << "export is missing FILE (kivo-cli export NAME FILE [--plain]).";
    QTest::newRow("import without anything") << QStringList{"--data-dir", "@DIR", "import"}
                                             << "import is missing FILE (kivo-cli import FILE "
                                                "NAME).";
    QTest::newRow("modid with two values") << QStringList{"--data-dir", "@DIR", "modid", "a", "b"}
                                           << "unexpected argument 'b' (kivo-cli modid [NEW]).";
    QTest::newRow("unknown option")
        << QStringList{"--data-dir", "@DIR", "--force", "list"} << "Unknown option 'force'.";
    QTest::newRow("plain with import")
        << QStringList{"--data-dir", "@DIR", "import", "a.class", "A", "--plain"}
        << "--plain applies to export only.";
    // An empty value is refused as such and not taken for the current or the default directory.
    QTest::newRow("empty data directory")
        << QStringList{"--data-dir", "", "list"} << "--data-dir needs a directory.";
    QTest::newRow("data directory without value")
        << QStringList{"list", "--data-dir"} << "Missing value after '--data-dir'.";
    QTest::newRow("set without a field")
        << QStringList{"--data-dir", "@DIR", "set", "Alpha", "1"}
        << "set is missing COLUMN=VALUE (kivo-cli set NAME CLASS COLUMN=VALUE...).";
    QTest::newRow("class with list") << QStringList{"--data-dir", "@DIR", "list", "--class", "1"}
                                     << "--class and --since apply to history only.";
    QTest::newRow("class that is no number")
        << QStringList{"--data-dir", "@DIR", "history", "--class", "one"}
        << "--class needs a class number.";
    QTest::newRow("since that is no time")
        << QStringList{"--data-dir", "@DIR", "history", "--since", "yesterday"}
        << "--since needs a time in ISO 8601, as 2026-05-01 or 2026-05-01T12:00:00Z.";
    QTest::newRow("revert without a change") << QStringList{"--data-dir", "@DIR", "revert"}
                                             << "revert is missing CHANGE (kivo-cli revert "
                                                "CHANGE [--reference]).";
    // On a server run KIVO_SERVER names the server, so upgrade would find one and the command line
    // would not be wrong.
    if (!testserver::active())
        QTest::newRow("upgrade without a server")
            << QStringList{"--data-dir", "@DIR", "upgrade"}
            << "upgrade needs a server: give --server URI or set KIVO_SERVER; the files are "
               "upgraded when they are opened.";
}

// Code 2 is kept for command lines that cannot be carried out as written, apart from the 1 of a
// command that failed. The reason and the usage go to standard error, and standard output stays
// empty for a script that reads it.
void TestCli::wrongCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);

    TempDataDir dir;
    const Result r = kivoCli(withDir(args, dir));
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.section('\n', 0, 0), "kivo-cli: " + reason);
    QVERIFY(r.err.contains("Usage: kivo-cli [--data-dir DIR] [--server URI] COMMAND"));
    // Nothing was created: the stores are opened only for a sound command line.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // The same on a server: neither of the two schemas may have been made there.
    if (testserver::active()) {
        RawServer raw;
        QCOMPARE(raw.column("select nspname from pg_namespace where nspname in ('kivo_dat', "
                            "'kivo_ref')"),
                 QStringList());
    }
}

// Sound command lines whose command then fails. The message is compared by its start, so a reason
// that depends on the system, or further advice, may follow it.
void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // written to @DIR/in.class when not null
    QTest::addColumn<QString>("message"); // the start of the one line after "kivo-cli: "

    // After the two header lines x stands where the blank line before a record belongs, and it is
    // the line the message quotes. The file is written unscrambled, as the reader takes both
    // forms.
    const QByteArray badRecord = "V3 0\r\nT\r\nx\r\n\r\n";
    QTest::newRow("delete a missing configuration")
        << QStringList{"delete", "Nobody"} << QByteArray()
        << "There is no configuration named 'Nobody'.";
    QTest::newRow("export a missing configuration")
        << QStringList{"export", "Nobody", "@DIR/out.class"} << QByteArray()
        << "There is no configuration named 'Nobody'.";
    QTest::newRow("export where no file can be made")
        << QStringList{"export", "Alpha", "@DIR/no/such/dir/out.class"} << QByteArray()
        << "The class file @DIR/no/such/dir/out.class cannot be written: ";
    // Names are compared without regard to case, so ALPHA meets the Alpha that is there. The file
    // itself is sound, so nothing but the name can be refused.
    QTest::newRow("import under a name in use")
        << QStringList{"import", "@DIR/in.class", "ALPHA"} << scrambledFile({"V3 0", "T"})
        << "A configuration named 'ALPHA' already exists.";
    QTest::newRow("import a bad record")
        << QStringList{"import", "@DIR/in.class", "New"} << badRecord << "Bad Class Record: x";
    QTest::newRow("check a bad record")
        << QStringList{"check", "@DIR/in.class"} << badRecord << "Bad Class Record: x";
    QTest::newRow("check a missing file") << QStringList{"check", "@DIR/none.class"} << QByteArray()
                                          << "The class file @DIR/none.class cannot be read: ";
    QTest::newRow("show a missing file") << QStringList{"show", "@DIR/none.class"} << QByteArray()
                                         << "The class file @DIR/none.class cannot be read: ";
    QTest::newRow("copy onto a name in use")
        << QStringList{"copy", "Alpha", "alpha"} << QByteArray()
        << "A configuration named 'alpha' already exists.";
    // Every class file carries the Mod ID in its first line: seven-bit text alone.
    QTest::newRow("Mod ID without a byte")
        << QStringList{"modid", "Ā"} << QByteArray()
        << "The Mod ID holds the character \"Ā\", which a class file cannot carry";
    QTest::newRow("Mod ID of Windows-1252")
        << QStringList{"modid", "Mod é"} << QByteArray()
        << "The Mod ID holds the character \"é\", which a class file cannot carry";
    QTest::newRow("Mod ID of blanks only")
        << QStringList{"modid", "   "} << QByteArray() << "The Mod ID cannot be blanks only.";
    QTest::newRow("rename of no configuration")
        << QStringList{"rename", "Nobody", "Somebody"} << QByteArray()
        << "There is no configuration named 'Nobody'.";
    QTest::newRow("empty Mod ID") << QStringList{"modid", ""} << QByteArray()
                                  << "The Mod ID cannot be empty.";
    // The first field is sound and the second is not. The unchanged snapshot then shows that a set
    // stores its fields together or not at all.
    QTest::newRow("set a column a class has not")
        << QStringList{"set", "Alpha", "1", "max_speed=320", "speed=1"} << QByteArray()
        << "The class 1 of 'Alpha' was not changed: a class has no column \"speed\".";
    QTest::newRow("set a value the editor refuses")
        << QStringList{"set", "Alpha", "1", "max_speed=fast"} << QByteArray()
        << "The class 1 of 'Alpha' was not changed: max_speed: it must be a whole number";
    QTest::newRow("set the class number")
        << QStringList{"set", "Alpha", "1", "class_num=2"} << QByteArray()
        << "The class 1 of 'Alpha' was not changed: class_num names the class";
    QTest::newRow("set a class that is not there")
        << QStringList{"set", "Alpha", "7", "max_speed=1"} << QByteArray()
        << "The class 7 of 'Alpha' was not changed: 'Alpha' has no class 7.";
    QTest::newRow("set without an equals sign")
        << QStringList{"set", "Alpha", "1", "max_speed"} << QByteArray()
        << "'max_speed' is no COLUMN=VALUE.";
    QTest::newRow("revert of no change")
        << QStringList{"revert", "999"} << QByteArray() << "The journal of ";
    QTest::newRow("revert of a word")
        << QStringList{"revert", "last"} << QByteArray() << "'last' is no change: give its number";
    // Brings a --data-dir of its own, so failures() does not put another in front. Its in.class is
    // an ordinary file where a directory is needed.
    QTest::newRow("data directory is a file")
        << QStringList{"--data-dir", "@DIR/in.class", "list"} << QByteArray("not a directory")
        << "The data directory @DIR/in.class cannot be created";
}

// Each failure must give code 1, one line on standard error and nothing on standard output, and
// leave the rows, kivo.ini and the list of files as they were. A command that stored half of its
// work before failing is caught by the two snapshots.
void TestCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    // Makes kivo.ini exist with a known value, so the rows that try to set a bad Mod ID have
    // something they could damage.
    QVERIFY(kivoCli({"--data-dir", dir.path(), "modid", "Mod"}).code == 0);
    // Asks isNull() and not isEmpty(): an empty value that is not null would still write an empty
    // file, which is a different thing from no file.
    if (!file.isNull())
        QVERIFY(dir.writeFile("in.class", file));
    const QStringList before = snapshot(dir);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);

    if (!args.contains("--data-dir"))
        args = QStringList{"--data-dir", "@DIR"} + args;
    const Result r = kivoCli(withDir(args, dir));
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("kivo-cli: " + message.replace("@DIR", dir.path())),
             qPrintable(r.err));
    // Ending in a line end while holding just one means exactly one whole line, so neither a usage
    // text nor a second message follows.
    QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
    QCOMPARE(snapshot(dir), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
}

// Takes class files with one, two and no classes through check, import and list, so the singular,
// the plural and zero each appear in the wording of check and of import.
void TestCli::listImportCheck()
{
    TempDataDir dir;
    const QString d = dir.path();
    // In a new directory the list is an empty text, with no heading or note in its place.
    QCOMPARE(kivoCli({"--data-dir", d, "list"}).out, QString());

    QByteArray two = scrambledFile({"V3 0", "Two"});
    // Both records go into the same file: its header was written once above, and each record
    // brings its own blank line.
    for (const char* name : {"[First]", "[Second]"})
        two += scrambledFile({"", name, "male a b 0", "1 0 0 0 0 0 0 0 0 0", "0 0 0",
                              "100 300 100  0  0", "1 2 3 4 5 6"});
    QVERIFY(dir.writeFile("two.class", two));
    QVERIFY(dir.writeFile("none.class", "V3 0\r\nNone\r\n"));

    const QString alpha = fixturePath("team_alpha.class");
    QCOMPARE(kivoCli({"check", alpha}).out, "1 class\n");
    QCOMPARE(kivoCli({"check", dir.filePath("two.class")}).out, "2 classes\n");
    QCOMPARE(kivoCli({"check", dir.filePath("none.class")}).out, "0 classes\n");

    QCOMPARE(kivoCli({"--data-dir", d, "import", alpha, "beta"}).out,
             "Imported 1 class into 'beta'.\n");
    QCOMPARE(kivoCli({"--data-dir", d, "import", dir.filePath("two.class"), "Alpha"}).out,
             "Imported 2 classes into 'Alpha'.\n");
    QCOMPARE(kivoCli({"--data-dir", d, "import", dir.filePath("none.class"), "Gamma"}).out,
             "Imported 0 classes into 'Gamma'.\n");
    // The names were imported in the order beta, Alpha, Gamma, and the list sorts them without
    // regard to case. Sorted by bytes, the small b of beta would come after Gamma.
    const Result list = kivoCli({"--data-dir", d, "list"});
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out, "Alpha\nbeta\nGamma\n");
}

// show turns a file back into plain text without judging it, so these lines need not make a sound
// class file: the record of [A b] breaks off after one line.
void TestCli::show()
{
    TempDataDir dir;
    // Scrambled lines with each kind of line end, and a last line without one.
    const QByteArray bytes =
        model::ScrambleLine("V3 My Mod", true) + "\r\n" + model::ScrambleLine("Team", true) +
        "\n\r\n" + model::ScrambleLine("[A b]", true) + "\r" + model::ScrambleLine("1 2", true);
    QVERIFY(dir.writeFile("s.class", bytes));
    // Not to a terminal: the plain file, byte for byte, its line ends as they stand.
    const Result r = kivoCli({"show", dir.filePath("s.class")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.outBytes, QByteArray("V3 My Mod\r\nTeam\n\r\n[A b]\r1 2"));

    // The worked example is plain already, so it has to come out byte for byte as it is.
    QCOMPARE(kivoCli({"show", fixturePath("team_alpha.class")}).outBytes, fixtureBytes());

    // A line too long after others, its CR LF split between two reads of the file: the lines
    // before it come out, and the message counts the CR LF as one line end.
    const QByteArray first = QByteArray(65535, 'x') + "\r";
    QVERIFY(dir.writeFile("long.class", model::ScrambleLine(first, true) + "\n" +
                                            model::ScrambleLine(QByteArray(1048577, 'y'), true)));
    const Result tooLong = kivoCli({"show", dir.filePath("long.class")});
    // The code is 1 although text was written: the lines before the fault have gone out already,
    // so a script must go by the code and not by the presence of output.
    QCOMPARE(tooLong.code, 1);
    QVERIFY2(tooLong.err.contains("Line 2 is longer than 1048576 bytes"), qPrintable(tooLong.err));
    QCOMPARE(tooLong.outBytes, first + "\n");
}

// Standard output a terminal (a pseudo-terminal of the test's own, in raw mode so that it
// changes no byte): the lines to read, control characters escaped, whatever the file holds.
// Into a pipe the same file comes out as it is.
void TestCli::showToATerminal()
{
    TempDataDir dir;
    // Holds tabs, the terminal sequence that clears a screen and the byte 0x7f, so that each of
    // these has to be escaped on a terminal and left alone in a pipe.
    const QByteArray plain = "V3 0\r\nTeam\tA\r\n\r\n[A]\r\nmale\tr \x1b[2J\x7f\r\n";
    QByteArray scrambled;
    // split('\n') leaves an empty piece after the last line end. The LF is put back just on pieces
    // that end in CR, so this last piece adds nothing and the file does not grow by a line.
    for (const QByteArray& line : plain.split('\n'))
        scrambled += model::ScrambleLine(line, true) + (line.endsWith('\r') ? "\n" : "");
    QVERIFY(dir.writeFile("t.class", scrambled));

    // O_NOCTTY keeps the new terminal from becoming the test's controlling one, and O_CLOEXEC
    // keeps this descriptor out of the program started later.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        QSKIP("no pseudo-terminal here");
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    // The test holds the terminal's far side open itself until the output is read. The raw mode is
    // set through it before the program starts, and on Linux a read from the master fails once
    // nobody has the other side open, so without it the end of the output could be missed.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(slave >= 0);
    // In its usual mode a terminal writes CR LF for each LF, which would not match the expected
    // bytes.
    termios raw = {};
    QVERIFY(::tcgetattr(slave, &raw) == 0);
    ::cfmakeraw(&raw);
    QVERIFY(::tcsetattr(slave, TCSANOW, &raw) == 0);

    kivotest::RunOptions toTerminal;
    // Standard output is opened on the terminal's path and not on a pipe to the test, which is
    // what makes the program choose the escaped form.
    toTerminal.outputFile = terminal;
    const kivotest::RunResult p =
        kivotest::runKivoCli({"show", dir.filePath("t.class")}, toTerminal);
    QVERIFY2(p.code == 0, qPrintable(p.describe()));
    QCOMPARE(p.errBytes, QByteArray());
    // The terminal hands on what was written to it in its own time: read until the last line.
    const QByteArray expected = "V3 0\nTeam\\tA\n\n[A]\nmale\\tr \\x1b[2J\\x7f\n";
    QByteArray shown;
    // A limit of one minute in all, with waits of at most a second each, so output that does not
    // come fails the comparison below and does not hang the test.
    QDeadlineTimer deadline(60000);
    while (!shown.endsWith("\\x7f\n") && !deadline.hasExpired()) {
        pollfd ready = {master, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        shown.append(chunk, n);
    }
    ::close(slave);
    ::close(master);
    QCOMPARE(shown, expected);

    // No output file is given here, so standard output is captured and is no terminal. The same
    // command then has to give every byte back, the control characters and the CRs included.
    const kivotest::RunResult piped = kivotest::runKivoCli({"show", dir.filePath("t.class")});
    QVERIFY2(piped.code == 0, qPrintable(piped.describe()));
    QCOMPARE(piped.outBytes, plain);
}

// check, import and diff read a file with the same reader: through the real program each
// refuses what the others refuse, with the same message, and changes nothing; show writes
// it out as it is all the same.
void TestCli::readersAgree_data()
{
    QTest::addColumn<QByteArray>("file");
    // Also decides what each command must answer: -1 stands for a refusal by all three readers,
    // and 0 or more is the number of classes that check and import report.
    QTest::addColumn<int>("classes");     // -1: refused
    QTest::addColumn<QString>("message"); // the start of the line after "kivo-cli: "

    const QByteArray alpha = fixtureBytes();
    QTest::newRow("the worked example") << alpha << 1 << QString();
    // What the export of a configuration without classes writes.
    QTest::newRow("the two header lines") << QByteArray("V3 0\r\nEmpty\r\n") << 0 << QString();
    QTest::newRow("V3 without a Mod ID") << QByteArray("V3\r\nEmpty\r\n") << 0 << QString();
    QTest::newRow("an empty file")
        << QByteArray() << -1 << "The file is empty, so it is not a class file";
    QTest::newRow("only its first line") << QByteArray("V3 0\r\n") << -1
                                         << "Line 1: the file ends after its first line, so it "
                                            "may be cut short";
    QTest::newRow("one line of text") << QByteArray("hello world\n") << -1
                                      << "Line 1: \"hello world\" is not how a class file begins";
    QTest::newRow("another version") << QByteArray("V9 9\r\nTeam\r\n") << -1
                                     << "Line 1: \"V9 9\" begins a class file of version 9; only "
                                        "version 3 (\"V3\") can be read.";
    QTest::newRow("an HTML page")
        << QByteArray("<!DOCTYPE html>\n<html><head><title>x</title></head>\n<body></body>\n"
                      "</html>\n")
        << -1 << "Line 1: \"<!DOCTYPE html>\" is not how a class file begins";
    // replace() works in place, so it is applied to a copy and alpha stays whole for the next row.
    QTest::newRow("a tab typed for a blank")
        << QByteArray(alpha).replace("male gunner_r", "male\tgunner_r") << -1
        << "Line 5: the model line \"male\\tgunner_r gunner_b 2\" holds the control character "
           "\\t, which a class file does not carry; a blank separates its words.";
    QTest::newRow("a blank after the class line's bracket")
        << QByteArray(alpha).replace("Gunner]", "Gunner] ") << -1
        << "Line 4: the class line \"[Heavy Gunner] \" does not end in \"]\"";
}

// Runs check, diff and import on one file, import last, as it is the one that stores something.
// After a refusal by any of them the snapshot has to be the one taken before the first.
void TestCli::readersAgree()
{
    QFETCH(QByteArray, file);
    QFETCH(int, classes);
    QFETCH(QString, message);
    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    QVERIFY(dir.writeFile("in.class", file));
    const QStringList before = snapshot(dir);
    const QString path = dir.filePath("in.class");

    struct Expect
    {
        QStringList args;
        int refused;  // the exit code of a refusal
        int accepted; // and of the file read
        // Left empty for diff, whose output lists the differences; it is then not compared when
        // the file is accepted.
        QByteArray out;
    };
    const QByteArray count = QByteArray::number(classes) + (classes == 1 ? " class" : " classes");
    // The one file of a class is Alpha's own; the others differ from it.
    const QList<Expect> runs = {
        {{"check", path}, 1, 0, count + "\n"},
        {{"diff", path, "Alpha"}, 2, classes == 1 ? 0 : 1, {}},
        {{"import", path, "New"}, 1, 0, "Imported " + count + " into 'New'.\n"},
    };
    for (const Expect& e : runs) {
        const kivotest::RunResult p =
            kivotest::runKivoCli(QStringList{"--data-dir", dir.path()} + e.args);
        QVERIFY2(p.ended(), qPrintable(p.describe()));
        const QByteArray out = p.outBytes;
        const QString err = p.err;
        const QString what = e.args.first() + ": " + err;
        if (classes < 0) {
            QVERIFY2(p.code == e.refused, qPrintable(what));
            QVERIFY2(err.startsWith("kivo-cli: " + message), qPrintable(what));
            QVERIFY2(err.count('\n') == 1, qPrintable(what));
            QCOMPARE(out, QByteArray());
            QCOMPARE(snapshot(dir), before);
        } else {
            QVERIFY2(p.code == e.accepted, qPrintable(what));
            QCOMPARE(err, QString());
            if (!e.out.isEmpty())
                QCOMPARE(out, e.out);
        }
    }
    // An accepted file must have left a configuration behind, even one without any classes.
    if (classes >= 0)
        QVERIFY(kivoCli({"--data-dir", dir.path(), "list"}).out.split('\n').contains("New"));

    const kivotest::RunResult show = kivotest::runKivoCli({"show", path});
    QVERIFY2(show.code == 0, qPrintable(show.describe()));
    QCOMPARE(show.outBytes, file);
}

void TestCli::exportMatchesEditor_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("scrambled") << false;
    QTest::newRow("plain") << true;
}

void TestCli::exportMatchesEditor()
{
    QFETCH(bool, plain);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    QCOMPARE(kivoCli({"--data-dir", dir.path(), "modid", "My Mod"}).code, 0);
    // Asks for alpha, while the editor's request below says Alpha. The files must be equal all the
    // same, so the spelling typed here may not reach the file, though the message repeats it as
    // typed.
    QStringList args = {"--data-dir", dir.path(), "export", "alpha", dir.filePath("cli.class")};
    if (plain)
        args << "--plain";
    const Result r = kivoCli(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Exported 1 class from 'alpha' to %1.\n")
                        .arg(QDir::toNativeSeparators(dir.filePath("cli.class"))));

    // What the class editor's Save As... / Save Unprotected... write: the same function with
    // the stored Mod ID.
    const auto m = kivotest::storesAt(dir.path());
    QString error;
    KIVO_VERIFY_OK(m->openStores(&error), error);
    // The request below takes the Mod ID from m->ModID, so it has to be read from kivo.ini before
    // the request is built.
    KIVO_VERIFY_OK(m->ReadModID(&error), error);
    QCOMPARE(m->ModID, "My Mod");
    const model::classfile::ExportRequest request{"Alpha", m->ModID, !plain,
                                                  dir.filePath("editor.class")};
    KIVO_VERIFY_OK(model::classfile::exportConfiguration(*m->DatDB, *m->RefDB, request, nullptr,
                                                         nullptr, &error),
                   error);
    const QByteArray file = dir.readFile("cli.class");
    QCOMPARE(file, dir.readFile("editor.class"));
    // "V3 My Mod" has 9 characters and the CR LF makes 11, so this compares the whole first line.
    QCOMPARE(file.left(11), model::ScrambleLine("V3 My Mod", !plain) + "\r\n");
}

void TestCli::modid()
{
    TempDataDir dir;
    const QString d = dir.path();
    // Without a kivo.ini the Mod ID is 0, and asking for it is no failure.
    QCOMPARE(kivoCli({"--data-dir", d, "modid"}).out, "0\n");
    // The blanks at both ends and the comma must survive in the file, where the value stands
    // between double quotes.
    const Result set = kivoCli({"--data-dir", d, "modid", " Blue, Team "});
    QCOMPARE(set.code, 0);
    QCOMPARE(dir.readFile("kivo.ini"), "\" Blue, Team \"\r\n");
    // Reading trims, as every start of the program does.
    QCOMPARE(kivoCli({"--data-dir", d, "modid"}).out, "Blue, Team\n");

    // A settings file that cannot be replaced: the value is not saved, which is a failure.
    TempDataDir locked;
    // A folder of that name cannot be replaced by a file, not even by root, whom a missing write
    // permission would not stop.
    QVERIFY(QDir(locked.path()).mkdir("kivo.ini"));
    const Result r = kivoCli({"--data-dir", locked.path(), "modid", "New"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("kivo-cli: ") && r.err.count('\n') == 1, qPrintable(r.err));
    // The failed command must not have removed the folder to make room for its file.
    QVERIFY(QFileInfo(locked.filePath("kivo.ini")).isDir());
    // Nor is it read: a folder is no settings file.
    const Result read = kivoCli({"--data-dir", locked.path(), "modid"});
    QCOMPARE(read.code, 1);
    QVERIFY2(read.err.startsWith(QStringLiteral("kivo-cli: %1 is a folder, not a settings file")
                                     .arg(locked.filePath("kivo.ini"))),
             qPrintable(read.err));
}

void TestCli::copyAndDelete()
{
    TempDataDir dir;
    const QString d = dir.path();
    QVERIFY(withAlpha(dir));
    const Result copy = kivoCli({"--data-dir", d, "copy", "Alpha", "Beta"});
    QCOMPARE(copy.code, 0);
    QCOMPARE(copy.err, QString());
    QVERIFY(kivoCli({"--data-dir", d, "export", "Beta", dir.filePath("b.class"), "--plain"}).code ==
            0);
    QByteArray expected = dir.readFile("b.class");
    QFile fixture(fixturePath("team_alpha.class"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The team line carries the configuration's name, so Team Alpha becomes Beta. The rest, with
    // the default Mod ID 0 in the first line, has to come through import, copy and export
    // unchanged.
    QCOMPARE(expected, fixture.readAll().replace("Team Alpha", "Beta"));

    const Result del = kivoCli({"--data-dir", d, "delete", "alpha"});
    QCOMPARE(del.code, 0);
    QCOMPARE(kivoCli({"--data-dir", d, "list"}).out, "Beta\n");
    // Gone to every command, though the journal keeps its rows for a revert.
    const Result lint = kivoCli({"--data-dir", d, "lint", "Alpha"});
    QVERIFY(lint.code != 0);
    QVERIFY2(lint.err.contains("There is no configuration named 'Alpha'"), qPrintable(lint.err));
    QCOMPARE(kivoCli({"--data-dir", d, "export", "Alpha", dir.filePath("a.class")}).code, 1);
    // The refused export must not leave even an empty file behind.
    QVERIFY(!QFile::exists(dir.filePath("a.class")));
}

// Sets two fields, finds the change in the printed history and reverts it by the number given
// there, the way a user has to go. It then reverts the revert, and each stage is held against a
// snapshot of the rows.
void TestCli::setHistoryRevert()
{
    TempDataDir dir;
    const QString d = dir.path();
    QVERIFY(withAlpha(dir));
    // The rows as imported; the revert further down must bring back exactly these. That comparison
    // holds although the set and the revert are further changes in the journal, so it counts on
    // the snapshot leaving the journal out.
    const QStringList imported = snapshot(dir);
    const Result set =
        kivoCli({"--data-dir", d, "set", "Alpha", "1", "max_speed=320", "class_name=Scout\tB"});
    QCOMPARE(set.code, 0);
    QCOMPARE(set.out, "Set 2 fields of the class 1 of 'Alpha'.\n");
    const QStringList changed = snapshot(dir);

    // One change a line, tab-separated; the tab the name holds printed escaped.
    const Result history = kivoCli({"--data-dir", d, "history", "Alpha", "--class", "1"});
    QCOMPARE(history.code, 0);
    // The oldest change comes first: the import, then the set.
    const QStringList lines = history.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList fields = lines.last().split('\t');
    // The seven fields are the change's number, its time, one that is not compared here, the kind
    // of change, the configuration, one that is empty for a set, and the description.
    QCOMPARE(fields.size(), 7);
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                .match(fields[1])
                .hasMatch());
    // The description gives class_name before max_speed, although the command named max_speed
    // first.
    QCOMPARE(fields.mid(3), (QStringList{"Set", "Alpha", "",
                                         "class 1: class_name Heavy Gunner -> Scout\\tB, "
                                         "max_speed 300 -> 320"}));
    // The import brought class 1 alone: no change touched a class 2.
    QVERIFY(lines.first().contains("\tImport\t"));
    QCOMPARE(kivoCli({"--data-dir", d, "history", "Alpha", "--class", "2"}).out, QString());
    QCOMPARE(kivoCli({"--data-dir", d, "history", "--since", "2999-01-01"}).out, QString());

    // Another program stores max_speed again: the revert of the set refuses and changes
    // nothing; once the value is back it goes through, and its revert is a redo.
    const QString change = fields[0];
    // The set left 320, and now 330 is stored. A revert to 300 would wipe out this later value, so
    // it has to be refused.
    QCOMPARE(kivoCli({"--data-dir", d, "set", "Alpha", "1", "max_speed=330"}).code, 0);
    const QStringList later = snapshot(dir);
    const Result refused = kivoCli({"--data-dir", d, "revert", change});
    QCOMPARE(refused.code, 1);
    QCOMPARE(refused.out, QString());
    QVERIFY2(refused.err.startsWith("kivo-cli: The change " + change +
                                    " cannot be reverted: "
                                    "the class 1 of 'Alpha' was changed since: max_speed holds "
                                    "\"330\" now, and the revert would restore \"300\". Nothing "
                                    "was changed.\n"),
             qPrintable(refused.err));
    QCOMPARE(snapshot(dir), later);
    // What counts is the value found now, not whether other changes came in between: with 320 back
    // in place, the revert of the first set is allowed.
    QCOMPARE(kivoCli({"--data-dir", d, "set", "Alpha", "1", "max_speed=320"}).code, 0);
    const Result undo = kivoCli({"--data-dir", d, "revert", change});
    QCOMPARE(undo.code, 0);
    QCOMPARE(snapshot(dir), imported);
    // Split at blanks, "Reverted change 2 as change 5." has the new number as word 5, counted from
    // 0, and chopped(2) drops the full stop and the line end. The next line compares the whole
    // sentence, so a changed wording fails there.
    const QString undone = undo.out.section(' ', 5, 5).chopped(2);
    QCOMPARE(undo.out, "Reverted change " + change + " as change " + undone + ".\n");
    QCOMPARE(kivoCli({"--data-dir", d, "revert", undone}).code, 0);
    QCOMPARE(snapshot(dir), changed);
}

// Checks which source of the data directory wins, the option before KIVO_DATA_DIR and both before
// the program's own directory, and that the answer names the source.
void TestCli::where()
{
    TempDataDir dir;
    TempDataDir other;
    const QString shown = QDir::toNativeSeparators(dir.path());
    // On a server the stores are named after the data directory, which keeps kivo.ini.
    const QString server = testserver::uri();
    // Empty without a server, so one expected text serves both kinds of run. With a server the
    // command prints this line after the one for the data directory.
    const QString stores =
        server.isEmpty() ? QString()
                         : QStringLiteral("stores: kivo_dat on %1 and kivo_ref on %1 (from %2)\n")
                               .arg(server, "the KIVO_SERVER environment variable");
    QCOMPARE(kivoCli({"--data-dir", dir.path(), "where"}).out,
             shown + " (from --data-dir)\n" + stores);

    // The variable belongs to the whole test process. Both runs are made and the variable is
    // removed before the first comparison, because a failing QCOMPARE returns at once and would
    // leave it set for the tests that follow.
    qputenv("KIVO_DATA_DIR", other.path().toLocal8Bit());
    const Result env = kivoCli({"where"});
    const Result option = kivoCli({"--data-dir", dir.path(), "where"});
    qunsetenv("KIVO_DATA_DIR");
    QCOMPARE(env.out, QDir::toNativeSeparators(other.path()) + " (from KIVO_DATA_DIR)\n" + stores);
    QCOMPARE(option.out, shown + " (from --data-dir)\n" + stores);

    if (!server.isEmpty()) {
        // Both the option and the variable name the server here, and the answer must credit the
        // option.
        const Result named = kivoCli({"--data-dir", dir.path(), "--server", server, "where"});
        QCOMPARE(named.out,
                 shown + " (from --data-dir)\n" +
                     QStringLiteral("stores: kivo_dat on %1 and kivo_ref on %1 (from --server)\n")
                         .arg(server));
        // Looking at the stores' place makes none.
        RawServer raw;
        QCOMPARE(raw.column("select nspname from pg_namespace where nspname in ('kivo_dat', "
                            "'kivo_ref')"),
                 QStringList());
    }

    // Comes after KIVO_DATA_DIR is gone. As the command runs inside the test process, the
    // program's directory is that of the test itself. What follows "program directory" is left
    // open.
    QVERIFY(kivoCli({"where"}).out.startsWith(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
        " (from program directory"));
}

void TestCli::serverOption_data()
{
    QTest::addColumn<QStringList>("args"); // @DIR the data directory
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out"); // @DIR the data directory

    QTest::newRow("list") << QStringList{"list"} << 0 << QByteArray("Alpha\n");
    // A copy to be changed below: the export's team line is the configuration's name, so Team
    // Alpha turns into Alpha there.
    QByteArray plain = fixtureBytes();
    QTest::newRow("export") << QStringList{"export", "Alpha", "-", "--plain"} << 0
                            << plain.replace("Team Alpha", "Alpha");
    QTest::newRow("diff with a configuration")
        << QStringList{"diff", "alpha", fixturePath("team_alpha.class")} << 0 << QByteArray();
    QTest::newRow("lint") << QStringList{"lint", "Alpha"} << 1
                          << QByteArray("1\tHeavy Gunner\tWeapon 10\tholds 11; the class file "
                                        "carries 11, which no enabled weapon has.\n");
    QTest::newRow("chart") << QStringList{"chart", "Alpha", "@DIR/alpha.svg"} << 0
                           << QByteArray("Drew the limits chart of 1 class of 'Alpha' into "
                                         "@DIR/alpha.svg.\n");
}

// Takes part in server runs alone. withAlpha() finds the server through the test's own
// environment, and the program is then told of it by the option and nothing else.
void TestCli::serverOption()
{
    // --server alone, without KIVO_SERVER, puts every command on the server, also those
    // that open the stores later or in a program of their own.
    const QString server = testserver::uri();
    if (server.isEmpty())
        QSKIP("--server needs a server");
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    TempDataDir dir;
    QVERIFY(withAlpha(dir));

    kivotest::RunOptions options;
    // Removes the variable from the program's environment but not from the test's. A command that
    // ignored --server would fall back to the files and find no Alpha there.
    options.unset << "KIVO_SERVER";
    const kivotest::RunResult r = kivotest::runKivoCli(
        QStringList{"--data-dir", dir.path(), "--server", server} + withDir(args, dir), options);
    QVERIFY2(r.code == code, qPrintable(r.describe()));
    QCOMPARE(r.errBytes, QByteArray());
    QCOMPARE(r.outBytes, QByteArray(out).replace("@DIR", dir.path().toUtf8()));
    // No store was made among the files instead.
    QCOMPARE(QDir(dir.path()).entryList({"kivo_*"}), QStringList());
}

void TestCli::transferWithAServerOutOfReach_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("push") << "push";
    QTest::newRow("pull") << "pull";
}

void TestCli::transferWithAServerOutOfReach()
{
    // The server is reached first: without it nothing is made among the files, not even the
    // data directory.
    QFETCH(QString, command);
    TempDataDir dir;
    // To the PostgreSQL client library a host that is a path means a folder of Unix sockets. This
    // one does not exist, so connecting fails without any network.
    const QString nowhere = "postgresql:///kivo?host=" + dir.filePath("no-server");
    // The data directory itself does not exist yet, so the listing at the end would show it if the
    // command had made it before trying the server.
    const Result r = kivoCli({"--data-dir", dir.filePath("data"), "--server", nowhere, command});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("kivo-cli: The store kivo_dat on " + nowhere +
                              " cannot be opened: the server cannot be reached"),
             qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestCli::serverNoticesStayOffStandardError_data()
{
    QTest::addColumn<QString>("sql"); // run on the server's configuration store first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("debug");   // KIVO_DEBUG set
    QTest::addColumn<QString>("said"); // standard error's one line, or with KIVO_DEBUG a part

    // Fires when a configuration is inserted, so the import causes both a warning and a notice and
    // still succeeds.
    const QString warning =
        "create function kivo_dat.warn() returns trigger language plpgsql as $$ begin raise "
        "warning 'mind the gap'; raise notice 'noted'; return new; end $$; create trigger warn "
        "before insert on package for each row execute function kivo_dat.warn()";
    // Stops the first class after a warning. The user must see the exception's text inside the
    // program's own message, with the class and its line, and not the warning.
    const QString refusal =
        "create function kivo_dat.refuse() returns trigger language plpgsql as $$ begin raise "
        "warning 'mind the gap'; raise exception 'classes are closed'; end $$; create trigger "
        "refuse before insert on classdef for each row execute function kivo_dat.refuse()";
    // What the server says to every new connection of a database whose collation it cannot
    // check: it comes while the connection is made, before a statement.
    const QString atConnection = "update pg_catalog.pg_database set datcollversion = '0.1' where "
                                 "datname = current_database()";
    const QStringList import = {"import", fixturePath("team_alpha.class"), "Beta"};
    QTest::newRow("a trigger's warning, the command done") << warning << import << 0 << false << "";
    QTest::newRow("a trigger's warning, the command refused")
        << refusal << import << 1 << false
        << "kivo-cli: Line 4: the class \"Heavy Gunner\" cannot be stored: classes are closed\n";
    QTest::newRow("the database's warning at every connection")
        << atConnection << QStringList{"list"} << 0 << false << "";
    QTest::newRow("a trigger's warning under KIVO_DEBUG")
        << warning << import << 0 << true << "WARNING:  mind the gap";
    QTest::newRow("the database's warning under KIVO_DEBUG")
        << atConnection << QStringList{"list"} << 0 << true << "has no actual collation version";
}

void TestCli::serverNoticesStayOffStandardError()
{
    if (!testserver::active())
        QSKIP("notices are a server's");
    QFETCH(QString, sql);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(bool, debug);
    QFETCH(QString, said);
    TempDataDir dir;
    // Alpha is imported before the triggers exist, so this preparation neither warns nor is
    // refused.
    QVERIFY(withAlpha(dir));
    {
        // Connects with kivo_dat because the scripts name package and classdef without a schema.
        // The block closes the connection before the program runs.
        RawServer raw("kivo_dat");
        QVERIFY(raw.script(sql + ";\n"));
    }
    // Every later connection to the database hears the warning, the test's own too.
    const auto restore = qScopeGuard([] {
        // The guard runs however the test ends, since a failed check returns early. The row of
        // pg_database lies outside the two stores' schemas, so clearing those would not put it
        // right.
        RawServer raw;
        raw.exec("update pg_catalog.pg_database set datcollversion = null where datname = "
                 "current_database()");
    });

    kivotest::RunOptions options;
    if (debug)
        options.env << "KIVO_DEBUG=1";
    const kivotest::RunResult p =
        kivotest::runKivoCli(QStringList{"--data-dir", dir.path()} + args, options);
    const QString err = p.err;
    QVERIFY2(p.code == code, qPrintable(p.describe()));
    // With KIVO_DEBUG other notes may surround the message, so a part of it is enough. Without it
    // the whole text has to match, and for the commands that succeed that is an empty one.
    if (debug)
        QVERIFY2(err.contains(said), qPrintable(err));
    else
        QCOMPARE(err, said);
}

void TestCli::process_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // QByteArray() is null and means that the output is not compared; QByteArray("") is not null
    // and means that it must be empty. The two are equal under ==, so process() has to ask
    // isNull().
    QTest::addColumn<QByteArray>("out"); // exactly, when not null
    QTest::addColumn<QByteArray>("errStart");
    QTest::addColumn<bool>("debug"); // KIVO_DEBUG set: Qt's own notes come through

    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray() << QByteArray() << false;
    // Names leave as UTF-8 whatever the store holds.
    QTest::newRow("list") << QStringList{"--data-dir", "@DIR", "list"} << 0
                          << QByteArray("Alpha\nCaf\xc3\xa9\n") << QByteArray() << false;
    QTest::newRow("failure") << QStringList{"--data-dir", "@DIR", "delete", "Nobody"} << 1
                             << QByteArray("")
                             << QByteArray("kivo-cli: There is no configuration named "
                                           "'Nobody'.\n")
                             << false;
    // With the notes let through, standard error begins with one of Qt's logging categories and
    // the program's own message comes later.
    QTest::newRow("failure, Qt's notes shown")
        << QStringList{"--data-dir", "@DIR", "delete", "Nobody"} << 1 << QByteArray("")
        << QByteArray("qt.core.") << true;
    QTest::newRow("wrong command line")
        << QStringList{"--data-dir", "@DIR", "frobnicate"} << 2 << QByteArray("")
        << QByteArray("kivo-cli: unknown command 'frobnicate'.") << false;
}

void TestCli::process()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);
    QFETCH(bool, debug);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    // "Café", as an earlier version stored it (a name now takes seven-bit text alone).
    QCOMPARE(
        kivoCli({"--data-dir", dir.path(), "import", fixturePath("team_alpha.class"), "Cafe"}).code,
        0);
    {
        // A connection of the test's own, past the commands, which would refuse the name. It ends
        // with the block, before the program starts.
        model::Stores m(dir.path());
        kivotest::placeStores(m);
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
        QSqlQuery q(m.DatDB->db());
        // package_key holds what nameKey() gives for the name, so the two columns have to change
        // together.
        q.prepare("update package set package_name = ?, package_key = ? where package_name = ?");
        q.addBindValue(QStringLiteral("Café"));
        q.addBindValue(store::nameKey(QStringLiteral("Café")));
        q.addBindValue(QStringLiteral("Cafe"));
        QVERIFY(q.exec());
    }

    // Qt notes every plugin it loads (the store's driver): none of it reaches standard error
    // unless KIVO_DEBUG asks for it.
    kivotest::RunOptions options;
    // Set in each row, so silence without KIVO_DEBUG is the program's doing and not due to a lack
    // of notes.
    options.env << "QT_DEBUG_PLUGINS=1";
    if (debug)
        options.env << "KIVO_DEBUG=1";
    const kivotest::RunResult r = kivotest::runKivoCli(withDir(args, dir), options);
    QVERIFY2(r.ended(), qPrintable(r.describe()));
    QCOMPARE(r.code, code);
    const QByteArray stdoutBytes = r.outBytes;
    const QByteArray stderrBytes = r.errBytes;
    if (!out.isNull())
        QCOMPARE(stdoutBytes, out);
    QVERIFY2(stderrBytes.startsWith(errStart), stderrBytes.constData());
    if (debug) {
        // The line end in front shows that the message starts a line of its own after Qt's notes.
        QVERIFY(stderrBytes.contains("\nkivo-cli: There is no configuration named 'Nobody'.\n"));
        return;
    }
    if (code == 0)
        QCOMPARE(stderrBytes, QByteArray());
    if (code == 1)
        QCOMPARE(stderrBytes.count('\n'), 1);
    if (args.contains("--help"))
        QVERIFY(stdoutBytes.contains("export NAME FILE [--plain]"));
}

// One row is one run of the real program in a prepared directory. The columns say what goes in,
// what must come out and which paths may differ afterwards. A path that is not listed has to stay
// as it was, so an unexpected side effect fails the row.
void TestCli::edges_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("args"); // @DIR the data directory, @OUT a folder in it
    QTest::addColumn<QByteArray>("input"); // standard input
    QTest::addColumn<bool>("fullOutput");  // standard output is /dev/full
    QTest::addColumn<QStringList>("env");  // KEY=VALUE for the program
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");     // the start of standard error after "kivo-cli: "
    QTest::addColumn<QByteArray>("out");      // standard output exactly; @EXPORT: the export
    QTest::addColumn<QStringList>("changes"); // path=bytes (or @EXPORT), or a path alone

    const QString exportTo = "The class file %1 cannot be written: ";
    const QString never = ", which an export never replaces.";
    // Puts the columns that few rows need last, with defaults; the order here is not that of the
    // table. An empty message means that standard error must be empty. A null out means that
    // standard output must be empty too, unless it goes to /dev/full.
    const auto row = [](const char* name, const Setup& setup, const QStringList& args, int code,
                        const QString& message, const QByteArray& out = {},
                        const QStringList& changes = {}, const QByteArray& input = {},
                        bool fullOutput = false, const QStringList& env = {}) {
        QTest::newRow(name) << setup << args << input << fullOutput << env << code << message << out
                            << changes;
    };
    const QStringList exportAlpha = {"export", "Alpha"};

    // An export never replaces a store, its journal files or kivo.ini, by any name.
    row("onto the configuration store", nothing(), exportAlpha + QStringList{"@DIR/kivo_dat.mdb"},
        1, exportTo.arg("@DIR/kivo_dat.mdb") + "it is the configuration store" + never);
    row("plain, onto the reference store", nothing(),
        exportAlpha + QStringList{"@DIR/kivo_ref.mdb", "--plain"}, 1,
        exportTo.arg("@DIR/kivo_ref.mdb") + "it is the reference store" + never);
    row("through a link to the store", symlinkAt("@OUT/link.class", "../kivo_dat.mdb"),
        exportAlpha + QStringList{"@OUT/link.class"}, 1,
        exportTo.arg("@OUT/link.class") + "it is the configuration store" + never);
    row("through .. onto the store", nothing(), exportAlpha + QStringList{"@OUT/../kivo_dat.mdb"},
        1, exportTo.arg("@OUT/../kivo_dat.mdb") + "it is the configuration store" + never);
    // Both names lead to the same file and no link is there to follow, so the store has to be
    // recognised by the file itself and not by its path.
    row("onto a second hard link of the store", hardLinkAt("@OUT/hard.class", "@DIR/kivo_ref.mdb"),
        exportAlpha + QStringList{"@OUT/hard.class"}, 1,
        exportTo.arg("@OUT/hard.class") + "it is the reference store" + never);
    // No such file exists at this moment, so there is nothing to compare files with and the
    // refusal has to go by the name.
    row("onto a journal not there now", nothing(),
        exportAlpha + QStringList{"@DIR/kivo_dat.mdb-journal"}, 1,
        exportTo.arg("@DIR/kivo_dat.mdb-journal") +
            "it is a journal file of the configuration store" + never);
    // Here the link exists and its target does not. The link's own name looks harmless, so the
    // program has to follow it to the name it would create.
    row("through a dangling link to a journal", symlinkAt("@OUT/wal.class", "../kivo_ref.mdb-wal"),
        exportAlpha + QStringList{"@OUT/wal.class"}, 1,
        exportTo.arg("@OUT/wal.class") + "it is a journal file of the reference store" + never);
    row("onto kivo.ini", nothing(), exportAlpha + QStringList{"@DIR/kivo.ini"}, 1,
        exportTo.arg("@DIR/kivo.ini") + "it is the settings file kivo.ini" + never);

    // Pipes and devices are written into or refused, never replaced.
    row("into a named pipe nobody reads", fifoAt("@OUT/pipe"),
        exportAlpha + QStringList{"@OUT/pipe"}, 1,
        exportTo.arg("@OUT/pipe") + "it is a named pipe that no program reads from");
    row("into a folder", folderAt("@OUT/folder.class"),
        exportAlpha + QStringList{"@OUT/folder.class"}, 1,
        exportTo.arg("@OUT/folder.class") + "it is a folder, not a file");
    // No change is listed, so the device must still be a device afterwards. An export that moved a
    // new file into place would turn it into a file.
    row("into a null device", nullDeviceAt("@OUT/null"), exportAlpha + QStringList{"@OUT/null"}, 0,
        "", "Exported 1 class from 'Alpha' to @OUT/null.\n");
    row("to standard output", nothing(), exportAlpha + QStringList{"-"}, 0, "", "@EXPORT");
    row("to a full standard output", nothing(), exportAlpha + QStringList{"-"}, 1,
        exportTo.arg("(standard output)") + "No space left on device", {}, {}, {}, true);
    // The program's standard output is opened for appending on the store itself, as a shell's >>
    // would do. The argument is just -, so the program has to look at what the descriptor leads
    // to.
    row("to standard output appended to the store", nothing(), exportAlpha + QStringList{"-"}, 1,
        exportTo.arg("(standard output)") + "it is the configuration store" + never, {}, {}, {},
        false, {"@APPEND=@DIR/kivo_dat.mdb"});
    // The program runs in @OUT, so ./- is the file out/-. With the folder in front, the name no
    // longer means standard output.
    row("to a file named -", nothing(), exportAlpha + QStringList{"./-"}, 0, "",
        "Exported 1 class from 'Alpha' to ./-.\n", {"out/-=@EXPORT"});
    // A path without = says that the store must change, without saying to what; the bytes of a
    // store are not predicted here.
    row("import from standard input", nothing(), {"import", "-", "Piped"}, 0, "",
        "Imported 1 class into 'Piped'.\n", {"kivo_dat.mdb"}, fixtureBytes());
    row("check standard input", nothing(), {"check", "-"}, 0, "", "1 class\n", {}, fixtureBytes());
    row("show standard input", nothing(), {"show", "-"}, 0, "", fixtureBytes(), {}, fixtureBytes());

    // Output that cannot be written is a failure.
    const QString noSpace = "standard output cannot be written: No space left on device";
    const QString alphaFile = fixturePath("team_alpha.class");
    // These commands change nothing, so the bare message is enough. Even help, version and where
    // have failed when their text is lost.
    for (const auto& [name, args] :
         QList<QPair<const char*, QStringList>>{{"list to a full output", {"list"}},
                                                {"show to a full output", {"show", alphaFile}},
                                                {"check to a full output", {"check", alphaFile}},
                                                {"where to a full output", {"where"}},
                                                {"modid to a full output", {"modid"}},
                                                {"help to a full output", {"--help"}},
                                                {"version to a full output", {"--version"}}})
        row(name, nothing(), args, 1, noSpace, {}, {}, {}, true);
    // A command that changed something says so, as a retry would fail or do it twice.
    const QString doneAnyway = noSpace + "; the command was carried out all the same: ";
    // The store is listed as changed: the configuration is there although the code is 1.
    row("import to a full output", nothing(), {"import", alphaFile, "Full"}, 1,
        doneAnyway + "Imported 1 class into 'Full'.\n", {}, {"kivo_dat.mdb"}, {}, true);
    row("copy to a full output", nothing(), {"copy", "Alpha", "Beta"}, 1,
        doneAnyway + "Copied 'Alpha' to 'Beta'.\n", {}, {"kivo_dat.mdb"}, {}, true);
    row("delete to a full output", nothing(), {"delete", "Alpha"}, 1,
        doneAnyway + "Deleted 'Alpha'.\n", {}, {"kivo_dat.mdb"}, {}, true);
    // With = the new content is given byte for byte, here the quoted Mod ID and its CR LF.
    row("set modid to a full output", nothing(), {"modid", "New"}, 1,
        doneAnyway + "Mod ID set to New.\n", {}, {"kivo.ini=\"New\"\r\n"}, {}, true);
    row("export to a file, full output", nothing(), exportAlpha + QStringList{"@OUT/new.class"}, 1,
        doneAnyway + "Exported 1 class from 'Alpha' to @OUT/new.class.\n", {},
        {"out/new.class=@EXPORT"}, {}, true);

    // Endless input ends with a message.
    const QString tooLong = "Line 1 is longer than 1048576 bytes, more than a class file holds.";
    // /dev/zero delivers zero bytes without a line end and without an end, so just the limit on a
    // line's length stops the reading. A reader without that limit would not end, and edges()
    // checks that the program does.
    row("check a link to /dev/zero", symlinkAt("@OUT/zero.class", "/dev/zero"),
        {"check", "@OUT/zero.class"}, 1, tooLong);
    row("import a link to /dev/zero", symlinkAt("@OUT/zero.class", "/dev/zero"),
        {"import", "@OUT/zero.class", "Zero"}, 1, tooLong);
    row("show a link to /dev/zero", symlinkAt("@OUT/zero.class", "/dev/zero"),
        {"show", "@OUT/zero.class"}, 1, tooLong);
    // Shared by modid and export, which both need the Mod ID from kivo.ini. Opening the pipe could
    // wait for a writer that does not come, so its kind has to be found out before it is read.
    const QString iniPipe = "@DIR/kivo.ini is a named pipe, not a settings file";
    row("modid with kivo.ini a named pipe", fifoAt("@DIR/kivo.ini"), {"modid"}, 1, iniPipe);
    // An export needs the Mod ID for its first line, so it has to stop before touching its target:
    // earlier.class must keep its bytes.
    row("export with kivo.ini a named pipe", fifoAt("@DIR/kivo.ini"),
        exportAlpha + QStringList{"@OUT/earlier.class"}, 1, iniPipe);
    row("set modid with kivo.ini a named pipe", fifoAt("@DIR/kivo.ini"), {"modid", "New"}, 1,
        "The Mod ID \"New\" could not be saved: @DIR/kivo.ini cannot "
        "be written: it is a named pipe, which the settings file never replaces.");
    // The kivo.ini that edges() has made must go first, as symlink() fails on a path that exists.
    // The message then refuses the target by its kind, before its endless content could matter.
    row("modid with kivo.ini a link to /dev/zero",
        both([](const Paths& p) { return QFile::remove(p.dir + "/kivo.ini") ? "" : "rm"; },
             symlinkAt("@DIR/kivo.ini", "/dev/zero")),
        {"modid"}, 1, "@DIR/kivo.ini is a character device, not a settings file");
    // 64 KiB are 65536 bytes, and the file has one more.
    row("modid with kivo.ini past 64 KiB", fileAt("@DIR/kivo.ini", QByteArray(65537, 'x')),
        {"modid"}, 1, "@DIR/kivo.ini is larger than 64 KiB");
    row("set modid with kivo.ini past 64 KiB", fileAt("@DIR/kivo.ini", QByteArray(65537, 'x')),
        {"modid", "New"}, 1,
        "The Mod ID \"New\" could not be saved: @DIR/kivo.ini cannot "
        "be written: it is larger than 64 KiB, more than a settings file holds, so it is not "
        "replaced.");

    // Outside text in a message is escaped and cut.
    row("bad line with terminal escapes",
        fileAt("@OUT/esc.class", "V3 0\r\nT\r\n\x1b[2J\x1b[31mowned\r\n\r\n"),
        {"check", "@OUT/esc.class"}, 1, "Bad Class Record: \\x1b[2J\\x1b[31mowned\n");
    // Of the 100000 letters the message keeps 256 and an ellipsis. edges() also holds the first
    // line of standard error under 2000 characters in the rows that expect a message.
    row("huge name", nothing(), {"delete", QString(100000, 'x')}, 1,
        "There is no configuration named '" + QString(256, 'x') + QChar(0x2026) + "'.\n");
    // Printed raw, the line break would let the rest of the name stand on a line of its own, as if
    // the program had said it.
    row("name with a line break", nothing(), {"copy", "Alpha\nrm -rf", "B"}, 1,
        "There is no configuration named 'Alpha\\nrm -rf'.\n");

    // Both forms carry seven-bit text only; the earlier file stays.
    const QString chateau = QString::fromUtf8("Class \"Ch\u00e2teau\": the Class Name holds the "
                                              "character \"\u00e2\", which a class file cannot "
                                              "carry");
    // Stored by SQL, as the commands take names of seven-bit text alone. No where clause is
    // needed: the one class of Alpha is all that the store holds.
    const Setup renamed = storeSql(QString::fromUtf8("update classdef set class_name = "
                                                     "'Ch\u00e2teau'"));
    row("plain export beyond seven bits", renamed,
        exportAlpha + QStringList{"@OUT/earlier.class", "--plain"}, 1,
        exportTo.arg("@OUT/earlier.class") + chateau);
    row("scrambled export beyond seven bits", renamed,
        exportAlpha + QStringList{"@OUT/earlier.class"}, 1,
        exportTo.arg("@OUT/earlier.class") + chateau);
    // The byte 0xe9 stands for é in the settings file, as the message shows. The file is written
    // directly because modid would refuse the value.
    row("Mod ID beyond seven bits", fileAt("@DIR/kivo.ini", "\"Mod\xe9\"\r\n"),
        exportAlpha + QStringList{"@OUT/earlier.class", "--plain"}, 1,
        exportTo.arg("@OUT/earlier.class") +
            QString::fromUtf8("The Mod ID holds the character \"\u00e9\""));
    row("byte that unscrambles to a control character",
        fileAt("@OUT/c1.class", "V3 0\r\nT\r\n\r\n[A\x9b]\r\n"), {"import", "@OUT/c1.class", "C"},
        1, "Line 4: the byte 0x9b unscrambles to the control character 0x1b");

    // A file that may be cut short is refused.
    const QString cut = "Line 9: the file ends without a line end after its last line, so it "
                        "may be cut short. If it is complete, add a line end at its end.";
    // Taking off 3 bytes removes the CR LF and the last digit: the Slugs of 50 would read as 5, a
    // sound number. The missing line end is the one sign that something is gone.
    row("check a file cut in its last line", fileAt("@OUT/cut.class", fixtureBytes().chopped(3)),
        {"check", "@OUT/cut.class"}, 1, cut);
    row("import a file cut in its last line", fileAt("@OUT/cut.class", fixtureBytes().chopped(3)),
        {"import", "@OUT/cut.class", "Cut"}, 1, cut);
    row("file ending in a class line", fileAt("@OUT/open.class", "V3 0\r\nT\r\n\r\n[B]\r\n"),
        {"check", "@OUT/open.class"}, 1,
        "Line 4: the file ends inside the record of class \"B\", so it may be cut short; a class "
        "line is followed by "
        "five lines.");

    // A failed sync keeps the old file, or says that the new one may not survive a crash.
    row("export whose file cannot be synced", nothing(),
        exportAlpha + QStringList{"@OUT/earlier.class"}, 1,
        exportTo.arg("@OUT/earlier.class") + "it cannot be synced to the disk: Input/output error",
        {}, {}, {}, false, syncFault("file", "@OUT"));
    // The code is 1 and yet the file has changed: when the folder's sync fails the new file is
    // already in its place, so the message has to say that it was written.
    row("export whose folder cannot be synced", nothing(),
        exportAlpha + QStringList{"@OUT/earlier.class"}, 1,
        "The class file @OUT/earlier.class was written, but its folder @OUT cannot be synced to "
        "the disk (Input/output error), so the new file may not survive a crash.",
        {}, {"out/earlier.class=@EXPORT"}, {}, false, syncFault("folder", "@OUT"));
    // Nothing is listed as changed, so the earlier kivo.ini must still be there byte for byte.
    row("modid whose kivo.ini cannot be synced", nothing(), {"modid", "New"}, 1,
        "The Mod ID \"New\" could not be saved: @DIR/kivo.ini cannot "
        "be written: it cannot be synced to the disk: Input/output error",
        {}, {}, {}, false, syncFault("file", "@DIR"));
    row("modid whose folder cannot be synced", nothing(), {"modid", "New"}, 1,
        "The Mod ID \"New\" could not be saved: @DIR/kivo.ini was "
        "written, but its folder @DIR cannot be synced to the disk (Input/output error)",
        {}, {"kivo.ini=\"New\"\r\n"}, {}, false, syncFault("folder", "@DIR"));

    // The small ones.
    row("version", nothing(), {"--version"}, 0, "", "kivo-cli " KIVO_VERSION_TESTED "\n");
    const QString noName = "No class file was named: the file name is empty.\n";
    row("show an empty FILE", nothing(), {"show", ""}, 1, noName);
    row("check an empty FILE", nothing(), {"check", ""}, 1, noName);
    row("import an empty FILE", nothing(), {"import", "", "E"}, 1, noName);
    row("export to an empty FILE", nothing(), exportAlpha + QStringList{""}, 1, noName);
    row("Mod ID with a quote", nothing(), {"modid", "a\"b"}, 1,
        "The Mod ID cannot hold a double quote");
    // The import itself needs -- in front of its arguments to take a name that begins with a dash.
    // It runs as part of the setup, before the state is taken, so it does not count as a change.
    const Setup dashed = inProcess({"--data-dir", "@DIR", "import", "--", alphaFile, "-old-"});
    row("name beginning with - after --", dashed, {"delete", "--", "-old-"}, 0, "",
        "Deleted '-old-'.\n", {"kivo_dat.mdb"});
    // Without -- the name is read as options, which makes a wrong command line, code 2, and the
    // configuration stays.
    row("name beginning with - without --", dashed, {"delete", "-old-"}, 2, "Unknown option");
    // A chart that cannot be drawn is a wrong command line, told before any store is opened.
    row("chart into a file of no picture format", nothing(), {"chart", "Alpha", "@OUT/alpha.pdf"},
        2,
        "the chart's file @OUT/alpha.pdf must end in .svg or .png, which say the picture's "
        "format.\n\nUsage: kivo-cli ");
    row("chart of an unknown kind", nothing(),
        {"chart", "Alpha", "@OUT/alpha.svg", "--kind", "pie"}, 2,
        "there is no chart of kind 'pie': the kinds are limits, ammo and weapons.\n\nUsage: ");
    row("chart of a kind in capitals", nothing(),
        {"chart", "Alpha", "@OUT/alpha.svg", "--kind", "AMMO"}, 2,
        "there is no chart of kind 'AMMO'");
    row("chart of page 0", nothing(), {"chart", "Alpha", "@OUT/alpha.svg", "--page", "0"}, 2,
        "--page needs a page number, 1 or more, not '0'.\n\nUsage: ");
    // 2x has to be refused as a whole and not read as 2 up to the letter.
    row("chart of a page that is no number", nothing(),
        {"chart", "Alpha", "@OUT/alpha.svg", "--page", "2x"}, 2,
        "--page needs a page number, 1 or more, not '2x'.");
    row("a page of another command", nothing(), {"list", "--page", "2"}, 2,
        "--page applies to chart only.");
}

// Prepares Alpha, a Mod ID and an earlier class file, lets the row's setup add to them, takes the
// state, runs the program once and compares. The order matters: with the state taken before the
// setup, the setup's own links and files would count as changes of the program.
void TestCli::edges()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(bool, fullOutput);
    QFETCH(QStringList, env);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QByteArray, out);
    QFETCH(QStringList, changes);

    // Configuration Alpha, a Mod ID and an earlier class file; no connection stays open.
    TempDataDir dir;
    const Paths p{dir.path(), dir.filePath("out")};
    QVERIFY(QDir().mkpath(p.out));
    QVERIFY(withAlpha(dir));
    // With the stores on a server the data directory's store files are stores all the same
    // (push and pull copy between the two): here they are, and they stay as they are.
    if (testserver::active())
        QCOMPARE(kivoCli({"--data-dir", p.dir, "pull"}).code, 0);
    QCOMPARE(kivoCli({"--data-dir", p.dir, "modid", "Mod"}).code, 0);
    // The target of rows whose export must fail without harm, such as the one that cannot sync its
    // file. Its text is no class file, so any replacement shows.
    QVERIFY(dir.writeFile("out/earlier.class", "an earlier file\r\n"));
    // Taken before the setup, which may change stored names or kivo.ini in such a way that an
    // export no longer succeeds.
    const QByteArray exported = kivoCli({"--data-dir", p.dir, "export", "Alpha", "-"}).outBytes;
    // Makes sure that the sample is the scrambled form with the new Mod ID, since the rows with
    // @EXPORT are measured by it.
    QVERIFY(exported.startsWith(model::ScrambleLine("V3 Mod", true)));
    const QString prepared = setup(p);
    // "skip: " is 6 characters long, so mid(6) leaves the reason alone.
    if (prepared.startsWith("skip: "))
        QSKIP(qPrintable(prepared.mid(6)));
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    const QMap<QString, QByteArray> before = state(p.dir);

    kivotest::RunOptions options;
    options.input = input;
    options.workingDirectory = p.out;
    if (fullOutput)
        options.outputFile = "/dev/full";
    for (const QString& e : env) {
        // @APPEND= is a sign for this function and no variable for the program: it names the file
        // on which standard output is opened.
        if (e.startsWith("@APPEND=")) {
            // As the shell's >> does.
            options.outputFile = p.expand(e.section('=', 1));
            options.appendOutput = true;
        } else {
            options.env << p.expand(e);
        }
    }
    QStringList arguments = {"--data-dir", p.dir};
    for (const QString& a : args)
        arguments << p.expand(a);
    const kivotest::RunResult run = kivotest::runKivoCli(arguments, options);
    // A program that does not end waits on a pipe or reads without end.
    QVERIFY2(run.ended(), qPrintable(run.describe()));
    const QByteArray stdoutBytes = run.outBytes;
    const QString stderrText = run.err;
    QVERIFY2(run.code == code, qPrintable(run.describe()));
    if (message.isEmpty()) {
        QCOMPARE(stderrText, QString());
    } else {
        QVERIFY2(stderrText.startsWith("kivo-cli: " + p.expand(message)), qPrintable(stderrText));
        // With code 2 the usage follows the message, so a single line is asked of code 1 alone.
        if (code == 1)
            QVERIFY2(stderrText.endsWith('\n') && stderrText.count('\n') == 1,
                     qPrintable(stderrText));
        // The message; a wrong command line's usage text follows it.
        QVERIFY2(stderrText.section('\n', 0, 0).size() < 2000,
                 "the message is longer than a message should be");
    }
    if (!out.isNull())
        QCOMPARE(stdoutBytes, out == "@EXPORT" ? exported : p.expand(out).toUtf8());
    else if (!fullOutput)
        QCOMPARE(stdoutBytes, QByteArray());

    // Every file and store byte for byte as before, but for the changes the case makes.
    const QMap<QString, QByteArray> after = state(p.dir);
    // Starts as the state before the run and takes in the row's changes one by one.
    QMap<QString, QByteArray> expected = before;
    for (const QString& c : changes) {
        const QString name = changedPath(c.section('=', 0, 0));
        // A path alone takes its value from the state after the run, so the comparison below
        // cannot fail on it. The last loop makes up for that by asking that it did change.
        if (!c.contains('='))
            expected[name] = after.value(name);
        else
            expected[name] =
                "file " +
                (c.section('=', 1) == "@EXPORT" ? exported : c.section('=', 1).toLatin1());
    }
    // Both sets of names are needed: those from before find what has vanished and those from after
    // find what is new. A missing path gives an empty value, which differs from any that tree()
    // writes.
    for (const QString& name : QSet<QString>(before.keyBegin(), before.keyEnd()) +
                                   QSet<QString>(after.keyBegin(), after.keyEnd()))
        QVERIFY2(after.value(name) == expected.value(name),
                 qPrintable(QStringLiteral("%1 is now %2 (was %3)")
                                .arg(name, QString::fromLatin1(after.value(name).left(60)),
                                     QString::fromLatin1(before.value(name).left(60)))));
    // A listed change that did not happen fails as well. Otherwise a command that quietly did
    // nothing could pass in a row that names a path alone.
    for (const QString& c : changes)
        QVERIFY2(after.value(changedPath(c.section('=', 0, 0))) !=
                     before.value(changedPath(c.section('=', 0, 0))),
                 qPrintable(c + " did not change"));
}

// Configuration Big, whose class file is more than a pipe holds at once, so that its writer
// waits for the reader on the way.
bool withBig(const TempDataDir& dir)
{
    QByteArray big = scrambledFile({"V3 0", "Big"});
    // Two thousand records under names of their own, Class 0 to Class 1999.
    for (int k = 0; k < 2000; ++k)
        big += scrambledFile({"", "[Class " + QByteArray::number(k) + "]", "male a b 0",
                              "1 2 3 4 5 6 7 8 9 10", "1 2 3", "100 300 100  0  0", "1 2 3 4 5 6"});
    return dir.writeFile("big.class", big) &&
           kivoCli({"--data-dir", dir.path(), "import", dir.filePath("big.class"), "Big"}).code ==
               0;
}

// Writes a large export into a pipe and reads it here in the same thread, so the loop has to
// alternate between taking bytes and looking whether the program still runs. The bytes are
// measured by an export of the same configuration to standard output.
void TestCli::exportIntoANamedPipe()
{
    TempDataDir dir;
    QVERIFY(withBig(dir));
    const QByteArray exported = kivoCli({"--data-dir", dir.path(), "export", "Big", "-"}).outBytes;
    // A Linux pipe holds 64 KiB by default, so with more than twice that the writer has to stop
    // and wait for the reader on the way.
    QVERIFY(exported.size() > 128 * 1024);
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);

    // Has to be open before the program starts, since an export refuses a pipe that nobody reads
    // from.
    PipeReader reader(pipe);
    QVERIFY(reader.ok());
    kivotest::Running run(kivotest::cliProgram(),
                          {"--data-dir", dir.path(), "export", "Big", pipe});
    // Waits 10 ms just when the pipe was empty and otherwise reads on at once. The deadline ends
    // the loop if the program hangs.
    while (run.isRunning() && !run.deadline().hasExpired())
        if (!reader.drain())
            run.process().waitForFinished(10);
    const kivotest::RunResult r = run.finish();
    QVERIFY2(r.ended(), qPrintable("writing into the pipe: " + r.describe()));
    // The program may have written its last bytes after the loop's last read. They stay in the
    // pipe as long as this reader holds it open.
    reader.drain();
    QVERIFY2(r.code == 0, qPrintable(r.describe()));
    QCOMPARE(r.errBytes, QByteArray());
    QCOMPARE(reader.bytes.size(), exported.size());
    QVERIFY(reader.bytes == exported);
    struct stat st = {};
    // lstat looks at the path itself: it must still be a pipe and not a file moved into its place.
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestCli::exportIntoAPipeClosedEarly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named pipe") << "@PIPE"
                                << "@PIPE";
    QTest::newRow("standard output") << "-"
                                     << "(standard output)";
}

void TestCli::exportIntoAPipeClosedEarly()
{
    // The reader goes away while the export waits in the middle of its write: the message
    // gives the cause, not a count of bytes or an unknown error.
    QFETCH(QString, file);
    QFETCH(QString, shown);
    TempDataDir dir;
    QVERIFY(withBig(dir));
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    PipeReader reader(pipe);
    QVERIFY(reader.ok());
    kivotest::RunOptions options;
    // For -, the same pipe becomes the program's standard output. Both rows then break in the same
    // way and differ just in the name the message gives.
    if (file == "-")
        options.outputFile = pipe;
    kivotest::Running run(
        kivotest::cliProgram(),
        {"--data-dir", dir.path(), "export", "Big", QString(file).replace("@PIPE", pipe)}, options);
    // Nothing is read here, so the pipe fills up and the program stops inside a write. Closing the
    // reader earlier could come before the program has opened the pipe, and the failure would be
    // another one.
    while (run.isRunning() && !reader.full() && !run.deadline().hasExpired())
        run.process().waitForFinished(10);
    // The loop also ends when the program has ended or the time is up. In those cases the writer
    // was not caught in the middle, and the rest would prove nothing.
    QVERIFY2(reader.full(), "the export did not fill the pipe");
    reader.close();
    const kivotest::RunResult r = run.finish();
    QVERIFY2(r.ended(), qPrintable("after its reader went away: " + r.describe()));
    // A write into a pipe without readers raises SIGPIPE, which ends a program by default. Code 1
    // together with the message below shows that the program outlives the signal and reports the
    // failed write itself.
    QVERIFY2(r.code == 1, qPrintable(r.describe()));
    QCOMPARE(r.err, "kivo-cli: The class file " + QString(shown).replace("@PIPE", pipe) +
                        " cannot be written: Broken pipe\n");
}

void TestCli::editorTextWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("outStart");
    // For a wrong command line the editor gives 1, where kivo-cli gives 2, and its message stands
    // without a usage text.
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("version") << QStringList{"--version"}
                             << QByteArray("kivo " KIVO_VERSION_TESTED "\n") << 0 << QByteArray();
    QTest::newRow("help") << QStringList{"--help"} << QByteArray("Usage: ") << 0 << QByteArray();
    QTest::newRow("help after the data directory") << QStringList{"--data-dir", "somewhere", "-h"}
                                                   << QByteArray("Usage: ") << 0 << QByteArray();
    // A wrong command line is told before a window system is asked for, too.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray() << 1
                                    << QByteArray("kivo: Unknown option 'bogus'.\n");
    QTest::newRow("data directory without its value")
        << QStringList{"--data-dir"} << QByteArray() << 1
        << QByteArray("kivo: Missing value after '--data-dir'.\n");
}

void TestCli::editorTextWithoutDisplay()
{
    // The editor prints these without a window system, where making the application would
    // end the program.
    QFETCH(QStringList, args);
    QFETCH(QByteArray, outStart);
    // The editor is a program of its own whose path comes from the environment. A run without it
    // skips the test and does not fail.
    const QString editor = qEnvironmentVariable("KIVO_BIN");
    if (editor.isEmpty())
        QSKIP("KIVO_BIN names no editor to run");
    kivotest::RunOptions options;
    // Qt chooses its platform and display from these variables. Without them the editor has no
    // window system to fall back on, whatever desktop the test was started from.
    options.unset << "QT_QPA_PLATFORM"
                  << "DISPLAY"
                  << "WAYLAND_DISPLAY";
    const kivotest::RunResult run = kivotest::runProgram(editor, args, options);
    QVERIFY2(run.ended(), qPrintable(run.describe()));
    QFETCH(int, code);
    QFETCH(QByteArray, err);
    QCOMPARE(run.code, code);
    // Just the start of the output is fixed, but the whole of standard error is compared below, so
    // a warning about the missing display would fail the test too.
    QVERIFY2(run.outBytes.startsWith(outStart), run.outBytes.constData());
    QCOMPARE(run.errBytes, err);
}

KIVO_TEST_MAIN_CORE(TestCli)
#include "tst_cli.moc"
