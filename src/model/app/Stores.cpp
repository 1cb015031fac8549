#include "model/app/Stores.h"
#include "base/DataDir.h"
#include "base/DurableFile.h"
#include "base/FileWriter.h"
#include "base/MessageText.h"
#include "base/Settings.h"
#include "store/ServerStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace model {

Stores::Stores(const QString& dataDir) : DataDir(dataDir) {}

Stores::~Stores() = default;

QString Stores::datPath() const
{
    return Server.isEmpty() ? base::datadir::filePath(DataDir, store::schema::kConfigStoreFile)
                            : Server;
}
QString Stores::refPath() const
{
    return Server.isEmpty() ? base::datadir::filePath(DataDir, store::schema::kReferenceStoreFile)
                            : Server;
}
QString Stores::iniPath() const
{
    return base::datadir::filePath(DataDir, base::settings::kFileName);
}

QString Stores::shownPlace() const
{
    if (!Server.isEmpty())
        return QCoreApplication::translate("model::Stores", "Server: %1")
            .arg(store::server::shownServer(Server));
    return QCoreApplication::translate("model::Stores", "Data directory: %1")
        .arg(base::msgtext::shownPath(QFileInfo(DataDir).absoluteFilePath()));
}

base::ProtectedFiles Stores::protectedFiles() const
{
    // The data directory's store files stay protected with the stores on a server: push and
    // pull copy between them and the server.
    base::ProtectedFiles files{
        {iniPath(), QCoreApplication::translate("model::Stores", "the settings file kivo.ini")}};
    files +=
        store::storeFiles(base::datadir::filePath(DataDir, store::schema::kConfigStoreFile),
                          QCoreApplication::translate("model::Stores", "the configuration store"));
    files += store::storeFiles(base::datadir::filePath(DataDir, store::schema::kReferenceStoreFile),
                               QCoreApplication::translate("model::Stores", "the reference store"));
    // Stores opened from elsewhere (a test's) are stores all the same.
    for (const auto& [db, what] :
         {std::pair{DatDB.get(),
                    QCoreApplication::translate("model::Stores", "the configuration store")},
          std::pair{RefDB.get(),
                    QCoreApplication::translate("model::Stores", "the reference store")}})
        if (db && !db->backend().file().isEmpty())
            files += store::storeFiles(db->backend().file(), what);
    return files;
}

bool Stores::checkStores(QString* error, int (*versions)[2]) const
{
    Q_ASSERT(error);
    if (!Server.isEmpty())
        return store::server::checkUri(Server, error);
    int k = 0;
    for (const auto& [path, which] : {std::pair{datPath(), store::schema::Store::Config},
                                      std::pair{refPath(), store::schema::Store::Reference}}) {
        int version = 0;
        if (QFileInfo::exists(path) && !store::inspect(path, which, &version, error))
            return false;
        if (versions)
            (*versions)[k] = version;
        ++k;
    }
    return true;
}

bool Stores::openStores(QString* error)
{
    Q_ASSERT(error);
    int versions[2] = {0, 0};
    if (!checkStores(error, &versions))
        return false;
    if (!Server.isEmpty()) {
        // The server makes a missing store's schema on the first connection to it: both are
        // looked at first, so that a start that fails on one makes neither.
        if (!store::server::inspect(Server, error))
            return false;
        DatDB = store::Connection::open(datPath(), store::schema::Store::Config, error);
        if (DatDB)
            RefDB = store::Connection::open(refPath(), store::schema::Store::Reference, error);
        if (!RefDB)
            DatDB.reset();
        return DatDB != nullptr;
    }
    struct Store
    {
        std::unique_ptr<store::Connection>& db;
        QString path;
        store::schema::Store which;
        bool exists;
        int version; // as the check found it: each file is looked at once
    };
    Store stores[] = {
        {DatDB, datPath(), store::schema::Store::Config, versions[0] != 0, versions[0]},
        {RefDB, refPath(), store::schema::Store::Reference, versions[1] != 0, versions[1]},
    };
    // The stores there are are opened first (an upgrade may still fail on a lock or a full
    // disk), so a missing one is created only once every other has opened.
    bool ok = true;
    for (bool existing : {true, false}) {
        for (Store& s : stores) {
            if (!ok || s.exists != existing)
                continue;
            // The data directory too is made only once the stores there are have opened.
            ok = (existing || (base::datadir::create(DataDir, error) &&
                               store::createIfMissing(s.path, s.which, error))) &&
                 (s.db = store::Connection::open(s.path, s.which, error, s.version)) != nullptr;
        }
    }
    if (!ok) {
        DatDB.reset();
        RefDB.reset();
    }
    noteUpgrades();
    return ok;
}

