#include "model/classfile/Import.h"

#include "base/MessageText.h"
#include "base/Progress.h"
#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/config/ConfigCommands.h"
#include "model/config/ConfigName.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace model {

namespace classfile {

namespace {

constexpr int kProgressStep = 256;
constexpr int kMaxClasses = std::numeric_limits<qint16>::max(); // class_num is 16-bit

using StoreRecord = std::function<bool(const ClassRecord&, int classNum, QString* error)>;

// Reads every record of the file and hands each to append with its class number; the first
// failure (of the file, of append, or a cancel) ends the reading.
bool readRecords(ClassFileInput& in, base::Progress* progress, const StoreRecord& append,
                 int* classes, QString* error)
{
    if (!in.open(error))
        return false;
    QIODevice* device = in.device();
    const qint64 total = in.size();
    ClassFileReader reader(device);
    ClassRecord rec;
    int count = 0;
    const auto cancelled = [&] {
        *error = QCoreApplication::translate("model::classfile", "The import of %1 was cancelled.")
                     .arg(in.name());
        return false;
    };
    for (;;) {
        QString why;
        const ClassFileReader::Step step = reader.next(&rec, &why);
        if (step == ClassFileReader::Step::End)
            break;
        if (step == ClassFileReader::Step::Error) {
            // The reader names the line for what is wrong in the file; a failing device only
            // has its own reason, so say which file it is.
            *error = reader.deviceFailed() ? in.cannotRead(why) : why;
            return false;
        }
        if (count == kMaxClasses) {
            *error =
                QCoreApplication::translate(
                    "model::classfile", "Line %1: the class file %2 holds more than %3 classes, "
                                        "more than a configuration can number.")
                    .arg(rec.line)
                    .arg(in.name())
                    .arg(kMaxClasses);
            return false;
        }
        ++count;
        if (append && !append(rec, count, error))
            return false;
        if (progress && count % kProgressStep == 0 &&
            !progress->advance(device->pos(), qMax(total, device->pos())))
            return cancelled();
    }
    if (progress && !progress->advance(total, total))
        return cancelled();
    *classes = count;
    return true;
}

// The class rows of one configuration, written by the store's bulk writer on its own
// handle: Qt's binding layer (a QVariant and a UTF-16 copy of every value, a name looked up
// for every bind) cost more than the store's work on a large file. The row holds the
// configuration's name, the class number and every column the class file carries. A store
// may report a refused row only at the end: finish() names it then.
class ClassInsert
{
public:
    ClassInsert(store::Connection& dat, const QString& configName)
        : m_configName(configName), m_columns(ClassFileReader::columns()),
          m_rows(dat.rowWriter(QStringLiteral("classdef"), columnNames(m_columns)))
    {
    }

    bool isValid() const { return m_rows->isValid(); }
    const QString& error() const { return m_rows->error(); }

    // False when the row was refused, or the rows could not be sent.
    bool insert(const store::classrecord::Values& r, int classNum)
    {
        m_rows->addText(m_configName);
        m_rows->addInt(classNum);
        for (int c : m_columns) {
            const store::classrecord::Value& v = r[c];
            // Empty text is no value, as an emptied field stores it.
            if (v.isNumber())
                m_rows->addInt(int(v.number()));
            else if (v.isText() && !v.text().isEmpty())
                m_rows->addText(v.text());
            else
                m_rows->addNull();
        }
        return m_rows->endRow();
    }

    // Lands the rows given so far; on failure *failed is the row refused, counted from 0, or
    // -1 when the store names none.
    bool finish(qint64* failed)
    {
        *failed = -1;
        if (m_rows->finish())
            return true;
        *failed = m_rows->failedRow();
        return false;
    }

private:
    static QStringList columnNames(const QList<int>& columns)
    {
        const QList<store::classrecord::Field>& fields = store::classrecord::fields();
        QStringList names = {QStringLiteral("package_name"), QStringLiteral("class_num")};
        for (int c : columns)
            names.append(fields[c].name);
        return names;
    }

