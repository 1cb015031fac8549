#include "store/SqliteHandle.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace store {

namespace {

QString messageOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db)).trimmed();
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db, QString* error)
{
    Q_ASSERT(error);
    if (!db.isOpen()) {
        *error = QCoreApplication::translate("store::SqliteHandle", "the store is not open");
        return nullptr;
    }
    // Qt's own SQLite driver links the system SQLite library, as this program does, and
    // hands out its handle as a QVariant holding the sqlite3 pointer. A handle of any other
    // driver, even one built on SQLite, may belong to another copy of the library.
    const QVariant v =
        db.driverName() == QLatin1String("QSQLITE") ? db.driver()->handle() : QVariant();
    sqlite3* handle = v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(v.constData())
                          : nullptr;
    if (!handle)
        *error = QCoreApplication::translate(
                     "store::SqliteHandle",
                     "the store is open on the driver %1, not on Qt's SQLite driver")
                     .arg(db.driverName());
    return handle;
}

SqliteFile::~SqliteFile()
{
    sqlite3_close(m_db);
}

bool SqliteFile::open(const QByteArray& name, int flags, QString* error)
{
    Q_ASSERT(error && !m_db);
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        *error = m_db ? messageOf(m_db)
                      : QCoreApplication::translate("store::SqliteHandle", "out of memory");
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs());
    return true;
}

void SqliteFile::close()
{
    sqlite3_close(m_db);
    m_db = nullptr;
}

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        m_error = messageOf(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    m_text.resize(sqlite3_bind_parameter_count(m_stmt));
}

SqliteStatement::~SqliteStatement()
{
    // Before the buffers the bound text points into go.
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bound(int rc)
{
    // A failed bind leaves the parameter without its value, so the row must not be stored.
    if (rc != SQLITE_OK && m_bindFailure == 0) {
        m_bindFailure = rc;
        m_error = messageOf(m_db);
    }
}

void SqliteStatement::bindNull(int index)
{
    bound(sqlite3_bind_null(m_stmt, index));
}

void SqliteStatement::bindInt(int index, int value)
{
    bound(sqlite3_bind_int(m_stmt, index, value));
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    bound(sqlite3_bind_int64(m_stmt, index, value));
}

void SqliteStatement::bindText(int index, const QString& text)
{
    // The UTF-8 bytes stay in a buffer of the parameter until it is bound again, so the store
    // needs no copy of its own; seven-bit text, by far the most common, is narrowed into that
    // buffer without a new allocation.
    if (index < 1 || index > int(m_text.size())) { // not a parameter: SQLite names the fault
        bound(sqlite3_bind_null(m_stmt, index));
        return;
    }
    QByteArray& utf8 = m_text[index - 1];
    utf8.resize(text.size());
    char* d = utf8.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            utf8 = text.toUtf8();
            break;
        }
        *d++ = char(c.unicode());
    }
    bound(sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                              SQLITE_STATIC, SQLITE_UTF8));
}

void SqliteStatement::bindUtf8(int index, QByteArrayView utf8)
{
    if (index < 1 || index > int(m_text.size())) {
        bound(sqlite3_bind_null(m_stmt, index));
        return;
    }
    QByteArray& kept = m_text[index - 1];
    kept.resize(utf8.size());
    if (!utf8.isEmpty())
        std::memcpy(kept.data(), utf8.data(), std::size_t(utf8.size()));
    bound(sqlite3_bind_text64(m_stmt, index, kept.constData(), sqlite3_uint64(kept.size()),
                              SQLITE_STATIC, SQLITE_UTF8));
}

SqliteStatement::Step SqliteStatement::step()
{
    if (m_bindFailure != 0) {
        m_bindFailure = 0;
        return Step::Error;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc != SQLITE_DONE)
        m_error = messageOf(m_db);
    sqlite3_reset(m_stmt);
    return rc == SQLITE_DONE ? Step::Done : Step::Error;
}

qint64 SqliteStatement::changes() const
{
    return sqlite3_changes64(m_db);
}

void SqliteStatement::bindValue(int index, const QVariant& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        bound(sqlite3_bind_int64(m_stmt, index, value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bound(sqlite3_bind_double(m_stmt, index, value.toDouble()));
        return;
    default:
        bindText(index, value.toString());
    }
}

SqliteStatement::Type SqliteStatement::type(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Text;
    }
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!utf8)
        return {};
    // Seven-bit text reads the same in every encoding; anything else goes through SQLite's
    // own UTF-16 conversion, as the driver reads it.
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (std::all_of(utf8, utf8 + size, [](char c) { return c >= 0; }))
        return QString::fromLatin1(utf8, size);
    const void* text16 = sqlite3_column_text16(m_stmt, column);
    return QString(static_cast<const QChar*>(text16),
                   sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(QChar)));
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                          sqlite3_column_bytes(m_stmt, column));
    default:
        return text(column);
    }
}

SqliteRowWriter::SqliteRowWriter(sqlite3* db, const QString& table, const QStringList& columns)
    : m_insert(
          db, QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))))
{
    const schema::Table* t = schema::findTable(table);
    for (const QString& name : columns) {
        const schema::Column* c = t ? t->column(name) : nullptr;
        m_text.push_back(!c || c->kind == schema::Kind::Text);
    }
}

namespace {

// Digits as a number writes them (an optional minus, no leading zero, at most 18 digits):
// bound as that number, the value stored is the one the column's affinity makes of the text.
bool plainNumber(QByteArrayView v, qint64* out)
{
    const char* b = v.data();
    const char* e = b + v.size();
    const char* d = b != e && *b == '-' ? b + 1 : b;
    if (d == e || e - d > 18 || (*d == '0' && (e - d > 1 || d != b)))
        return false;
    const std::from_chars_result r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e;
}

} // namespace

bool SqliteRowWriter::addTextRow(QByteArrayView row)
{
    QByteArray value;
    qsizetype at = 0;
    for (std::size_t column = 0;; ++column) {
        qsizetype end = row.indexOf('\t', at);
        if (end < 0)
            end = row.size();
        const QByteArrayView v = row.sliced(at, end - at);
        const int param = ++m_param;
        qint64 number = 0;
        if (v == QByteArrayView("\\N")) {
            m_insert.bindNull(param);
        } else if (column < m_text.size() && !m_text[column] && plainNumber(v, &number)) {
            m_insert.bindInt64(param, number);
        } else if (!v.contains('\\')) {
            m_insert.bindUtf8(param, v);
        } else {
            RowWriter::unescape(v, &value);
            m_insert.bindUtf8(param, value);
        }
        if (end == row.size())
            break;
        at = end + 1;
    }
    return endRow();
}

bool SqliteRowWriter::endRow()
{
    m_param = 0;
    const qint64 row = m_rows++;
    if (m_insert.step() == Statement::Step::Done)
        return true;
    if (m_failedRow < 0)
        m_failedRow = row;
    return false;
}

} // namespace store
