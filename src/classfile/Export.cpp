#include "classfile/Export.h"

#include "app/Progress.h"
#include "classfile/ClassFile.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ValueText.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace classfile {

namespace {

constexpr int kItemFlags = 8;     // i9 is never written
constexpr int kSpecialFlags = 21; // s1..s21
constexpr int kProgressStep = 256;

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

// Column positions of the class row, looked up once per export.
class ClassColumns
{
public:
    explicit ClassColumns(const QSqlRecord& rec) : m_rec(rec) {}

    QString text(const QSqlQuery& q, const QString& column) const
    {
        const schema::Column* c = schema::classdef().column(column);
        return valuetext::toText(c->kind, q.value(m_rec.indexOf(column)));
    }

    bool flag(const QSqlQuery& q, const QString& column) const
    {
        return q.value(m_rec.indexOf(column)).toLongLong() != 0;
    }

private:
    QSqlRecord m_rec;
};

RecordText recordOf(const QSqlQuery& q, const ClassColumns& col)
{
    RecordText r;
    r.className = col.text(q, QStringLiteral("class_name"));
    r.modelName = col.text(q, QStringLiteral("model_name"));
    r.skinName1 = col.text(q, QStringLiteral("skin_name1"));
    r.skinName2 = col.text(q, QStringLiteral("skin_name2"));
    r.decoySkin = col.text(q, QStringLiteral("decoyskin"));
    for (std::size_t k = 0; k < r.weapons.size(); ++k)
        r.weapons[k] = col.text(q, QStringLiteral("w%1").arg(k + 2));
    for (std::size_t k = 0; k < r.grenades.size(); ++k)
        r.grenades[k] = col.text(q, QStringLiteral("g%1").arg(k + 1));
    r.maxArmor = col.text(q, QStringLiteral("max_armor"));
    r.maxSpeed = col.text(q, QStringLiteral("max_speed"));
    r.maxHealth = col.text(q, QStringLiteral("max_health"));
    static const char* const ammo[] = {"maxbullets",  "maxshells", "maxrockets",
                                       "maxgrenades", "maxcells",  "maxslugs"};
    for (std::size_t k = 0; k < r.ammo.size(); ++k)
        r.ammo[k] = col.text(q, QLatin1String(ammo[k]));
    for (std::size_t k = 0; k < r.items.size(); ++k)
        r.items[k] = col.flag(q, QStringLiteral("i%1").arg(k + 1));
    for (std::size_t k = 0; k < r.specials.size(); ++k)
        r.specials[k] = col.flag(q, QStringLiteral("s%1").arg(k + 1));
    return r;
}

} // namespace

bool exportConfiguration(Connection& dat, Connection& ref, const ExportRequest& request,
                         Progress* progress, int* classes, QString* error)
{
    if (classes)
        *classes = 0;
    const QString shown = QDir::toNativeSeparators(request.path);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The class file %1 cannot be written: %2").arg(shown, why);
        return false;
    };

    // The configuration line carries the name as stored, whatever case the caller used.
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select package_name from package where package_name = ?"));
    q.addBindValue(request.configName);
    if (!q.exec())
        return fail(QStringLiteral("the configurations cannot be read: ") +
                    store::describe(q.lastError()));
    if (!q.next()) {
        if (error)
            *error =
                QStringLiteral("There is no configuration named '%1'.").arg(request.configName);
        return false;
    }
    const QString configName = q.value(0).toString();
    q.finish();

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

    // Written beside the target and moved over it only when complete, so any failure
    // leaves an earlier file as it was.
    QSaveFile file(request.path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const auto abandon = [&](const QString& reason) {
        file.cancelWriting();
        return fail(reason);
    };

    ClassFileWriter writer(&file, request.protectOutput);
    if (!writer.writeHeader(request.modId, configName, &why))
        return abandon(why);

    q.prepare(QStringLiteral(
        "select * from classdef where package_name = ? order by package_name, class_num"));
    q.addBindValue(configName);
    if (!q.exec())
        return abandon(QStringLiteral("the classes cannot be read: ") +
                       store::describe(q.lastError()));
    const ClassColumns columns(q.record());
    int written = 0;
    while (q.next()) {
        if (!writer.writeRecord(recordOf(q, columns), itemIds, specialIds, &why))
            return abandon(why);
        ++written;
        if (progress && written % kProgressStep == 0 &&
            !progress->advance(written, qMax<qint64>(total, written)))
            return abandon(QStringLiteral("the export was cancelled."));
    }
    if (q.lastError().isValid())
        return abandon(QStringLiteral("the classes cannot be read: ") +
                       store::describe(q.lastError()));
    q.finish();
    if (progress && !progress->advance(written, qMax<qint64>(total, written)))
        return abandon(QStringLiteral("the export was cancelled."));

    // QSaveFile takes a failed last flush (a full disk) for success and would put the cut
    // file in place, so the flush is checked before the commit.
    if (!file.flush())
        return abandon(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    if (classes)
        *classes = written;
    return true;
}

} // namespace classfile