    QString m_configName;
    QList<int> m_columns; // the columns written after the name and the number, in this order
    std::unique_ptr<store::RowWriter> m_rows;
};

// Reads the file's records into class rows of the configuration, within the caller's
// transaction.
bool insertClasses(store::Connection& dat, ClassFileInput& in, const QString& configName,
                   base::Progress* progress, int* count, QString* error)
{
    const auto cannotAdd = [&](const QString& why) {
        *error = QCoreApplication::translate("model::classfile",
                                             "The configuration '%1' cannot be added: %2")
                     .arg(base::msgtext::shown(configName), why);
        return false;
    };
    ClassInsert insert(dat, configName);
    if (!insert.isValid())
        return cannotAdd(insert.error());
    const auto cannotStore = [&](int line, const QString& className, QString* err) {
        *err = QCoreApplication::translate("model::classfile",
                                           "Line %1: the class \"%2\" cannot be stored: %3")
                   .arg(line)
                   .arg(base::msgtext::shown(className), insert.error());
        return false;
    };
    // A store that names a refused row only at the end names it by its place among the rows.
    struct Sent
    {
        int line;
        QString className;
    };
    std::vector<Sent> sent;
    const int nameField = store::classrecord::indexOf(u"class_name");
    const StoreRecord append = [&](const ClassRecord& r, int classNum, QString* err) {
        if (!insert.insert(r.values, classNum))
            return cannotStore(r.line, r.values[nameField].text(), err);
        sent.push_back({r.line, r.values[nameField].text()});
        return true;
    };
    if (!readRecords(in, progress, append, count, error))
        return false;
    qint64 failed = -1;
    if (insert.finish(&failed))
        return true;
    if (failed >= 0 && failed < qint64(sent.size()))
        return cannotStore(sent[std::size_t(failed)].line, sent[std::size_t(failed)].className,
                           error);
    return cannotAdd(insert.error());
}

} // namespace

bool importClassFile(store::Connection& dat, const QString& path, const QString& configName,
                     base::Progress* progress, int* classes, QString* error)
{
    ClassFileInput in(path);
    return importClassFile(dat, in, configName, progress, classes, error);
}

bool importClassFile(store::Connection& dat, ClassFileInput& in, const QString& configName,
                     base::Progress* progress, int* classes, QString* error)
{
    Q_ASSERT(error);
    if (classes)
        *classes = 0;
    if (configName.isEmpty()) {
        *error = QCoreApplication::translate("model::classfile",
                                             "The configuration to import into needs a name.");
        return false;
    }
    if (!config::checkName(configName, error))
        return false;
    const auto cannotAdd = [&](const QString& why) {
        *error = QCoreApplication::translate("model::classfile",
                                             "The configuration '%1' cannot be added: %2")
                     .arg(base::msgtext::shown(configName), why);
        return false;
    };
    store::journal::Command command(dat, QStringLiteral("Import"), configName);
    // The write lock is taken first, so the name cannot be taken by another program between
    // the check and the insert.
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why))
        return cannotAdd(why);
    bool found = false;
    if (!config::exists(dat, configName, &found, error))
        return false;
    if (found) {
        *error = config::nameInUse(configName);
        return false;
    }
    // A deleted configuration kept under this name gives it up before the classes take it.
    if (!store::journal::freeName(dat, configName, &why))
        return cannotAdd(why);
    int count = 0;
    // The new classes are recorded by the range of their ids, which under the write lock
    // follow the highest id there is.
    qint64 before = 0, after = 0;
    if (!store::journal::maxId(dat, QStringLiteral("classdef"), &before, &why))
        return cannotAdd(why);
    if (!insertClasses(dat, in, configName, progress, &count, error))
        return false;
    if (!store::journal::maxId(dat, QStringLiteral("classdef"), &after, &why) ||
        !store::journal::recordNewRows(dat, store::schema::classdef(), before + 1, after, &why) ||
        !config::addConfigRow(dat, configName, &why) || !tx.commit(&why))
        return cannotAdd(why);
    if (classes)
        *classes = count;
    return true;
}

bool checkClassFile(const QString& path, int* classes, QString* error)
{
    ClassFileInput in(path);
    return checkClassFile(in, classes, error);
}

bool checkClassFile(ClassFileInput& in, int* classes, QString* error)
{
    Q_ASSERT(error);
    int count = 0;
    if (!readRecords(in, nullptr, {}, &count, error))
        return false;
    if (classes)
        *classes = count;
    return true;
}

bool readClassFile(ClassFileInput& in, QList<ClassRecord>* records, QString* error)
{
    records->clear();
    int count = 0;
    const StoreRecord keep = [&](const ClassRecord& r, int, QString*) {
        records->append(r);
        return true;
    };
    if (readRecords(in, nullptr, keep, &count, error))
        return true;
    records->clear();
    return false;
}

} // namespace classfile

} // namespace model
