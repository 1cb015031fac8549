#pragma once

#include "store/Database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Runs one statement on a store with its values bound in order, for shaping a test's rows.
// False, with the statement and the store's message as a warning, when it fails.
inline bool exec(store::Connection& c, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(c.db());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}
