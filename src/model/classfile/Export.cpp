#include "model/classfile/Export.h"

#include "base/FileWriter.h"
#include "base/MessageText.h"
#include "base/Progress.h"
#include "base/Settings.h"
#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileText.h"
#include "model/config/ConfigCommands.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace model {

namespace classfile {

namespace {

constexpr int kProgressStep = 256;

// The identifiers of the first rows of a reference table in ascending order: row n stands for
// flag column n.
bool referenceIds(store::Connection& ref, const QString& sql, int count, QList<qint64>* ids,
                  QString* why)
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
// the store's work on a large configuration. Only the columns the writer writes are read;
// on a server they stream in while the file is written, so nothing else runs on the
// connection until the last row is read.
class ClassRows
{
public:
    enum class Rows
    {
        All,     // every class of the configuration
        OneClass // the class of the number bound with bindClass()
    };
    explicit ClassRows(const store::Connection& dat,
                       store::Statement::Read read = store::Statement::Read::Alone,
                       Rows rows = Rows::All)
        : m_columns(ClassFileWriter::columns()),
          m_statement(dat.statement(selectStatement(m_columns, rows), read)), m_select(*m_statement)
    {
    }

    bool isValid() const { return m_select.isValid(); }
    const QString& error() const { return m_select.error(); }

    void bindName(const QString& configName) { m_select.bindText(1, configName); }
    void bindClass(int classNumber) { m_select.bindInt(2, classNumber); }
    store::Statement::Step next() { return m_select.step(); }

    // The current row's values as the class editor shows them.
    const store::classrecord::Values& values()
    {
        using Type = store::Statement::Type;
        const QList<store::classrecord::Field>& fields = store::classrecord::fields();
        for (int i = 0; i < int(m_columns.size()); ++i) {
            store::classrecord::Value& v = m_values[m_columns[i]];
            const store::schema::Kind kind = fields[m_columns[i]].kind;
            const Type type = m_select.type(i);
            if (type == Type::Null)
                v.setNull();
            else if (type == Type::Integer)
                v.setNumber(m_select.int64(i));
            else if (type == Type::Text && kind == store::schema::Kind::Text)
                v.setText(m_select.text(i));
            else if (kind == store::schema::Kind::Flag) // a value the kind check would refuse
                v.setNumber(m_select.value(i).toLongLong() != 0);
            else
                v.setText(store::valuetext::toText(kind, m_select.value(i)));
        }
        return m_values;
    }

private:
    static QString selectStatement(const QList<int>& columns, Rows rows)
    {
        QStringList names;
        for (int c : columns)
            names.append(store::classrecord::fields()[c].name);
        if (rows == Rows::OneClass)
            return QStringLiteral("select %1 from classdef where package_name = ? and "
                                  "class_num = ? and %2")
                .arg(names.join(QStringLiteral(", ")), store::journal::liveClasses());
        return QStringLiteral("select %1 from classdef where package_name = ? and %2 "
                              "order by package_name, class_num")
            .arg(names.join(QStringLiteral(", ")), store::journal::liveClasses());
    }

    QList<int> m_columns; // the select's columns, in its order
    std::unique_ptr<store::Statement> m_statement;
    store::Statement& m_select;
    store::classrecord::Values m_values;
};

// The identifiers the masks are written by, in ascending order.
bool maskIds(store::Connection& ref, QList<qint64>* itemIds, QList<qint64>* specialIds,
             QString* why)
{
    for (const store::classrecord::Mask& m : store::classrecord::masks()) {
        QList<qint64>& ids =
            m.reference == store::classrecord::Mask::Reference::Item ? *itemIds : *specialIds;
        if (!referenceIds(ref, QStringLiteral("SELECT %1 FROM %2 order by %1").arg(m.key, m.table),
                          m.writtenFlags, &ids, why))
            return false;
    }
    return true;
}

// Where the writer puts what ExportedText hands out next.
class PendingText : public QIODevice
{
public:
    PendingText() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        bytes.append(data, size);
        return size;
    }
};

// The stores, their journal files and kivo.ini beside them: an export onto one of them would
// destroy every configuration or the settings.
void protectStores(base::FileWriter& target, store::Connection& dat, store::Connection& ref,
                   const QString& settingsFile)
{
    if (!settingsFile.isEmpty())
        target.protect(settingsFile, QCoreApplication::translate("model::classfile",
                                                                 "the settings file kivo.ini"));
    const struct
    {
        store::Connection* store;
        QString file;
        QString what;
    } stores[] = {
        {&dat, store::schema::kConfigStoreFile,
         QCoreApplication::translate("model::classfile", "the configuration store")},
        {&ref, store::schema::kReferenceStoreFile,
         QCoreApplication::translate("model::classfile", "the reference store")},
    };
    for (const auto& [store, file, what] : stores) {
        // With the stores on a server, the data directory's store files are stores all the
        // same: push and pull copy between them and the server.
        QString path = store->backend().file();
        if (path.isEmpty()) {
            if (settingsFile.isEmpty())
                continue;
            path = QFileInfo(settingsFile).dir().filePath(file);
        }
        target.protect(store::storeFiles(path, what));
        target.protect(
            QFileInfo(path).dir().filePath(base::settings::kFileName),
            QCoreApplication::translate("model::classfile", "the settings file kivo.ini"));
    }
}

} // namespace

