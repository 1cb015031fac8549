#include "store/FileBackend.h"
#include "base/MessageText.h"

#include "store/Database.h"
#include "store/SqliteHandle.h"

#include <QDir>
#include <QSqlQuery>
#include <QTimer>

#include <optional>

#include <QCoreApplication>
#include <pwd.h>
#include <unistd.h>

namespace store {

namespace {
// How often a watched file's data version is looked at: a change shows within it.
constexpr int kWatchIntervalMs = 400;
} // namespace

FileBackend::FileBackend(const QString& connectionName, const QString& path, schema::Store store)
    : Backend(connectionName, path, store)
{
}

std::unique_ptr<Statement> FileBackend::statement(const QString& sql, Statement::Read) const
{
    // SQLite's steps read a row at a time whatever the read.
    QString why;
    sqlite3* handle = sqliteHandle(database(), &why);
    if (!handle)
        return failedStatement(why);
    return std::make_unique<SqliteStatement>(handle, sql);
}

std::unique_ptr<RowWriter> FileBackend::rowWriter(const QString& table,
                                                  const QStringList& columns) const
{
    QString why;
    sqlite3* handle = sqliteHandle(database(), &why);
    if (!handle)
        return failedRowWriter(why);
    return std::make_unique<SqliteRowWriter>(handle, table, columns);
}

bool FileBackend::beginWrite(QString* error)
{
    QSqlDatabase db = connected();
    return exec(db, QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool FileBackend::commit(QString* error)
{
    QSqlDatabase db = connected();
    if (exec(db, QStringLiteral("COMMIT"), error))
        return true;
    // A refused commit (a deferred key, a lock) leaves the transaction open in SQLite.
    execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    return false;
}

void FileBackend::rollback()
{
    QSqlDatabase db = connected();
    execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
}

bool FileBackend::beginRead()
{
    QSqlDatabase db = connected();
    QString ignored;
    return exec(db, QStringLiteral("BEGIN"), &ignored);
}

void FileBackend::endRead()
{
    QSqlDatabase db = connected();
    // Nothing was written: ending the transaction either way only releases the snapshot.
    QString ignored;
    if (!exec(db, QStringLiteral("COMMIT"), &ignored))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
}

FileReader::FileReader() : m_file(std::make_unique<SqliteFile>()) {}

FileReader::~FileReader() = default;

void FileReader::close()
{
    m_file->close();
    m_alonePath.clear();
}

std::unique_ptr<Statement> FileReader::statement(const QString& sql) const
{
    if (!m_file->handle())
        return Backend::failedStatement(
            QCoreApplication::translate("store::FileBackend", "the store is not open"));
    return std::make_unique<SqliteStatement>(m_file->handle(), sql);
}

bool FileBackend::followClasses(QObject* context, std::function<void()> changed, QString* error)
{
    // SQLite tells no one of a change, but a connection's data version moves with every
    // commit of another connection: cheap enough to look at a few times a second.
    // By the connection's name: the window may outlive the connection.
    auto version = [name = m_name]() -> std::optional<qint64> {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen())
            return std::nullopt;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    };
    const std::optional<qint64> first = version();
    if (!first) {
        *error = QCoreApplication::translate("store::FileBackend",
                                             "the store's data version cannot be read");
        return false;
    }
    auto* timer = new QTimer(context);
    timer->setInterval(kWatchIntervalMs);
    QObject::connect(timer, &QTimer::timeout, context,
                     [version, changed = std::move(changed), last = *first]() mutable {
                         const std::optional<qint64> now = version();
                         if (!now || *now == last)
                             return;
                         last = *now;
                         changed();
                     });
    timer->start();
    return true;
}

QString FileBackend::user() const
{
    // The account's own name first: the environment is the caller's to set.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString name = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return name.isEmpty() ? QString::number(::geteuid()) : name;
}

QString FileBackend::shown() const
{
    return base::msgtext::shown(QDir::toNativeSeparators(m_location));
}

} // namespace store
