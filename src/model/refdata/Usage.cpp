/*
 * Counts the classes that refer to one reference row. classesUsing() finds the Use entry of the
 * table and then takes one of two paths. By place, it first asks the reference store for the row's
 * place and then asks the class store about the single flag column of that place. By slot, it asks
 * the class store alone, comparing every slot column with the identifier. Both paths read through
 * countOf() and add the liveClasses() condition.
 */
#include "model/refdata/Usage.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace model {

namespace refdata {

namespace {

// Runs a query whose first column is a number. The values bind to the question marks in list
// order. *count is written only on success and *error only on failure, so both pointers must be
// valid.
bool countOf(store::Connection& c, const QString& sql, const QVariantList& values, int* count,
             QString* error)
{
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec() && q.next()) {
            *count = q.value(0).toInt();
            return true;
        }
    }
    *error = store::describe(q.lastError());
    return false;
}

// The columns of a class that may hold a reference row, and the boxes of the row by place.
struct Use
{
    // The names are pasted into the SQL, because a placeholder cannot stand for a table or column;
    // they come from the constants below and not from a caller.
    const char* table;
    const char* idColumn;
    const char* prefix; // of the class's columns: w1..w10, g1..g3, i1..i8, s1..s21
    int columns;
    bool byPlace; // a flag column per box rather than a slot holding the identifier
};
// The column counts follow the editor's boxes and slots: the class record also has a flag i9, but
// no box stands for it, so items end at 8.
constexpr Use kUses[] = {
    {"weapon", "w_id", "w", 10, false},
    {"grenade", "g_id", "g", 3, false},
    {"item", "i_id", "i", 8, true},
    {"special", "s_id", "s", 21, true},
};

} // namespace

bool classesUsing(store::Connection& dat, store::Connection& ref, const QString& table, qint64 id,
                  int* count, QString* error)
{
    const Use* use = nullptr;
    for (const Use& u : kUses)
        if (table == QLatin1String(u.table))
            use = &u;
    if (!use) {
        *error = QCoreApplication::translate("model::refdata", "no reference table %1").arg(table);
        return false;
    }
    QString why;
    if (use->byPlace) {
        // The place is the number of rows with a smaller identifier, so gaps do not matter: with
        // identifiers 2, 5 and 9, the row 5 has one below it and gets place 1.
        int place = 0;
        if (!countOf(ref,
                     QStringLiteral("select count(*) from %1 where %2 < ?")
                         .arg(QLatin1String(use->table), QLatin1String(use->idColumn)),
                     {id}, &place, &why)) {
            *error =
                QCoreApplication::translate("model::refdata", "The rows of %1 cannot be read: %2")
                    .arg(table, why);
            return false;
        }
        // Places count from 0 and columns from 1. The ninth item has place 8, which is not below
        // 8, so it counts as unused without a query on a column that has no box.
        if (place >= use->columns) {
            *count = 0;
            return true;
        }
        if (!countOf(dat,
                     QStringLiteral("select count(*) from classdef where %1%2 <> 0 and %3")
                         .arg(QLatin1String(use->prefix))
                         .arg(place + 1)
                         .arg(store::journal::liveClasses()),
                     {}, count, &why)) {
            *error = QCoreApplication::translate("model::refdata", "The classes cannot be read: %1")
                         .arg(why);
            return false;
        }
        return true;
    }
    // For a grenade this makes "(g1 = ? or g2 = ? or g3 = ?)" with the identifier bound three
    // times. A class holding it in two slots is one row and counts once; the brackets make the
    // live condition apply to every slot.
    QStringList any;
    QVariantList values;
    for (int k = 1; k <= use->columns; ++k) {
        any << QStringLiteral("%1%2 = ?").arg(QLatin1String(use->prefix)).arg(k);
        values << id;
    }
    if (!countOf(dat,
                 QStringLiteral("select count(*) from classdef where (%1) and %2")
                     .arg(any.join(QStringLiteral(" or ")), store::journal::liveClasses()),
                 values, count, &why)) {
        *error = QCoreApplication::translate("model::refdata", "The classes cannot be read: %1")
                     .arg(why);
        return false;
    }
    return true;
}

} // namespace refdata

} // namespace model