bool exportConfiguration(store::Connection& dat, store::Connection& ref,
                         const ExportRequest& request, base::Progress* progress, int* classes,
                         QString* error)
{
    Q_ASSERT(error);
    if (classes)
        *classes = 0;
    if (!request.device && request.path.isEmpty()) {
        *error = detail::noFileName();
        return false;
    }
    const QString named =
        QCoreApplication::translate("model::classfile", "The class file %1")
            .arg(request.device ? request.path
                                : base::msgtext::shown(QDir::toNativeSeparators(request.path)));
    const auto fail = [&](const QString& why) {
        *error = QCoreApplication::translate("model::classfile", "%1 cannot be written: %2")
                     .arg(named, why);
        return false;
    };

    // The name, the count and the rows are read from one snapshot: a configuration deleted
    // by another program meanwhile is either all there or not found.
    const store::ReadSnapshot snapshot(dat);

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
    if (!maskIds(ref, &itemIds, &specialIds, &why))
        return fail(QCoreApplication::translate("model::classfile",
                                                "the reference tables cannot be read: ") +
                    why);

    // The count is for the progress only: on a server it is a walk over the rows of its
    // own, a tenth of the export's time.
    qint64 total = 0;
    if (progress) {
        q.prepare(QStringLiteral("select count(*) from classdef where package_name = ? and ") +
                  store::journal::liveClasses());
        q.addBindValue(configName);
        if (!q.exec() || !q.next())
            return fail(
                QCoreApplication::translate("model::classfile", "the classes cannot be read: ") +
                store::describe(q.lastError()));
        total = q.value(0).toLongLong();
        q.finish();
    }

    // A regular file is written beside the target and moved over it only when complete,
    // so any failure leaves an earlier file as it was; a pipe or a device gets the whole
    // file or nothing.
    const base::FileWriter::Wording wording{
        QCoreApplication::translate("model::classfile", "a class file"),
        QCoreApplication::translate("model::classfile", "an export"), &base::msgtext::shownPath};
    base::FileWriter file =
        request.device ? base::FileWriter(request.device, wording)
                       : base::FileWriter(request.path, base::FileWriter::Purpose::Output, wording);
    protectStores(file, dat, ref, request.settingsFile);
    if (!file.open(&why))
        return fail(why);
    const auto abandon = [&](const QString& reason) {
        file.cancel();
        return fail(reason);
    };

    ClassFileWriter writer(file.device(), request.protectOutput);
    if (!writer.writeHeader(request.modId, configName, &why))
        return abandon(why);

    ClassRows rows(dat);
    if (!rows.isValid())
        return abandon(
            QCoreApplication::translate("model::classfile", "the classes cannot be read: ") +
            rows.error());
    rows.bindName(configName);
    int written = 0;
    store::Statement::Step step;
    while ((step = rows.next()) == store::Statement::Step::Row) {
        if (!writer.writeRecord(rows.values(), itemIds, specialIds, &why))
            return abandon(why);
        ++written;
        if (progress && written % kProgressStep == 0 &&
            !progress->advance(written, qMax<qint64>(total, written)))
            return abandon(
                QCoreApplication::translate("model::classfile", "the export was cancelled."));
    }
    if (step == store::Statement::Step::Error)
        return abandon(
            QCoreApplication::translate("model::classfile", "the classes cannot be read: ") +
            rows.error());
    if (progress && !progress->advance(written, qMax<qint64>(total, written)))
        return abandon(
            QCoreApplication::translate("model::classfile", "the export was cancelled."));

    switch (file.commit(&why)) {
    case base::FileWriter::Result::Done:
        break;
    case base::FileWriter::Result::Kept:
        return fail(why);
    case base::FileWriter::Result::Unsynced:
        *error = QCoreApplication::translate("model::classfile", "%1 was written, but %2.")
                     .arg(named, why);
        return false;
    }
    if (classes)
        *classes = written;
    return true;
}

