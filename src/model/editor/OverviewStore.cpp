/*
 * Keeps the classes of a configuration in memory as flat arrays, reads them from the store in two
 * stages, and writes edits back in one transaction. ClassReader::open takes the first rows through
 * the caller's connection; read() then streams the rest through a connection and snapshot of its
 * own until close(). Both, and readClass(), hand each result row to ClassRows::take, which depends
 * on fieldList() selecting the id, then the fields in the order of ClassRows::fields(), then the
 * last change. storeClasses() passes the values shown along with the new ones and turns a refusal
 * into a message for the user.
 */
#include "model/editor/OverviewStore.h"
#include "base/MessageText.h"
#include "model/editor/Captions.h"
#include "model/editor/OverviewColumns.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/RowUpdate.h"
#include "store/Statement.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace model {

namespace overview {
namespace {

// This order decides both the SELECT list and the layout of ClassRows. The table's columns come
// first; a column without a field of its own (negative) adds only its flag fields.
QList<int> makeFields()
{
    QList<int> out;
    for (const Column& c : columns()) {
        if (c.field >= 0)
            out.append(c.field);
        out.append(c.flags);
    }
    // The few the table does not show are read too: the problems below it are checked on
    // every value the class file carries, from the same read. The configuration's name is
    // the same in every row.
    const int config = store::classrecord::indexOf(u"package_name");
    for (int f = 0; f < store::classrecord::fieldCount(); ++f)
        if (f != config && !out.contains(f))
            out.append(f);
    return out;
}

QString fieldList()
{
    // take() reads by position: the id is column 0 and the last change follows the fields, so a
    // name added here has to be added there too.
    QStringList names{QStringLiteral("id")};
    for (int f : ClassRows::fields())
        names.append(store::classrecord::fields()[f].name);
    // Read with the classes, so the current class's last change needs no read of its own.
    names.append(store::journal::lastChangeColumn(QStringLiteral("classdef")));
    return names.join(QStringLiteral(", "));
}

QString caption(int field)
{
    return captions::shown(store::classrecord::fields()[field].caption);
}

QString storedText(int field, const QVariant& v)
{
    return store::valuetext::toText(store::classrecord::fields()[field].kind, v);
}

// "Class 3 (\"Gunner\")", or "class 3 ..." inside a sentence.
QString classLabel(const ClassUpdate& u, bool first)
{
    const QString number = store::valuetext::toText(store::schema::Kind::Int16, u.classNum);
    if (u.className.isEmpty())
        return (first ? QCoreApplication::translate("model::overview", "Class %1")
                      : QCoreApplication::translate("model::overview", "class %1"))
            .arg(number);
    return (first ? QCoreApplication::translate("model::overview", "Class %1 (\"%2\")")
                  : QCoreApplication::translate("model::overview", "class %1 (\"%2\")"))
        .arg(number, base::msgtext::shown(u.className));
}

// The class editor's words for a value the store's constraints refuse.
QString constraintRefusal(const ClassUpdate& u, const QString& storeError)
{
    // The column list ends at the first sign other than letters, digits, underscores, dots, commas
    // and blanks: "CHECK constraint failed: max_health > 0" yields max_health.
    static const QRegularExpression re(
        QStringLiteral("(UNIQUE|CHECK|NOT NULL) constraint failed: ([\\w., ]+)"));
    const auto m = re.match(storeError);
    if (m.hasMatch()) {
        const QStringList cols = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The last column is tried first: "classdef.package_name, classdef.class_num" is looked up
        // as class_num, then as package_name. Only a column among the user's changes can be named
        // in the message.
        for (qsizetype i = cols.size() - 1; i >= 0; --i) {
            const QString col = cols[i].trimmed().section(QLatin1Char('.'), -1);
            for (const FieldChange& c : u.changes) {
                if (store::classrecord::fields()[c.field].name.compare(col, Qt::CaseInsensitive) !=
                    0)
                    continue;
                if (m.captured(1) == QLatin1String("UNIQUE"))
                    return QCoreApplication::translate(
                               "model::overview",
                               "\"%1\" cannot take \"%2\": another row already has "
                               "this value.")
                        .arg(caption(c.field), base::msgtext::shown(c.typed));
                if (m.captured(1) == QLatin1String("NOT NULL"))
                    return QCoreApplication::translate("model::overview", "\"%1\" needs a value.")
                        .arg(caption(c.field));
                return QCoreApplication::translate("model::overview", "\"%1\" cannot take \"%2\".")
                    .arg(caption(c.field), base::msgtext::shown(c.typed));
            }
        }
    }
    // Reached when the message names no changed column or is not about a constraint at all; the
    // store's own words are then shown.
    return QCoreApplication::translate("model::overview", "The row cannot be stored: %1")
        .arg(storeError);
}

// Why the store took nothing of the class: another program deleted or renumbered it, or
// changed a field the user changed too.
QString notStored(const ClassUpdate& u, const store::RowResult& r)
{
    // The first change stands for all of them in the messages that name no field.
    const QString typed =
        u.changes.isEmpty() ? QString() : base::msgtext::shown(u.changes.first().typed);
    if (r.outcome == store::RowResult::Gone)
        return QCoreApplication::translate(
                   "model::overview",
                   "%1 is no longer in the configuration as it was shown: another "
                   "program deleted it or gave it another number. \"%2\" was not "
                   "stored.")
            .arg(classLabel(u, true), typed);
    // Only the first conflict on a field the user changed is reported. If the conflicts are all on
    // other columns, the general message below is used.
    for (const store::ColumnConflict& conflict : r.conflicts)
        for (const FieldChange& c : u.changes)
            if (store::classrecord::fields()[c.field].name == conflict.column)
                return QCoreApplication::translate(
                           "model::overview",
                           "\"%1\" of %2 has changed since it was shown: it now holds "
                           "\"%3\". \"%4\" was not stored.")
                    .arg(caption(c.field), classLabel(u, false),
                         base::msgtext::shown(storedText(c.field, conflict.stored)),
                         base::msgtext::shown(c.typed));
    return QCoreApplication::translate("model::overview",
                                       "%1 has changed since it was shown. \"%2\" was not stored.")
        .arg(classLabel(u, true), typed);
}

} // namespace

// Lays out one row. Numbers and texts are counted apart, as each kind has its own array, while the
// null bits run over both: fields of the kinds number, text, number get the indexes 0, 0, 1 and
// the bits 0, 1, 2. m_read keeps the places in SELECT order for take().
ClassRows::ClassRows() : m_places(std::size_t(store::classrecord::fieldCount()))
{
    int bit = 0;
    for (int f : fields()) {
        Place& p = m_places[std::size_t(f)];
        p.text = store::classrecord::fields()[f].kind == store::schema::Kind::Text;
        p.index = int(p.text ? m_textCount++ : m_numberCount++);
        p.bit = bit++;
        m_read.push_back(p);
    }
    // Rounded up to whole words: 64 fields need (64 + 63) / 64 = 1 word, 65 need 128 / 64 = 2.
    m_nullWords = std::size_t(bit + 63) / 64;
}

// Built once and fixed from then on, as the layout, the SELECT list and the stored rows must agree
// on one order.
const QList<int>& ClassRows::fields()
{
    static const QList<int> f = makeFields();
    return f;
}

void ClassRows::clear()
{
    m_ids.clear();
    m_numbers.clear();
    m_texts.clear();
    m_nulls.clear();
    m_lastChanges.clear();
}

void ClassRows::setNullAt(std::size_t row, int bit, bool null)
{
    // Each row owns m_nullWords words. With two words a row, bit 70 of row 2 is in word 2 * 2 + 1
    // = 5, under the mask 1 << 6.
    quint64& word = m_nulls[row * m_nullWords + std::size_t(bit / 64)];
    const quint64 mask = quint64(1) << (bit % 64);
    word = null ? word | mask : word & ~mask;
}

// A field that is not read has a negative index and counts as null.
bool ClassRows::isNull(int row, int field) const
{
    const Place& p = m_places[std::size_t(field)];
    return p.index < 0 || nullAt(std::size_t(row), p.bit);
}

// A null reads as 0, since take() and setValue() store 0 beside the null bit; text fields and
// fields not read give 0 too. Where null and 0 differ, ask isNull() or value().
qint64 ClassRows::number(int row, int field) const
{
    const Place& p = m_places[std::size_t(field)];
    if (p.index < 0 || p.text)
        return 0;
    return m_numbers[std::size_t(row) * m_numberCount + std::size_t(p.index)];
}

QString ClassRows::text(int row, int field) const
{
    const Place& p = m_places[std::size_t(field)];
    if (p.index < 0 || !p.text)
        return {};
    return m_texts[std::size_t(row) * m_textCount + std::size_t(p.index)];
}

QVariant ClassRows::value(int row, int field) const
{
    if (isNull(row, field))
        return {};
    if (m_places[std::size_t(field)].text)
        return text(row, field);
    return number(row, field);
}

// Changes the copy in memory only, and ignores a field that is not read. For a null the slot is
// cleared as well as marked, so no earlier value shows through number() or text().
void ClassRows::setValue(int row, int field, const QVariant& value)
{
    const Place& p = m_places[std::size_t(field)];
    if (p.index < 0)
        return;
    const std::size_t r = std::size_t(row);
    const bool null = value.isNull() || !value.isValid();
    setNullAt(r, p.bit, null);
    if (p.text)
        m_texts[r * m_textCount + std::size_t(p.index)] = null ? QString() : value.toString();
    else
        m_numbers[r * m_numberCount + std::size_t(p.index)] = null ? 0 : value.toLongLong();
}

// Places are looked up by field number, so out may not have more fields than the store's record.
// Fields not read come out null, and each field is set on every call, so a caller can reuse one
// object for many rows.
void ClassRows::values(int row, store::classrecord::Values* out) const
{
    const std::size_t r = std::size_t(row);
    const qint64* numbers = m_numbers.data() + r * m_numberCount;
    const QString* texts = m_texts.data() + r * m_textCount;
    for (int f = 0; f < out->size(); ++f) {
        const Place& p = m_places[std::size_t(f)];
        store::classrecord::Value& v = (*out)[f];
        if (p.index < 0 || nullAt(r, p.bit))
            v.setNull();
        else if (p.text)
            v.setText(texts[p.index]);
        else
            v.setNumber(numbers[p.index]);
    }
}

// Copies the statement's current row: to the end for a negative row, else over that row.
// Overwriting leaves the id alone, so the statement must then be on the class the row already
// holds.
void ClassRows::take(const store::Statement& s, int row)
{
    std::size_t r = std::size_t(row);
    if (row < 0) {
        r = m_ids.size();
        m_ids.push_back(s.int64(0));
        // The five arrays grow together, each by one row's share, so one row index fits them all.
        m_numbers.resize(m_numbers.size() + m_numberCount);
        m_texts.resize(m_texts.size() + m_textCount);
        m_nulls.resize(m_nulls.size() + m_nullWords);
        m_lastChanges.emplace_back();
    }
    // Taken after the growth above, which may move the arrays.
    qint64* numbers = m_numbers.data() + r * m_numberCount;
    QString* texts = m_texts.data() + r * m_textCount;
    quint64* nulls = m_nulls.data() + r * m_nullWords;
    // The loop only sets bits, so those of an overwritten row have to be cleared first.
    std::fill(nulls, nulls + m_nullWords, 0);
    int column = 1;
    for (const Place& p : m_read) {
        const bool null = s.isNull(column);
        if (null)
            nulls[p.bit / 64] |= quint64(1) << (p.bit % 64);
        if (p.text)
            texts[p.index] = null ? QString() : s.text(column);
        else
            numbers[p.index] = null ? 0 : s.int64(column);
        ++column;
    }
    // The loop has left column one past the last field, where fieldList() puts the last change.
    m_lastChanges[r] = s.text(column);
}

ClassReader::ClassReader() = default;

ClassReader::~ClassReader()
{
    close();
}

// The statement runs on the connection within the snapshot, so it goes first and the connection
// last. Setting m_end keeps read() from opening the rest again.
void ClassReader::close()
{
    m_stmt.reset();
    m_snapshot.reset();
    m_conn.reset();
    m_end = true;
}

// close() leaves m_end true until the first rows are in, so after a failure here read() finds
// nothing to do and returns true without adding rows.
bool ClassReader::open(store::Connection& dat, const QString& datPath, const QString& config,
                       int firstRows, ClassRows* rows, QString* error)
{
    close();
    rows->clear();
    m_firstIds.clear();
    m_datPath = datPath;
    m_config = config;
    const std::unique_ptr<store::Statement> first = dat.statement(
        QStringLiteral(
            "SELECT %1 FROM classdef WHERE package_name = ? AND %2 ORDER BY class_num LIMIT %3")
            .arg(fieldList(), store::journal::liveClasses())
            .arg(firstRows));
    const auto failed = [&](const QString& why) {
        *error =
            QCoreApplication::translate("model::overview", "The classes of '%1' cannot be read: %2")
                .arg(config, why);
        rows->clear();
        return false;
    };
    if (!first->isValid())
        return failed(first->error());
    first->bindText(1, config);
    static const int numberField = store::classrecord::indexOf(u"class_num");
    for (;;) {
        const store::Statement::Step step = first->step();
        if (step == store::Statement::Step::Error)
            return failed(first->error());
        if (step == store::Statement::Step::Done)
            break;
        rows->take(*first);
        m_firstIds.insert(rows->id(rows->size() - 1));
        // After the loop this is the highest number read, and openRest() goes on above it: if the
        // last class is 300, the rest starts past 300.
        m_lastNumber = rows->number(rows->size() - 1, numberField);
    }
    // Fewer rows than the limit means there are no more. Exactly as many leaves it open: 256 of
    // 256 keeps m_end false, and read() finds the end itself.
    m_end = rows->size() < firstRows;
    return true;
}

bool ClassReader::openRest(QString* error)
{
    m_conn = store::Connection::open(m_datPath, store::schema::Store::Config, error);
    // m_end stays false here, so the next read() tries the connection again; a refused statement
    // further down ends the reading for good.
    if (!m_conn)
        return false;
    // Made before the statement and held until close(), so that rows streamed over many read()
    // calls come from one state of the store while edits go through the other connection.
    m_snapshot = std::make_unique<store::ReadSnapshot>(*m_conn);
    m_stmt = m_conn->statement(QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? AND "
                                              "class_num > ? AND %2 ORDER BY class_num")
                                   .arg(fieldList(), store::journal::liveClasses()),
                               store::Statement::Read::Streamed);
    if (!m_stmt->isValid()) {
        *error =
            QCoreApplication::translate("model::overview", "The classes of '%1' cannot be read: %2")
                .arg(m_config, m_stmt->error());
        // The message has to be copied before this, as close() destroys the statement.
        close();
        return false;
    }
    m_stmt->bindText(1, m_config);
    m_stmt->bindValue(2, m_lastNumber);
    return true;
}

