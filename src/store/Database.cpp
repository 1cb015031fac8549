#include "store/Database.h"
#include "base/FileWriter.h"
#include "base/MessageText.h"

#include "store/FileBackend.h"
#include "store/Journal.h"
#include "store/Migrations.h"
#include "store/ServerBackend.h"
#include "store/ServerStore.h"
#include "store/SqliteHandle.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

namespace store {

namespace {

QAtomicInt g_counter;

QString nextName()
{
    return QStringLiteral("kivo-%1").arg(g_counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    Q_ASSERT(error);
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = store::describe(q.lastError());
        return false;
    }
    return true;
}

// For the statements whose failure changes nothing the caller would do.
void execIgnoringFailure(QSqlDatabase& db, const QString& sql)
{
    QString ignored;
    exec(db, sql, &ignored);
}

// SQLite says no more than "unable to open database file" when the folder cannot take the
// store's journal files; the message then names the folder.
QString explained(const QString& why, const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kivo-write-test-XXXXXX")));
    if (probe.open())
        return why;
    return QCoreApplication::translate(
               "store::Database",
               "%1 (the folder %2 cannot be written, and a store keeps its journal "
               "files beside it)")
        .arg(why, base::msgtext::shown(QDir::toNativeSeparators(dir)));
}

QString shownPath(const QString& path)
{
    return base::msgtext::shown(QDir::toNativeSeparators(path));
}

// The version a store records: the stores of the first version carry 0.
bool storedVersion(QSqlDatabase& db, int* version, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        *error = store::describe(q.lastError());
        return false;
    }
    const int v = q.value(0).toInt();
    *version = v == 0 ? 1 : v;
    return true;
}

// A copy of the store as it is now, whole, beside it under backupPath(), or under the next
// free name when that is taken: an earlier copy is never replaced. The file writer has it
// written under another name and moves it into place once complete and on the disk, so an
// interrupted copy never stands under the name of a whole one. *kept receives the name taken.
bool keepCopy(const QString& path, int version, QString* kept, QString* error)
{
    base::FileWriter copy(store::backupPath(path, version), base::FileWriter::Purpose::Copy,
                          {QCoreApplication::translate("store::Database", "a copy of the store"),
                           QCoreApplication::translate("store::Database", "a copy"),
                           &base::msgtext::shownPath});
    copy.protect(
        store::storeFiles(path, QCoreApplication::translate("store::Database", "the store")));
    QString why;
    bool ok = copy.open(&why);
    if (ok) {
        const QString name = nextName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            // Not opened read-only, though it writes nothing to the store: on a read-only
            // connection VACUUM INTO loses count of a table's computed columns and fails.
            db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(store::busyTimeoutMs()));
            if (!db.open()) {
                ok = false;
                why = store::describe(db.lastError());
            } else {
                // A reader of its own sees the store as the upgrade's write lock holds it:
                // VACUUM INTO cannot run inside the upgrade's transaction. It fills the
                // writer's new, empty file, which it takes as its own.
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(copy.newFilePath());
                ok = q.exec();
                if (!ok)
                    why = store::describe(q.lastError());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (ok) {
        switch (copy.commit(&why)) {
        case base::FileWriter::Result::Done:
            *kept = copy.path();
            return true;
        case base::FileWriter::Result::Kept:
            break;
        case base::FileWriter::Result::Unsynced:
            *error =
                QCoreApplication::translate("store::Database", "the copy %1 was written, but %2")
                    .arg(shownPath(copy.path()), why);
            return false;
        }
    }
    copy.cancel();
    *error = QCoreApplication::translate("store::Database", "the copy %1 could not be made: %2")
                 .arg(shownPath(copy.path()), explained(why, path));
    return false;
}

// Brings an open store of an older version to the current one in one transaction, after
// keeping a copy of it. Another program may have upgraded it since it was inspected; then
// there is nothing left to do.
bool runUpgrade(Connection& c, schema::Store which, QString* kept, QString* error)
{
    QSqlDatabase db = c.db();
    const int target = store::currentVersion();
    WriteTransaction tx(c);
    if (!tx.begin(error))
        return false;
    int version = 0;
    if (!storedVersion(db, &version, error))
        return false;
    if (version == target)
        return tx.commit(error);
    if (version > target) {
        *error =
            QCoreApplication::translate(
                "store::Database", "another program has made it a store of version %1 meanwhile")
                .arg(version);
        return false;
    }
    if (!keepCopy(c.path(), version, kept, error))
        return false;
    for (const store::Migration& m : store::migrations()) {
        if (m.version <= version)
            continue;
        QString why;
        if (!m.run(db, which, &why)) {
            *error = QCoreApplication::translate("store::Database",
                                                 "the step to version %1 (%2) failed: %3")
                         .arg(m.version)
                         .arg(m.shownWhat(), why);
            return false;
        }
    }
    if (!exec(db, QStringLiteral("PRAGMA user_version = %1").arg(target), error))
        return false;
    return tx.commit(error);
}

bool upgrade(Connection& c, schema::Store which, int from, QString* kept, QString* error)
{
    QSqlDatabase db = c.db();
    QString why;
    // Tables are rebuilt with foreign keys off (the pragma does nothing inside a
    // transaction); renaming a table out of the way must not rewrite the references of the
    // tables that point at it.
    bool ok = exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"), &why) &&
              exec(db, QStringLiteral("PRAGMA legacy_alter_table = ON"), &why) &&
              runUpgrade(c, which, kept, &why);
    execIgnoringFailure(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    if (!ok)
        *error =
            QCoreApplication::translate(
                "store::Database", "The store %1 cannot be upgraded from version %2 to version %3: "
                                   "%4. It was left as it was.")
                .arg(shownPath(c.path()))
                .arg(from)
                .arg(store::currentVersion())
                .arg(why);
    return ok;
}

// What a read-only look at a file found: its version, or why it is not a store this
// program can open (a finding about the file, or a failure to read it).
struct Shape
{
    int version = 0;
    QString why;
    bool finding = false;
    QString mismatch; // why the tables are not those of the version recorded
};

// The read-only look runs on the SQLite C API: it is made before every open, and Qt's
// driver (a plugin to load, a QVariant for every value) would cost more than the look.
// The look itself, on a handle already open.
Shape readShapeOf(sqlite3* db, schema::Store which)
{
    Shape shape;
    const auto found = [&](const QString& why) {
        shape.why = why;
        shape.finding = true;
    };
    const auto failed = [&] {
        // SQLITE_NOTADB: the file is something else altogether.
        if ((sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB)
            found(QCoreApplication::translate("store::Database", "it is not an SQLite database"));
        else
            shape.why = db ? QString::fromUtf8(sqlite3_errmsg(db)).trimmed()
                           : QCoreApplication::translate("store::Database", "out of memory");
    };
    [&] {
        // Every table, index and view by name, each table with the statement that made it.
        store::StoreText text;
        QStringList present;
        {
            store::SqliteStatement q(db, QStringLiteral("SELECT type, lower(name), sql FROM "
                                                        "sqlite_master"));
            if (!q.isValid())
                return failed();
            store::SqliteStatement::Step step;
            while ((step = q.step()) == store::SqliteStatement::Step::Row) {
                const QString type = q.text(0);
                const QString name = q.text(1);
                if (type == QLatin1String("table")) {
                    present.append(name);
                    text.tables.insert(name, q.text(2));
                } else if (type == QLatin1String("index")) {
                    text.indexes.insert(name);
                }
                if (type != QLatin1String("trigger"))
                    text.names.insert(name);
            }
            if (step == store::SqliteStatement::Step::Error)
                return failed();
        }
        for (const schema::Table* t : schema::tables(which))
            if (!present.contains(t->name))
                return found(
                    present.isEmpty()
                        ? QCoreApplication::translate("store::Database", "it holds no tables")
                        : QCoreApplication::translate("store::Database",
                                                      "the table \"%1\" is missing")
                              .arg(t->name));

        int stored = 0;
        {
            store::SqliteStatement q(db, QStringLiteral("PRAGMA user_version"));
            if (!q.isValid() || q.step() != store::SqliteStatement::Step::Row)
                return failed();
            stored = int(q.int64(0));
        }
        if (stored < 0)
            return found(
                QCoreApplication::translate("store::Database", "its version %1 is none of KIVO's")
                    .arg(stored));
        shape.version = stored == 0 ? 1 : stored;
        // A store of a later program may have columns this one has never heard of.
        if (shape.version > store::currentVersion())
            return;

        store::SqliteStatement q(db,
                                 QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"));
        if (!q.isValid())
            return failed();
        for (const schema::Table* t : schema::tables(which)) {
            q.bindText(1, t->name);
            QStringList columns;
            store::SqliteStatement::Step step;
            while ((step = q.step()) == store::SqliteStatement::Step::Row)
                columns.append(q.text(0));
            if (step == store::SqliteStatement::Step::Error)
                return failed();
            QStringList expected = store::columnsAt(*t, shape.version);
            expected << QStringLiteral("id");
            for (const QString& c : expected)
                if (!columns.contains(c))
                    return found(QCoreApplication::translate(
                                     "store::Database", "the table \"%1\" has no column \"%2\"")
                                     .arg(t->name, c));
            text.columns.insert(t->name, columns);
        }
        shape.mismatch = store::versionMismatch(text, which, shape.version);
    }();
    return shape;
}

// The handle is opened read-only for the look alone, so SQLite need not lock it on every call.
bool openToLook(const QString& uri, SqliteFile* file, Shape* shape)
{
    QString why;
    if (file->open(uri.toUtf8(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                   &why))
        return true;
    // SQLITE_NOTADB: the file is something else altogether.
    if (file->handle() && (sqlite3_errcode(file->handle()) & 0xff) == SQLITE_NOTADB) {
        shape->why = QCoreApplication::translate("store::Database", "it is not an SQLite database");
        shape->finding = true;
    } else {
        shape->why = why;
    }
    file->close();
    return false;
}

Shape readShape(const QString& uri, schema::Store which)
{
    SqliteFile file;
    Shape shape;
    if (openToLook(uri, &file, &shape))
        shape = readShapeOf(file.handle(), which);
    return shape;
}

// The file's URI for a read-only look, and the same as immutable.
QString lookUri(const QFileInfo& info)
{
    return QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=ro");
}

} // namespace

int busyTimeoutMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("KIVO_BUSY_TIMEOUT_MS", &ok);
    return ok && v >= 0 ? v : 5000;
}

QString describe(const QSqlError& e)
{
    const QString refused = server::constraintText(e.nativeErrorCode(), e.databaseText());
    if (!refused.isEmpty())
        return refused;
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    // Qt says nothing of a statement on a closed connection; only a server's connection is
    // ever closed under a command, when it was lost and could not be made again.
    if (t.isEmpty())
        return server::lostConnection(QString());
    return server::plainConnectionError(t);
}

QString backupPath(const QString& path, int version)
{
    return path + QStringLiteral(".v%1.bak").arg(version);
}

base::ProtectedFiles storeFiles(const QString& path, const QString& what)
{
    base::ProtectedFiles files{{path, what}};
    for (const char* journal : {"-wal", "-shm", "-journal"})
        files.append(
            {path + QLatin1String(journal),
             QCoreApplication::translate("store::Database", "a journal file of %1").arg(what)});
    return files;
}

bool createIfMissing(const QString& path, schema::Store which, QString* error)
{
    Q_ASSERT(error);
    if (QFileInfo::exists(path))
        return true;
    // Programs started at the same moment on an empty folder take turns: otherwise one
    // removes or moves into place the half-built store of another, and an empty file stays
    // behind that no later start will touch. A lock left by a killed program is stale and
    // taken over.
    QLockFile turn(path + QStringLiteral(".lock"));
    // A program killed before it wrote its name into the lock leaves a lock that only its
    // age shows to be stale; creating a store takes a fraction of this.
    turn.setStaleLockTime(3000);
    QElapsedTimer waited;
    waited.start();
    while (!turn.tryLock(0)) {
        // The store appears only once it is whole, so the waiting ends when it does.
        if (turn.error() == QLockFile::LockFailedError && QFileInfo::exists(path))
            return true;
        if (turn.error() != QLockFile::LockFailedError || waited.elapsed() > 10000) {
            *error = QCoreApplication::translate("store::Database",
                                                 "The store %1 could not be created: %2")
                         .arg(shownPath(path),
                              turn.error() == QLockFile::LockFailedError
                                  ? QCoreApplication::translate("store::Database",
                                                                "another program kept creating it")
                                  : QCoreApplication::translate("store::Database",
                                                                "the folder %1 cannot be written")
                                        .arg(shownPath(QFileInfo(path).absolutePath())));
            return false;
        }
        QThread::msleep(5);
    }
    if (QFileInfo::exists(path))
        return true; // made by another program while this one waited
    // Build the store beside its final name and move it into place when it is complete,
    // so an interrupted start never leaves half a store behind.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    bool ok = true;
    QString why;
    {
        const QString name = nextName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(temp);
            if (!db.open()) {
                ok = false;
                why = describe(db.lastError());
            }
            if (ok)
                ok = exec(db, QStringLiteral("BEGIN"), &why);
            for (const QString& s : schema::createStatements(which))
                if (ok)
                    ok = exec(db, s, &why);
            for (const QString& s : schema::defaultRowStatements(which))
                if (ok)
                    ok = exec(db, s, &why);
            if (ok)
                ok = exec(db, QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()),
                          &why);
            if (ok)
                ok = exec(db, QStringLiteral("COMMIT"), &why);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (ok && !QFile::rename(temp, path)) {
        ok = false;
        why = QCoreApplication::translate("store::Database", "it could not be moved into place");
    }
    if (!ok) {
        QFile::remove(temp);
        *error =
            QCoreApplication::translate("store::Database", "The store %1 could not be created: %2")
                .arg(shownPath(path), explained(why, path));
    }
    return ok;
}

namespace {

QString cannotOpen(const QString& path, const QString& why)
{
    return QCoreApplication::translate("store::Database", "The store %1 cannot be opened: %2")
        .arg(shownPath(path), why);
}

bool fileFound(const QFileInfo& info, const QString& path, QString* error)
{
    if (!info.exists())
        *error = cannotOpen(
            path, QCoreApplication::translate("store::Database", "the file does not exist"));
    else if (!info.isFile())
        *error =
            cannotOpen(path, QCoreApplication::translate("store::Database", "it is not a file"));
    else if (!info.isReadable())
        *error =
            cannotOpen(path, QCoreApplication::translate(
                                 "store::Database", "the file cannot be read (no permission)"));
    else
        return true;
    return false;
}

bool shapeJudged(const Shape& shape, const QString& path, int* version, QString* error)
{
    if (!shape.why.isEmpty()) {
        *error = cannotOpen(path, shape.finding
                                      ? QCoreApplication::translate("store::Database",
                                                                    "it is not a KIVO store (%1)")
                                            .arg(shape.why)
                                      : explained(shape.why, path));
        return false;
    }
    *version = shape.version;
    // An upgrade would start from the step after the version recorded, and a step that does
    // not find what it changes fails or changes the wrong thing.
    if (!shape.mismatch.isEmpty()) {
        *error = cannotOpen(path, QCoreApplication::translate(
                                      "store::Database",
                                      "%1; a store whose version does not match its tables is not "
                                      "upgraded. It was left unchanged.")
                                      .arg(shape.mismatch));
        return false;
    }
    if (shape.version > currentVersion()) {
        *error =
            cannotOpen(path, QCoreApplication::translate(
                                 "store::Database",
                                 "it was made by a newer KIVO: it is a store of version %1, and "
                                 "this program knows the versions up to %2. It was left "
                                 "unchanged.")
                                 .arg(shape.version)
                                 .arg(currentVersion()));
        return false;
    }
    return true;
}

} // namespace

bool inspect(const QString& path, schema::Store which, int* version, QString* error)
{
    Q_ASSERT(version && error);
    const QFileInfo info(path);
    if (!fileFound(info, path, error))
        return false;

    // Only SQLite opens the file: closing a descriptor of our own on it would drop the locks
    // that this program's open connections hold on it. Without a -wal file the file holds
    // everything, and read as immutable SQLite leaves no -wal or -shm file behind, as any
    // read-only reader of a store in WAL mode would. Should the immutable read fail (the
    // file being written this moment), a plain read-only one looks again.
    const QString base = lookUri(info);
    QStringList uris{base};
    if (!QFileInfo::exists(path + QStringLiteral("-wal")))
        uris.prepend(base + QStringLiteral("&immutable=1"));
    Shape shape;
    for (const QString& uri : uris) {
        shape = readShape(uri, which);
        if (shape.finding || shape.why.isEmpty())
            break;
    }
    return shapeJudged(shape, path, version, error);
}

bool FileReader::open(const QString& path, schema::Store which, int* version, QString* error)
{
    Q_ASSERT(version && error && !m_file->handle());
    const QFileInfo info(path);
    if (!fileFound(info, path, error))
        return false;
    // Without a -wal file no other program has the store open, and the file holds
    // everything: the look and the reading share one immutable read-only handle, which
    // leaves no -wal or -shm file behind. Otherwise, or should that read fail (the file
    // being written this moment), the file is looked at read-only first, and then opened as
    // a connection does, so that what other programs have committed is read.
    m_alonePath.clear();
    if (!QFileInfo::exists(path + QStringLiteral("-wal"))) {
        Shape shape;
        if (openToLook(lookUri(info) + QStringLiteral("&immutable=1"), m_file.get(), &shape))
            shape = readShapeOf(m_file->handle(), which);
        if (shape.finding || shape.why.isEmpty()) {
            if (shapeJudged(shape, path, version, error)) {
                m_alonePath = path;
                m_aloneSize = info.size();
                m_aloneModified = info.fileTime(QFileDevice::FileModificationTime);
                return true;
            }
            m_file->close();
            return false;
        }
        m_file->close();
    }
    if (!inspect(path, which, version, error))
        return false;
    QString why;
    if (m_file->open(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &why))
        return true;
    m_file->close();
    *error = cannotOpen(path, why);
    return false;
}

bool FileReader::stillAlone() const
{
    if (m_alonePath.isEmpty())
        return true;
    // A writer that came meanwhile made a -wal file, and what it moved into the file since
    // changed its size or time; either way the immutable read cannot be trusted.
    const QFileInfo now(m_alonePath);
    return !QFileInfo::exists(m_alonePath + QStringLiteral("-wal")) && now.size() == m_aloneSize &&
           now.fileTime(QFileDevice::FileModificationTime) == m_aloneModified;
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<store::Statement> Connection::statement(const QString& sql,
                                                        store::Statement::Read read) const
{
    db();
    return m_backend->statement(sql, read);
}

std::unique_ptr<store::RowWriter> Connection::rowWriter(const QString& table,
                                                        const QStringList& columns) const
{
    db();
    return m_backend->rowWriter(table, columns);
}

std::unique_ptr<Connection> Connection::open(const QString& path, schema::Store which,
                                             QString* error, int inspected)
{
    Q_ASSERT(error);
    if (store::server::isServer(path)) {
        std::unique_ptr<Connection> c(new Connection);
        c->m_name = nextName();
        c->m_path = path;
        c->m_store = which;
        c->m_backend = store::ServerBackend::open(c->m_name, path, which, error);
        return c->m_backend ? std::move(c) : nullptr;
    }
    // Nothing writes to the file before it has been seen to be a store this program knows.
    // An upgrade reads the version again in its own transaction.
    int version = inspected;
    if (version == 0 && !store::inspect(path, which, &version, error))
        return nullptr;

    std::unique_ptr<Connection> c(new Connection);
    c->m_name = nextName();
    c->m_path = path;
    c->m_store = which;
    c->m_backend = std::make_unique<store::FileBackend>(c->m_name, path, which);
    const auto fail = [&](const QString& why) {
        *error = QCoreApplication::translate("store::Database", "The store %1 cannot be opened: %2")
                     .arg(shownPath(path), why);
        return nullptr;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(store::busyTimeoutMs()));
        if (!db.open())
            return fail(explained(store::describe(db.lastError()), path));
        // journal_mode answers with the mode in force; a read-only file keeps its own.
        execIgnoringFailure(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        // SQLite opens the file at the first read: a folder that cannot take the journal
        // files shows here, not at the first command.
        QString why;
        if (!exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &why))
            return fail(explained(why, path));
    }
    if (version < store::currentVersion()) {
        QString kept;
        if (!upgrade(*c, which, version, &kept, error))
            return nullptr;
        // Another program may have upgraded it meanwhile; then no copy was made here.
        if (!kept.isEmpty())
            c->m_upgradeNote =
                QCoreApplication::translate("store::Database",
                                            "The store %1 was upgraded from version %2 to "
                                            "version %3; the store as it was is kept in %4.")
                    .arg(shownPath(path))
                    .arg(version)
                    .arg(store::currentVersion())
                    .arg(shownPath(kept));
    }
    {
        QSqlDatabase db = c->db();
        QString why;
        if (!exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), &why))
            return fail(why);
    }
    return c;
}

WriteTransaction::WriteTransaction(Connection& connection) : m_connection(connection) {}

WriteTransaction::~WriteTransaction()
{
    if (m_open) {
        m_connection.m_backend->rollback();
        store::journal::afterCommit(m_connection, false);
    }
}

bool WriteTransaction::begin(QString* error)
{
    Q_ASSERT(error);
    Q_ASSERT(!m_open);
    m_open = m_connection.m_backend->beginWrite(error);
    if (m_open)
        store::journal::began(m_connection);
    return m_open;
}

bool WriteTransaction::commit(QString* error)
{
    Q_ASSERT(error);
    if (!m_open) {
        *error = QCoreApplication::translate("store::Database", "no transaction is open");
        return false;
    }
    m_open = false;
    if (!store::journal::beforeCommit(m_connection, error)) {
        m_connection.m_backend->rollback();
        store::journal::afterCommit(m_connection, false);
        return false;
    }
    const bool landed = m_connection.m_backend->commit(error);
    store::journal::afterCommit(m_connection, landed);
    return landed;
}

ReadSnapshot::ReadSnapshot(Connection& connection) : m_connection(connection)
{
    m_open = connection.m_backend->beginRead();
}

ReadSnapshot::~ReadSnapshot()
{
    if (m_open)
        m_connection.m_backend->endRead();
}

} // namespace store
