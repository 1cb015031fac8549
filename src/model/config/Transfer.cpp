#include "model/config/Transfer.h"

#include "base/MessageText.h"
#include "base/Progress.h"
#include "model/config/ConfigCommands.h"
#include "model/config/ConfigName.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"
#include "store/Schema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <list>

namespace config {

namespace {

using Row = QVariantList;

struct SourceConfig
{
    QString name;
    QList<Row> classes; // the values of classColumns(), in class number order
};

struct SourceTable
{
    const schema::Table* table = nullptr;
    QList<Row> rows; // the values of the table's columns
};

struct Source
{
    QList<SourceConfig> configs;
    QList<SourceTable> tables;
    int classes = 0;
    int rows = 0;
};

// What is written to a target table: rows to add, rows to overwrite by their identifier.
struct TablePlan
{
    const SourceTable* source = nullptr;
    QList<const Row*> add;
    QList<const Row*> overwrite;
};

// How often a long copy reports its progress and looks for a cancel.
constexpr int kProgressStep = 256;

// How many names or rows a refusal lists before it only counts the rest.
constexpr int kListed = 5;

// The fields a class row carries apart from the configuration it belongs to, in table order.
const QList<const classrecord::Field*>& classFields()
{
    static const QList<const classrecord::Field*> fields = [] {
        QList<const classrecord::Field*> out;
        for (const classrecord::Field& f : classrecord::fields())
            if (f.name != QLatin1String("package_name"))
                out.append(&f);
        return out;
    }();
    return fields;
}

QString classColumns()
{
    QStringList names;
    for (const classrecord::Field* f : classFields())
        names.append(f->name);
    return names.join(QStringLiteral(", "));
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// A reference table's identifier: the first column of the description (w_id, g_id, ...).
int idColumn(const schema::Table& t)
{
    Q_ASSERT(t.columns.first().name.endsWith(QLatin1String("_id")));
    return 0;
}

QString describeQuery(const QSqlQuery& q)
{
    return store::describe(q.lastError());
}

bool readRows(QSqlQuery& q, int columns, QList<Row>* rows)
{
    while (q.next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows->append(std::move(row));
    }
    return q.lastError().type() == QSqlError::NoError;
}

bool readSource(Connection& dat, Connection& ref, Source* source, QString* error)
{
    const auto failed = [&](const Connection& c, const QSqlQuery& q) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(c.shown(), describeQuery(q));
        return false;
    };
    {
        ReadSnapshot snapshot(dat);
        QSqlQuery names(dat.db());
        names.setForwardOnly(true);
        if (!names.exec(QStringLiteral("select package_name from package order by package_key")))
            return failed(dat, names);
        while (names.next())
            source->configs.append({names.value(0).toString(), {}});
        if (names.lastError().type() != QSqlError::NoError)
            return failed(dat, names);
        names.finish();

        QSqlQuery classes(dat.db());
        classes.setForwardOnly(true);
        if (!classes.prepare(QStringLiteral("select %1 from classdef where package_name = ? "
                                            "order by class_num")
                                 .arg(classColumns())))
            return failed(dat, classes);
        for (SourceConfig& c : source->configs) {
            classes.bindValue(0, c.name);
            if (!classes.exec() || !readRows(classes, int(classFields().size()), &c.classes))
                return failed(dat, classes);
            source->classes += int(c.classes.size());
        }
    }
    ReadSnapshot snapshot(ref);
    for (const schema::Table* t : schema::tables(schema::Store::Reference)) {
        SourceTable table{t, {}};
        QSqlQuery q(ref.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select %1 from %2 order by %3")
                        .arg(t->columnNames().join(QStringLiteral(", ")), t->name,
                             t->columns[idColumn(*t)].name)) ||
            !readRows(q, int(t->columns.size()), &table.rows))
            return failed(ref, q);
        source->rows += int(table.rows.size());
        source->tables.append(std::move(table));
    }
    return true;
}

// Values compare as the column's kind holds them: a whole number in a file's number column
// is the same as that number read back from a server's floating point one.
bool sameValue(const QVariant& a, const QVariant& b, schema::Kind kind)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    switch (kind) {
    case schema::Kind::Text:
        return a.toString() == b.toString();
    case schema::Kind::Number:
        return a.toDouble() == b.toDouble();
    case schema::Kind::Int16:
    case schema::Kind::Int32:
    case schema::Kind::Flag:
        break;
    }
    return a.toLongLong() == b.toLongLong();
}

