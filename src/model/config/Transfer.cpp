/*
 * Carries configurations and reference rows between the local files and a server, in either
 * direction, and lists how the two copies of one configuration differ. Configurations are paired
 * through the bases kept in the local files, then by name, and merged class by class against the
 * base: a change made on one side alone is taken, clashing changes on both are a conflict.
 * Refusals gather in one object during a pass and end in a single message. A push first makes a
 * pass that only checks, then one that writes; a pull makes one writing pass. Reference rows are
 * committed first, then the configurations, then a push's bases.
 */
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

#include <QSet>

#include <algorithm>
#include <charconv>
#include <climits>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace model {

namespace config {

namespace {

// How often a long copy reports its progress and looks for a cancel.
constexpr int kProgressStep = 256;

// How many names or rows a refusal lists before it only counts the rest.
constexpr int kListed = 5;

// How many conflicts a refusal names before it only counts the rest.
constexpr int kListedConflicts = 20;

// How many classes one delete names.
constexpr int kDeleteChunk = 200;

// For messages only; the statements in these functions bind names as values instead.
QString quotedName(const QString& name)
{
    return QLatin1Char('\'') + base::msgtext::shown(name) + QLatin1Char('\'');
}

// "'A', 'B' and 3 more"
QString listed(const QStringList& items, int most = kListed)
{
    // mid() stops at the end of the list, so a short list is taken whole. Seven items with a limit
    // of five give the five and "and 2 more"; three give "A, B and C". The list must hold at least
    // one item, because takeLast() below needs one; the callers test for that first.
    QStringList shown = items.mid(0, most);
    const qsizetype more = items.size() - shown.size();
    if (more > 0)
        return shown.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(more);
    if (shown.size() == 1)
        return shown.first();
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString describeQuery(const QSqlQuery& q)
{
    return store::describe(q.lastError());
}

// ---- Classes as a push and a pull compare them ----

// The fields of a class besides the configuration it belongs to and its number, in table
// order.
const QList<const store::classrecord::Field*>& syncFields()
{
    // Built once, on the first call. The order set here is that of the columns in the selects, of
    // the values in a class's text and of the columns given to the row writer, so an index k means
    // the same field in all three. The number is left out because ClassRow carries it apart, and
    // the configuration's name because it may differ between the sides without any class having
    // changed.
    static const QList<const store::classrecord::Field*> fields = [] {
        QList<const store::classrecord::Field*> out;
        for (const store::classrecord::Field& f : store::classrecord::fields())
            if (f.name != QLatin1String("package_name") && f.name != QLatin1String("class_num"))
                out.append(&f);
        return out;
    }();
    return fields;
}

QString syncColumns()
{
    // Callers put these behind their own leading columns and tell encodeRow at which column the
    // fields begin.
    QStringList names;
    for (const store::classrecord::Field* f : syncFields())
        names.append(f->name);
    return names.join(QStringLiteral(", "));
}

int classNameField()
{
    // Looked up once and kept, since a message asks for it whenever it names a class. It is an
    // index into the values that splitFields gives, not a column of a select.
    static const int at = [] {
        const QList<const store::classrecord::Field*>& fields = syncFields();
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (fields[i]->name == QLatin1String("class_name"))
                return int(i);
        return 0;
    }();
    return at;
}

// A class: its row id on its side (0 for a base), its number, and its fields as one text,
// each value as the server's copy format writes it (\N for none; a backslash, a tab, a line
// break and a NUL escaped), separated by tabs. Two classes hold the same values exactly when
// their texts are the same bytes, whichever store they were read from.
struct ClassRow
{
    // Deletions on the target go by this id. A class merged from both sides has no row yet and
    // carries 0 as well.
    qint64 id = 0;
    int num = 0;
    QByteArray fields;
};
using ClassRows = std::vector<ClassRow>;

// A stored text that reads the same cannot be mistaken for this marker: appendEscaped doubles its
// backslash, so the text of a backslash and an N takes three bytes and the marker two.
const QByteArrayView kNull("\\N");

// Writes one value, without the tab that separates it from the next. Because a tab inside a value
// is escaped, a bare tab in a class's text can only be a separator, which splitFields relies on;
// because line breaks are escaped too, a class stays on one line.
void appendEscaped(QByteArray& out, QByteArrayView v)
{
    const auto special = [](char c) {
        return c == '\\' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
    };
    // A value without a special character is appended in one piece; only the others go through the
    // loop byte by byte.
    if (std::none_of(v.begin(), v.end(), special)) {
        out.append(v);
        return;
    }
    for (const char c : v) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\0':
            out.append("\\0");
            break;
        default:
            out.append(c);
        }
    }
}

// The reverse of appendEscaped, for one value and not for a class's whole text. The marker of a
// missing value would come out as the letter N, so callers compare with kNull before they call
// this.
QByteArray unescaped(QByteArrayView v)
{
    if (!v.contains('\\'))
        return v.toByteArray();
    QByteArray out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to pair with and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out.append(v[i]);
            continue;
        }
        switch (v[++i]) {
        case 't':
            out.append('\t');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case '0':
            out.append('\0');
            break;
        default:
            // The second of two backslashes lands here and gives the single one it stands for.
            // Another letter that has no meaning of its own is kept and loses only its backslash.
            out.append(v[i]);
        }
    }
    return out;
}

// The values of a class's text, one view each.
void splitFields(const QByteArray& fields, std::vector<QByteArrayView>* out)
{
    // The views point into the bytes of fields, which must outlive them and stay unchanged. A text
    // with n tabs gives n + 1 views, empty values included: "a", two tabs and "b" give three. The
    // vector is emptied rather than made anew, so callers can pass the same one for row after row
    // and reuse its memory.
    out->clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = fields.indexOf('\t', start);
        if (tab < 0) {
            out->push_back(QByteArrayView(fields).sliced(start));
            return;
        }
        out->push_back(QByteArrayView(fields).sliced(start, tab - start));
        start = tab + 1;
    }
}

QString shownValue(QByteArrayView v, store::schema::Kind kind)
{
    // Tested before unescaping, which would turn the marker into a letter. The word stands without
    // quotes, so a missing value can be told from a text, which is quoted.
    if (v == kNull)
        return QStringLiteral("empty");
    const QString text = QString::fromUtf8(unescaped(v));
    if (kind == store::schema::Kind::Text)
        return quotedName(text);
    return text;
}

// The values of a row from the given column on, as a class's text.
// The text is made in out, which keeps its room from row to row, and copied at its size.
QByteArray encodeRow(const store::Statement& s, int first, int count, QByteArray& out)
{
    // The statement must give the fields in the order of syncFields() from column first on, and
    // count must not exceed their number: fields[c] decides whether column first + c is read as a
    // number or as text.
    const QList<const store::classrecord::Field*>& fields = syncFields();
    // Written straight into the text's bytes, which hold at most this much but for long
    // texts: a number takes at most 20 characters.
    out.resize(std::max<qsizetype>(out.size(), count * 24 + 64));
    // at is the length of the text so far. The array is longer than that, and what lies beyond at
    // is left over from growing or from an earlier row, so the return takes only the first at
    // bytes.
    qsizetype at = 0;
    const auto room = [&](qsizetype n) {
        if (at + n > out.size())
            out.resize((at + n) * 2);
    };
    for (int c = 0; c < count; ++c) {
        // Room for what a round writes without asking again: a tab and the longest number, which
        // has 20 characters with its sign. to_chars is given 21, so it cannot run out of space
        // either.
        room(24);
        if (c > 0)
            out[at++] = '\t';
        const int column = first + c;
        if (s.isNull(column)) {
            out[at++] = '\\';
            out[at++] = 'N';
        } else if (fields[c]->kind != store::schema::Kind::Text) {
            // A number goes through no text of the store's: SQLite would make one for it.
            const std::to_chars_result r =
                std::to_chars(out.data() + at, out.data() + at + 21, s.int64(column));
            at = r.ptr - out.data();
        } else {
            // A text may be of any length, so it is appended instead of written in place. The
            // array is cut to the written part first, otherwise the text would land behind the
            // leftover bytes, and is stretched again afterwards for the direct writes of the next
            // value.
            const QByteArrayView v = s.utf8(column);
            out.truncate(at);
            appendEscaped(out, v);
            at = out.size();
            out.resize(std::max(out.size(), at + 24));
        }
    }
    return QByteArray(out.constData(), at);
}

bool readClasses(store::Connection& c, const QString& config, ClassRows* rows, QString* error)
{
    // Gives the rows in ascending order of class number, which the walks over two or three lists
    // depend on. A configuration without classes gives an empty list and success. The message of a
    // failure has no full stop at its end; the callers add it.
    rows->clear();
    const auto s = c.statement(QStringLiteral("select id, class_num, %1 from classdef where "
                                              "package_name = ? order by class_num")
                                   .arg(syncColumns()),
                               store::Statement::Read::Alone);
    if (s->isValid()) {
        s->bindText(1, config);
        const int count = int(syncFields().size());
        QByteArray scratch;
        store::Statement::Step step;
        while ((step = s->step()) == store::Statement::Step::Row)
            rows->push_back({s->int64(0), int(s->int64(1)), encodeRow(*s, 2, count, scratch)});
        // The loop ends on an error as well as at the end of the rows, and only Done tells that
        // the list is complete. After a failure *rows may hold a part of the classes and must not
        // be used.
        if (step == store::Statement::Step::Done)
            return true;
    }
    *error = QStringLiteral("%1 cannot be read: %2").arg(c.shown(), s->error());
    return false;
}

