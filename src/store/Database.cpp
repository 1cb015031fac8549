#include "store/Database.h"
#include "app/MessageText.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>

namespace {

QAtomicInt g_counter;

QString nextName()
{
    return QStringLiteral("kivo-%1").arg(g_counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = store::describe(q.lastError());
        return false;
    }
    return true;
}

// SQLite says no more than "unable to open database file" when the folder cannot take the
// store's journal files; the message then names the folder.
QString explained(const QString& why, const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kivo-write-test-XXXXXX")));
    if (probe.open())
        return why;
    return QStringLiteral("%1 (the folder %2 cannot be written, and a store keeps its journal "
                          "files beside it)")
        .arg(why, msgtext::shown(QDir::toNativeSeparators(dir)));
}

} // namespace

namespace store {

int busyTimeoutMs()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("KIVO_BUSY_TIMEOUT_MS", &ok);
    return ok && v >= 0 ? v : 5000;
}

QString describe(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool createIfMissing(const QString& path, schema::Store which, QString* error)
{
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
            if (error)
                *error = QStringLiteral("The store %1 could not be created: %2")
                             .arg(msgtext::shown(QDir::toNativeSeparators(path)),
                                  turn.error() == QLockFile::LockFailedError
                                      ? QStringLiteral("another program kept creating it")
                                      : QStringLiteral("the folder %1 cannot be written")
                                            .arg(msgtext::shown(QDir::toNativeSeparators(
                                                QFileInfo(path).absolutePath()))));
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
                ok = exec(db, QStringLiteral("COMMIT"), &why);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (ok && !QFile::rename(temp, path)) {
        ok = false;
        why = QStringLiteral("it could not be moved into place");
    }
    if (!ok) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("The store %1 could not be created: %2")
                         .arg(msgtext::shown(QDir::toNativeSeparators(path)), explained(why, path));
    }
    return ok;
}

} // namespace store

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

std::unique_ptr<Connection> Connection::open(const QString& path, schema::Store which,
                                             QString* error)
{
    std::unique_ptr<Connection> c(new Connection);
    c->m_name = nextName();
    c->m_path = path;
    const QString shown = msgtext::shown(QDir::toNativeSeparators(path));
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The store %1 cannot be opened: %2").arg(shown, why);
        return std::unique_ptr<Connection>();
    };

    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return fail(QStringLiteral("it is not a file"));
    if (!info.isReadable())
        return fail(QStringLiteral("the file cannot be read (no permission)"));

    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(store::busyTimeoutMs()));
        if (!db.open())
            return fail(explained(store::describe(db.lastError()), path));

        // Look before touching anything: a file that is not one of our stores stays as it is.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return fail(explained(store::describe(q.lastError()), path));
        QStringList present;
        while (q.next())
            present.append(q.value(0).toString().toLower());
        q.finish();
        for (const schema::Table* t : schema::tables(which)) {
            if (!present.contains(t->name))
                return fail(present.isEmpty()
                                ? QStringLiteral("it is not a KIVO store (it holds no tables)")
                                : QStringLiteral("it is not a KIVO store (the table \"%1\" is "
                                                 "missing)")
                                      .arg(t->name));
        }
        // journal_mode answers with the mode in force; a read-only file keeps its own.
        exec(db, QStringLiteral("PRAGMA journal_mode = WAL"), nullptr);
        if (!exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), &why))
            return fail(why);
    }
    return c;
}

bool Connection::transaction(QString* error)
{
    QSqlDatabase d = db();
    return exec(d, QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool Connection::commit(QString* error)
{
    QSqlDatabase d = db();
    return exec(d, QStringLiteral("COMMIT"), error);
}

void Connection::rollback()
{
    QSqlDatabase d = db();
    exec(d, QStringLiteral("ROLLBACK"), nullptr);
}

ReadSnapshot::ReadSnapshot(Connection& connection) : m_connection(connection)
{
    QSqlDatabase db = connection.db();
    m_open = exec(db, QStringLiteral("BEGIN"), nullptr);
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_open)
        return;
    QSqlDatabase db = m_connection.db();
    // Nothing was written: ending the transaction either way only releases the snapshot.
    if (!exec(db, QStringLiteral("COMMIT"), nullptr))
        exec(db, QStringLiteral("ROLLBACK"), nullptr);
}