QString shownValue(const QVariant& v, schema::Kind kind)
{
    if (v.isNull())
        return QStringLiteral("empty");
    if (kind == schema::Kind::Text)
        return QLatin1Char('\'') + msgtext::shown(v.toString()) + QLatin1Char('\'');
    return v.toString();
}

// "'A', 'B' and 3 more"
QString listed(const QStringList& items)
{
    QStringList shown = items.mid(0, kListed);
    const qsizetype more = items.size() - shown.size();
    if (more > 0)
        return shown.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    if (shown.size() == 1)
        return shown.first();
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The server keeps no NUL character in a text, and Qt's driver would cut the text there
// without a word; a file keeps it.
bool holdsNul(const QVariant& value, schema::Kind kind)
{
    return kind == schema::Kind::Text && !value.isNull() && value.toString().contains(QChar(u'\0'));
}

// The first text of the class that holds one, or null.
const classrecord::Field* textWithNul(const Row& row)
{
    const QList<const classrecord::Field*>& fields = classFields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (holdsNul(row[i], fields[i]->kind))
            return fields[i];
    return nullptr;
}

class Transfer
{
public:
    Transfer(Connection& toDat, Connection& toRef, bool replace, Progress* progress,
             TransferResult* result, QString* error)
        : m_toDat(toDat), m_toRef(toRef), m_replace(replace), m_progress(progress),
          m_result(result), m_error(error)
    {
    }

    bool run(const Source& source);

private:
    bool fail(const QString& why)
    {
        *m_error = QStringLiteral("%1 Nothing was copied.").arg(why);
        return false;
    }
    bool failedStatement(const Connection& c, const QString& what, const QSqlQuery& q)
    {
        return fail(
            QStringLiteral("%1 was refused by %2: %3.").arg(what, c.shown(), describeQuery(q)));
    }
    bool advance()
    {
        ++m_done;
        if (m_progress && m_done % kProgressStep == 0 && !m_progress->advance(m_done, m_total))
            return cancelled();
        return true;
    }
    bool cancelled() { return fail(QStringLiteral("The copy was cancelled.")); }

    bool checkConfigs(const Source& source);
    bool planTables(const Source& source);
    bool writeConfigs(const Source& source);
    bool writeTables();
    bool configId(const QString& name, qint64* id, QString* error);
    bool rowId(const schema::Table& t, const QVariant& key, qint64* id, QString* error);
    bool stillSound(Connection& c);
    QSqlQuery& statement(Connection& c)
    {
        QSqlQuery& q = m_statements.emplace_back(c.db());
        q.setForwardOnly(true);
        return q;
    }

    Connection& m_toDat;
    Connection& m_toRef;
    bool m_replace;
    Progress* m_progress;
    TransferResult* m_result;
    QString* m_error;
    // The target's name of each source configuration it holds already, by source index.
    QHash<qsizetype, QString> m_present;
    QList<TablePlan> m_plans;
    // The prepared statements outlive the transactions: the server's driver frees a statement
    // when its query goes, which a transaction that failed refuses (with a warning) until it
    // is rolled back.
    std::list<QSqlQuery> m_statements;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

bool Transfer::checkConfigs(const Source& source)
{
    const bool takesNul = m_toDat.backend().takesNul();
    QHash<QString, QString> keys; // key -> the source name that has it
    QStringList present;
    for (qsizetype i = 0; i < source.configs.size(); ++i) {
        const SourceConfig& c = source.configs[i];
        const QString shown = QLatin1Char('\'') + msgtext::shown(c.name) + QLatin1Char('\'');
        QString why;
        if (!checkStoredName(c.name, &why))
            return fail(
                QStringLiteral("The configuration %1 cannot be copied: %2").arg(shown, why));
        // A store of an earlier version may hold two names that only the case of a letter
        // beyond A-Z tells apart; a store of this one takes only one of them.
        const QString key = store::nameKey(c.name);
        if (const auto other = keys.constFind(key); other != keys.constEnd())
            return fail(QStringLiteral("The configurations '%1' and %2 differ only in the case "
                                       "of their letters, and %3 can hold only one of them: "
                                       "rename one first.")
                            .arg(msgtext::shown(*other), shown, m_toDat.shown()));
        keys.insert(key, c.name);
        if (!takesNul)
            for (const Row& row : c.classes)
                if (const classrecord::Field* f = textWithNul(row))
                    return fail(QStringLiteral("The field %1 of class %2 of the configuration %3 "
                                               "holds a NUL character, which %4 cannot store.")
                                    .arg(f->caption, row[0].toString(), shown, m_toDat.shown()));
        std::optional<QString> stored;
        if (!storedName(m_toDat, c.name, &stored, m_error))
            return fail(*m_error);
        if (!stored)
            continue;
        m_present.insert(i, *stored);
        present.append(*stored == c.name
                           ? shown
                           : QStringLiteral("%1 (as '%2')").arg(shown, msgtext::shown(*stored)));
    }
    if (!present.isEmpty() && !m_replace) {
        m_result->refusedPresent = true;
        return fail(QStringLiteral("%1 %2 %3 already in %4.")
                        .arg(present.size() == 1 ? QStringLiteral("The configuration")
                                                 : QStringLiteral("The configurations"),
                             listed(present),
                             present.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                             m_toDat.shown()));
    }
    return true;
}

bool Transfer::planTables(const Source& source)
{
    QStringList differing;
    for (const SourceTable& s : source.tables) {
        const schema::Table& t = *s.table;
        const int id = idColumn(t);
        const int columns = int(t.columns.size());
        QSqlQuery& q = statement(m_toRef);
        QList<Row> rows;
        if (!q.exec(QStringLiteral("select %1 from %2")
                        .arg(t.columnNames().join(QStringLiteral(", ")), t.name)) ||
            !readRows(q, columns, &rows))
            return fail(
                QStringLiteral("%1 cannot be read: %2.").arg(m_toRef.shown(), describeQuery(q)));
        QHash<qint64, const Row*> there;
        for (const Row& r : rows)
            there.insert(r[id].toLongLong(), &r);

        TablePlan plan{&s, {}, {}};
        for (const Row& r : s.rows) {
            if (!m_toRef.backend().takesNul())
                for (int k = 0; k < columns; ++k)
                    if (holdsNul(r[k], t.columns[k].kind))
                        return fail(QStringLiteral("The column %1 of the %2 row %3 %4 holds a NUL "
                                                   "character, which %5 cannot store.")
                                        .arg(t.columns[k].name, t.name, t.columns[id].name,
                                             r[id].toString(), m_toRef.shown()));
            const auto found = there.constFind(r[id].toLongLong());
            if (found == there.constEnd()) {
                plan.add.append(&r);
                continue;
            }
            int differs = -1;
            for (int k = 0; k < columns && differs < 0; ++k)
                if (!sameValue(r[k], (**found)[k], t.columns[k].kind))
                    differs = k;
            if (differs < 0) {
                ++m_result->unchangedReferenceRows;
                continue;
            }
            plan.overwrite.append(&r);
            const schema::Column& c = t.columns[differs];
            differing.append(QStringLiteral("%1 %2 %3 (%4 is %5 there, %6 here)")
                                 .arg(t.name, t.columns[id].name, r[id].toString(), c.name,
                                      shownValue((**found)[differs], c.kind),
                                      shownValue(r[differs], c.kind)));
        }
        m_plans.append(std::move(plan));
    }
    if (!differing.isEmpty() && !m_replace) {
        m_result->refusedPresent = true;
        return fail(QStringLiteral("%1 %2 %3 in %4 already, with other values.")
                        .arg(differing.size() == 1 ? QStringLiteral("The reference row")
                                                   : QStringLiteral("The reference rows"),
                             listed(differing),
                             differing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                             m_toRef.shown()));
    }
    return true;
}

bool Transfer::writeConfigs(const Source& source)
{
    QSqlQuery& removeClasses = statement(m_toDat);
    QSqlQuery& removeConfig = statement(m_toDat);
    QSqlQuery& insert = statement(m_toDat);
    if (!removeClasses.prepare(QStringLiteral("delete from classdef where package_name = ?")))
        return failedStatement(m_toDat, QStringLiteral("The removal of a configuration"),
                               removeClasses);
    if (!removeConfig.prepare(QStringLiteral("delete from package where package_name = ?")))
        return failedStatement(m_toDat, QStringLiteral("The removal of a configuration"),
                               removeConfig);
    // One statement for every class, bound anew for each row.
    const int columns = int(classFields().size());
    if (!insert.prepare(QStringLiteral("insert into classdef (package_name, %1) values (?, %2)")
                            .arg(classColumns(), placeholders(columns))))
        return failedStatement(m_toDat, QStringLiteral("The copy of the classes"), insert);

    // The new classes are recorded by the range of their ids, which under the write lock
    // follow the highest id there is; a replaced configuration is kept whole.
    QString why;
    qint64 before = 0, after = 0;
    if (!store::journal::maxId(m_toDat, QStringLiteral("classdef"), &before, &why))
        return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(m_toDat.shown(), why));
    for (qsizetype i = 0; i < source.configs.size(); ++i) {
        const SourceConfig& c = source.configs[i];
        const QString shown = QLatin1Char('\'') + msgtext::shown(c.name) + QLatin1Char('\'');
        if (const auto stored = m_present.constFind(i); stored != m_present.constEnd()) {
            qint64 id = 0;
            if (!configId(*stored, &id, &why) ||
                !store::journal::recordRemoval(m_toDat, schema::package(), id, &why) ||
                !store::journal::recordClassesRemoved(m_toDat, *stored, &why))
                return fail(
                    QStringLiteral("%1 cannot take the copy: %2.").arg(m_toDat.shown(), why));
            for (QSqlQuery* q : {&removeClasses, &removeConfig}) {
                q->bindValue(0, *stored);
                if (!q->exec())
                    return failedStatement(m_toDat,
                                           QStringLiteral("The removal of the configuration '%1'")
                                               .arg(msgtext::shown(*stored)),
                                           *q);
            }
            ++m_result->replacedConfigurations;
        }
        if (!addConfigRow(m_toDat, c.name, &why))
            return fail(QStringLiteral("The configuration %1 was refused by %2: %3.")
                            .arg(shown, m_toDat.shown(), why));
        for (const Row& row : c.classes) {
            insert.bindValue(0, c.name);
            for (int k = 0; k < columns; ++k)
                insert.bindValue(k + 1, row[k]);
            if (!insert.exec())
                return failedStatement(m_toDat,
                                       QStringLiteral("The class %1 of the configuration %2")
                                           .arg(row[0].toString(), shown),
                                       insert);
            if (!advance())
                return false;
        }
        ++m_result->configurations;
        m_result->classes += int(c.classes.size());
    }
    if (!store::journal::maxId(m_toDat, QStringLiteral("classdef"), &after, &why) ||
        !store::journal::recordNewRows(m_toDat, schema::classdef(), before + 1, after, &why))
        return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(m_toDat.shown(), why));
    return true;
}

