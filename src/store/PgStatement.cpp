/*
 * Holds the bound values of a statement, drives its run and turns the server's text cells into Qt
 * values. Binding fills slots that step() hands to start() on the first call; later calls only
 * move to the next row, until end() clears the running state. The bound values outlive a run, so a
 * step after the end sends the statement again with them. The readers all go through cell() and
 * the column types that describe() noted from the result.
 */
#include "store/PgStatement.h"
#include "store/PgSupport.h"

#include <QCoreApplication>
#include <algorithm>

namespace store {

using store::pq;

namespace {

bool isSevenBit(const char* text, qsizetype size)
{
    return std::all_of(text, text + size, [](char c) { return c >= 0; });
}

// Anything but digits after the sign gives 0, and so does an empty text. For "-42" the digits make
// 42, 0 - 42 wraps around in unsigned arithmetic, and the cast gives -42.
qint64 wholeNumber(const char* text, qsizetype size)
{
    // The server prints a whole number as digits with an optional sign. The digits add up
    // unsigned: the lowest number's digits are one more than the highest.
    quint64 n = 0;
    qsizetype i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++i;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + quint64(c - '0');
    }
    return qint64(negative ? 0 - n : n);
}

} // namespace

PgStatement::PgStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql)
    : m_db(db), m_conn(conn), m_text(sql)
{
    int count = 0;
    m_sql = pg::numberedParameters(sql, &count, pg::qualifierOf(db));
    m_values.resize(std::size_t(count));
    // A parameter that is never bound goes out as NULL.
    m_nulls.assign(std::size_t(count), true);
}

PgStatement::~PgStatement() = default;

void PgStatement::end()
{
    m_types.clear();
    m_oids.clear();
    m_running = false;
}

// Indexes count from 1. The first bad one is kept, and as binding returns nothing, the next step()
// reports it: index 3 on a statement with two parameters sends nothing to the server.
bool PgStatement::bindable(int index)
{
    if (index >= 1 && index <= int(m_values.size()))
        return true;
    if (m_bindError.isEmpty())
        m_bindError = QStringLiteral("there is no parameter %1: the statement has %2")
                          .arg(index)
                          .arg(m_values.size());
    return false;
}

void PgStatement::bindBytes(int index, QByteArray bytes)
{
    if (!bindable(index))
        return;
    m_values[std::size_t(index - 1)] = std::move(bytes);
    m_nulls[std::size_t(index - 1)] = false;
}

void PgStatement::bindNull(int index)
{
    // The old bytes stay in their slot; the flag alone decides what is sent.
    if (bindable(index))
        m_nulls[std::size_t(index - 1)] = true;
}

void PgStatement::bindInt(int index, int value)
{
    bindBytes(index, QByteArray::number(value));
}

void PgStatement::bindText(int index, const QString& text)
{
    bindBytes(index, text.toUtf8());
}

void PgStatement::bindValue(int index, const QVariant& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool: // "1" and "0" read as a number and as a truth value alike
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        bindBytes(index, QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Every digit, so the server reads back the same double; it reads "inf" and "nan".
        bindBytes(index, QByteArray::number(value.toDouble(), 'g', 17));
        return;
    default:
        // An unsigned 64-bit number comes here too and goes as its digits, as its upper half does
        // not fit a qint64.
        bindText(index, value.toString());
    }
}

pg_conn* PgStatement::current() const
{
    // The reason is dropped: callers need only know whether there is a connection, and word their
    // own error.
    QString ignored;
    return m_db.isOpen() ? pg::handle(m_db, &ignored) : nullptr;
}

// False once the database is closed or its handle differs from the one this run began on, where
// the run's cursor does not exist.
bool PgStatement::attached() const
{
    return m_conn && current() == m_conn;
}

void PgStatement::describe(const pg_result* result)
{
    const int columns = pq().PQnfields(result);
    m_types.resize(std::size_t(columns));
    m_oids.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        m_oids[std::size_t(c)] = pq().PQftype(result, c);
        m_types[std::size_t(c)] = pg::typeOf(m_oids[std::size_t(c)]);
    }
}