// A base's class whose text is empty is the local class of its number as it stands, or, once
// anything changed or deleted that, the row sync_base_kept took of it first
// (store::schema::syncBaseKeptStatements).
bool readBaseClasses(store::Connection& local, qint64 base, ClassRows* rows, QString* error)
{
    rows->clear();
    const auto columns = [](const QString& row) {
        QStringList out;
        for (const store::classrecord::Field* f : syncFields())
            out.append(row + QLatin1Char('.') + f->name);
        return out.join(QStringLiteral(", "));
    };
    // Puts the three possible sources of a base's class side by side: its own text, the kept row k
    // and the local class c, the last two joined only where the text is empty. The fields of k
    // begin at column 4 and those of c at 4 + count; with ten fields that is 4 to 13 and 14 to 23.
    // The local class is reached through the base's local_id and the name that package has now, so
    // renaming the configuration does not lose it.
    const auto s = local.statement(
        QStringLiteral("select bc.class_num, bc.fields, k.class_num is not null, c.id is not "
                       "null, %1, %2 from sync_base_class bc join sync_base b on b.id = "
                       "bc.base_id left join sync_base_kept k on bc.fields = '' and k.base_id = "
                       "bc.base_id and k.class_num = bc.class_num left join package p on "
                       "bc.fields = '' and p.id = b.local_id left join classdef c on "
                       "c.package_name = p.package_name and c.class_num = bc.class_num where "
                       "bc.base_id = ? order by bc.class_num")
            .arg(columns(QStringLiteral("k")), columns(QStringLiteral("c"))));
    if (s->isValid()) {
        s->bindValue(1, base);
        const int count = int(syncFields().size());
        QByteArray scratch;
        store::Statement::Step step;
        while ((step = s->step()) == store::Statement::Step::Row) {
            const int num = int(s->int64(0));
            const QByteArrayView fields = s->utf8(1);
            // The order of these tests matters. The kept row comes before the local class, because
            // a class changed since the last copy would otherwise be taken for its own base and
            // the change would go unnoticed.
            if (!fields.isEmpty())
                rows->push_back({0, num, fields.toByteArray()});
            else if (s->int64(2))
                rows->push_back({0, num, encodeRow(*s, 4, count, scratch)});
            else if (s->int64(3))
                rows->push_back({0, num, encodeRow(*s, 4 + count, count, scratch)});
            else {
                *error = QStringLiteral("%1 cannot be read: the base of class %2 is missing")
                             .arg(local.shown())
                             .arg(num);
                // The reading stops here instead of leaving the class out: without its base, a
                // class that both sides have known all along would look like one added since.
                return false;
            }
        }
        if (step == store::Statement::Step::Done)
            return true;
    }
    *error = QStringLiteral("%1 cannot be read: %2").arg(local.shown(), s->error());
    return false;
}

// ---- Configurations and their bases ----

struct ConfigRow
{
    qint64 id = 0;
    QString name;
    // What two configurations without a base are paired by.
    QString key;
};

// What a local configuration and its copy on one server were when they last met: the row ids on
// both sides and the name at that time. The ids find the two again after a rename, and the name
// tells which side did the renaming.
struct BaseRow
{
    qint64 id = 0;
    qint64 localId = 0;
    qint64 serverId = 0;
    QString name;
};

bool readConfigs(store::Connection& c, QList<ConfigRow>* out, QString* error)
{
    // Rows are appended, so the caller passes an empty list. As with readClasses, the message of a
    // failure lacks its full stop.
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select id, package_name, package_key from package where %1 "
                               "order by package_key")
                    .arg(store::journal::livePackages()))) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(c.shown(), describeQuery(q));
        return false;
    }
    while (q.next())
        out->append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

bool readBases(store::Connection& local, const QString& server, QList<BaseRow>* out, QString* error)
{
    // The local files can hold bases for several servers, told apart by the text in the server
    // column, so one server's bases never pair the configurations of another.
    QSqlQuery q(local.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select id, local_id, server_id, package_name from sync_base where "
                             "server = ? order by id"));
    q.addBindValue(server);
    if (!q.exec()) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(local.shown(), describeQuery(q));
        return false;
    }
    while (q.next())
        out->append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                     q.value(3).toString()});
    return true;
}

// A configuration of the files and its copy on the server, either of which may be gone, and
// the base they last shared, if any.
struct Pair
{
    // The pointers lead into the lists given to pairs(), which must outlive the pair and stay
    // unchanged. At least one of the three is set: where both configurations are gone the base is
    // there, and a pair without a base has at least one side.
    const ConfigRow* local = nullptr;
    const ConfigRow* server = nullptr;
    const BaseRow* base = nullptr;
};

// Pairs every configuration of either side: by the base, then by the name.
QList<Pair> pairs(const QList<ConfigRow>& local, const QList<ConfigRow>& server,
                  const QList<BaseRow>& bases)
{
    // Three rounds, each working with what the earlier ones left over: the bases, even those with
    // one side or both gone; the local configurations without a base, together with the server's
    // of the same key if that one is still free; and what then remains on the server alone.
    QHash<qint64, const ConfigRow*> localById, serverById;
    QHash<QString, const ConfigRow*> serverByKey;
    for (const ConfigRow& c : local)
        localById.insert(c.id, &c);
    for (const ConfigRow& c : server) {
        serverById.insert(c.id, &c);
        serverByKey.insert(c.key, &c);
    }
    QList<Pair> out;
    QSet<qint64> localPaired, serverPaired;
    // Ids count here and names do not: a base that links local 4 and server 9 keeps them together
    // even if one of them was renamed from 'A' to 'B'. value() gives null for an id that is no
    // longer in the list.
    for (const BaseRow& b : bases) {
        Pair p{localById.value(b.localId), serverById.value(b.serverId), &b};
        if (p.local)
            localPaired.insert(p.local->id);
        if (p.server)
            serverPaired.insert(p.server->id);
        out.append(p);
    }
    for (const ConfigRow& c : local) {
        if (localPaired.contains(c.id))
            continue;
        // Suppose a base links the server's 'A' to a local configuration now called 'B', and a new
        // local 'A' was made since. The new one must not be merged into the server's 'A', which
        // belongs to the other pair. It goes out without a partner, and nameFree decides later
        // whether the target has room for its name.
        const ConfigRow* there = serverByKey.value(c.key);
        if (there && serverPaired.contains(there->id))
            there = nullptr; // the name of another pair's: the target's store tells
        if (there)
            serverPaired.insert(there->id);
        out.append({&c, there, nullptr});
    }
    for (const ConfigRow& c : server)
        if (!serverPaired.contains(c.id))
            out.append({nullptr, &c, nullptr});
    return out;
}

// ---- Reference rows (small tables, compared whole) ----

using Row = QVariantList;

struct SourceTable
{
    const store::schema::Table* table = nullptr;
    QList<Row> rows;
};

// The row pointers lead into source->rows, so a plan holds only as long as its SourceTable stays
// in place. Rows that both stores have with the same values are in neither list.
struct TablePlan
{
    const SourceTable* source = nullptr;
    QList<const Row*> add;
    QList<const Row*> overwrite;
};

bool readRows(QSqlQuery& q, int columns, QList<Row>* rows)
{
    while (q.next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows->append(std::move(row));
    }
    // next() gives false at the end of the rows and on an error alike, so the error is asked for
    // afterwards. After a failure the list holds only the rows read until then.
    return q.lastError().type() == QSqlError::NoError;
}

// Values compare as the column's kind holds them: a whole number in a file's number column
// is the same as that number read back from a server's floating point one.
bool sameValue(const QVariant& a, const QVariant& b, store::schema::Kind kind)
{
    // Two missing values are equal, and a missing one differs from everything else, 0 and the
    // empty text included. Without this test a null would be converted below and pass for one of
    // those.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    switch (kind) {
    case store::schema::Kind::Text:
        return a.toString() == b.toString();
    case store::schema::Kind::Number:
        // 3 and 3.0 agree here, while 3.5 keeps its fraction, which a comparison as whole numbers
        // would lose.
        return a.toDouble() == b.toDouble();
    case store::schema::Kind::Int16:
    case store::schema::Kind::Int32:
    case store::schema::Kind::Flag:
        break;
    }
    return a.toLongLong() == b.toLongLong();
}

QString shownVariant(const QVariant& v, store::schema::Kind kind)
{
    if (v.isNull())
        return QStringLiteral("empty");
    if (kind == store::schema::Kind::Text)
        return quotedName(v.toString());
    return v.toString();
}

bool holdsNul(const QVariant& value, store::schema::Kind kind)
{
    // Serves the reference rows, which are compared as variants; for classes sendClass makes the
    // same check on the escaped text.
    return kind == store::schema::Kind::Text && !value.isNull() &&
           value.toString().contains(QChar(u'\0'));
}

// ---- The copy ----

class Sync
{
public:
    // The direction is turned into source and target once, here. The bases do not follow it: they
    // are in the local files on a push and on a pull. The stores are held by reference and must
    // outlive the object; result and error must not be null, while progress may be.
    Sync(const SyncStores& stores, bool push, bool replace, base::Progress* progress,
         TransferResult* result, QString* error)
        : m_stores(stores), m_push(push), m_replace(replace), m_progress(progress),
          m_result(result), m_error(error), m_sourceDat(push ? stores.localDat : stores.serverDat),
          m_sourceRef(push ? stores.localRef : stores.serverRef),
          m_targetDat(push ? stores.serverDat : stores.localDat),
          m_targetRef(push ? stores.serverRef : stores.localRef)
    {
    }

    bool run();

private:
    // Gives false so that a caller can end with "return fail(...)". The text passed in brings its
    // own full stop. Because of the sentence added here it fits only errors before the first
    // commit; run() words the later ones itself.
    bool fail(const QString& why)
    {
        *m_error = QStringLiteral("%1 Nothing was copied.").arg(why);
        return false;
    }
    // The reason is read from the query's last error, so call this before the query is used again.
    bool failedStatement(const store::Connection& c, const QString& what, const QSqlQuery& q)
    {
        return fail(
            QStringLiteral("%1 was refused by %2: %3.").arg(what, c.shown(), describeQuery(q)));
    }
    // Asks the progress only when the count passes a multiple of kProgressStep: going from 250 to
    // 260 crosses 256 and reports, going from 260 to 270 does not. A checking pass counts nothing,
    // so the writing pass begins at 0. False means that the user cancelled and that the message is
    // set.
    bool advance(qint64 steps)
    {
        if (m_checkOnly)
            return true;
        const qint64 before = m_done;
        m_done += steps;
        if (m_progress && m_done / kProgressStep != before / kProgressStep &&
            !m_progress->advance(m_done, m_total))
            return cancelled();
        return true;
    }
    bool cancelled() { return fail(QStringLiteral("The copy was cancelled.")); }
    // Adds a new query on each call. The list must be one whose elements stay where they are when
    // it grows, because callers hold a reference to one query while they ask for the next, as
    // writeTables does with its insert and its update.
    QSqlQuery& statement(store::Connection& c)
    {
        QSqlQuery& q = m_statements.emplace_back(c.db());
        q.setForwardOnly(true);
        return q;
    }

    // Null when that side does not have the configuration; the same goes for target().
    const ConfigRow* source(const Pair& p) const { return m_push ? p.local : p.server; }
    const ConfigRow* target(const Pair& p) const { return m_push ? p.server : p.local; }
    // "here" and "on the server", for the source's side and the target's.
    QString sourceSide() const
    {
        return m_push ? QStringLiteral("here") : QStringLiteral("on the server");
    }
    QString targetSide() const
    {
        return m_push ? QStringLiteral("on the server") : QStringLiteral("here");
    }