// maxRows counts rows added. A true result without new rows is normal at the end of the classes;
// false means a failure with its message in error.
bool ClassReader::read(int maxRows, ClassRows* rows, QString* error)
{
    if (!m_end && !m_stmt && !openRest(error))
        return false;
    for (int n = 0; !m_end && n < maxRows; ++n) {
        switch (m_stmt->step()) {
        case store::Statement::Step::Row:
            // A class of the first rows that got a higher number after open() turns up again past
            // m_lastNumber. It is in rows already, so it is skipped, and --n keeps it out of the
            // count.
            if (!m_firstIds.isEmpty() && m_firstIds.contains(m_stmt->int64(0))) {
                --n;
                break;
            }
            rows->take(*m_stmt);
            break;
        case store::Statement::Step::Done:
            close();
            break;
        case store::Statement::Step::Error:
            *error =
                QCoreApplication::translate("model::overview", "The classes cannot be read: %1")
                    .arg(m_stmt->error());
            close();
            return false;
        }
    }
    return true;
}

// A class that is gone is no error: the result is true with found false, and the row is left as it
// was.
bool readClass(store::Connection& dat, qint64 id, ClassRows* rows, int row, bool* found,
               QString* error)
{
    *found = false;
    const std::unique_ptr<store::Statement> statement =
        dat.statement(QStringLiteral("SELECT %1 FROM classdef WHERE id = ? AND %2")
                          .arg(fieldList(), store::journal::liveClasses()));
    store::Statement& s = *statement;
    if (!s.isValid()) {
        *error =
            QCoreApplication::translate("model::overview", "The class cannot be read again: %1")
                .arg(s.error());
        return false;
    }
    s.bindValue(1, id);
    switch (s.step()) {
    case store::Statement::Step::Row:
        rows->take(s, row);
        *found = true;
        return true;
    case store::Statement::Step::Done:
        return true;
    case store::Statement::Step::Error:
        break;
    }
    *error = QCoreApplication::translate("model::overview", "The class cannot be read again: %1")
                 .arg(s.error());
    return false;
}

