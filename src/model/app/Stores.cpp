#include "model/app/Stores.h"
#include "base/DataDir.h"
#include "base/DurableFile.h"
#include "base/MessageText.h"
#include "base/Settings.h"
#include "store/ServerStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace model {

Stores::Stores(const QString& dataDir) : DataDir(dataDir) {}

Stores::~Stores() = default;

QString Stores::datPath() const
{
    return Server.isEmpty() ? datadir::filePath(DataDir, schema::kConfigStoreFile) : Server;
}
QString Stores::refPath() const
{
    return Server.isEmpty() ? datadir::filePath(DataDir, schema::kReferenceStoreFile) : Server;
}
QString Stores::iniPath() const
{
    return datadir::filePath(DataDir, settings::kFileName);
}

bool Stores::checkStores(QString* error) const
{
    Q_ASSERT(error);
    if (!Server.isEmpty())
        return store::server::checkUri(Server, error);
    for (const auto& [path, which] : {std::pair{datPath(), schema::Store::Config},
                                      std::pair{refPath(), schema::Store::Reference}}) {
        int version = 0;
        if (QFileInfo::exists(path) && !store::inspect(path, which, &version, error))
            return false;
    }
    return true;
}

bool Stores::openStores(QString* error)
{
    Q_ASSERT(error);
    if (!checkStores(error))
        return false;
    if (!Server.isEmpty()) {
        // The server makes a missing store's schema on the first connection to it: both are
        // looked at first, so that a start that fails on one makes neither.
        if (!store::server::inspect(Server, error))
            return false;
        DatDB = Connection::open(datPath(), schema::Store::Config, error);
        if (DatDB)
            RefDB = Connection::open(refPath(), schema::Store::Reference, error);
        if (!RefDB)
            DatDB.reset();
        return DatDB != nullptr;
    }
    struct Store
    {
        std::unique_ptr<Connection>& db;
        QString path;
        schema::Store which;
        bool exists;
    };
    Store stores[] = {
        {DatDB, datPath(), schema::Store::Config, QFileInfo::exists(datPath())},
        {RefDB, refPath(), schema::Store::Reference, QFileInfo::exists(refPath())},
    };
    // The stores there are are opened first (an upgrade may still fail on a lock or a full
    // disk), so a missing one is created only once every other has opened.
    bool ok = true;
    for (bool existing : {true, false}) {
        for (Store& s : stores) {
            if (!ok || s.exists != existing)
                continue;
            // The data directory too is made only once the stores there are have opened.
            ok = (existing || (datadir::create(DataDir, error) &&
                               store::createIfMissing(s.path, s.which, error))) &&
                 (s.db = Connection::open(s.path, s.which, error)) != nullptr;
        }
    }
    if (!ok) {
        DatDB.reset();
        RefDB.reset();
    }
    return ok;
}

bool Stores::ReadModID(QString* error)
{
    Q_ASSERT(error);
    ModID = QStringLiteral("0");
    QByteArray bytes;
    QString why;
    switch (settings::readFile(iniPath(), &bytes, &why)) {
    case settings::Read::Missing:
        return true;
    case settings::Read::Refused:
        *error = why;
        return false;
    case settings::Read::Done:
        break;
    }
    QString id;
    if (settings::parseModId(bytes, &id))
        ModID = id;
    return true;
}

bool Stores::WriteModID(QString* error)
{
    Q_ASSERT(error);
    const QString shown = msgtext::shown(QDir::toNativeSeparators(iniPath()));
    QByteArray bytes;
    const QString refused = settings::refusal(ModID, &bytes);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    // A pipe or a device in its place is not replaced by a file.
    const durable::Kind kind = durable::kindOf(iniPath());
    if (kind != durable::Kind::Missing && kind != durable::Kind::Regular) {
        *error = QStringLiteral("%1 cannot be written: it is %2, which the settings file never "
                                "replaces.")
                     .arg(shown, durable::describe(kind));
        return false;
    }
    // Nor is a file too large to be read as one: it is not a settings file the program wrote.
    if (kind == durable::Kind::Regular && QFileInfo(iniPath()).size() > settings::kMaxFileBytes) {
        *error = QStringLiteral("%1 cannot be written: it is larger than %2 KiB, more than a "
                                "settings file holds, so it is not replaced.")
                     .arg(shown)
                     .arg(settings::kMaxFileBytes / 1024);
        return false;
    }
    if (!datadir::create(DataDir, error))
        return false;
    QSaveFile f(iniPath());
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, f.errorString());
        return false;
    }
    const QByteArray content = settings::modIdFileBytes(bytes);
    if (f.write(content) != content.size()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, f.errorString());
        f.cancelWriting();
        return false;
    }
    QString why;
    switch (durable::commit(f, &why)) {
    case durable::Commit::Done:
        return true;
    case durable::Commit::Kept:
        *error = QStringLiteral("%1 cannot be written: %2").arg(shown, why);
        return false;
    case durable::Commit::Unsynced:
        *error = QStringLiteral("%1 was written, but %2.").arg(shown, why);
        return false;
    }
    return false;
}

Stores::SetResult Stores::SetModID(const QString& id, QString* error)
{
    Q_ASSERT(error);
    QByteArray bytes;
    const QString refused = settings::refusal(id, &bytes);
    if (!refused.isEmpty()) {
        *error = refused;
        return SetResult::Refused;
    }
    ModID = id;
    QString why;
    if (!WriteModID(&why)) {
        *error = QStringLiteral("The Mod ID \"%1\" holds for this run, but it could not be "
                                "saved. %2")
                     .arg(msgtext::shown(id), why);
        return SetResult::NotSaved;
    }
    return SetResult::Saved;
}

} // namespace model
