#pragma once

#include "store/PgSupport.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QStringList>

#include <memory>
#include <utility>

struct pg_conn;
class QSocketNotifier;

namespace store {

// Qt's SQL interface on a libpq connection of the program's own. Qt's PostgreSQL driver
// prepares every statement with bound values under a name of its own, which a connection
// pooler hands to another server connection at the next transaction; here a statement is
// sent with its values in one message, unnamed, and keeps nothing on the server. Every table
// of the store is named with its schema as the statement goes out, so no connection needs a
// search path either.
class PgDriver final : public QSqlDriver
{
public:
    PgDriver();
    // The name of this driver among Qt's (QSqlDatabase::addDatabase), known once register()
    // ran.
    static QString driverName();
    static void registerDriver();

    // The qualifier's tables are named with its schema from now on.
    void setQualifier(pg::Qualifier qualifier) { m_qualifier = std::move(qualifier); }
    ~PgDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host,
              int port, const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QVariant handle() const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    bool subscribeToNotification(const QString& name) override;
    bool unsubscribeFromNotification(const QString& name) override;
    QStringList subscribedToNotifications() const override { return m_channels; }

    pg_conn* connection() const { return m_conn; }
    const pg::Qualifier& qualifier() const { return m_qualifier; }
    // The statement as the server takes it: $1, $2, ... for the `?` and the store's tables
    // with their schema; *count receives the number of parameters.
    QByteArray serverSql(const QString& sql, int* count) const;
    // Tells the notifications that came with the last answer.
    void deliverNotifications();

private:
    bool run(const char* sql);

    pg::Qualifier m_qualifier;
    pg_conn* m_conn = nullptr;
    QStringList m_channels;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace store
