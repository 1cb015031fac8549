#include "classfile/Export.h"

#include "app/MessageText.h"
#include "app/Progress.h"
#include "app/Settings.h"
#include "classfile/ClassFile.h"
#include "classfile/ClassFileText.h"
#include "classfile/ExportTarget.h"
#include "config/ConfigCommands.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SqliteHandle.h"
#include "store/ValueText.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace classfile {

namespace {

constexpr int kItemFlags = 8;     // i9 is never written
constexpr int kSpecialFlags = 21; // s1..s21
constexpr int kProgressStep = 256;
static_assert(std::tuple_size_v<decltype(RecordText::items)> == kItemFlags);
static_assert(std::tuple_size_v<decltype(RecordText::specials)> == kSpecialFlags);

// The identifiers of the first rows of a reference table in ascending order: row n stands for
// flag column n.
bool referenceIds(Connection& ref, const QString& sql, int count, QList<qint64>* ids, QString* why)
{
    QSqlQuery q(ref.db());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *why = store::describe(q.lastError());
        return false;
    }
    while (ids->size() < count && q.next())
        ids->append(q.value(0).toLongLong());
    return true;
}

// The class rows of one configuration in class number order, read on the store's own
// handle: Qt's fetching layer (a UTF-16 copy of every value, a row cache) cost more than
// the store's work on a large configuration. The columns come in the order recordOf()
// takes them, each converted by its kind.
class ClassRows
{
public:
    explicit ClassRows(sqlite3* db) : m_select(db, selectStatement())
    {
        for (const QString& name : columns()) {
            const schema::Column* c = schema::classdef().column(name);
            m_kinds.append(c ? c->kind : schema::Kind::Text);
        }
    }

    bool isValid() const { return m_select.isValid(); }
    const QString& error() const { return m_select.error(); }

    void bindName(const QString& configName) { m_select.bindText(1, configName); }
    store::SqliteStatement::Step next() { return m_select.step(); }

    RecordText recordOf() const
    {
        int n = 0;
        const auto text = [&]() {
            const int c = n++;
            return valuetext::toText(m_kinds.at(c), m_select.value(c));
        };
        const auto flag = [&]() { return m_select.value(n++).toLongLong() != 0; };
        RecordText r;
        r.className = text();
        r.modelName = text();
        r.skinName1 = text();
        r.skinName2 = text();
        r.decoySkin = text();
        r.maxArmor = text();
        r.maxSpeed = text();
        r.maxHealth = text();
        for (QString& a : r.ammo)
            a = text();
        for (QString& w : r.weapons)
            w = text();
        for (QString& g : r.grenades)
            g = text();
        for (bool& i : r.items)
            i = flag();
        for (bool& sp : r.specials)
            sp = flag();
        return r;
    }

private:
    static QStringList columns()
    {
        QStringList columns = {
            QStringLiteral("class_name"), QStringLiteral("model_name"),
            QStringLiteral("skin_name1"), QStringLiteral("skin_name2"),
            QStringLiteral("decoyskin"),  QStringLiteral("max_armor"),
            QStringLiteral("max_speed"),  QStringLiteral("max_health"),
            QStringLiteral("maxbullets"), QStringLiteral("maxshells"),
            QStringLiteral("maxrockets"), QStringLiteral("maxgrenades"),
            QStringLiteral("maxcells"),   QStringLiteral("maxslugs"),
        };
        for (int k = 2; k <= 10; ++k)
            columns << QStringLiteral("w%1").arg(k);
        for (int k = 1; k <= 3; ++k)
            columns << QStringLiteral("g%1").arg(k);
        for (int k = 1; k <= kItemFlags; ++k)
            columns << QStringLiteral("i%1").arg(k);
        for (int k = 1; k <= kSpecialFlags; ++k)
            columns << QStringLiteral("s%1").arg(k);
        return columns;
    }

    static QString selectStatement()
    {
        return QStringLiteral("select %1 from classdef where package_name = ? "
                              "order by package_name, class_num")
            .arg(columns().join(QStringLiteral(", ")));
    }

    store::SqliteStatement m_select;
    QList<schema::Kind> m_kinds;
};

