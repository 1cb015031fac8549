/*
 * Keeps the state of one run: the data directory, the connections to the two stores and the Mod
 * ID. The three path methods derive each file from DataDir, so the files stay together.
 * openStores() makes and opens both stores; ReadModID() and WriteModID() move the identifier
 * between memory and the settings file, and SetModID() checks a new one before it goes through
 * WriteModID().
 */
#include "app/Module1.h"
#include "app/Cp1252.h"
#include "app/DataDir.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

Module1::Module1(const QString& dataDir) : DataDir(dataDir) {}

Module1::~Module1() = default;

QString Module1::datPath() const
{
    return datadir::filePath(DataDir, schema::kConfigStoreFile);
}
QString Module1::refPath() const
{
    return datadir::filePath(DataDir, schema::kReferenceStoreFile);
}
QString Module1::iniPath() const
{
    return datadir::filePath(DataDir, settings::kFileName);
}

bool Module1::openStores(QString* error)
{
    // The directory has to exist before files are made in it. The chain stops at the first
    // failure, so *error keeps the message of the step that failed.
    if (!datadir::create(DataDir, error) ||
        !store::createIfMissing(datPath(), schema::Store::Config, error) ||
        !store::createIfMissing(refPath(), schema::Store::Reference, error))
        return false;
    DatDB = Connection::open(datPath(), schema::Store::Config, error);
    if (!DatDB)
        return false;
    RefDB = Connection::open(refPath(), schema::Store::Reference, error);
    if (!RefDB) {
        // Both stores are open or neither is: the first connection is dropped so that a failed
        // call leaves no half-open pair.
        DatDB.reset();
        return false;
    }
    return true;
}

void Module1::ReadModID()
{
    // "0" stays when the file is missing, unreadable or has no bytes. A file whose first field is
    // empty, such as one holding just two quotes, does replace it with an empty identifier.
    ModID = QStringLiteral("0");
    QFile f(iniPath());
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString id;
    if (settings::parseModId(f.readAll(), &id))
        ModID = id;
}

bool Module1::WriteModID(QString* error)
{
    QByteArray bytes;
    QChar bad;
    // Encoding comes before any disk access, so an identifier that cannot be stored leaves the
    // existing file untouched.
    if (!cp1252::encode(ModID, &bytes, &bad)) {
        *error = QStringLiteral("The Mod ID holds the character \"%1\", which kivo.ini cannot "
                                "hold.")
                     .arg(bad);
        return false;
    }
    if (!datadir::create(DataDir, error))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure before
    // that keeps the previous settings.
    QSaveFile f(iniPath());
    const QString shown = QDir::toNativeSeparators(iniPath());
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, f.errorString());
        return false;
    }
    // QSaveFile takes a short write or a failed last flush (a full disk) for success and
    // would put the cut file in place, so both are checked before the commit.
    const QByteArray content = settings::modIdFileBytes(bytes);
    if (f.write(content) != content.size() || !f.flush()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, f.errorString());
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, f.errorString());
        return false;
    }
    return true;
}

// Refused leaves ModID as it was, NotSaved changes it in memory only, and Saved changes both
// memory and file. *error is set in the first two cases.
Module1::SetResult Module1::SetModID(const QString& id, QString* error)
{
    // kivo.ini is one line, and every class file carries the identifier in its first line.
    if (id.contains(QLatin1Char('\n')) || id.contains(QLatin1Char('\r'))) {
        *error = QStringLiteral("The Mod ID cannot hold a line break.");
        return SetResult::Refused;
    }
    QChar bad;
    if (!cp1252::canEncode(id, &bad)) {
        *error = QStringLiteral("The Mod ID cannot hold the character \"%1\"; it is not a "
                                "single-byte (Windows-1252) character.")
                     .arg(bad);
        return SetResult::Refused;
    }
    // Assigned before the write because WriteModID() takes the identifier from this member, not
    // from an argument.
    ModID = id;
    QString why;
    if (!WriteModID(&why)) {
        *error = QStringLiteral("The Mod ID \"%1\" holds for this run, but it could not be "
                                "saved. %2")
                     .arg(id, why);
        return SetResult::NotSaved;
    }
    return SetResult::Saved;
}
