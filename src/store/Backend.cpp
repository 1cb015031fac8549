#include "store/Backend.h"
#include "store/Database.h"
#include "store/FileBackend.h"
#include "store/PgDriver.h"
#include "store/ServerBackend.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace store {

namespace {

// Accepts every bind and ignores it; the failure shows in isValid(), step() and error(), and the
// readers give null or empty values.
class FailedStatement final : public store::Statement
{
public:
    explicit FailedStatement(const QString& why) : m_error(why) {}

    bool isValid() const override { return false; }
    void bindNull(int) override {}
    void bindInt(int, int) override {}
    void bindText(int, const QString&) override {}
    void bindValue(int, const QVariant&) override {}
    Step step() override { return Step::Error; }
    Type type(int) const override { return Type::Null; }
    QVariant value(int) const override { return QVariant(QMetaType::fromType<QString>()); }
    qint64 int64(int) const override { return 0; }
    QString text(int) const override { return {}; }
    QByteArrayView utf8(int) const override { return {}; }
    bool isNull(int) const override { return true; }
    qint64 changes() const override { return 0; }
    const QString& error() const override { return m_error; }

private:
    QString m_error;
};

// The writer's counterpart: added values vanish, endRow() and finish() report failure, and
// failedRow() is -1 because no row was to blame.
class FailedRowWriter final : public store::RowWriter
{
public:
    explicit FailedRowWriter(const QString& why) : m_error(why) {}

    bool isValid() const override { return false; }
    void addNull() override {}
    void addInt(qint64) override {}
    void addText(const QString&) override {}
    bool endRow() override { return false; }
    bool finish() override { return false; }
    qint64 failedRow() const override { return -1; }
    const QString& error() const override { return m_error; }

private:
    QString m_error;
};

} // namespace

Backend::Backend(const QString& connectionName, const QString& location, schema::Store store)
    : m_name(connectionName), m_location(location), m_store(store)
{
}

Backend::~Backend() = default;

QSqlDatabase Backend::database() const
{
    // The false keeps Qt from opening a closed connection here, so the caller sees the handle in
    // its present state.
    return QSqlDatabase::database(m_name, false);
}

bool Backend::exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    Q_ASSERT(error);
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = describe(q.lastError());
        return false;
    }
    return true;
}

// For statements whose failure changes nothing for the caller; exec() still needs somewhere to put
// its message.
void Backend::execIgnoringFailure(QSqlDatabase& db, const QString& sql)
{
    QString ignored;
    exec(db, sql, &ignored);
}

std::unique_ptr<Statement> Backend::failedStatement(const QString& why)
{
    return std::make_unique<FailedStatement>(why);
}

void RowWriter::unescape(QByteArrayView v, QByteArray* out)
{
    out->clear();
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is; the test
        // also keeps the read of the next byte in range.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out->append(v[i]);
            continue;
        }
        const char c = v[++i];
        out->append(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c);
    }
}

// Splits at raw tabs, so a tab within a value must arrive as \t. The row 5, tab, \N, tab gives
// three values: the text 5, a null and an empty text. A wholly empty row gives one empty text. The
// row must come without its line end, which would otherwise join the last value.
bool RowWriter::addTextRow(QByteArrayView row)
{
    // Each value on its own; a store reads a number given as text by its column's type. A
    // NUL, which no server holds, may come from a file as \0.
    QByteArray value;
    qsizetype at = 0;
    for (;;) {
        qsizetype end = row.indexOf('\t', at);
        if (end < 0)
            end = row.size();
        const QByteArrayView v = row.sliced(at, end - at);
        // Tested before unescaping, which would turn \N into a plain N. A text that really is a
        // backslash and an N has to arrive as \\N.
        if (v == QByteArrayView("\\N")) {
            addNull();
        } else {
            RowWriter::unescape(v, &value);
            addText(QString::fromUtf8(value));
        }
        if (end == row.size())
            break;
        at = end + 1;
    }
    return endRow();
}

std::unique_ptr<RowWriter> Backend::failedRowWriter(const QString& why)
{
    return std::make_unique<FailedRowWriter>(why);
}

// The driver's name decides the backend. *error is written only when null is returned.
std::unique_ptr<Backend> backendOf(const QSqlDatabase& db, QString* error)
{
    Q_ASSERT(error);
    if (!db.isOpen()) {
        *error = QCoreApplication::translate("store::Backend", "the store is not open");
        return nullptr;
    }
    if (db.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<FileBackend>(db.connectionName(), db.databaseName(),
                                             schema::Store::Config);
    if (db.driverName() == QLatin1String("QPSQL") || db.driverName() == PgDriver::driverName())
        return std::make_unique<ServerBackend>(db.connectionName());
    *error = QCoreApplication::translate(
                 "store::Backend", "the store is open on the driver %1, which KIVO does not know")
                 .arg(db.driverName());
    return nullptr;
}

} // namespace store