    // Finding a conflict does not end the pass, so the user sees the others too. The count goes on
    // when the list is full: of 27 conflicts 20 are named and 7 are counted. A count above 0 also
    // turns writing() off for the rest of the run.
    void conflict(const QString& what)
    {
        if (m_conflicts.size() < kListedConflicts)
            m_conflicts.append(what);
        ++m_conflictCount;
    }
    // Reached only with --replace. One call stands for one field, one deleted class or one deleted
    // configuration, and the count goes on after the list is full.
    void overwrote(const QString& what)
    {
        if (m_result->overwritten.size() < kListedOverwrites)
            m_result->overwritten.append(what);
        ++m_result->overwrittenFields;
    }
    // Once a conflict or a taken name is found, the pass goes on only to collect further reasons.
    // What it wrote before that is in transactions that run() then leaves without a commit.
    // Differing reference rows do not turn writing off; for them refusal() stops the run at the
    // end of the pass.
    bool writing() const { return !m_checkOnly && m_conflictCount == 0 && m_present.isEmpty(); }

    bool checkSourceNames(const QList<ConfigRow>& configs);
    bool syncPair(const Pair& p);
    bool deleteOnTarget(const Pair& p);
    bool mergeConfig(const Pair& p);
    bool streamNewConfig(const ConfigRow& s);
    // The state of one series of rows sent to the target's classdef table. openSender fills it,
    // sendClass uses it for each row, and recordSent closes the series once the writer has
    // finished. line and values are kept from row to row so that their memory is reused.
    struct ClassSender
    {
        std::unique_ptr<store::RowWriter> writer;
        QString shown;
        QByteArray prefix; // the configuration's name and a tab
        QByteArray line;
        std::vector<QByteArrayView> values;
        qint64 before = 0; // the highest class id before the first row
        bool takesNul = false;
    };
    bool openSender(const QString& config, ClassSender* out);
    bool sendClass(ClassSender& sender, int num, const QByteArray& fieldsText,
                   const std::function<bool(qint64)>& refused);
    bool recordSent(const ClassSender& sender);
    bool mergeClasses(const QString& config, const ClassRows& s, const ClassRows& t,
                      const ClassRows* b, std::vector<qint64>* deletes,
                      std::vector<const ClassRow*>* inserts, std::vector<ClassRow>* merged);
    // meanwhile runs while the target still takes the last rows sent.
    bool writeClasses(const QString& config, const std::vector<qint64>& deletes,
                      const std::vector<const ClassRow*>& inserts,
                      const std::function<bool()>& meanwhile);
    using LocalClasses = std::unordered_map<int, const QByteArray*>;
    bool keepBase(const Pair& p, qint64 localId, qint64 serverId, const QString& name,
                  const ClassRows& sourceRows, const LocalClasses* local);
    bool clearBaseClasses(qint64 base, const QString& name);
    bool guardBases(store::Connection& files, const QString& what);
    bool dropBase(const BaseRow& b);
    bool addTargetConfig(const QString& name, qint64* id);
    bool renameTargetConfig(const ConfigRow& t, const QString& name);
    bool nameFree(const QString& name, const ConfigRow* self, bool* free);
    bool planTables();
    bool writeTables();
    bool rowId(const store::schema::Table& t, const QVariant& key, qint64* id, QString* error);
    bool stillSound(store::Connection& c);
    bool refusal();
    bool pass();

    const SyncStores& m_stores;
    bool m_push;
    bool m_replace;
    base::Progress* m_progress;
    TransferResult* m_result;
    QString* m_error;
    store::Connection& m_sourceDat;
    store::Connection& m_sourceRef;
    store::Connection& m_targetDat;
    store::Connection& m_targetRef;

    QStringList m_conflicts;
    qint64 m_conflictCount = 0;
    QStringList m_present; // configurations without a base whose name the target holds
    QList<SourceTable> m_tables;
    // These lead into m_tables, so the two lists are cleared together.
    QList<TablePlan> m_plans;
    // Filled with --replace too, where refusal() passes over it.
    QStringList m_differingRows;
    // The prepared statements outlive the transactions: the server's driver frees a statement
    // when its query goes, which a transaction that failed refuses (with a warning) until it
    // is rolled back.
    std::list<QSqlQuery> m_statements;
    qint64 m_done = 0;
    qint64 m_total = 0;
    // A first pass that reads and checks and writes nothing, and the bases it found the
    // source's configuration still the same as.
    bool m_checkOnly = false;
    // Found by the checking pass and used by the writing one. They still hold then, because the
    // local files, which have both the source and the base on a push, stay locked in between.
    QSet<qint64> m_settled;
};

bool Sync::checkSourceNames(const QList<ConfigRow>& configs)
{
    // Looks at the whole source, including configurations that turn out to need no copying, so one
    // unfit name refuses the run before a single class is read.
    QHash<QString, QString> keys; // key -> the source name that has it
    for (const ConfigRow& c : configs) {
        QString why;
        if (!checkStoredName(c.name, &why))
            return fail(QStringLiteral("The configuration %1 cannot be copied: %2")
                            .arg(quotedName(c.name), why));
        // A store of an earlier version may hold two names that only the case of a letter
        // beyond A-Z tells apart; a store of this one takes only one of them.
        const QString key = store::nameKey(c.name);
        if (const auto other = keys.constFind(key); other != keys.constEnd())
            return fail(QStringLiteral("The configurations %1 and %2 differ only in the case "
                                       "of their letters, and %3 can hold only one of them: "
                                       "rename one first.")
                            .arg(quotedName(*other), quotedName(c.name), m_targetDat.shown()));
        keys.insert(key, c.name);
    }
    return true;
}

bool Sync::nameFree(const QString& name, const ConfigRow* self, bool* free)
{
    // Asks by key, so a name that differs only in case counts as taken. self is the configuration
    // to be renamed, whose own row does not stand in the way: that lets 'Pump' become 'PUMP'. It
    // is null for a new configuration. The return value tells only whether the store could be
    // read; the answer is in *free.
    QSqlQuery& q = statement(m_targetDat);
    q.prepare(QStringLiteral("select id from package where package_key = ?"));
    q.addBindValue(store::nameKey(name));
    if (!q.exec())
        return fail(
            QStringLiteral("%1 cannot be read: %2.").arg(m_targetDat.shown(), describeQuery(q)));
    *free = !q.next() || (self && q.value(0).toLongLong() == self->id);
    // Ends the result now, since the query itself stays in m_statements until the whole copy is
    // over.
    q.finish();
    return true;
}

bool Sync::addTargetConfig(const QString& name, qint64* id)
{
    // addConfigRow reports no id, so the new row is looked up by its key afterwards. The caller
    // needs the id for the base.
    QString why;
    if (!addConfigRow(m_targetDat, name, &why))
        return fail(QStringLiteral("The configuration %1 was refused by %2: %3.")
                        .arg(quotedName(name), m_targetDat.shown(), why));
    QSqlQuery& q = statement(m_targetDat);
    q.prepare(QStringLiteral("select id from package where package_key = ?"));
    q.addBindValue(store::nameKey(name));
    if (!q.exec() || !q.next())
        return failedStatement(m_targetDat,
                               QStringLiteral("The configuration %1").arg(quotedName(name)), q);
    *id = q.value(0).toLongLong();
    q.finish();
    return true;
}

bool Sync::renameTargetConfig(const ConfigRow& t, const QString& name)
{
    // The package is found by its id but the classes by the old name, so t must still hold the
    // name the store had before the update. Whether the new name is free has been settled by
    // nameFree before this is called.
    QString why;
    if (!store::journal::freeName(m_targetDat, name, &why))
        return fail(QStringLiteral("The configuration %1 was refused by %2: %3.")
                        .arg(quotedName(name), m_targetDat.shown(), why));
    QSqlQuery& q = statement(m_targetDat);
    q.prepare(QStringLiteral("update package set package_name = ?, package_key = ? where id = ?"));
    q.addBindValue(name);
    q.addBindValue(store::nameKey(name));
    q.addBindValue(t.id);
    const QString what =
        QStringLiteral("The new name %1 of %2").arg(quotedName(name), quotedName(t.name));
    if (!q.exec())
        return failedStatement(m_targetDat, what, q);
    // A file's foreign key does not carry over a name that it compares as equal to the old
    // one (only the case of A-Z changed): the classes are renamed here, whatever it did.
    QSqlQuery& classes = statement(m_targetDat);
    classes.prepare(QStringLiteral("update classdef set package_name = ? where package_name = ?"));
    classes.addBindValue(name);
    classes.addBindValue(t.name);
    if (!classes.exec())
        return failedStatement(m_targetDat, what, classes);
    ++m_result->renamedConfigurations;
    return true;
}

bool Sync::dropBase(const BaseRow& b)
{
    // For a configuration that neither side has any more, or that is being removed from the
    // target. The base is in the local files whichever way the copy goes.
    QSqlQuery& q = statement(m_stores.localDat);
    q.prepare(QStringLiteral("delete from sync_base where id = ?"));
    q.addBindValue(b.id);
    if (!q.exec())
        return failedStatement(m_stores.localDat,
                               QStringLiteral("The base of %1").arg(quotedName(b.name)), q);
    return true;
}

// The base becomes the source's copy as it stands now, which the target holds all of
// that it did not change itself. Where the local class is that copy, the base holds just its
// number (readBaseClasses); local gives the local classes by number, null when they are the
// source's.
bool Sync::keepBase(const Pair& p, qint64 localId, qint64 serverId, const QString& name,
                    const ClassRows& sourceRows, const LocalClasses* local)
{
    // The base takes the source's values even where the target ends up with merged ones. Say a
    // class had A = 1 and B = 5, then A became 2 here and B became 6 on the server. A push writes
    // A = 2, B = 6 to the server and keeps A = 2, B = 5 as the base. The next pull then sees that
    // only B changed, and only on the server, and takes the 6.
    store::Connection& files = m_stores.localDat;
    const QString what = QStringLiteral("The base of %1").arg(quotedName(name));
    qint64 base = 0;
    // A base that exists keeps its row and its id and gets the present ids and name; only its
    // classes are removed, to be written afresh below.
    if (p.base) {
        base = p.base->id;
        QSqlQuery& q = statement(files);
        q.prepare(QStringLiteral("update sync_base set local_id = ?, server_id = ?, package_name "
                                 "= ? where id = ?"));
        q.addBindValue(localId);
        q.addBindValue(serverId);
        q.addBindValue(name);
        q.addBindValue(base);
        if (!q.exec())
            return failedStatement(files, what, q);
        if (!clearBaseClasses(base, name))
            return false;
    } else {
        QSqlQuery& q = statement(files);
        q.prepare(QStringLiteral("insert into sync_base (server, local_id, server_id, "
                                 "package_name) values (?, ?, ?, ?)"));
        q.addBindValue(m_stores.server);
        q.addBindValue(localId);
        q.addBindValue(serverId);
        q.addBindValue(name);
        if (!q.exec())
            return failedStatement(files, what, q);
        base = q.lastInsertId().toLongLong();
    }
    if (!guardBases(files, what))
        return false;
    const auto put = files.statement(QStringLiteral(
        "insert into sync_base_class (base_id, class_num, fields) values (?, ?, ?)"));
    if (!put->isValid())
        return fail(
            QStringLiteral("%1 was refused by %2: %3.").arg(what, files.shown(), put->error()));
    // Bound once for the whole loop, which changes only the second and third parameters.
    put->bindValue(1, base);
    for (const ClassRow& s : sourceRows) {
        // Without local the source is the local side, so the number alone is enough for each
        // class. On a pull only a local class with exactly the same text allows that. Where the
        // local class was merged, differs or is missing, the source's text is stored in full,
        // because it could not be recovered from the local class later.
        bool same = !local;
        if (local) {
            const auto at = local->find(s.num);
            same = at != local->end() && *at->second == s.fields;
        }
        put->bindInt(2, s.num);
        put->bindUtf8(3, same ? QByteArrayView("") : QByteArrayView(s.fields));
        if (put->step() != store::Statement::Step::Done)
            return fail(
                QStringLiteral("%1 was refused by %2: %3.").arg(what, files.shown(), put->error()));
    }
    return true;
}

