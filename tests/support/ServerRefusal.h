#pragma once

#include "TestServer.h"

#include <QString>

// A store on the test server that refuses some rows, as a trigger raising an error in a
// file does: every insert into `table` of the store's schema whose new row meets
// `condition` (in terms of NEW, e.g. "NEW.class_name = 'Two'") fails with `message`.
// The condition and message are the test's own text, never a user's.
namespace serverrefusal {

inline bool add(const QString& schema, const QString& name, const QString& table,
                const QString& condition, const QString& message)
{
    RawServer raw(schema);
    QString text = message;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return raw.exec(QStringLiteral("create function %1() returns trigger language plpgsql as "
                                   "$body$ begin if %2 then raise exception '%3'; end if; "
                                   "return new; end $body$")
                        .arg(name, condition, text)) &&
           raw.exec(QStringLiteral("create trigger %1 before insert on %2 for each row execute "
                                   "function %1()")
                        .arg(name, table));
}

inline bool drop(const QString& schema, const QString& name, const QString& table)
{
    RawServer raw(schema);
    return raw.exec(QStringLiteral("drop trigger %1 on %2").arg(name, table)) &&
           raw.exec(QStringLiteral("drop function %1()").arg(name));
}

} // namespace serverrefusal