struct ExportedText::State
{
    State(store::Connection& configs, store::Connection& refs)
        : dat(configs), ref(refs), writer(&pending, false)
    {
    }

    store::Connection& dat;
    store::Connection& ref;
    std::optional<store::ReadSnapshot> snapshot;
    // A read that leaves the connection to others between its steps: both sides of a diff
    // may be configurations of one store.
    std::optional<ClassRows> rows;
    QList<qint64> itemIds, specialIds;
    PendingText pending;
    ClassFileWriter writer;
    qsizetype handedOut = 0; // of pending.bytes
    bool ended = false;
    QString stored;
    // readOnly(): the numbers of the classes to write, the next of them, and whether the
    // select stands bound to it.
    std::optional<QList<int>> only;
    qsizetype nextOnly = 0;
    bool bound = false;
    QString named; // "The class file of 'Alpha'"
    QString failure;
};

ExportedText::ExportedText(store::Connection& dat, store::Connection& ref)
    : d(std::make_unique<State>(dat, ref))
{
}

ExportedText::~ExportedText() = default;

bool ExportedText::start(const QString& configName, const QString& name, QString* error)
{
    d->named = QStringLiteral("The class file %1").arg(name);
    const auto fail = [&](const QString& why) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(d->named, why);
        return false;
    };
    d->snapshot.emplace(d->dat);
    std::optional<QString> stored;
    if (!config::storedName(d->dat, configName, &stored, error))
        return false;
    if (!stored) {
        *error = config::noSuchConfig(configName);
        return false;
    }
    QString why;
    if (!maskIds(d->ref, &d->itemIds, &d->specialIds, &why))
        return fail(QStringLiteral("the reference tables cannot be read: ") + why);
    // The header is not compared: the Mod ID is left at 0.
    if (!d->writer.writeHeader(QStringLiteral("0"), *stored, &why))
        return fail(why);
    d->rows.emplace(d->dat, store::Statement::Read::Streamed);
    if (!d->rows->isValid())
        return fail(QStringLiteral("the classes cannot be read: ") + d->rows->error());
    d->rows->bindName(*stored);
    d->stored = *stored;
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

const QString& ExportedText::failure() const
{
    return d->failure;
}

const QString& ExportedText::storedName() const
{
    return d->stored;
}

store::Connection& ExportedText::store() const
{
    return d->dat;
}

bool ExportedText::masksAlwaysFit() const
{
    for (const QList<qint64>* ids : {&d->itemIds, &d->specialIds}) {
        qint64 reach = 0;
        for (qint64 id : *ids)
            reach += qAbs(id);
        if (reach > std::numeric_limits<qint32>::max())
            return false;
    }
    return true;
}

void ExportedText::readOnly(QList<int> classNumbers)
{
    // A select of one class, run again for each number; a select that cannot run fails the
    // first read, as the whole one would.
    d->rows.reset();
    d->rows.emplace(d->dat, store::Statement::Read::Whole, ClassRows::Rows::OneClass);
    if (d->rows->isValid())
        d->rows->bindName(d->stored);
    d->only = std::move(classNumbers);
}

qint64 ExportedText::readData(char* data, qint64 maxSize)
{
    if (!d->failure.isEmpty())
        return -1;
    QByteArray& bytes = d->pending.bytes;
    // Records are written until the request is met: the reader asks for a chunk at a time.
    while (!d->ended && bytes.size() - d->handedOut < maxSize) {
        if (d->handedOut > 0) {
            bytes.remove(0, d->handedOut);
            d->handedOut = 0;
        }
        if (d->only && !d->bound && d->rows->isValid()) {
            if (d->nextOnly == d->only->size()) {
                d->ended = true;
                break;
            }
            d->rows->bindClass(d->only->at(d->nextOnly++));
            d->bound = true;
        }
        const store::Statement::Step step =
            d->rows->isValid() ? d->rows->next() : store::Statement::Step::Error;
        QString why;
        if (step == store::Statement::Step::Row) {
            if (d->writer.writeRecord(d->rows->values(), d->itemIds, d->specialIds, &why))
                continue;
        } else if (step == store::Statement::Step::Done) {
            if (d->only) {
                d->bound = false;
                continue;
            }
            d->ended = true;
            break;
        } else {
            why = QStringLiteral("the classes cannot be read: ") + d->rows->error();
        }
        d->failure = QStringLiteral("%1 cannot be written: %2").arg(d->named, why);
        setErrorString(d->failure);
        return -1;
    }
    const qint64 n = qMin<qint64>(maxSize, bytes.size() - d->handedOut);
    std::copy_n(bytes.constData() + d->handedOut, n, data);
    d->handedOut += n;
    return n;
}

} // namespace classfile

} // namespace model