// A store holding a base has the trigger that keeps a base's class an insert replaces.
bool Sync::guardBases(store::Connection& files, const QString& what)
{
    QSqlQuery& q = statement(files);
    if (!q.exec(store::schema::syncBaseReplaceTrigger()))
        return failedStatement(files, what, q);
    return true;
}

// The classes of a base are gone before the local classes are written: the base's triggers
// then have nothing to keep.
bool Sync::clearBaseClasses(qint64 base, const QString& name)
{
    // Both tables must be emptied. readBaseClasses prefers a kept row to the local class, so one
    // left over from the old base would be read in place of the new base's class.
    for (const QString& table :
         {QStringLiteral("sync_base_class"), QStringLiteral("sync_base_kept")}) {
        QSqlQuery& q = statement(m_stores.localDat);
        q.prepare(QStringLiteral("delete from %1 where base_id = ?").arg(table));
        q.addBindValue(base);
        if (!q.exec())
            return failedStatement(m_stores.localDat,
                                   QStringLiteral("The base of %1").arg(quotedName(name)), q);
    }
    return true;
}

// The classes of a configuration as they go to the target: the rows written as the copy's
// text, and the range of ids they take, which under the write lock follow the highest id
// there is and record the new classes in the journal.
bool Sync::openSender(const QString& config, ClassSender* out)
{
    out->shown = quotedName(config);
    QString why;
    // Has to be read before the first row is sent: recordSent takes the ids above this one for the
    // rows of this series.
    if (!store::journal::maxId(m_targetDat, QStringLiteral("classdef"), &out->before, &why))
        return fail(QStringLiteral("The classes of %1 cannot be written to %2: %3.")
                        .arg(out->shown, m_targetDat.shown(), why));
    // The order of the parts that sendClass puts on a line: the name, the number, then the fields.
    QStringList columns{QStringLiteral("package_name"), QStringLiteral("class_num")};
    for (const store::classrecord::Field* f : syncFields())
        columns.append(f->name);
    out->writer = m_targetDat.rowWriter(QStringLiteral("classdef"), columns);
    if (!out->writer->isValid())
        return fail(QStringLiteral("The classes of %1 cannot be written to %2: %3.")
                        .arg(out->shown, m_targetDat.shown(), out->writer->error()));
    out->takesNul = m_targetDat.backend().takesNul();
    out->prefix.clear();
    // The name is a value on the line like the others and needs the same escaping. It is the same
    // for all rows of the series, so this is done once.
    appendEscaped(out->prefix, config.toUtf8());
    out->prefix.append('\t');
    return true;
}

// The class's text is the copy's own form of its values: the row goes as it stands.
bool Sync::sendClass(ClassSender& sender, int num, const QByteArray& fieldsText,
                     const std::function<bool(qint64)>& refused)
{
    const QList<const store::classrecord::Field*>& fields = syncFields();
    // The search for a backslash and a 0 is only a quick first test. It also hits a text that
    // holds a backslash followed by the digit 0, which is written as two backslashes and a 0. The
    // class is therefore split and its texts unescaped before it is refused. A store that takes
    // NUL skips all of this.
    if (!sender.takesNul && fieldsText.contains("\\0")) {
        splitFields(fieldsText, &sender.values);
        for (qsizetype k = 0; k < fields.size(); ++k)
            if (fields[k]->kind == store::schema::Kind::Text &&
                sender.values[std::size_t(k)] != kNull &&
                unescaped(sender.values[std::size_t(k)]).contains('\0'))
                return fail(QStringLiteral("The field %1 of class %2 of the configuration %3 "
                                           "holds a NUL character, which %4 cannot store.")
                                .arg(fields[k]->caption)
                                .arg(num)
                                .arg(sender.shown, m_targetDat.shown()));
    }
    sender.line = sender.prefix;
    sender.line.append(QByteArray::number(num));
    sender.line.append('\t');
    sender.line.append(fieldsText);
    // What the writer reports is the place of a row in the series. refused turns it into a class
    // number, and each caller has its own list for that.
    if (!sender.writer->addTextRow(sender.line))
        return refused(sender.writer->failedRow());
    return true;
}

bool Sync::recordSent(const ClassSender& sender)
{
    // Call this after the writer's finish(), when the rows are in the table. All ids above the one
    // openSender noted are taken for this series, so nothing else may add classes to the target in
    // between. With 120 as the highest id before and three rows sent, 121 to 123 are recorded.
    qint64 after = 0;
    QString why;
    if (!store::journal::maxId(m_targetDat, QStringLiteral("classdef"), &after, &why) ||
        !store::journal::recordNewRows(m_targetDat, store::schema::classdef(), sender.before + 1,
                                       after, &why))
        return fail(QStringLiteral("The classes of %1 cannot be written to %2: %3.")
                        .arg(sender.shown, m_targetDat.shown(), why));
    return true;
}

bool Sync::writeClasses(const QString& config, const std::vector<qint64>& deletes,
                        const std::vector<const ClassRow*>& inserts,
                        const std::function<bool()>& meanwhile)
{
    const QString shown = quotedName(config);
    // The old rows go before the new ones are sent, so a class that is replaced is never in the
    // table twice under one number. The statement has a fixed count of places and is prepared once
    // for all chunks.
    if (!deletes.empty()) {
        QStringList marks;
        for (int i = 0; i < kDeleteChunk; ++i)
            marks.append(QStringLiteral("?"));
        const auto remove = m_targetDat.statement(
            QStringLiteral("delete from classdef where id in (%1)").arg(marks.join(", ")));
        if (!remove->isValid())
            return fail(QStringLiteral("The classes of %1 cannot be changed in %2: %3.")
                            .arg(shown, m_targetDat.shown(), remove->error()));
        // With 450 ids there are three rounds. The last has 50 ids left and fills its other 150
        // places with the 450th, which changes nothing, since an id named twice in the list still
        // means one row.
        for (std::size_t at = 0; at < deletes.size(); at += kDeleteChunk) {
            // A short last chunk names its last class again.
            QVariantList ids;
            for (std::size_t k = 0; k < std::size_t(kDeleteChunk); ++k) {
                ids.append(deletes[std::min(at + k, deletes.size() - 1)]);
                remove->bindValue(int(k + 1), ids.last());
            }
            // The journal keeps the classes whole before they go.
            QString why;
            if (!store::journal::recordClassesRemovedWhere(
                    m_targetDat, QStringLiteral("id in (%1)").arg(marks.join(", ")), ids, &why))
                return fail(QStringLiteral("The classes of %1 cannot be changed in %2: %3.")
                                .arg(shown, m_targetDat.shown(), why));
            if (remove->step() != store::Statement::Step::Done)
                return fail(QStringLiteral("The classes of %1 cannot be changed in %2: %3.")
                                .arg(shown, m_targetDat.shown(), remove->error()));
        }
    }
    // Even with nothing to send, meanwhile has to run: on a push it writes the base.
    if (inserts.empty())
        return meanwhile();
    ClassSender sender;
    if (!openSender(config, &sender))
        return false;
    store::RowWriter* writer = sender.writer.get();
    // The rows go out in the order of inserts, so the place the writer gives is an index into that
    // list. A place outside it gives a message without a class number.
    const auto refused = [&](qint64 row) {
        const QString cls = row >= 0 && std::size_t(row) < inserts.size()
                                ? QStringLiteral("The class %1 of the configuration %2")
                                      .arg(inserts[std::size_t(row)]->num)
                                      .arg(shown)
                                : QStringLiteral("A class of the configuration %1").arg(shown);
        return fail(QStringLiteral("%1 was refused by %2: %3.")
                        .arg(cls, m_targetDat.shown(), writer->error()));
    };
    for (const ClassRow* r : inserts) {
        if (!sendClass(sender, r->num, r->fields, refused) || !advance(1))
            return false;
    }
    // The store takes the last rows meanwhile.
    if (!writer->close())
        return refused(writer->failedRow());
    // If finish() fails after this, what meanwhile wrote is not kept either, because no store has
    // been committed yet.
    if (!meanwhile())
        return false;
    if (!writer->finish())
        return refused(writer->failedRow());
    return recordSent(sender);
}

