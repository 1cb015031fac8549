#include "model/config/ConfigCommands.h"
#include "base/DataDir.h"
#include "base/MessageText.h"
#include "base/Progress.h"
#include "model/app/Stores.h"
#include "model/config/ConfigName.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Migrations.h"
#include "store/NameKey.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstring>

namespace model {

namespace config {

namespace {

bool fail(QString* error, const QString& what, const QSqlQuery& q)
{
    Q_ASSERT(error);
    *error = what + store::describe(q.lastError());
    return false;
}

} // namespace

QString nameInUse(const QString& name)
{
    return QCoreApplication::translate("model::config",
                                       "A configuration named '%1' already exists.")
        .arg(base::msgtext::shown(name));
}

QString noSuchConfig(const QString& name)
{
    return QCoreApplication::translate("model::config", "There is no configuration named '%1'.")
        .arg(base::msgtext::shown(name));
}

namespace {

QString cannotList(const QString& why)
{
    return QCoreApplication::translate("model::config", "The configurations cannot be listed: %1")
        .arg(why);
}

// A deleted configuration kept by the journal is left out (its key sorts before every name's).
const QString kListNames = QStringLiteral(
    "select package_name from package where package_key >= ' ' order by package_key");

// Steps through the names in list order, handing each row's statement to take.
template <typename Statement, typename Take>
bool eachName(Statement& list, Take take, QString* error)
{
    if (!list.isValid()) {
        *error = cannotList(list.error());
        return false;
    }
    typename Statement::Step step;
    while ((step = list.step()) == Statement::Step::Row)
        take(list);
    if (step == Statement::Step::Error) {
        *error = cannotList(list.error());
        return false;
    }
    return true;
}

} // namespace

QString listStatement()
{
    return kListNames;
}

bool configNames(store::Connection& dat, QStringList* names, QString* error)
{
    Q_ASSERT(error);
    // The list is read at every start and after every command, so it is read straight from
    // the store's handle: with thousands of names Qt's own fetching costs more than the rest.
    names->clear();
    const std::unique_ptr<store::Statement> list = dat.statement(kListNames);
    if (!eachName(
            *list, [&](const store::Statement& row) { names->append(row.text(0)); }, error)) {
        names->clear();
        return false;
    }
    return true;
}

bool configNameLines(store::Connection& dat, QByteArray* lines, QString* error)
{
    Q_ASSERT(error);
    lines->clear();
    QStringList names;
    if (!configNames(dat, &names, error))
        return false;
    for (const QString& n : names)
        *lines += n.toUtf8() + '\n';
    return true;
}

bool configNameLines(const QString& dataDir, QByteArray* lines, QString* error, QStringList* notes)
{
    Q_ASSERT(error);
    lines->clear();
    const QString path = base::datadir::filePath(dataDir, store::schema::kConfigStoreFile);
    int version = 0;
    // The store is opened once, for the checks every open makes and for the reading: the C
    // API alone, without Qt's driver, which costs more to load than the reading of thousands
    // of names.
    store::FileReader file;
    if (QFileInfo::exists(path)) {
        if (!file.open(path, store::schema::Store::Config, &version, error))
            return false;
    }
    // Every start creates the stores that are missing, the reference store too, which the
    // list itself does not read.
    const bool bothThere =
        version != 0 &&
        QFileInfo::exists(base::datadir::filePath(dataDir, store::schema::kReferenceStoreFile));
    const auto throughStores = [&] {
        // A missing store is created and an older one upgraded, as every command opens them.
        file.close();
        lines->clear();
        model::Stores m(dataDir);
        QStringList names;
        const bool opened = m.openStores(error);
        if (notes)
            *notes += m.UpgradeNotes;
        if (!opened || !configNames(*m.DatDB, &names, error))
            return false;
        for (const QString& n : names)
            *lines += n.toUtf8() + '\n';
        return true;
    };
    if (!bothThere || version != store::currentVersion())
        return throughStores();
    const std::unique_ptr<store::Statement> list = file.statement(kListNames);
    const bool ok = eachName(
        *list,
        [&](const store::Statement& row) {
            // Seven-bit names are copied as stored; anything else is written as configNames
            // reads it, so both ways print the same bytes.
            QByteArrayView bytes = row.utf8(0);
            QByteArray converted;
            if (!std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; })) {
                converted = row.text(0).toUtf8();
                bytes = converted;
            }
            // The line goes in at the end in one piece: QByteArray's general append costs
            // more than the reading of the name.
            const qsizetype at = lines->size();
            lines->resize(at + bytes.size() + 1);
            char* line = lines->data() + at;
            std::memcpy(line, bytes.data(), size_t(bytes.size()));
            line[bytes.size()] = '\n';
        },
        error);
    // Another program opened the store while it was read as nobody's: read it again as a
    // connection does, which sees what that program committed and never a torn page.
    if (!file.stillAlone())
        return throughStores();
    if (!ok)
        lines->clear();
    return ok;
}

