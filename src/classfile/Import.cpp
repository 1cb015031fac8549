/*
 * Turns a class file into rows of the store, or only counts its records. One loop, readRecords(),
 * pulls records from the reader one at a time, numbers them from 1 and hands each to a callback.
 * The import passes a callback that runs one prepared insert per record, while the check passes
 * none. The import wraps the name test, the class rows and the configuration's own row in a single
 * transaction, so a false result at any step leads to the rollback at its end.
 */
#include "classfile/Import.h"

#include "app/Progress.h"
#include "classfile/ClassFile.h"
#include "config/ConfigCommands.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <limits>

namespace classfile {

namespace {

// Progress is reported after every 256th record and once more at the end: a file of 600 classes
// reports at 256, at 512 and on completion.
constexpr int kProgressStep = 256;
// The highest number is 32767. Numbering starts at 1, so this is also the largest number of
// classes a file may hold.
constexpr int kMaxClasses = std::numeric_limits<qint16>::max(); // class_num is 16-bit

using StoreRecord = std::function<bool(const ClassRecord&, int classNum, QString* error)>;

// Reads every record of the file and hands each to append with its class number; the first
// failure (of the file, of append, or a cancel) ends the reading.
bool readRecords(const QString& path, Progress* progress, const StoreRecord& append, int* classes,
                 QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("The class file %1 cannot be read: %2").arg(shown, file.errorString());
        return false;
    }
    const qint64 total = file.size();
    ClassFileReader reader(&file);
    // One record is reused for every pass. The callback gets it by reference and must store or
    // copy what it needs before returning.
    ClassRecord rec;
    int count = 0;
    for (;;) {
        QString why;
        const ClassFileReader::Step step = reader.next(&rec, &why);
        if (step == ClassFileReader::Step::End)
            break;
        if (step == ClassFileReader::Step::Error) {
            // The reader names the line for what is wrong in the file; a failing device only
            // has its own reason, so say which file it is.
            *error = file.error() == QFileDevice::NoError
                         ? why
                         : QStringLiteral("The class file %1 cannot be read: %2").arg(shown, why);
            return false;
        }
        // Tested before counting up, so record 32767 is still accepted and record 32768 ends the
        // reading. A file of exactly the maximum size passes, because its next step is End.
        if (count == kMaxClasses) {
            *error = QStringLiteral("Line %1: the class file %2 holds more than %3 classes, "
                                    "more than a configuration can number.")
                         .arg(rec.line)
                         .arg(shown)
                         .arg(kMaxClasses);
            return false;
        }
        ++count;
        if (append && !append(rec, count, error))
            return false;
        // Progress is measured in bytes, the position against the file size, since the number of
        // records is not known until the end. A false return from advance() means cancel.
        if (progress && count % kProgressStep == 0 && !progress->advance(file.pos(), total)) {
            *error = QStringLiteral("The import of %1 was cancelled.").arg(shown);
            return false;
        }
    }
    // Reports completion even for a file shorter than one progress step. A cancel is still
    // honoured here, and the count is handed out only after it.
    if (progress && !progress->advance(total, total)) {
        *error = QStringLiteral("The import of %1 was cancelled.").arg(shown);
        return false;
    }
    *classes = count;
    return true;
}

// The insert of one class row: every column the import sets, in the order bindRecord binds.
QString insertStatement()
{
    // The values are bound by position, so this order and bindRecord() must change together.
    // Counting from 0, w1 is at 7, g1 at 17, max_armor at 20, i1 at 23, s1 at 32 and maxbullets at
    // 53, which makes 59 columns. One column too many or too few shifts every value after it.
    QStringList columns = {
        QStringLiteral("package_name"), QStringLiteral("class_num"),  QStringLiteral("class_name"),
        QStringLiteral("model_name"),   QStringLiteral("skin_name1"), QStringLiteral("skin_name2"),
        QStringLiteral("decoyskin"),
    };
    for (int k = 1; k <= 10; ++k)
        columns << QStringLiteral("w%1").arg(k);
    for (int k = 1; k <= 3; ++k)
        columns << QStringLiteral("g%1").arg(k);
    columns << QStringLiteral("max_armor") << QStringLiteral("max_speed")
            << QStringLiteral("max_health");
    for (int k = 1; k <= 9; ++k)
        columns << QStringLiteral("i%1").arg(k);
    for (int k = 1; k <= 21; ++k)
        columns << QStringLiteral("s%1").arg(k);
    columns << QStringLiteral("maxbullets") << QStringLiteral("maxshells")
            << QStringLiteral("maxrockets") << QStringLiteral("maxgrenades")
            << QStringLiteral("maxcells") << QStringLiteral("maxslugs");
    QStringList marks;
    // One placeholder per column, counted from the list itself, so an added column gets its mark
    // without a second edit.
    for (qsizetype k = 0; k < columns.size(); ++k)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into classdef (%1) values (%2)")
        .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Empty text is no value, as an emptied field stores it.
QVariant textValue(const QString& s)
{
    // A default QVariant is bound as NULL, so an empty name is stored as NULL and not as an empty
    // string.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

void bindRecord(QSqlQuery& q, const QString& configName, const ClassRecord& r, int classNum)
{
    int i = 0;
    // The index advances with each call, so the order of the calls below is what assigns values to
    // columns. Every position is bound again for each record, and nothing of the previous one
    // remains in the reused statement.
    const auto bind = [&](const QVariant& v) { q.bindValue(i++, v); };
    bind(configName);
    bind(classNum);
    bind(textValue(r.className));
    bind(textValue(r.modelName));
    bind(textValue(r.skinName1));
    bind(textValue(r.skinName2));
    bind(r.decoySkin);
    for (const QVariant& v : r.weapons)
        bind(v);
    for (const QVariant& v : r.grenades)
        bind(v);
    bind(r.maxArmor);
    bind(r.maxSpeed);
    bind(r.maxHealth);
    // Flags are bound as the integers 0 and 1.
    for (bool f : r.items)
        bind(int(f));
    for (bool f : r.specials)
        bind(int(f));
    for (const QVariant& v : r.ammo)
        bind(v);
}

} // namespace

// error must not be null, while classes and progress may be. classes is zeroed at the start and
// again on failure, so a caller never sees a count for an import that was undone.
bool importClassFile(Connection& dat, const QString& path, const QString& configName,
                     Progress* progress, int* classes, QString* error)
{
    QString why;
    if (classes)
        *classes = 0;
    if (configName.isEmpty()) {
        *error = QStringLiteral("The configuration to import into needs a name.");
        return false;
    }
    // The write lock is taken first, so the name cannot be taken by another program between
    // the check and the insert.
    if (!dat.transaction(&why)) {
        *error = QStringLiteral("The configuration '%1' cannot be added: %2").arg(configName, why);
        return false;
    }
    bool ok = true;
    {
        // The queries live in this inner block so that they are destroyed before the transaction
        // is committed or rolled back.
        bool found = false;
        ok = config::exists(dat, configName, &found, error);
        if (ok && found) {
            *error = config::nameInUse(configName);
            ok = false;
        }

        QSqlQuery insert(dat.db());
        if (ok && !insert.prepare(insertStatement())) {
            *error = QStringLiteral("The configuration '%1' cannot be added: %2")
                         .arg(configName, store::describe(insert.lastError()));
            ok = false;
        }
        // Called once per record with the statement prepared above. The false it returns on a
        // failed insert stops the reading, and its message names the line where the record stands
        // in the file.
        const StoreRecord append = [&](const ClassRecord& r, int classNum, QString* err) {
            bindRecord(insert, configName, r, classNum);
            if (insert.exec())
                return true;
            *err = QStringLiteral("Line %1: the class \"%2\" cannot be stored: %3")
                       .arg(r.line)
                       .arg(r.className, store::describe(insert.lastError()));
            return false;
        };
        int count = 0;
        // With ok already false the file is not even opened, so the message set earlier stays as
        // it is.
        ok = ok && readRecords(path, progress, append, &count, error);
        insert.finish();

        // The configuration's own row is added only after every class has been stored.
        if (ok) {
            QSqlQuery package(dat.db());
            package.prepare(QStringLiteral("insert into package (package_name) values (?)"));
            package.addBindValue(configName);
            if (!package.exec()) {
                *error = QStringLiteral("The configuration '%1' cannot be added: %2")
                             .arg(configName, store::describe(package.lastError()));
                ok = false;
            }
        }
        if (ok && classes)
            *classes = count;
    }
    if (ok && !dat.commit(&why)) {
        *error = QStringLiteral("The configuration '%1' cannot be added: %2").arg(configName, why);
        ok = false;
    }
    // A failed commit arrives here too, so the transaction is ended on this path as well.
    if (!ok) {
        dat.rollback();
        if (classes)
            *classes = 0;
    }
    return ok;
}

// No callback and no progress are passed, so records are read and counted under the same limit as
// in an import. On failure *classes is left untouched, unlike in importClassFile().
bool checkClassFile(const QString& path, int* classes, QString* error)
{
    int count = 0;
    if (!readRecords(path, nullptr, {}, &count, error))
        return false;
    if (classes)
        *classes = count;
    return true;
}

} // namespace classfile