// Three sorted lists of classes, walked side by side by class number. b is null when the
// configuration has no base. What the target must take goes into deletes (its row ids) and
// inserts (rows of the source, or merged ones kept in *merged).
bool Sync::mergeClasses(const QString& config, const ClassRows& s, const ClassRows& t,
                        const ClassRows* b, std::vector<qint64>* deletes,
                        std::vector<const ClassRow*>* inserts, std::vector<ClassRow>* merged)
{
    // Decides and writes nothing itself. The three lists must ascend by class number. The pointers
    // put into inserts lead into s and *merged, so both must stay alive and unchanged until the
    // rows are sent. False means only that the user cancelled; conflicts are reported through
    // conflict() and the walk goes on.
    static const ClassRows none;
    const ClassRows& base = b ? *b : none;
    const QList<const store::classrecord::Field*>& fields = syncFields();
    std::vector<QByteArrayView> sv, tv, bv;
    merged->reserve(std::min(s.size(), t.size()));
    // Splits into a vector of its own, because sv, tv and bv may be in use when a message needs
    // the name of the class.
    const auto className = [&](const ClassRow& r) {
        std::vector<QByteArrayView> v;
        splitFields(r.fields, &v);
        return shownValue(v[std::size_t(classNameField())], store::schema::Kind::Text);
    };
    const auto classShown = [&](const ClassRow& r) {
        return QStringLiteral("class %1 %2 of %3").arg(r.num).arg(className(r), quotedName(config));
    };
    // The values of each side in the order the messages give them: the server's, then the
    // files'.
    const auto serverAndHere = [&](const QString& sourceValue, const QString& targetValue) {
        return m_push ? std::pair(targetValue, sourceValue) : std::pair(sourceValue, targetValue);
    };
    // The target's own change that the source's value overwrites, on --replace.
    const auto reportOverwrite = [&](const ClassRow& sr, const ClassRow& tr, const ClassRow* br) {
        splitFields(sr.fields, &sv);
        splitFields(tr.fields, &tv);
        if (br)
            splitFields(br->fields, &bv);
        for (qsizetype k = 0; k < fields.size(); ++k) {
            const std::size_t i = std::size_t(k);
            // Only the target's own changes are worth a report. With 5 in the base, 5 on the
            // target and 7 in the source, the overwriting is a plain update and stays silent; with
            // 6 on the target it is reported. Without a base nothing tells who changed the field,
            // so each difference is reported.
            if (sv[i] == tv[i] || (br && tv[i] == bv[i]))
                continue;
            overwrote(QStringLiteral("%1, %2: %3 %4 was overwritten with %5")
                          .arg(classShown(tr), fields[k]->caption,
                               shownValue(tv[i], fields[k]->kind), targetSide(),
                               shownValue(sv[i], fields[k]->kind)));
        }
    };
    auto si = s.begin(), ti = t.begin(), bi = base.begin();
    while (si != s.end() || ti != t.end()) {
        // num becomes the lowest class number not yet handled on either side, and a side takes
        // part in the round only if its next class has it. For 1 and 3 in the source and 2 and 3
        // on the target the rounds are 1, 2 and 3, the last with both rows. INT_MAX is just the
        // start for min(): the loop's condition ensures that one side still has a row.
        int num = INT_MAX;
        if (si != s.end())
            num = std::min(num, si->num);
        if (ti != t.end())
            num = std::min(num, ti->num);
        const ClassRow* sr = si != s.end() && si->num == num ? &*si++ : nullptr;
        const ClassRow* tr = ti != t.end() && ti->num == num ? &*ti++ : nullptr;
        // Passes over base classes that neither side has any more; deleted on both sides, they
        // need nothing. bi stays on a match, and the next round moves it on, since its number is
        // higher.
        while (bi != base.end() && bi->num < num)
            ++bi;
        const ClassRow* br = bi != base.end() && bi->num == num ? &*bi : nullptr;
        if (sr && !advance(1))
            return false;

        // With --replace the source wins throughout and no conflict can arise. The base then
        // serves only to tell which of the losses on the target to report.
        if (m_replace) {
            if (sr && tr) {
                if (sr->fields == tr->fields)
                    continue;
                reportOverwrite(*sr, *tr, br);
                deletes->push_back(tr->id);
                inserts->push_back(sr);
            } else if (sr) {
                inserts->push_back(sr);
            } else {
                // A class the source lacks is deleted even if it was added on the target. It is
                // reported unless it is still as the base has it, in which case only the source's
                // deletion is being followed.
                if (!br || br->fields != tr->fields)
                    overwrote(
                        QStringLiteral("%1 was deleted %2").arg(classShown(*tr), targetSide()));
                deletes->push_back(tr->id);
                ++m_result->deletedClasses;
            }
            continue;
        }
        if (sr && tr) {
            if (sr->fields == tr->fields || (br && sr->fields == br->fields))
                continue; // the same, or the source left it as the target has it
            // Only the source changed the class: its row replaces the target's as a whole, by a
            // deletion and an insertion.
            if (br && tr->fields == br->fields) {
                deletes->push_back(tr->id);
                inserts->push_back(sr);
                continue;
            }
            // Both sides have the number with different values and the base does not know it.
            // Without common values to start from, the merge by fields could not tell which side
            // to follow.
            if (!br) {
                conflict(QStringLiteral("%1 was added %2 and %3 with other values")
                             .arg(classShown(*sr), sourceSide(), targetSide()));
                continue;
            }
            // Changed on both sides: field by field.
            splitFields(sr->fields, &sv);
            splitFields(tr->fields, &tv);
            splitFields(br->fields, &bv);
            QByteArray out;
            bool clash = false;
            for (qsizetype k = 0; k < fields.size(); ++k) {
                const std::size_t i = std::size_t(k);
                // The target's value stands when both sides agree or when only the target changed
                // it. With 1 in the base: source 2 and target 1 give 2, source 1 and target 3 give
                // 3, source 2 and target 2 give 2, and source 2 and target 3 clash.
                QByteArrayView v = tv[i];
                if (sv[i] != tv[i] && tv[i] == bv[i]) {
                    v = sv[i];
                } else if (sv[i] != tv[i] && sv[i] != bv[i]) {
                    clash = true;
                    const auto [server, here] = serverAndHere(shownValue(sv[i], fields[k]->kind),
                                                              shownValue(tv[i], fields[k]->kind));
                    conflict(QStringLiteral("%1, %2: %3 on the server, %4 here")
                                 .arg(classShown(*sr), fields[k]->caption, server, here));
                }
                if (k > 0)
                    out.append('\t');
                // The views still hold the escaped bytes, so they can be joined as they are.
                out.append(v);
            }
            // One clash keeps the whole class out of the merge, but only after all of its fields
            // have been looked at, so each clash gets its own entry.
            if (clash)
                continue;
            merged->push_back({0, num, out});
            deletes->push_back(tr->id);
            ++m_result->mergedClasses;
            continue;
        }
        // Only the source has the class. Unknown to the base, it is new and is sent. Known and
        // changed since, it stands against the target's deletion, which is a conflict.
        if (sr) {
            if (!br) {
                inserts->push_back(sr);
            } else if (sr->fields != br->fields) {
                conflict(QStringLiteral("%1 was changed %2 and deleted %3")
                             .arg(classShown(*sr), sourceSide(), targetSide()));
            }
            continue; // deleted on the target and left alone by the source: it stays so
        }
        // Only the target has the class. If it is still as the base has it, the source's deletion
        // is followed; if the target changed it, that is a conflict.
        if (br) {
            if (tr->fields == br->fields) {
                deletes->push_back(tr->id);
                ++m_result->deletedClasses;
            } else
                conflict(QStringLiteral("%1 was deleted %2 and changed %3")
                             .arg(classShown(*tr), sourceSide(), targetSide()));
        }
        // Added on the target alone: it stays.
    }
    // Kept here, where the vector no longer grows and its rows stay put.
    for (const ClassRow& r : *merged)
        inserts->push_back(&r);
    // The merged rows were put behind the others, so the list is brought back into the order of
    // class numbers for sending. A round of the walk adds at most one row, so no two have the same
    // number.
    std::sort(inserts->begin(), inserts->end(),
              [](const ClassRow* x, const ClassRow* y) { return x->num < y->num; });
    return true;
}

bool Sync::deleteOnTarget(const Pair& p)
{
    // Reached only when the source is gone while the target and the base are there; both are used
    // without a test.
    const ConfigRow& t = *target(p);
    const BaseRow& b = *p.base;
    ClassRows trows, brows;
    QString why;
    if (!readClasses(m_targetDat, t.name, &trows, &why) ||
        !readBaseClasses(m_stores.localDat, b.id, &brows, &why))
        return fail(why + QLatin1Char('.'));
    // Compared place by place, which works because both lists ascend by class number. A new name
    // on the target is enough to count as a change, even with the classes untouched.
    bool untouched = t.name == b.name && trows.size() == brows.size();
    for (std::size_t i = 0; untouched && i < trows.size(); ++i)
        untouched = trows[i].num == brows[i].num && trows[i].fields == brows[i].fields;
    // A conflict is no failure of the pass, so the result is true and the other pairs are still
    // looked at.
    if (!untouched && !m_replace) {
        conflict(QStringLiteral("%1 was deleted %2 and changed %3")
                     .arg(quotedName(t.name), sourceSide(), targetSide()));
        return true;
    }
    if (!untouched)
        overwrote(QStringLiteral("%1 was deleted %2").arg(quotedName(t.name), targetSide()));
    if (!writing())
        return true;
    QSqlQuery& classes = statement(m_targetDat);
    classes.prepare(QStringLiteral("delete from classdef where package_name = ?"));
    classes.addBindValue(t.name);
    QSqlQuery& package = statement(m_targetDat);
    package.prepare(QStringLiteral("delete from package where id = ?"));
    package.addBindValue(t.id);
    const QString what =
        QStringLiteral("The removal of the configuration %1").arg(quotedName(t.name));
    // The journal keeps the configuration and its classes whole before they go.
    QString kept;
    if (!store::journal::recordRemoval(m_targetDat, store::schema::package(), t.id, &kept) ||
        !store::journal::recordClassesRemoved(m_targetDat, t.name, &kept))
        return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(m_targetDat.shown(), kept));
    // The classes go before the package row, because their foreign key refers to it by name.
    if (!classes.exec())
        return failedStatement(m_targetDat, what, classes);
    if (!package.exec())
        return failedStatement(m_targetDat, what, package);
    ++m_result->deletedConfigurations;
    m_result->deletedClasses += int(trows.size());
    // With the last copy gone the base has nothing left to compare, so it goes in the same run.
    return dropBase(b);
}