bool storedName(store::Connection& dat, const QString& name, std::optional<QString>* stored,
                QString* error)
{
    Q_ASSERT(error);
    stored->reset();
    const QString what =
        QCoreApplication::translate("model::config", "The configurations cannot be read: ");
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    // The name spelled exactly so comes first: a store from before the keys may hold two
    // names that differ only in the case of a letter beyond A-Z, and each is found by its own.
    q.prepare(QStringLiteral("select package_name from package where package_name = ? and "
                             "package_name = ? collate %1 and %2")
                  .arg(dat.backend().exactCollation(), store::journal::livePackages()));
    q.addBindValue(name);
    q.addBindValue(name);
    if (!q.exec())
        return fail(error, what, q);
    if (!q.next()) {
        q.prepare(QStringLiteral("select package_name from package where package_key = ?"));
        q.addBindValue(store::nameKey(name));
        if (!q.exec())
            return fail(error, what, q);
        if (!q.next())
            return true;
    }
    *stored = q.value(0).toString();
    return true;
}

bool exists(store::Connection& dat, const QString& name, bool* found, QString* error)
{
    std::optional<QString> stored;
    if (!storedName(dat, name, &stored, error))
        return false;
    *found = stored.has_value();
    return true;
}

bool addConfigRow(store::Connection& dat, const QString& name, QString* error)
{
    Q_ASSERT(error);
    qint64 id = 0;
    if (!store::journal::freeName(dat, name, error))
        return false;
    {
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral(
            "insert into package (package_name, package_key) values (?, ?) returning id"));
        q.addBindValue(name);
        q.addBindValue(store::nameKey(name));
        if (!q.exec() || !q.next())
            return fail(error, QString(), q);
        id = q.value(0).toLongLong();
        // SQLite lands the row only when the statement runs to its end.
        if (q.next() || q.lastError().isValid())
            return fail(error, QString(), q);
    }
    return store::journal::recordInsert(dat, store::schema::package(), id, error);
}

bool newConfig(store::Connection& dat, const QString& name, QString* error)
{
    Q_ASSERT(error);
    if (!checkName(name, error))
        return false;
    store::journal::Command command(dat, QStringLiteral("New"), name);
    // The write lock is taken first, so nobody can take the name between the check and
    // the insert.
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why)) {
        *error = QCoreApplication::translate("model::config",
                                             "The configuration '%1' cannot be added: %2")
                     .arg(base::msgtext::shown(name), why);
        return false;
    }
    bool found = false;
    if (!exists(dat, name, &found, error))
        return false;
    if (found) {
        *error = nameInUse(name);
        return false;
    }
    if (!addConfigRow(dat, name, &why) || !tx.commit(&why)) {
        *error = QCoreApplication::translate("model::config",
                                             "The configuration '%1' cannot be added: %2")
                     .arg(base::msgtext::shown(name), why);
        return false;
    }
    return true;
}

bool deleteConfig(store::Connection& dat, const QString& name, QString* error)
{
    Q_ASSERT(error);
    const auto failed = [&](const QString& why) {
        *error = QCoreApplication::translate("model::config",
                                             "The configuration '%1' cannot be deleted: %2")
                     .arg(base::msgtext::shown(name), why);
        return false;
    };
    store::journal::Command command(dat, QStringLiteral("Delete"), name);
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why))
        return failed(why);
    std::optional<QString> stored;
    if (!storedName(dat, name, &stored, error))
        return false;
    if (!stored) {
        *error = noSuchConfig(name);
        return false;
    }
    {
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral("select id from package where package_name = ?"));
        q.addBindValue(*stored);
        if (!q.exec() || !q.next())
            return failed(store::describe(q.lastError()));
        const qint64 id = q.value(0).toLongLong();
        q.finish();
        // The classes stay where they are, kept by the journal's change until it is pruned:
        // no row but the configuration's own is written, and a revert loses nothing.
        if (!store::journal::retireConfiguration(dat, id, &why))
            return failed(why);
    }
    if (!tx.commit(&why))
        return failed(why);
    return true;
}

} // namespace config

} // namespace model