namespace {

// The numbers the classes of a configuration hold now.
bool heldNumbers(store::Connection& dat, const QString& config, QSet<qint64>* held, QString* error)
{
    const std::unique_ptr<store::Statement> statement =
        dat.statement(QStringLiteral("SELECT class_num FROM classdef WHERE package_name = ? AND ") +
                      store::journal::liveClasses());
    store::Statement& s = *statement;
    // An invalid statement and a failed step both end at the message below; only Done returns
    // true.
    if (s.isValid()) {
        s.bindValue(1, config);
        for (;;) {
            const store::Statement::Step step = s.step();
            if (step == store::Statement::Step::Done)
                return true;
            if (step != store::Statement::Step::Row)
                break;
            held->insert(s.value(0).toLongLong());
        }
    }
    *error = QCoreApplication::translate("model::overview", "The classes cannot be stored: %1")
                 .arg(s.error());
    return false;
}

} // namespace

// Each refusal returns before commit(), the one place where the updates become final, so a class
// refused late also undoes those updated before it.
bool storeClasses(store::Connection& dat, const QList<ClassUpdate>& updates, QString* error)
{
    // One change; a window's own command (Paste, Set for Selected) names it when it has one.
    store::journal::Command command(dat, QStringLiteral("Edit"),
                                    updates.isEmpty() ? QString() : updates.first().config);
    store::WriteTransaction transaction(dat);
    if (!transaction.begin(error))
        return false;
    const bool several = updates.size() > 1;
    const QString configColumn = QStringLiteral("package_name");
    const QString numberColumn = QStringLiteral("class_num");
    const int numberField = store::classrecord::indexOf(numberColumn);
    // The number each class holds in the store as the updates go on, and its change.
    QList<QVariant> numberNow;
    // The index of the number's change within the class's changes, or -1 for a class that keeps
    // its number.
    QList<int> numberChange;
    int renumbered = 0;
    for (const ClassUpdate& u : updates) {
        numberNow.append(u.classNum);
        numberChange.append(-1);
        for (int c = 0; c < u.changes.size(); ++c)
            if (u.changes[c].field == numberField)
                numberChange.last() = c;
        renumbered += numberChange.last() >= 0 ? 1 : 0;
    }
    auto refused = [&](const ClassUpdate& u, const store::RowResult& r) {
        if (r.outcome == store::RowResult::Failed) {
            // The class editor's words name the field alone; among several classes the
            // class is named too.
            *error = constraintRefusal(u, r.error);
            if (several)
                *error = QCoreApplication::translate("model::overview", "%1: %2")
                             .arg(classLabel(u, true), *error);
        } else {
            *error = notStored(u, r);
        }
        return false;
    };
    // Classes that trade their numbers (two swapped, or a turn of several) would meet the
    // unique key half way: each of them first moves to a number no class holds, then takes
    // its new one.
    if (renumbered > 1) {
        // Swapping 3 and 5, with no negative numbers in use: the first class moves from 3 to
        // -32768, the second from 5 to -32767, as -32768 is then taken; the second loop makes them
        // 5 and 3. A single renumbered class has no partner to trade with and skips this.
        QHash<QString, QSet<qint64>> held;
        qint64 spare = -32768;
        for (int i = 0; i < updates.size(); ++i) {
            const ClassUpdate& u = updates[i];
            if (numberChange[i] < 0)
                continue;
            // Read once per configuration, inside the transaction. contains() has to be asked
            // first, because held[u.config] creates the entry.
            if (!held.contains(u.config) && !heldNumbers(dat, u.config, &held[u.config], error))
                return false;
            QSet<qint64>& taken = held[u.config];
            while (taken.contains(spare))
                ++spare;
            const FieldChange& change = u.changes[numberChange[i]];
            // The number shown goes along, so a class that another program deleted or renumbered
            // is refused here, before it is moved.
            const store::ShownRow row{u.id, {{configColumn, u.config}, {numberColumn, u.classNum}}};
            const store::RowResult r =
                store::updateRow(dat, store::schema::classdef(), row,
                                 {{numberColumn, change.shown, QVariant(spare)}});
            if (r.outcome != store::RowResult::Stored)
                return refused(u, r);
            taken.insert(spare);
            numberNow[i] = QVariant(spare);
        }
    }
    for (int i = 0; i < updates.size(); ++i) {
        const ClassUpdate& u = updates[i];
        if (u.changes.isEmpty())
            continue;
        QList<store::ColumnChange> changes;
        for (int c = 0; c < u.changes.size(); ++c) {
            const FieldChange& fc = u.changes[c];
            // A class moved above now holds its spare number, and that is what the store has to
            // find; the number shown would no longer match. In the swap of 3 and 5 the first class
            // is changed from -32768 to 5. Its other fields still go with the values shown.
            changes.append({store::classrecord::fields()[fc.field].name,
                            c == numberChange[i] ? numberNow[i] : fc.shown, fc.value});
        }
        // The row is identified by its present number too, for the same reason.
        const store::ShownRow row{u.id, {{configColumn, u.config}, {numberColumn, numberNow[i]}}};
        const store::RowResult r = store::updateRow(dat, store::schema::classdef(), row, changes);
        if (r.outcome != store::RowResult::Stored)
            return refused(u, r);
    }
    return transaction.commit(error);
}

} // namespace overview

} // namespace model
