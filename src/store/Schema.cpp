#include "store/Schema.h"

#include "store/ClassRecord.h"
#include "store/Journal.h"

namespace store {

namespace schema {
namespace {

Column text(const QString& n, const QString& def = {}, bool notNull = false)
{
    return {n, Kind::Text, def, notNull};
}
Column int16(const QString& n, const QString& def = {}, bool notNull = false)
{
    return {n, Kind::Int16, def, notNull};
}
Column int32(const QString& n, bool notNull = false)
{
    return {n, Kind::Int32, {}, notNull};
}
Column number(const QString& n, const QString& def = {})
{
    return {n, Kind::Number, def};
}

Table makePackage()
{
    Table t;
    t.name = QStringLiteral("package");
    // Names are compared and sorted without regard to case, as users expect of names. SQLite
    // folds the case of A-Z only, and a server folds and sorts by its database's locale, so
    // the program keeps a folded key beside each name (store::nameKey): unique, and the
    // order of the list, on both backends alike. Plain text, so the store stays readable by
    // any SQLite tool.
    t.columns = {text(QStringLiteral("package_name"), {}, true),
                 text(QStringLiteral("package_key"), {}, true)};
    t.constraints = {QStringLiteral("UNIQUE (package_name)"),
                     QStringLiteral("UNIQUE (package_key)")};
    // The list reads the names in key order: with the name beside the key in one index it
    // reads that index alone, as a reader sorting by name reads the name's own.
    t.indexes = {
        QStringLiteral("CREATE INDEX package_list ON package (package_key, package_name)")};
    return t;
}

Table makeClassdef()
{
    Table t;
    t.name = QStringLiteral("classdef");
    for (const classrecord::Field& f : classrecord::fields())
        t.columns.append({f.name, f.kind, f.defaultValue, f.notNull});
    // A class belongs to an existing configuration and goes with it; its number is unique
    // within the configuration. The key is checked at commit, so an import may add its
    // classes before the configuration row, as the class file is read.
    t.constraints = {
        QStringLiteral("UNIQUE (package_name, class_num)"),
        QStringLiteral("FOREIGN KEY (package_name) REFERENCES package (package_name) "
                       "ON DELETE CASCADE ON UPDATE CASCADE DEFERRABLE INITIALLY DEFERRED"),
    };
    return t;
}

Table makeWeaponLike(const QString& table, const QString& prefix)
{
    Table t;
    t.name = table;
    t.columns = {
        int16(prefix + QStringLiteral("_id"), {}, true),
        text(prefix + QStringLiteral("_name")),
        number(prefix + QStringLiteral("_damage")),
        number(prefix + QStringLiteral("_speed")),
        number(QStringLiteral("zn_enabled"), QStringLiteral("1")),
    };
    t.constraints = {QStringLiteral("UNIQUE (%1_id)").arg(prefix)};
    return t;
}

Table makeItemLike(const QString& table, const QString& prefix)
{
    Table t;
    t.name = table;
    t.columns = {
        int32(prefix + QStringLiteral("_id"), true),
        text(prefix + QStringLiteral("_name")),
        number(QStringLiteral("zn_enabled"), QStringLiteral("1")),
    };
    t.constraints = {QStringLiteral("UNIQUE (%1_id)").arg(prefix)};
    return t;
}

QString kindCheck(const Column& c)
{
    const QString n = c.name;
    switch (c.kind) {
    case Kind::Text:
        return QStringLiteral("%1 IS NULL OR typeof(%1) = 'text'").arg(n);
    case Kind::Int16:
        return QStringLiteral(
                   "%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767)")
            .arg(n);
    case Kind::Int32:
        return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN "
                              "-2147483648 AND 2147483647)")
            .arg(n);
    case Kind::Flag:
        return QStringLiteral("%1 IS NULL OR %1 IN (0, 1)").arg(n);
    case Kind::Number:
        return QStringLiteral("%1 IS NULL OR typeof(%1) IN ('integer', 'real')").arg(n);
    }
    return {};
}

// On the server the column's type holds text as text and whole numbers as whole numbers;
// the checks left are the ranges narrower than the type.
QString serverKindCheck(const Column& c)
{
    switch (c.kind) {
    case Kind::Int16:
        return QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(c.name);
    case Kind::Flag:
        return QStringLiteral("%1 IN (0, 1)").arg(c.name);
    case Kind::Text:
    case Kind::Int32:
    case Kind::Number:
        break;
    }
    return {};
}

QString sqlType(Kind k, Dialect dialect)
{
    if (dialect == Dialect::Postgres && k == Kind::Number)
        return QStringLiteral("DOUBLE PRECISION");
    switch (k) {
    case Kind::Text:
        return QStringLiteral("TEXT");
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Flag:
        return QStringLiteral("INTEGER");
    case Kind::Number:
        return QStringLiteral("NUMERIC");
    }
    return {};
}

QString createTable(const Table& t, Dialect dialect)
{
    const bool server = dialect == Dialect::Postgres;
    // AUTOINCREMENT, and an identity the program never sets on the server: a row's id is
    // never given to another row after a delete, so whoever still holds the id of a deleted
    // row cannot reach a newer one by it.
    QStringList parts{server ? QStringLiteral("id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                             : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const Column& c : t.columns) {
        QString def = c.name + QLatin1Char(' ') + sqlType(c.kind, dialect);
        // A name is compared and sorted by its key (store::nameKey), the same on both
        // backends. On the server both are plain code points ("C"), whatever the database's
        // locale: its own case-blind comparison differs from the key's folding (it takes
        // "™" for "tm"), and its locale's order from the key's. A file's NOCASE folds A-Z
        // alone, which the key's uniqueness covers.
        if (server &&
            (c.name == QLatin1String("package_name") || c.name == QLatin1String("package_key")))
            def += QStringLiteral(" COLLATE \"C\"");
        else if (c.name == QLatin1String("package_name"))
            def += QStringLiteral(" COLLATE NOCASE");
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        // The constraint carries the column's name, so a refusal names the column.
        const QString check = server ? serverKindCheck(c) : kindCheck(c);
        if (!check.isEmpty())
            def += QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(c.name, check);
        parts.append(def);
    }
    parts.append(t.constraints);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(t.name, parts.join(QStringLiteral(",\n  ")));
}

QString quoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

const Column* Table::column(const QString& n) const
{
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList Table::columnNames() const
{
    QStringList out;
    for (const Column& c : columns)
        out.append(c.name);
    return out;
}

const Table& package()
{
    static const Table t = makePackage();
    return t;
}
const Table& classdef()
{
    static const Table t = makeClassdef();
    return t;
}
const Table& weapon()
{
    static const Table t = makeWeaponLike(QStringLiteral("weapon"), QStringLiteral("w"));
    return t;
}
const Table& grenade()
{
    static const Table t = makeWeaponLike(QStringLiteral("grenade"), QStringLiteral("g"));
    return t;
}
const Table& item()
{
    static const Table t = makeItemLike(QStringLiteral("item"), QStringLiteral("i"));
    return t;
}
const Table& special()
{
    static const Table t = makeItemLike(QStringLiteral("special"), QStringLiteral("s"));
    return t;
}

QList<const Table*> tables(Store store)
{
    if (store == Store::Config)
        return {&package(), &classdef()};
    return {&weapon(), &grenade(), &item(), &special()};
}

const Table* findTable(const QString& name)
{
    for (Store s : {Store::Config, Store::Reference})
        for (const Table* t : tables(s))
            if (t->name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
    return nullptr;
}

QStringList createStatements(Store store, Dialect dialect)
{
    QStringList out;
    for (const Table* t : tables(store)) {
        out.append(createTable(*t, dialect));
        out.append(t->indexes);
    }
    out.append(store::journal::createStatements(store, dialect));
    if (store == Store::Config && dialect == Dialect::Sqlite)
        out.append(syncBaseStatements() + syncBaseKeptStatements());
    return out;
}

QStringList syncFieldColumns()
{
    QStringList out;
    for (const classrecord::Field& f : classrecord::fields())
        if (f.name != QLatin1String("package_name") && f.name != QLatin1String("class_num"))
            out.append(f.name);
    return out;
}

QStringList syncBaseKeptStatements()
{
    // A pull of a million classes would otherwise write each class twice, once as the class
    // and once as its base; now a base's class is written out only when the local class
    // first changes, which most never do. The triggers cover every way a row goes or
    // changes: an update, a delete, an insert that replaces a row (whose delete fires no
    // trigger unless recursive triggers are on), and the delete of a configuration (its
    // classes' own deletes come after the configuration's row is gone).
    const QStringList fields = syncFieldColumns();
    QStringList columns, changed;
    for (const QString& f : fields) {
        const Column* c = classdef().column(f);
        columns.append(QStringLiteral("  %1 %2").arg(f, sqlType(c->kind, Dialect::Sqlite)));
        changed.append(QStringLiteral("old.%1 IS NOT new.%1").arg(f));
    }
    const QString list = fields.join(QStringLiteral(", "));
    const auto prefixed = [&](const QString& row) {
        QStringList out;
        for (const QString& f : fields)
            out.append(row + QLatin1Char('.') + f);
        return out.join(QStringLiteral(", "));
    };
    // A store that was never pulled into has no base: its writers, an import of thousands
    // of classes above all, pay one look at an empty table a row and nothing more.
    const QString anyBase = QStringLiteral("EXISTS (SELECT 1 FROM sync_base)");
    // The old row of a class, kept for each base that holds it as the local class.
    const QString keepOld =
        QStringLiteral("INSERT OR IGNORE INTO sync_base_kept (base_id, class_num, %1) "
                       "SELECT bc.base_id, bc.class_num, %2 FROM package p "
                       "JOIN sync_base b ON b.local_id = p.id "
                       "JOIN sync_base_class bc ON bc.base_id = b.id AND bc.class_num = "
                       "old.class_num AND bc.fields = '' "
                       "WHERE p.package_name = old.package_name;")
            .arg(list, prefixed(QStringLiteral("old")));
    // The classes of a configuration's row, or one class of it.
    const auto keepStored = [&](const QString& where) {
        return QStringLiteral("INSERT OR IGNORE INTO sync_base_kept (base_id, class_num, %1) "
                              "SELECT bc.base_id, bc.class_num, %2 FROM package p "
                              "JOIN sync_base b ON b.local_id = p.id "
                              "JOIN sync_base_class bc ON bc.base_id = b.id AND bc.fields = '' "
                              "JOIN classdef c ON c.package_name = p.package_name AND "
                              "c.class_num = bc.class_num "
                              "WHERE %3;")
            .arg(list, prefixed(QStringLiteral("c")), where);
    };
    return {QStringLiteral("CREATE TABLE sync_base_kept (\n"
                           "  base_id INTEGER NOT NULL REFERENCES sync_base (id) ON DELETE "
                           "CASCADE,\n"
                           "  class_num INTEGER NOT NULL,\n"
                           "%1,\n"
                           "  PRIMARY KEY (base_id, class_num)\n"
                           ") WITHOUT ROWID")
                .arg(columns.join(QStringLiteral(",\n"))),
            QStringLiteral("CREATE INDEX sync_base_local ON sync_base (local_id)"),
            QStringLiteral("CREATE TRIGGER sync_base_keep_update BEFORE UPDATE ON classdef "
                           "WHEN %1 AND (old.package_name IS NOT new.package_name OR "
                           "old.class_num IS NOT new.class_num OR %2) BEGIN %3 END")
                .arg(anyBase, changed.join(QStringLiteral(" OR ")), keepOld),
            QStringLiteral("CREATE TRIGGER sync_base_keep_delete BEFORE DELETE ON classdef "
                           "WHEN %1 BEGIN %2 END")
                .arg(anyBase, keepOld),
            QStringLiteral("CREATE TRIGGER sync_base_keep_configuration BEFORE DELETE ON package "
                           "WHEN %1 BEGIN %2 END")
                .arg(anyBase, keepStored(QStringLiteral("p.id = old.id")))};
}

QString syncBaseReplaceTrigger()
{
    const QStringList fields = syncFieldColumns();
    QStringList c;
    for (const QString& f : fields)
        c.append(QStringLiteral("c.") + f);
    // An insert that replaces a row of a base's class keeps the row it replaces. A trigger
    // on every insert costs an import of thousands of classes a fifth of its time, so a
    // store has it only from its first base on (made with the base, in its transaction).
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS sync_base_keep_replace BEFORE INSERT ON "
                          "classdef BEGIN "
                          "INSERT OR IGNORE INTO sync_base_kept (base_id, class_num, %1) "
                          "SELECT bc.base_id, bc.class_num, %2 FROM package p "
                          "JOIN sync_base b ON b.local_id = p.id "
                          "JOIN sync_base_class bc ON bc.base_id = b.id AND bc.fields = '' "
                          "JOIN classdef c ON c.package_name = p.package_name AND "
                          "c.class_num = bc.class_num "
                          "WHERE p.package_name = new.package_name AND "
                          "c.class_num = new.class_num; END")
        .arg(fields.join(QStringLiteral(", ")), c.join(QStringLiteral(", ")));
}

QStringList syncBaseStatements()
{
    // A base belongs to a configuration of this store and one of the server's, each by its
    // id, which a rename keeps and nothing gives again: a base outlives a delete on either
    // side, which is how a push or pull tells a deleted configuration from one never there.
    // Its classes hold their fields (all but the configuration's name and the class number)
    // as one text, each value as the server's copy format writes it: compared by its bytes.
    return {QStringLiteral("CREATE TABLE sync_base (\n"
                           "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                           "  server TEXT NOT NULL,\n"
                           "  local_id INTEGER NOT NULL,\n"
                           "  server_id INTEGER NOT NULL,\n"
                           "  package_name TEXT NOT NULL,\n"
                           "  UNIQUE (server, local_id),\n"
                           "  UNIQUE (server, server_id)\n"
                           ")"),
            QStringLiteral("CREATE TABLE sync_base_class (\n"
                           "  base_id INTEGER NOT NULL REFERENCES sync_base (id) ON DELETE "
                           "CASCADE,\n"
                           "  class_num INTEGER NOT NULL,\n"
                           "  fields TEXT NOT NULL,\n"
                           "  PRIMARY KEY (base_id, class_num)\n"
                           ") WITHOUT ROWID")};
}

QStringList defaultRowStatements(Store store)
{
    if (store == Store::Config)
        return {};
    QStringList out;
    const QStringList weapons = {
        QStringLiteral("Blaster"),         QStringLiteral("Shotgun"),
        QStringLiteral("Super Shotgun"),   QStringLiteral("Machinegun"),
        QStringLiteral("Chaingun"),        QStringLiteral("Grenade Launcher"),
        QStringLiteral("Rocket Launcher"), QStringLiteral("HyperBlaster"),
        QStringLiteral("Railgun"),         QStringLiteral("BFG10K"),
    };
    const int damage[] = {15, 4, 6, 8, 6, 120, 100, 15, 100, 200};
    const int speed[] = {1000, 0, 0, 0, 0, 600, 650, 1000, 0, 400};
    for (int i = 0; i < weapons.size(); ++i)
        out.append(QStringLiteral("INSERT INTO weapon (w_id, w_name, w_damage, w_speed, "
                                  "zn_enabled) VALUES (%1, %2, %3, %4, 1)")
                       .arg(i + 1)
                       .arg(quoted(weapons[i]))
                       .arg(damage[i])
                       .arg(speed[i]));
    const QStringList grenades = {QStringLiteral("Hand Grenade"), QStringLiteral("Flash Grenade"),
                                  QStringLiteral("Smoke Grenade"),
                                  QStringLiteral("Cluster Grenade")};
    const int gdamage[] = {125, 0, 0, 80};
    for (int i = 0; i < grenades.size(); ++i)
        out.append(QStringLiteral("INSERT INTO grenade (g_id, g_name, g_damage, g_speed, "
                                  "zn_enabled) VALUES (%1, %2, %3, 400, 1)")
                       .arg(i + 1)
                       .arg(quoted(grenades[i]))
                       .arg(gdamage[i]));
    const QStringList items = {QStringLiteral("Silencer"),         QStringLiteral("Rebreather"),
                               QStringLiteral("Environment Suit"), QStringLiteral("Bandolier"),
                               QStringLiteral("Ammo Pack"),        QStringLiteral("Power Screen"),
                               QStringLiteral("Power Shield"),     QStringLiteral("Adrenaline")};
    for (int i = 0; i < items.size(); ++i)
        out.append(QStringLiteral("INSERT INTO item (i_id, i_name, zn_enabled) VALUES (%1, %2, 1)")
                       .arg(1 << i)
                       .arg(quoted(items[i])));
    const QStringList specials = {QStringLiteral("Double Jump"),  QStringLiteral("Cloaking"),
                                  QStringLiteral("Regeneration"), QStringLiteral("Flight"),
                                  QStringLiteral("Wall Climb"),   QStringLiteral("Night Vision")};
    for (int i = 0; i < specials.size(); ++i)
        out.append(
            QStringLiteral("INSERT INTO special (s_id, s_name, zn_enabled) VALUES (%1, %2, 1)")
                .arg(1 << i)
                .arg(quoted(specials[i])));
    return out;
}

QStringList classColumns()
{
    return classdef().columnNames();
}

} // namespace schema

} // namespace store