// The stores, their journal files and kivo.ini beside them: an export onto one of them would
// destroy every configuration or the settings.
void protectStores(ExportTarget& target, Connection& dat, Connection& ref)
{
    const QPair<Connection*, QString> stores[] = {
        {&dat, QStringLiteral("the configuration store")},
        {&ref, QStringLiteral("the reference store")},
    };
    for (const auto& [store, what] : stores) {
        const QString path = store->path();
        target.protect(path, what);
        for (const char* journal : {"-wal", "-shm", "-journal"})
            target.protect(path + QLatin1String(journal),
                           QStringLiteral("a journal file of %1").arg(what));
        target.protect(QFileInfo(path).dir().filePath(settings::kFileName),
                       QStringLiteral("the settings file kivo.ini"));
    }
}

} // namespace

bool exportConfiguration(Connection& dat, Connection& ref, const ExportRequest& request,
                         Progress* progress, int* classes, QString* error)
{
    Q_ASSERT(error);
    if (classes)
        *classes = 0;
    if (!request.device && request.path.isEmpty()) {
        *error = detail::noFileName();
        return false;
    }
    const QString named =
        QStringLiteral("The class file %1")
            .arg(request.device ? request.path
                                : msgtext::shown(QDir::toNativeSeparators(request.path)));
    const auto fail = [&](const QString& why) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(named, why);
        return false;
    };

    // The name, the count and the rows are read from one snapshot: a configuration deleted
    // by another program meanwhile is either all there or not found.
    const ReadSnapshot snapshot(dat);

    // The configuration line carries the name as stored, whatever case the caller used.
    std::optional<QString> stored;
    if (!config::storedName(dat, request.configName, &stored, error))
        return false;
    if (!stored) {
        *error = config::noSuchConfig(request.configName);
        return false;
    }
    const QString configName = *stored;
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);

    QList<qint64> itemIds, specialIds;
    QString why;
    if (!referenceIds(ref, QStringLiteral("SELECT i_id FROM item order by i_id"), kItemFlags,
                      &itemIds, &why) ||
        !referenceIds(ref, QStringLiteral("SELECT s_id FROM special order by s_id"), kSpecialFlags,
                      &specialIds, &why))
        return fail(QStringLiteral("the reference tables cannot be read: ") + why);

    qint64 total = 0;
    q.prepare(QStringLiteral("select count(*) from classdef where package_name = ?"));
    q.addBindValue(configName);
    if (!q.exec() || !q.next())
        return fail(QStringLiteral("the classes cannot be read: ") +
                    store::describe(q.lastError()));
    total = q.value(0).toLongLong();
    q.finish();

    // A regular file is written beside the target and moved over it only when complete,
    // so any failure leaves an earlier file as it was; a pipe or a device gets the whole
    // file or nothing.
    ExportTarget file(request.path, request.device);
    protectStores(file, dat, ref);
    if (!file.open(&why))
        return fail(why);
    const auto abandon = [&](const QString& reason) {
        file.cancel();
        return fail(reason);
    };

    ClassFileWriter writer(file.device(), request.protectOutput);
    if (!writer.writeHeader(request.modId, configName, &why))
        return abandon(why);

    sqlite3* handle = store::sqliteHandle(dat, &why);
    if (!handle)
        return abandon(QStringLiteral("the classes cannot be read: ") + why);
    ClassRows rows(handle);
    if (!rows.isValid())
        return abandon(QStringLiteral("the classes cannot be read: ") + rows.error());
    rows.bindName(configName);
    int written = 0;
    store::SqliteStatement::Step step;
    while ((step = rows.next()) == store::SqliteStatement::Step::Row) {
        if (!writer.writeRecord(rows.recordOf(), itemIds, specialIds, &why))
            return abandon(why);
        ++written;
        if (progress && written % kProgressStep == 0 &&
            !progress->advance(written, qMax<qint64>(total, written)))
            return abandon(QStringLiteral("the export was cancelled."));
    }
    if (step == store::SqliteStatement::Step::Error)
        return abandon(QStringLiteral("the classes cannot be read: ") + rows.error());
    if (progress && !progress->advance(written, qMax<qint64>(total, written)))
        return abandon(QStringLiteral("the export was cancelled."));

    switch (file.finish(&why)) {
    case durable::Commit::Done:
        break;
    case durable::Commit::Kept:
        return fail(why);
    case durable::Commit::Unsynced:
        *error = QStringLiteral("%1 was written, but %2.").arg(named, why);
        return false;
    }
    if (classes)
        *classes = written;
    return true;
}

} // namespace classfile
