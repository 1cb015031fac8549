#pragma once

#include "store/Backend.h"

namespace store {

// A store in a schema of a PostgreSQL server (store::server): statements with libpq on Qt's
// own connection, bulk rows by COPY FROM STDIN, the write lock a lock of the store's own, the
// server's notices, and a connection made again after it was lost.
class ServerBackend final : public Backend
{
public:
    // Opens the Qt connection of that name on the URI and the store's schema there, making
    // it when it is missing. Null, with "The store ... cannot be opened:" and the reason.
    static std::unique_ptr<ServerBackend> open(const QString& connectionName, const QString& uri,
                                               schema::Store store, QString* error);
    // On a Qt connection opened elsewhere, which it never makes again.
    explicit ServerBackend(const QString& connectionName);

    QSqlDatabase connected() const override;

    std::unique_ptr<Statement> statement(const QString& sql, Statement::Read read) const override;
    std::unique_ptr<RowWriter> rowWriter(const QString& table,
                                         const QStringList& columns) const override;

    bool beginWrite(QString* error) override;
    bool commit(QString* error) override;
    void rollback() override;
    bool beginRead() override;
    void endRead() override;

    // The server's "C" compares the bytes; text cannot hold a NUL there.
    QString exactCollation() const override { return QStringLiteral("\"C\""); }
    bool takesNul() const override { return false; }

    QString shown() const override;
    QString file() const override { return {}; }

    bool runTogether(const QList<Together>& statements, QList<TogetherAnswer>* answers,
                     QString* error) const override;

    bool recordsCommandIds() const override;
    CutOff settleCutOff(const QString& commandId, qint64* change, QString* why) const override;

    QString user() const override;
    QString keepingIds() const override { return QStringLiteral(" OVERRIDING SYSTEM VALUE"); }

    QString lostConnection() const override;
    bool lostBy(const QSqlError& error) const override;
    bool followChanges(QObject* context, std::function<void()> changed, QString* error) override;
    // The server's notice of a change comes for the configurations and their classes alike;
    // through a connection pooler there is none (changesNotFollowed says why).
    bool followClasses(QObject* context, std::function<void()> changed, QString* error) override
    {
        if (!changesNotFollowed().isEmpty())
            return true;
        return followChanges(context, std::move(changed), error);
    }
    QString changesNotFollowed() const override;

private:
    ServerBackend(const QString& connectionName, const QString& uri, schema::Store store);

    bool m_reconnects = true;       // the connection is this backend's own
    mutable int m_transactions = 0; // transactions of this backend open on the server
    bool m_following = false;       // listening on the channel of the changes
    bool m_commandIds = false;      // the journal keeps each change's command id
    mutable QString m_lost;         // why the last reconnection failed
};

} // namespace store
