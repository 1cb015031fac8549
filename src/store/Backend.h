#pragma once

#include "store/Schema.h"
#include "store/Statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QSqlError;

namespace store {

// What a store does its own way, behind one interface: a SQLite file (FileBackend) or a
// schema on a PostgreSQL server (ServerBackend). Every connection holds one, made when it
// opens, and everything above the store layer asks it rather than which one it is.
class Backend
{
public:
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The Qt handle as it stands.
    QSqlDatabase database() const;
    // The Qt handle, made again first when it was lost and no transaction of this backend
    // is open, so that the command after a lost connection works; inside a transaction it is
    // not, and what follows fails instead of landing outside it. A file is never lost.
    virtual QSqlDatabase connected() const { return database(); }

    // A statement on the Qt handle as it stands, in this backend's client library.
    virtual std::unique_ptr<Statement> statement(const QString& sql,
                                                 Statement::Read read) const = 0;
    // The bulk writer of a table's rows (the names come from the schema).
    virtual std::unique_ptr<RowWriter> rowWriter(const QString& table,
                                                 const QStringList& columns) const = 0;

    // The transactions of WriteTransaction and ReadSnapshot. beginWrite() takes the store's
    // write lock at once; commit() lands it or rolls it back and says why; rollback() ends a
    // write transaction that did not commit. beginRead() is false inside a transaction
    // already begun, and then endRead() is not called.
    virtual bool beginWrite(QString* error) = 0;
    virtual bool commit(QString* error) = 0;
    virtual void rollback() = 0;
    virtual bool beginRead() = 0;
    virtual void endRead() = 0;

    // The collation under which text compares by its bytes alone, for `collate` in SQL.
    virtual QString exactCollation() const = 0;
    // Whether text may hold the NUL character.
    virtual bool takesNul() const = 0;

    // "the store FILE" or "the store SCHEMA on URI", for messages.
    virtual QString shown() const = 0;
    // The file of this machine that holds the store, which nothing may overwrite; empty when
    // the store is not a file.
    virtual QString file() const = 0;

    // Empty while the connection stands (always, for a file); otherwise why it does not:
    // lost, and when making it again failed, why that failed.
    virtual QString lostConnection() const = 0;
    // True when a failed statement's error says the connection went under it.
    virtual bool lostBy(const QSqlError& error) const = 0;

    // Calls changed for every change of the configurations that another program announces,
    // also once a lost connection has been made again, while context lives. A file announces
    // nothing: true, and changed is never called. False, saying why, when the store refuses.
    virtual bool followChanges(QObject* context, std::function<void()> changed, QString* error) = 0;
    // The same for every change of the classes, for a window that shows them: a server
    // announces them as it does the configurations, a file is watched for what other
    // connections commit to it (its data version, looked at a few times a second).
    virtual bool followClasses(QObject* context, std::function<void()> changed, QString* error) = 0;
    // Why changes are not followed on this store by design (a server reached through a
    // connection pooler, which keeps no connection the program's to listen on); empty when they
    // are.
    virtual QString changesNotFollowed() const { return {}; }

    // Statements sent together and answered together, in one round trip, outside any open
    // transaction (those that need one begin and commit it among them). Each answer holds whether
    // its statement ran, why not, the first value of its first row and the rows it changed; a
    // statement after one that failed does not run. False when the backend sends statements one
    // at a time (a file, where a round trip costs nothing) or a transaction is open: the caller
    // then runs them its own way.
    struct Together
    {
        QString sql; // with `?` for the values
        QVariantList values;
    };
    struct TogetherAnswer
    {
        bool ok = false;
        QString error;
        QVariant first;
        qint64 changes = 0;
    };
    virtual bool runTogether(const QList<Together>& statements, QList<TogetherAnswer>* answers,
                             QString* error) const
    {
        Q_UNUSED(statements);
        Q_UNUSED(answers);
        Q_UNUSED(error);
        return false;
    }

    // Who a change is recorded as in the journal: the user of this machine; on a server its
    // role, which the server writes itself.
    virtual QString user() const = 0;
    // What an INSERT says, before its rows, to give them ids of their own (a row brought back
    // under the id it had): nothing for a file; a server's identity column must be told.
    virtual QString keepingIds() const = 0;

    // The change journal's state of this connection (store::journal): the command that names
    // the writes, the change the open transaction records, the last one that landed.
    struct JournalState
    {
        QString command;
        QString configuration;
        qint64 reverts = 0;
        qint64 pending = 0; // recorded by the open transaction
        qint64 last = 0;    // landed last
        bool inWrite = false;
        int mayPrune = -1; // unknown yet
        // The id this program gave the open write's change, written with it in the journal, so
        // that a COMMIT whose answer never came can be looked up; empty where the journal keeps
        // none (a file, a server store without the column).
        QString commandId;
    };
    JournalState& journal() const { return m_journal; }

    // Whether the journal keeps the id of each change's command (journal.command_id): a server
    // store's does once it is made or upgraded by a program that knows it. A file's commit
    // cannot be cut off from its answer, and keeps none.
    virtual bool recordsCommandIds() const { return false; }

    // What became of a write whose connection broke after its COMMIT was sent and before the
    // answer came: the connection is made again and the change's command id looked up, under
    // the store's write lock, so a transaction still alive on the server has ended first.
    // *change receives the change's id when it landed; *why, for Unknown, why it cannot be told.
    enum class CutOff
    {
        Landed,
        NotLanded,
        Unknown
    };
    virtual CutOff settleCutOff(const QString& commandId, qint64* change, QString* why) const
    {
        Q_UNUSED(commandId);
        Q_UNUSED(change);
        *why = QStringLiteral("the store keeps no id of its changes");
        return CutOff::Unknown;
    }

    // A statement or a writer that cannot run, and says why.
    static std::unique_ptr<Statement> failedStatement(const QString& why);
    static std::unique_ptr<RowWriter> failedRowWriter(const QString& why);

protected:
    // The Qt connection of that name, of the store at the location.
    Backend(const QString& connectionName, const QString& location, schema::Store store);

    // For the statements a backend runs through Qt's driver.
    static bool exec(QSqlDatabase& db, const QString& sql, QString* error);
    static void execIgnoringFailure(QSqlDatabase& db, const QString& sql);

    QString m_name;
    QString m_location;
    schema::Store m_store;
    mutable JournalState m_journal;
};

// The backend of a Qt connection opened elsewhere on Qt's SQLite or PostgreSQL driver, on
// tables of the caller's own: it makes no lost connection again. Null, with *error saying
// why, on any other driver or a closed connection.
std::unique_ptr<Backend> backendOf(const QSqlDatabase& db, QString* error);

} // namespace store
