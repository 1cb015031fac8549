#include "store/ServerUri.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace store {

namespace server {
namespace {

// A URI split where libpq looks for the user: the part before the first '/', and the rest.
struct UriParts
{
    QString hosts; // the user and the hosts, after the scheme
    QString rest;  // the database and the parameters
};

UriParts uriParts(const QString& uri)
{
    const qsizetype start = uri.indexOf(QLatin1String("://")) + 3;
    const qsizetype slash = uri.indexOf(QLatin1Char('/'), start);
    const qsizetype end = slash < 0 ? uri.size() : slash;
    return {uri.mid(start, end - start), uri.mid(end)};
}

} // namespace

bool mayHoldSplitPassword(const QString& uri)
{
    const auto [hosts, rest] = uriParts(uri);
    if (hosts.contains(QLatin1Char('@')) || !rest.contains(QLatin1Char('@')))
        return false;
    if (rest.section(QLatin1Char('?'), 0, 0).contains(QLatin1Char('@')))
        return true;
    for (const QString& host : hosts.split(QLatin1Char(','))) {
        // The port follows the first ':' after an IPv6 address's brackets.
        const qsizetype bracket = host.lastIndexOf(QLatin1Char(']'));
        const qsizetype colon = host.indexOf(QLatin1Char(':'), bracket < 0 ? 0 : bracket);
        if (colon < 0)
            continue;
        for (QChar c : host.mid(colon + 1))
            if (!c.isDigit())
                return true;
    }
    return false;
}

QString readingError(const QString& reason, const QString& uri)
{
    // libpq's reasons end in the quoted part: 'invalid percent-encoded token: "..."', or
    // 'invalid connection option "..."'.
    qsizetype cut = reason.indexOf(QLatin1String(": \""));
    if (cut < 0 && reason.endsWith(QLatin1Char('"')))
        cut = reason.indexOf(QLatin1Char('"'));
    if (cut < 0)
        return reason;
    QString words = reason.left(cut).trimmed();
    if (words == QLatin1String("invalid URI query parameter") ||
        words == QLatin1String("invalid connection option")) {
        static const QRegularExpression quotedName(QStringLiteral("\"([A-Za-z_][A-Za-z0-9_]*)\"$"));
        const QRegularExpressionMatch m = quotedName.match(reason);
        if (m.hasMatch() && !uriParts(uri).rest.contains(QLatin1Char('@')))
            words += QStringLiteral(" \"%1\"").arg(m.captured(1));
    }
    return words;
}

bool splitPoolMode(const QString& uri, QString* rest, PoolMode* mode, QString* error)
{
    *mode = PoolMode::Direct;
    *rest = uri;
    const qsizetype question = uri.indexOf(QLatin1Char('?'));
    if (question < 0)
        return true;
    QStringList kept;
    bool found = false;
    for (const QString& pair : uri.mid(question + 1).split(QLatin1Char('&'))) {
        if (!pair.startsWith(QLatin1String("pool_mode="))) {
            kept << pair;
            continue;
        }
        const QString value = pair.mid(int(sizeof("pool_mode=")) - 1);
        if (found || (value != QLatin1String("direct") && value != QLatin1String("transaction"))) {
            *error = QCoreApplication::translate(
                "store::ServerUri", "the server URI's pool_mode must be given once, as "
                                    "\"direct\" or \"transaction\"");
            return false;
        }
        found = true;
        if (value == QLatin1String("transaction"))
            *mode = PoolMode::Transaction;
    }
    *rest = uri.left(question);
    if (!kept.isEmpty())
        *rest += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    return true;
}

} // namespace server

} // namespace store