PgStatement::Step PgStatement::step()
{
    if (!m_bindError.isEmpty()) {
        // Reported once, then forgotten, so the statement can be bound anew and run.
        m_error = m_bindError;
        m_bindError.clear();
        end();
        return Step::Error;
    }
    if (!m_running) {
        // A connection lost and made anew since the last run has another handle.
        m_conn = current();
        if (!m_conn) {
            m_error = QCoreApplication::translate("store::pg", "the store is not open");
            return Step::Error;
        }
        if (pg::connectionBusy(m_conn, &m_error))
            return Step::Error;
        // The pointers borrow the bytes in m_values and serve this start only; a null pointer is
        // libpq's way to send NULL.
        std::vector<const char*> values(m_values.size(), nullptr);
        for (std::size_t k = 0; k < m_values.size(); ++k)
            values[k] = m_nulls[k] ? nullptr : m_values[k].constData();
        if (!start(values))
            return Step::Error;
        // Set only after a good start, so a step after a failed one tries the whole run again.
        m_running = true;
    }
    return next();
}

bool PgStatement::isNull(int column) const
{
    // An empty text is not NULL: its cell has a pointer and the size 0.
    return cell(column).bytes == nullptr;
}

PgStatement::Type PgStatement::type(int column) const
{
    // The range is checked first, so no cell is asked for a column the result lacks. The type
    // belongs to the cell, not the column: a NULL in an integer column is Null.
    if (column < 0 || column >= int(m_types.size()) || isNull(column))
        return Type::Null;
    return m_types[std::size_t(column)];
}

QByteArrayView PgStatement::utf8(int column) const
{
    // The view points into the result's own memory and copies nothing, so it must not be kept past
    // the next step.
    const Cell c = cell(column);
    return c.bytes ? QByteArrayView(c.bytes, c.size) : QByteArrayView();
}

qint64 PgStatement::int64(int column) const
{
    const Type t = type(column);
    if (t == Type::Null)
        return 0;
    const Cell c = cell(column);
    const QByteArrayView bytes(c.bytes, c.size);
    switch (t) {
    case Type::Null:
        return 0;
    case Type::Integer:
        if (m_oids[std::size_t(column)] == pg::kBool)
            return bytes == "t" ? 1 : 0;
        return wholeNumber(bytes.data(), bytes.size());
    case Type::Real:
        // The fraction is cut off, not rounded: "7.9" gives 7.
        return qint64(bytes.toByteArray().toDouble());
    default: {
        bool ok = false;
        const QByteArray text = bytes.toByteArray().trimmed();
        // Tried as a whole number first, since a double loses digits above 2^53; "12.5" fails here
        // and gives 12 by way of the double.
        const qint64 n = text.toLongLong(&ok);
        return ok ? n : qint64(text.toDouble());
    }
    }
}

QString PgStatement::text(int column) const
{
    const Cell c = cell(column);
    if (!c.bytes)
        return {};
    // A truth value reads as "1" or "0", the form bindValue() sends, not as the server's "t" or
    // "f".
    if (m_oids[std::size_t(column)] == pg::kBool)
        return QString::number(int64(column));
    // value() decodes the bytes here, and calls text() only for types other than Blob, so the two
    // do not call each other in a circle.
    if (m_types[std::size_t(column)] == Type::Blob)
        return QString::fromUtf8(value(column).toByteArray());
    return isSevenBit(c.bytes, c.size) ? QString::fromLatin1(c.bytes, c.size)
                                       : QString::fromUtf8(c.bytes, c.size);
}

QVariant PgStatement::value(int column) const
{
    switch (type(column)) {
    case Type::Null:
        // A null QVariant that still has the type of a string; bindValue() turns it back into
        // NULL.
        return QVariant(QMetaType::fromType<QString>());
    case Type::Integer:
        return int64(column);
    case Type::Real:
        return utf8(column).toByteArray().toDouble();
    case Type::Blob: {
        // The server's escaped form, ended by a zero as the library wants it.
        const Cell c = cell(column);
        const QByteArray escaped(c.bytes, c.size);
        size_t size = 0;
        unsigned char* bytes = pq().PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(escaped.constData()), &size);
        // Copied before the free: the buffer is libpq's and must go back through PQfreemem. The
        // cell \x4142 gives the two bytes "AB".
        const QByteArray blob(reinterpret_cast<const char*>(bytes), qsizetype(size));
        pq().PQfreemem(bytes);
        return blob;
    }
    default:
        return text(column);
    }
}

} // namespace store