// A configuration the target has never had, with no base: each class goes from the source's
// read to the target and into the new base as it is read, so the reading of the source, the
// target's work and the base's writing overlap, and no class is held longer than its row.
bool Sync::streamNewConfig(const ConfigRow& s)
{
    const QString shown = quotedName(s.name);
    qint64 targetId = 0;
    if (!addTargetConfig(s.name, &targetId))
        return false;
    store::Connection& local = m_stores.localDat;
    const qint64 localId = m_push ? s.id : targetId;
    const qint64 serverId = m_push ? targetId : s.id;
    const QString what = QStringLiteral("The base of %1").arg(shown);
    // Written here and not by keepBase, which needs the source's classes as a complete list.
    QSqlQuery& addBase = statement(local);
    addBase.prepare(QStringLiteral("insert into sync_base (server, local_id, server_id, "
                                   "package_name) values (?, ?, ?, ?)"));
    addBase.addBindValue(m_stores.server);
    addBase.addBindValue(localId);
    addBase.addBindValue(serverId);
    addBase.addBindValue(s.name);
    if (!addBase.exec())
        return failedStatement(local, what, addBase);
    const qint64 base = addBase.lastInsertId().toLongLong();
    const auto put = local.statement(QStringLiteral(
        "insert into sync_base_class (base_id, class_num, fields) values (?, ?, ?)"));
    if (!put->isValid())
        return fail(
            QStringLiteral("%1 was refused by %2: %3.").arg(what, local.shown(), put->error()));
    put->bindValue(1, base);

    ClassSender sender;
    if (!openSender(s.name, &sender))
        return false;
    store::RowWriter* writer = sender.writer.get();
    const auto read = m_sourceDat.statement(QStringLiteral("select id, class_num, %1 from classdef "
                                                           "where package_name = ? order by "
                                                           "class_num")
                                                .arg(syncColumns()),
                                            store::Statement::Read::Alone);
    if (!read->isValid())
        return fail(
            QStringLiteral("%1 cannot be read: %2.").arg(m_sourceDat.shown(), read->error()));
    read->bindText(1, s.name);
    const int count = int(syncFields().size());
    QByteArray scratch;
    std::vector<int> nums; // the classes sent, by their place, for a refused row's message
    const auto refused = [&](qint64 row) {
        const QString cls = row >= 0 && std::size_t(row) < nums.size()
                                ? QStringLiteral("The class %1 of the configuration %2")
                                      .arg(nums[std::size_t(row)])
                                      .arg(shown)
                                : QStringLiteral("A class of the configuration %1").arg(shown);
        return fail(QStringLiteral("%1 was refused by %2: %3.")
                        .arg(cls, m_targetDat.shown(), writer->error()));
    };
    store::Statement::Step step;
    while ((step = read->step()) == store::Statement::Step::Row) {
        const int num = int(read->int64(1));
        const QByteArray fieldsText = encodeRow(*read, 2, count, scratch);
        // Noted before the row is sent, so that a refusal of this very row already finds its
        // number.
        nums.push_back(num);
        if (!sendClass(sender, num, fieldsText, refused))
            return false;
        // The local class is the base's as it stands.
        put->bindInt(2, num);
        // This holds in both directions: on a push the local class is the source's own row, on a
        // pull it is the row just sent with the same values.
        put->bindUtf8(3, QByteArrayView(""));
        if (put->step() != store::Statement::Step::Done)
            return fail(
                QStringLiteral("%1 was refused by %2: %3.").arg(what, local.shown(), put->error()));
        if (!advance(1))
            return false;
    }
    // A read that breaks off ends the loop as well. The return then comes before the writer is
    // finished, so half a configuration is never recorded as a whole one.
    if (step != store::Statement::Step::Done)
        return fail(
            QStringLiteral("%1 cannot be read: %2.").arg(m_sourceDat.shown(), read->error()));
    // Must have succeeded before recordSent, which looks for the highest id the new rows took.
    if (!writer->finish())
        return refused(writer->failedRow());
    // Made once the classes are in, so that their own inserts do not run it.
    if (!guardBases(local, what))
        return false;
    if (!recordSent(sender))
        return false;
    ++m_result->configurations;
    m_result->classes += int(nums.size());
    return true;
}

bool Sync::mergeConfig(const Pair& p)
{
    // The source must be there; target and base may be missing. The cases that need no merge are
    // settled first, then the name is chosen, mergeClasses decides about the classes, and only
    // then are the name, the classes and the base written. A conflict or a taken name still gives
    // true, so that the pass can collect more of them; false means an error or a cancel.
    const ConfigRow& s = *source(p);
    const ConfigRow* t = target(p);
    const BaseRow* b = p.base;
    if (!t && !b) {
        // New on the target: only its name can refuse it.
        bool free = true;
        if (!nameFree(s.name, nullptr, &free))
            return false;
        if (!free) {
            m_result->refusedPresent = true;
            m_present.append(quotedName(s.name));
        }
        if (!writing())
            return true;
        return streamNewConfig(s);
    }
    ClassRows srows, trows, brows;
    QString why;
    if (!readClasses(m_sourceDat, s.name, &srows, &why) ||
        (b && !readBaseClasses(m_stores.localDat, b->id, &brows, &why)))
        return fail(why + QLatin1Char('.'));
    // A source that is still as the base holds it has nothing to send, and a checking pass can
    // tell so without reading the target's classes. This is not done with --replace, where the
    // target's own changes have to be overwritten even if the source did not move.
    if (m_checkOnly && b && !m_replace && s.name == b->name && srows.size() == brows.size()) {
        bool same = true;
        for (std::size_t i = 0; same && i < srows.size(); ++i)
            same = srows[i].num == brows[i].num && srows[i].fields == brows[i].fields;
        if (same) {
            m_settled.insert(b->id);
            return true;
        }
    }
    if (t && !readClasses(m_targetDat, t->name, &trows, &why))
        return fail(why + QLatin1Char('.'));

    if (b && !t) {
        // Deleted on the target: it stays so while the source left it alone.
        bool untouched = s.name == b->name && srows.size() == brows.size();
        for (std::size_t i = 0; untouched && i < srows.size(); ++i)
            untouched = srows[i].num == brows[i].num && srows[i].fields == brows[i].fields;
        if (untouched)
            return advance(qint64(srows.size()));
        // With --replace the run goes on with t null, and the configuration is put back on the
        // target with all its classes. Below this point t is null only in that case.
        if (!m_replace) {
            conflict(QStringLiteral("%1 was changed %2 and deleted %3")
                         .arg(quotedName(s.name), sourceSide(), targetSide()));
            return advance(qint64(srows.size()));
        }
    }

    // The name: the source's when it renamed it, or when the target has none yet.
    QString name = t ? t->name : s.name;
    if (t && s.name != t->name) {
        // With 'A' in the base: source 'B' and target 'A' give 'B'; source 'A' and target 'C'
        // leave 'C'; source 'B' and target 'C' are a conflict. If both sides chose the same new
        // name, this block is not entered. Without a base the source counts as renamed and the
        // target does not.
        const bool sourceRenamed = !b || s.name != b->name;
        const bool targetRenamed = b && t->name != b->name;
        if (m_replace || (sourceRenamed && !targetRenamed))
            name = s.name;
        else if (sourceRenamed && targetRenamed)
            conflict(QStringLiteral("%1 was renamed %2 and %3 %4")
                         .arg(quotedName(b->name),
                              QStringLiteral("to %1 %2").arg(quotedName(s.name), sourceSide()),
                              QStringLiteral("to %1").arg(quotedName(t->name)), targetSide()));
    }
    // A name that the target's row keeps needs no test. A new configuration or a rename does,
    // because another configuration of the target may have taken the name.
    if (!t || name != t->name) {
        bool free = true;
        if (!nameFree(name, t, &free))
            return false;
        if (!free) {
            m_result->refusedPresent = true;
            m_present.append(quotedName(name));
        }
    }

    std::vector<qint64> deletes;
    std::vector<const ClassRow*> inserts;
    std::vector<ClassRow> merged;
    const int conflictsBefore = int(m_conflictCount);
    if (!mergeClasses(s.name, srows, trows, b ? &brows : nullptr, &deletes, &inserts, &merged))
        return false;
    if (m_replace && t && (!deletes.empty() || !inserts.empty() || name != t->name))
        ++m_result->replacedConfigurations;
    // A checking pass ends here for this pair. What it counted in m_result until now is thrown
    // away by run() before the writing pass counts again.
    if (!writing() || m_conflictCount > conflictsBefore)
        return true;

    qint64 targetId = t ? t->id : 0;
    if (!t) {
        if (!addTargetConfig(name, &targetId))
            return false;
    } else if (name != t->name) {
        if (!renameTargetConfig(*t, name))
            return false;
    }
    const qint64 localId = m_push ? s.id : targetId;
    const qint64 serverId = m_push ? targetId : s.id;
    // On a pull the local classes become the target's rows that stay and those written.
    LocalClasses after;
    // What the local files will hold once the classes are written, for keepBase to compare with.
    // If the target has classes 1 and 2 and class 2 is replaced, 1 comes from trows and 2 from
    // inserts. The texts are pointed to and not copied, so the lists must last until the base is
    // written.
    if (!m_push) {
        const std::unordered_set<qint64> gone(deletes.begin(), deletes.end());
        for (const ClassRow& r : trows)
            if (!gone.count(r.id))
                after[r.num] = &r.fields;
        for (const ClassRow* r : inserts)
            after[r->num] = &r->fields;
        // The earlier values are not needed for the comparison any more: brows has been read in
        // full above.
        if (b && !clearBaseClasses(b->id, s.name))
            return false;
    }
    const auto base = [&] {
        return keepBase(p, localId, serverId, s.name, srows, m_push ? nullptr : &after);
    };
    // A push keeps the base in the files while the server takes the last rows; a pull writes
    // both into the files, one after the other.
    const std::function<bool()> nothing = [] { return true; };
    if (!writeClasses(name, deletes, inserts, m_push ? std::function<bool()>(base) : nothing) ||
        (!m_push && !base()))
        return false;
    // A configuration counts as copied only if its row or one of its classes was written. The base
    // is written anew even when nothing else was.
    const bool changed = !t || name != t->name || !deletes.empty() || !inserts.empty();
    if (changed)
        ++m_result->configurations;
    m_result->classes += int(inserts.size());
    return true;
}

bool Sync::syncPair(const Pair& p)
{
    const ConfigRow* s = source(p);
    const ConfigRow* t = target(p);
    // Only the base is left of such a pair, so p.base is set here. A checking pass leaves it
    // alone; the writing pass removes it.
    if (!s && !t)
        return !writing() || dropBase(*p.base);
    if (!s) {
        // A base shows that the source once had the configuration, so its absence there means a
        // deletion to be followed.
        if (p.base)
            return deleteOnTarget(p);
        return true; // the target's own
    }
    // With --replace such a pair goes on to mergeConfig without a base, where the source's copy
    // wins. Here it is only noted, and the pass goes on to the other pairs.
    if (!p.base && t && !m_replace) {
        // No base to tell what changed on which side: as two configurations of one name.
        m_result->refusedPresent = true;
        m_present.append(
            s->name == t->name
                ? quotedName(s->name)
                : QStringLiteral("%1 (as %2)").arg(quotedName(s->name), quotedName(t->name)));
        return true;
    }
    return mergeConfig(p);
}

