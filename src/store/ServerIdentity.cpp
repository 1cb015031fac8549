/*
 * Reduces a connection URI to one comparable line of host, port and database, letting libpq do the
 * parsing, and gives an empty string when any step fails.
 */
#include "store/ServerIdentity.h"

#include "store/Libpq.h"
#include "store/ServerUri.h"

#include <QStringList>

namespace store {

namespace server {

QString identity(const QString& uri)
{
    QString ignored;
    if (!libpq::load(&ignored))
        return {};
    // The program's own pool_mode is no concern of libpq, nor of which server it is.
    QString rest;
    PoolMode mode = PoolMode::Direct;
    if (!splitPoolMode(uri, &rest, &mode, &ignored))
        return {};
    PQconninfoOption* parsed = pq().PQconninfoParse(rest.toUtf8().constData(), nullptr);
    if (!parsed)
        return {};
    QString host, port, database;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        const QLatin1String keyword(o->keyword);
        const QString value = o->val ? QString::fromUtf8(o->val) : QString();
        if (keyword == QLatin1String("host"))
            host = value;
        else if (keyword == QLatin1String("hostaddr") && host.isEmpty())
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            database = value;
    }
    pq().PQconninfoFree(parsed);
    return QStringLiteral("host=%1 port=%2 dbname=%3")
        .arg(host.isEmpty() ? QStringLiteral("localhost") : host,
             port.isEmpty() ? QStringLiteral("5432") : port, database);
}

} // namespace server

} // namespace store