bool Transfer::configId(const QString& name, qint64* id, QString* error)
{
    QSqlQuery& q = statement(m_toDat);
    q.prepare(QStringLiteral("select id from package where package_name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) {
        *error = describeQuery(q);
        return false;
    }
    *id = q.value(0).toLongLong();
    q.finish();
    return true;
}

bool Transfer::rowId(const schema::Table& t, const QVariant& key, qint64* id, QString* error)
{
    QSqlQuery& q = statement(m_toRef);
    q.prepare(
        QStringLiteral("select id from %1 where %2 = ?").arg(t.name, t.columns[idColumn(t)].name));
    q.addBindValue(key);
    if (!q.exec() || !q.next()) {
        *error = describeQuery(q);
        return false;
    }
    *id = q.value(0).toLongLong();
    q.finish();
    return true;
}

bool Transfer::writeTables()
{
    for (const TablePlan& plan : m_plans) {
        const schema::Table& t = *plan.source->table;
        const int id = idColumn(t);
        const int columns = int(t.columns.size());
        QStringList sets;
        for (int k = 0; k < columns; ++k)
            if (k != id)
                sets.append(t.columns[k].name + QStringLiteral(" = ?"));
        QSqlQuery& insert = statement(m_toRef);
        QSqlQuery& update = statement(m_toRef);
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(t.name, t.columnNames().join(QStringLiteral(", ")),
                                     placeholders(columns))) ||
            !update.prepare(QStringLiteral("update %1 set %2 where %3 = ?")
                                .arg(t.name, sets.join(QStringLiteral(", ")), t.columns[id].name)))
            return failedStatement(m_toRef, QStringLiteral("The copy of the table %1").arg(t.name),
                                   insert.lastError().isValid() ? insert : update);
        const auto what = [&](const Row& r) {
            return QStringLiteral("The %1 row %2 %3")
                .arg(t.name, t.columns[id].name, r[id].toString());
        };
        // Added rows by the range of their ids, overwritten ones with their values before.
        QString why;
        qint64 before = 0, after = 0;
        if (!store::journal::maxId(m_toRef, t.name, &before, &why))
            return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(m_toRef.shown(), why));
        for (const Row* r : plan.add) {
            for (int k = 0; k < columns; ++k)
                insert.bindValue(k, (*r)[k]);
            if (!insert.exec())
                return failedStatement(m_toRef, what(*r), insert);
            ++m_result->referenceRows;
            if (!advance())
                return false;
        }
        if (!store::journal::maxId(m_toRef, t.name, &after, &why) ||
            !store::journal::recordNewRows(m_toRef, t, before + 1, after, &why))
            return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(m_toRef.shown(), why));
        for (const Row* r : plan.overwrite) {
            qint64 rowKey = 0;
            QList<QPair<QString, QVariant>> values;
            for (int k = 0; k < columns; ++k)
                values.append({t.columns[k].name, (*r)[k]});
            if (!rowId(t, (*r)[id], &rowKey, &why) ||
                !store::journal::recordOverwrite(m_toRef, t, rowKey, values, &why))
                return fail(
                    QStringLiteral("%1 cannot take the copy: %2.").arg(m_toRef.shown(), why));
            int place = 0;
            for (int k = 0; k < columns; ++k)
                if (k != id)
                    update.bindValue(place++, (*r)[k]);
            update.bindValue(place, (*r)[id]);
            if (!update.exec())
                return failedStatement(m_toRef, what(*r), update);
            ++m_result->referenceRows;
            ++m_result->replacedReferenceRows;
            if (!advance())
                return false;
        }
    }
    return true;
}