bool Sync::planTables()
{
    // All source tables are read before the first plan is made. The plans keep the addresses of
    // entries in m_tables, and appending to that list could move them.
    for (const store::schema::Table* t : store::schema::tables(store::schema::Store::Reference)) {
        SourceTable table{t, {}};
        QSqlQuery q(m_sourceRef.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select %1 from %2 order by %3")
                        .arg(t->columnNames().join(QStringLiteral(", ")), t->name,
                             t->columns.first().name)) ||
            !readRows(q, int(t->columns.size()), &table.rows))
            return fail(QStringLiteral("%1 cannot be read: %2.")
                            .arg(m_sourceRef.shown(), describeQuery(q)));
        m_tables.append(std::move(table));
    }
    const bool takesNul = m_targetRef.backend().takesNul();
    for (const SourceTable& s : m_tables) {
        const store::schema::Table& t = *s.table;
        const int columns = int(t.columns.size());
        QSqlQuery& q = statement(m_targetRef);
        // The target's rows live only for this round. The plan keeps pointers to the source's rows
        // alone.
        QList<Row> rows;
        if (!q.exec(QStringLiteral("select %1 from %2")
                        .arg(t.columnNames().join(QStringLiteral(", ")), t.name)) ||
            !readRows(q, columns, &rows))
            return fail(QStringLiteral("%1 cannot be read: %2.")
                            .arg(m_targetRef.shown(), describeQuery(q)));
        // Rows are matched by their first column, read as a whole number. A row that only the
        // target has is never looked up, gets into no plan and so stays as it is.
        QHash<qint64, const Row*> there;
        for (const Row& r : rows)
            there.insert(r[0].toLongLong(), &r);

        TablePlan plan{&s, {}, {}};
        for (const Row& r : s.rows) {
            // Done while planning, before a reference row is written, so the message can name the
            // table, the row and the column.
            if (!takesNul)
                for (int k = 0; k < columns; ++k)
                    if (holdsNul(r[k], t.columns[k].kind))
                        return fail(QStringLiteral("The column %1 of the %2 row %3 %4 holds a NUL "
                                                   "character, which %5 cannot store.")
                                        .arg(t.columns[k].name, t.name, t.columns[0].name,
                                             r[0].toString(), m_targetRef.shown()));
            const auto found = there.constFind(r[0].toLongLong());
            if (found == there.constEnd()) {
                plan.add.append(&r);
                continue;
            }
            // The comparison stops at the first column that differs. That one is enough to mark
            // the row, and it is the one the message shows.
            int differs = -1;
            for (int k = 0; k < columns && differs < 0; ++k)
                if (!sameValue(r[k], (**found)[k], t.columns[k].kind))
                    differs = k;
            if (differs < 0) {
                ++m_result->unchangedReferenceRows;
                continue;
            }
            plan.overwrite.append(&r);
            const store::schema::Column& c = t.columns[differs];
            m_differingRows.append(QStringLiteral("%1 %2 %3 (%4 is %5 there, %6 here)")
                                       .arg(t.name, t.columns[0].name, r[0].toString(), c.name,
                                            shownVariant((**found)[differs], c.kind),
                                            shownVariant(r[differs], c.kind)));
        }
        m_total += plan.add.size() + plan.overwrite.size();
        m_plans.append(std::move(plan));
    }
    if (!m_differingRows.isEmpty() && !m_replace)
        m_result->refusedPresent = true;
    return true;
}

bool Sync::writeTables()
{
    // Runs only after pass() has succeeded. refusal() stops a run without --replace when rows
    // differ, so a row in an overwrite list means that --replace was given.
    for (const TablePlan& plan : m_plans) {
        const store::schema::Table& t = *plan.source->table;
        const int columns = int(t.columns.size());
        QStringList sets, marks;
        // The first column identifies the row: the insert writes it, the update only searches by
        // it. For columns a, b and c the update reads "set b = ?, c = ? where a = ?", and the
        // binding below fills places 0 and 1 with b and c and place 2 with a.
        for (int k = 0; k < columns; ++k) {
            marks.append(QStringLiteral("?"));
            if (k != 0)
                sets.append(t.columns[k].name + QStringLiteral(" = ?"));
        }
        QSqlQuery& insert = statement(m_targetRef);
        QSqlQuery& update = statement(m_targetRef);
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(t.name, t.columnNames().join(QStringLiteral(", ")),
                                     marks.join(QStringLiteral(", ")))) ||
            !update.prepare(QStringLiteral("update %1 set %2 where %3 = ?")
                                .arg(t.name, sets.join(QStringLiteral(", ")), t.columns[0].name)))
            return failedStatement(m_targetRef,
                                   QStringLiteral("The copy of the table %1").arg(t.name),
                                   insert.lastError().isValid() ? insert : update);
        const auto what = [&](const Row& r) {
            return QStringLiteral("The %1 row %2 %3")
                .arg(t.name, t.columns[0].name, r[0].toString());
        };
        // Added rows by the range of their ids, overwritten ones with their values before.
        QString why;
        qint64 before = 0, after = 0;
        // One range stands for all rows added to this table: with 40 as the highest id and three
        // rows added, 41 to 43 are recorded. It must therefore be read before the first insert and
        // again after the last.
        if (!store::journal::maxId(m_targetRef, t.name, &before, &why))
            return fail(
                QStringLiteral("%1 cannot take the copy: %2.").arg(m_targetRef.shown(), why));
        for (const Row* r : plan.add) {
            for (int k = 0; k < columns; ++k)
                insert.bindValue(k, (*r)[k]);
            if (!insert.exec())
                return failedStatement(m_targetRef, what(*r), insert);
            ++m_result->referenceRows;
            if (!advance(1))
                return false;
        }
        if (!store::journal::maxId(m_targetRef, t.name, &after, &why) ||
            !store::journal::recordNewRows(m_targetRef, t, before + 1, after, &why))
            return fail(
                QStringLiteral("%1 cannot take the copy: %2.").arg(m_targetRef.shown(), why));
        for (const Row* r : plan.overwrite) {
            qint64 rowKey = 0;
            QList<QPair<QString, QVariant>> values;
            for (int k = 0; k < columns; ++k)
                values.append({t.columns[k].name, (*r)[k]});
            // The plan knows a row by its identifier, the journal by the id in the target's table.
            // Both steps come before the update, while the row still has its old values.
            if (!rowId(t, (*r)[0], &rowKey, &why) ||
                !store::journal::recordOverwrite(m_targetRef, t, rowKey, values, &why))
                return fail(
                    QStringLiteral("%1 cannot take the copy: %2.").arg(m_targetRef.shown(), why));
            int place = 0;
            for (int k = 1; k < columns; ++k)
                update.bindValue(place++, (*r)[k]);
            update.bindValue(place, (*r)[0]);
            if (!update.exec())
                return failedStatement(m_targetRef, what(*r), update);
            ++m_result->referenceRows;
            ++m_result->replacedReferenceRows;
            if (!advance(1))
                return false;
        }
    }
    return true;
}

// The id of a reference row by its identifier, in the target, for the journal.
bool Sync::rowId(const store::schema::Table& t, const QVariant& key, qint64* id, QString* error)
{
    // A row that is not found counts as a failure like a statement that fails, because the caller
    // has no id to record without it.
    QSqlQuery& q = statement(m_targetRef);
    q.prepare(QStringLiteral("select id from %1 where %2 = ?").arg(t.name, t.columns[0].name));
    q.addBindValue(key);
    if (!q.exec() || !q.next()) {
        *error = describeQuery(q);
        return false;
    }
    *id = q.value(0).toLongLong();
    q.finish();
    return true;
}

// A statement inside the open transaction, so that a connection lost meanwhile shows before
// either store commits rather than between the two commits.
bool Sync::stillSound(store::Connection& c)
{
    // The answer itself does not matter, only that the connection still gives one. run() asks this
    // of both target stores just before the first commit.
    QSqlQuery& q = statement(c);
    if (q.exec(QStringLiteral("select 1")) && q.next())
        return true;
    QString why = describeQuery(q);
    if (c.backend().lostBy(q.lastError()))
        why = QStringLiteral("the connection to the server was lost (%1)").arg(why);
    return fail(QStringLiteral("%1 cannot take the copy: %2.").arg(c.shown(), why));
}

// Everything that refuses the copy, in one message: the names, the conflicts, the rows.
bool Sync::refusal()
{
    // True means that nothing stands against the copy. It runs at the end of each pass, so a push
    // can be refused by its checking pass before the server is locked for writing.
    QStringList parts;
    if (!m_present.isEmpty())
        parts << QStringLiteral("%1 %2 %3 already in %4.")
                     .arg(m_present.size() == 1 ? QStringLiteral("The configuration")
                                                : QStringLiteral("The configurations"),
                          listed(m_present),
                          m_present.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                          m_targetDat.shown());
    if (m_conflictCount > 0) {
        QString text = QStringLiteral("Changed on both sides since they last met: %1")
                           .arg(m_conflicts.join(QStringLiteral("; ")));
        if (m_conflictCount > m_conflicts.size())
            text += QStringLiteral("; and %1 more (kivo-cli diff NAME shows them all)")
                        .arg(m_conflictCount - m_conflicts.size());
        parts << text + QLatin1Char('.');
    }
    if (!m_differingRows.isEmpty() && !m_replace)
        parts << QStringLiteral("%1 %2 %3 in %4 already, with other values.")
                     .arg(m_differingRows.size() == 1 ? QStringLiteral("The reference row")
                                                      : QStringLiteral("The reference rows"),
                          listed(m_differingRows),
                          m_differingRows.size() == 1 ? QStringLiteral("is")
                                                      : QStringLiteral("are"),
                          m_targetRef.shown());
    if (parts.isEmpty())
        return true;
    // Set for conflicts as well as for taken names and differing rows. copyBetween keeps this flag
    // when it clears the rest of the result.
    m_result->refusedPresent = true;
    return fail(parts.join(QLatin1Char(' ')));
}

// Everything but the commits: reads both sides, checks, and writes unless m_checkOnly.
bool Sync::pass()
{
    // The pairs point into these lists, which live as long as the pass. The writing pass of a push
    // reads them again, because the server may have changed since the checking pass.
    QList<ConfigRow> local, server;
    QList<BaseRow> bases;
    QString why;
    if (!readConfigs(m_stores.localDat, &local, &why) ||
        !readConfigs(m_stores.serverDat, &server, &why) ||
        !readBases(m_stores.localDat, m_stores.server, &bases, &why))
        return fail(why + QLatin1Char('.'));
    if (!checkSourceNames(m_push ? local : server))
        return false;
    // Has to come before planTables, which adds the reference rows to m_total. The assignment also
    // discards what planTables added in a checking pass.
    if (!m_checkOnly) {
        QSqlQuery count(m_sourceDat.db());
        if (!count.exec(QStringLiteral("select count(*) from classdef where ") +
                        store::journal::liveClasses()) ||
            !count.next())
            return fail(QStringLiteral("%1 cannot be read: %2.")
                            .arg(m_sourceDat.shown(), describeQuery(count)));
        m_total = count.value(0).toLongLong();
    }
    if (!planTables())
        return false;
    if (m_progress && !m_checkOnly && !m_progress->advance(0, m_total))
        return cancelled();

    // Deletions first, so that a name or a class number they free can be taken.
    QList<Pair> all = pairs(local, server, bases);
    // False sorts before true, so the pairs without a source come first. The sort is stable, so
    // within each group the pairs keep the order pairs() gave them, those with a base ahead of
    // those without.
    std::stable_sort(all.begin(), all.end(), [this](const Pair& a, const Pair& b) {
        return (source(a) != nullptr) < (source(b) != nullptr);
    });
    for (const Pair& p : all) {
        // A configuration the source left as its base holds has nothing to send, whatever the
        // target did meanwhile.
        if (!m_checkOnly && p.base && source(p) && m_settled.contains(p.base->id))
            continue;
        if (!syncPair(p))
            return false;
    }
    return refusal();
}