void Stores::noteUpgrades()
{
    for (const store::Connection* db : {DatDB.get(), RefDB.get()})
        if (db && !db->upgradeNote().isEmpty() && !UpgradeNotes.contains(db->upgradeNote()))
            UpgradeNotes.append(db->upgradeNote());
}

bool Stores::ReadModID(QString* error)
{
    Q_ASSERT(error);
    ModID = QStringLiteral("0");
    QByteArray bytes;
    QString why;
    switch (base::settings::readFile(iniPath(), &bytes, &why)) {
    case base::settings::Read::Missing:
        return true;
    case base::settings::Read::Refused:
        *error = why;
        return false;
    case base::settings::Read::Done:
        break;
    }
    QString id;
    if (base::settings::parseModId(bytes, &id))
        ModID = id;
    return true;
}

bool Stores::WriteModID(QString* error)
{
    Q_ASSERT(error);
    const QString shown = base::msgtext::shown(QDir::toNativeSeparators(iniPath()));
    QByteArray bytes;
    const QString refused = base::settings::refusal(ModID, &bytes);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    if (!base::datadir::create(DataDir, error))
        return false;
    // Only ever a regular file is replaced: a link, a pipe or a device in its place is
    // refused, not followed. The stores are never written, whatever name kivo.ini has.
    base::FileWriter file(iniPath(), base::FileWriter::Purpose::Settings,
                          {QCoreApplication::translate("model::Stores", "the settings file"),
                           QCoreApplication::translate("model::Stores", "the settings file"),
                           &base::msgtext::shownPath});
    for (const base::ProtectedFile& p : protectedFiles())
        if (p.path != iniPath())
            file.protect(p.path, p.what);
    QString why;
    if (!file.open(&why)) {
        *error = QCoreApplication::translate("model::Stores", "%1 cannot be written: %2")
                     .arg(shown, why);
        return false;
    }
    // A file too large to be read as one is not replaced: it is not a settings file the
    // program wrote. Asked once the writer has seen that it is none of the stores, which
    // the message would rather name (a store outgrows a settings file soon).
    if (base::durable::kindOf(iniPath()) == base::durable::Kind::Regular &&
        QFileInfo(iniPath()).size() > base::settings::kMaxFileBytes) {
        file.cancel();
        *error = QCoreApplication::translate(
                     "model::Stores", "%1 cannot be written: it is larger than %2 KiB, more than a "
                                      "settings file holds, so it is not replaced.")
                     .arg(shown)
                     .arg(base::settings::kMaxFileBytes / 1024);
        return false;
    }
    const QByteArray content = base::settings::modIdFileBytes(bytes);
    file.device()->write(content);
    switch (file.commit(&why)) {
    case base::FileWriter::Result::Done:
        return true;
    case base::FileWriter::Result::Kept:
        *error = QCoreApplication::translate("model::Stores", "%1 cannot be written: %2")
                     .arg(shown, why);
        return false;
    case base::FileWriter::Result::Unsynced:
        *error =
            QCoreApplication::translate("model::Stores", "%1 was written, but %2.").arg(shown, why);
        return false;
    }
    return false;
}

Stores::SetResult Stores::SetModID(const QString& id, QString* error)
{
    Q_ASSERT(error);
    QByteArray bytes;
    const QString refused = base::settings::refusal(id, &bytes);
    if (!refused.isEmpty()) {
        *error = refused;
        return SetResult::Refused;
    }
    ModID = id;
    QString why;
    if (!WriteModID(&why)) {
        *error = QCoreApplication::translate(
                     "model::Stores", "The Mod ID \"%1\" holds for this run, but it could not be "
                                      "saved. %2")
                     .arg(base::msgtext::shown(id), why);
        return SetResult::NotSaved;
    }
    return SetResult::Saved;
}

bool Stores::SaveModID(const QString& id, QString* error)
{
    Q_ASSERT(error);
    QByteArray bytes;
    const QString refused = base::settings::refusal(id, &bytes);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    const QString before = ModID;
    ModID = id;
    QString why;
    if (WriteModID(&why))
        return true;
    ModID = before;
    *error =
        QCoreApplication::translate("model::Stores", "The Mod ID \"%1\" could not be saved: %2")
            .arg(base::msgtext::shown(id), why);
    return false;
}

} // namespace model