// A statement inside the open transaction, so that a connection lost meanwhile shows before
// either store commits rather than between the two commits.
bool Transfer::stillSound(Connection& c)
{
    QSqlQuery& q = statement(c);
    if (q.exec(QStringLiteral("select 1")) && q.next())
        return true;
    QString why = describeQuery(q);
    if (c.backend().lostBy(q.lastError()))
        why = QStringLiteral("the connection to the server was lost (%1)").arg(why);
    return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(c.shown(), why));
}

bool Transfer::run(const Source& source)
{
    // Both write locks first: nobody adds a name or a row between the checks and the copy.
    WriteTransaction datTx(m_toDat);
    WriteTransaction refTx(m_toRef);
    QString why;
    if (!datTx.begin(&why))
        return fail(QStringLiteral("%1 cannot be written: %2.").arg(m_toDat.shown(), why));
    if (!refTx.begin(&why))
        return fail(QStringLiteral("%1 cannot be written: %2.").arg(m_toRef.shown(), why));

    if (!checkConfigs(source) || !planTables(source))
        return false;
    m_total = source.classes;
    for (const TablePlan& p : m_plans)
        m_total += p.add.size() + p.overwrite.size();
    if (m_progress && !m_progress->advance(0, m_total))
        return cancelled();

    if (!writeConfigs(source) || !writeTables())
        return false;
    if (m_progress && !m_progress->advance(m_total, m_total))
        return cancelled();

    if (!stillSound(m_toDat) || !stillSound(m_toRef))
        return false;
    if (!refTx.commit(&why))
        return fail(QStringLiteral("%1 refused the copy: %2.").arg(m_toRef.shown(), why));
    if (!datTx.commit(&why)) {
        *m_error = QStringLiteral("The reference rows were stored in %1, but %2 refused the "
                                  "configurations: %3. Copying again copies them, and leaves "
                                  "the reference rows now there alone.")
                       .arg(m_toRef.shown(), m_toDat.shown(), why);
        return false;
    }
    return true;
}

} // namespace

bool transfer(Connection& fromDat, Connection& fromRef, Connection& toDat, Connection& toRef,
              bool replace, Progress* progress, TransferResult* result, QString* error)
{
    Q_ASSERT(result && error);
    *result = TransferResult();
    Source source;
    if (!readSource(fromDat, fromRef, &source, error)) {
        *error += QStringLiteral(". Nothing was copied.");
        return false;
    }
    // One change in each target store; the caller's command (push, pull) names it.
    const store::journal::Command datCommand(toDat, QStringLiteral("Transfer"));
    const store::journal::Command refCommand(toRef, QStringLiteral("Transfer"));
    Transfer t(toDat, toRef, replace, progress, result, error);
    if (t.run(source))
        return true;
    // What a refusal counted stays for the message; what was copied did not land.
    const bool refused = result->refusedPresent;
    *result = TransferResult();
    result->refusedPresent = refused;
    return false;
}

} // namespace config