bool Sync::run()
{
    if (m_stores.server.isEmpty())
        return fail(QStringLiteral("The server's URI cannot be read."));
    // The files are locked for the whole copy: what was read of them stays so until the end.
    store::WriteTransaction localDat(m_stores.localDat);
    QString why;
    if (!localDat.begin(&why))
        return fail(
            QStringLiteral("%1 cannot be written: %2.").arg(m_stores.localDat.shown(), why));
    if (m_push) {
        // A push reads and checks everything without the server's write lock first: a refusal
        // never keeps a teammate waiting, and the lock is held only by the last transaction,
        // which checks again what it writes.
        store::ReadSnapshot serverDat(m_stores.serverDat), serverRef(m_stores.serverRef),
            localRef(m_stores.localRef);
        // The three snapshots above last until the end of this block, so they are gone when the
        // server's write lock is asked for below.
        m_checkOnly = true;
        if (!pass())
            return false;
        m_checkOnly = false;
        const QSet<qint64> settled = m_settled;
        *m_result = TransferResult();
        m_settled = settled;
        // Conflicts and refused names need no clearing: with either of them the first pass would
        // have ended the run. Tables and plans go together, since the plans point into the tables.
        m_tables.clear();
        m_plans.clear();
        m_differingRows.clear();
    }
    store::WriteTransaction serverDat(m_stores.serverDat);
    store::WriteTransaction targetRef(m_targetRef);
    std::optional<store::ReadSnapshot> sourceRef, serverRead;
    // Begun only on a push. On a pull the target of the configurations is the local store, whose
    // transaction was begun at the top, and this one stays unused.
    if (m_push && !serverDat.begin(&why))
        return fail(
            QStringLiteral("%1 cannot be written: %2.").arg(m_stores.serverDat.shown(), why));
    // A pull reads the server in one snapshot and locks nothing there.
    if (!m_push)
        serverRead.emplace(m_stores.serverDat);
    if (!targetRef.begin(&why))
        return fail(QStringLiteral("%1 cannot be written: %2.").arg(m_targetRef.shown(), why));
    sourceRef.emplace(m_sourceRef);

    // Both steps write into open transactions only. A failure in either returns before the first
    // commit, and neither target keeps anything.
    if (!pass() || !writeTables())
        return false;
    // The last point at which a cancel can still stop the whole copy; after it the commits begin.
    if (m_progress && !m_progress->advance(m_total, m_total))
        return cancelled();

    if (!stillSound(m_targetDat) || !stillSound(m_targetRef))
        return false;
    // Two stores cannot commit as one, so the one that is easy to repeat goes first. If the other
    // then fails, the next run finds these rows with equal values and counts them as unchanged.
    if (!targetRef.commit(&why))
        return fail(QStringLiteral("%1 refused the copy: %2.").arg(m_targetRef.shown(), why));
    store::Connection& lastDat = m_push ? m_stores.serverDat : m_stores.localDat;
    store::WriteTransaction& lastTx = m_push ? serverDat : localDat;
    // Not through fail(), which would add that nothing was copied; the reference rows are in the
    // target by now.
    if (!lastTx.commit(&why)) {
        *m_error = QStringLiteral("The reference rows were stored in %1, but %2 refused the "
                                  "configurations: %3. Copying again copies them, and leaves "
                                  "the reference rows now there alone.")
                       .arg(m_targetRef.shown(), lastDat.shown(), why);
        return false;
    }
    // The bases must not be committed before the server. They would then describe values the
    // server never took, and the next push would find the source equal to its base and send
    // nothing.
    if (m_push && !localDat.commit(&why)) {
        // The server has the configurations: a later push finds them the same on both sides.
        *m_error = QStringLiteral("The configurations were pushed, but %1 could not keep them as "
                                  "the base of the next push and pull: %2.")
                       .arg(m_stores.localDat.shown(), why);
        return false;
    }
    return true;
}

bool copyBetween(const SyncStores& stores, bool push, bool replace, base::Progress* progress,
                 TransferResult* result, QString* error)
{
    // Both are needed even if the caller does not look at them; progress may be null.
    Q_ASSERT(result && error);
    *result = TransferResult();
    // One change in each target store; the caller's command (push, pull) names it.
    const store::journal::Command datCommand(push ? stores.serverDat : stores.localDat,
                                             QStringLiteral("Transfer"));
    // Both commands are named variables, so they last until the run below is over.
    const store::journal::Command refCommand(push ? stores.serverRef : stores.localRef,
                                             QStringLiteral("Transfer"));
    Sync sync(stores, push, replace, progress, result, error);
    if (sync.run())
        return true;
    // What a refusal counted stays for the message; what was copied did not land.
    const bool refused = result->refusedPresent;
    *result = TransferResult();
    result->refusedPresent = refused;
    return false;
}

} // namespace

bool push(const SyncStores& stores, bool replace, base::Progress* progress, TransferResult* result,
          QString* error)
{
    return copyBetween(stores, true, replace, progress, result, error);
}

bool pull(const SyncStores& stores, bool replace, base::Progress* progress, TransferResult* result,
          QString* error)
{
    return copyBetween(stores, false, replace, progress, result, error);
}

bool diffWithServer(const SyncStores& stores, const QString& name, QStringList* lines,
                    QString* error)
{
    Q_ASSERT(lines && error);
    // A line has its parts separated by tabs: class number, class name, field, the value here, the
    // value on the server, and who changed it. The pairing is the same as for a copy. The name is
    // looked for among the local names, and a server's name counts only where the pair has no
    // local side, so a configuration renamed on the server is found under the name it has here.
    lines->clear();
    store::ReadSnapshot localRead(stores.localDat);
    store::ReadSnapshot serverRead(stores.serverDat);
    QList<ConfigRow> local, server;
    QList<BaseRow> bases;
    if (!readConfigs(stores.localDat, &local, error) ||
        !readConfigs(stores.serverDat, &server, error) ||
        !readBases(stores.localDat, stores.server, &bases, error)) {
        *error += QLatin1Char('.');
        return false;
    }
    const QString key = store::nameKey(name);
    Pair found;
    for (const Pair& p : pairs(local, server, bases))
        if ((p.local && p.local->key == key) || (!p.local && p.server && p.server->key == key)) {
            // The pair is copied out of the list, which ends with the loop. Its pointers lead into
            // local, server and bases, which live on.
            found = p;
            break;
        }
    if (!found.local && !found.server) {
        *error = noSuchConfig(name);
        return false;
    }
    ClassRows l, s, b;
    if ((found.local && !readClasses(stores.localDat, found.local->name, &l, error)) ||
        (found.server && !readClasses(stores.serverDat, found.server->name, &s, error)) ||
        (found.base && !readBaseClasses(stores.localDat, found.base->id, &b, error))) {
        *error += QLatin1Char('.');
        return false;
    }
    // Meant only for values that differ between the two sides: then at least one of them differs
    // from the base. If neither did, the answer would still be "changed on the server".
    const auto who = [&](bool hereChanged, bool thereChanged) {
        if (!found.base)
            return QStringLiteral("no base");
        if (hereChanged && thereChanged)
            return QStringLiteral("changed on both sides");
        return hereChanged ? QStringLiteral("changed here")
                           : QStringLiteral("changed on the server");
    };
    const QString tab = QStringLiteral("\t");
    if (found.local && found.server && found.local->name != found.server->name) {
        const QString was = found.base ? found.base->name : QString();
        // The two empty parts stand where a class line has its number and name, so the values and
        // the remark are in the same columns.
        lines->append(QStringList{QString(), QString(), QStringLiteral("name"),
                                  base::msgtext::shown(found.local->name),
                                  base::msgtext::shown(found.server->name),
                                  who(found.local->name != was, found.server->name != was)}
                          .join(tab));
    }
    const QList<const store::classrecord::Field*>& fields = syncFields();
    std::vector<QByteArrayView> lv, sv, bv;
    // A missing value becomes an empty column. It is tested before unescaping, which would make a
    // letter of the marker.
    const auto plain = [](QByteArrayView v) {
        return v == kNull ? QString() : base::msgtext::escaped(QString::fromUtf8(unescaped(v)));
    };
    auto li = l.begin(), si = s.begin(), bi = b.begin();
    while (li != l.end() || si != s.end()) {
        // The same walk as in mergeClasses: the lowest number left on either side is handled next,
        // and the lists must ascend by number.
        int num = INT_MAX;
        if (li != l.end())
            num = std::min(num, li->num);
        if (si != s.end())
            num = std::min(num, si->num);
        const ClassRow* lr = li != l.end() && li->num == num ? &*li++ : nullptr;
        const ClassRow* sr = si != s.end() && si->num == num ? &*si++ : nullptr;
        while (bi != b.end() && bi->num < num)
            ++bi;
        const ClassRow* br = bi != b.end() && bi->num == num ? &*bi : nullptr;
        // One of the two is always there, since num came from one of them. When both are, the line
        // carries the class name used here.
        const ClassRow& any = lr ? *lr : *sr;
        splitFields(any.fields, &lv);
        const QString className = plain(lv[std::size_t(classNameField())]);
        // A class on one side alone gives one short line of three parts and no comparison of
        // fields.
        if (!lr || !sr) {
            lines->append(
                QStringList{QString::number(num), className,
                            lr ? QStringLiteral("only here") : QStringLiteral("only on the server")}
                    .join(tab));
            continue;
        }
        if (lr->fields == sr->fields)
            continue;
        splitFields(lr->fields, &lv);
        splitFields(sr->fields, &sv);
        if (br)
            splitFields(br->fields, &bv);
        for (qsizetype k = 0; k < fields.size(); ++k) {
            const std::size_t i = std::size_t(k);
            if (lv[i] == sv[i])
                continue;
            // With 5 in the base, 5 here and 7 on the server the line says "changed on the
            // server". A class that the base does not know counts as changed on both sides, and
            // without any base who() says so before it looks at its arguments.
            lines->append(QStringList{QString::number(num), className, fields[k]->caption,
                                      plain(lv[i]), plain(sv[i]),
                                      who(!br || lv[i] != bv[i], !br || sv[i] != bv[i])}
                              .join(tab));
        }
    }
    return true;
}

} // namespace config

} // namespace model
