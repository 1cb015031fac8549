#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>

namespace store {
class Connection;
}
namespace base {
class Progress;
}

namespace model {

namespace classfile {

struct ExportRequest
{
    QString configName;
    QString modId;
    bool protectOutput = true; // scrambled ("Save As...") or plain ("Save Unprotected...")
    QString path;
    // When set, the file goes to this device (standard output) instead of path, which then
    // only names it in messages ("(standard output)").
    QIODevice* device = nullptr;
    // kivo.ini of the data directory, never written either; a file store's own is found
    // beside it, but with the stores on a server only this names it.
    QString settingsFile = {};
};

// Writes a configuration as a class file: records in class number order, every value as
// the class editor shows it, masks from the reference rows. A file is replaced whole, synced
// to the disk, or, on any failure or cancel, left as it was; a named pipe or a character
// device gets the whole file or nothing. The stores, their journal files and kivo.ini are
// never written. *classes receives the number written.
bool exportConfiguration(store::Connection& dat, store::Connection& ref,
                         const ExportRequest& request, base::Progress* progress, int* classes,
                         QString* error);

// The plain class file a configuration's export writes, made as it is read, a record at a
// time: what reads a configuration as its export carries it (diff) holds no more than the
// record at hand, never the whole file. The rows come from one snapshot, as the export's. A
// sequential device: reading it after start() gives the text until its end, or fails (read()
// gives -1) with the export's message in failure().
class ExportedText : public QIODevice
{
public:
    ExportedText(store::Connection& dat, store::Connection& ref);
    ~ExportedText() override;

    // Finds the configuration and writes the header (its Mod ID "0"); false with the message
    // the export gives. name is what messages call the file ("of 'Alpha'").
    bool start(const QString& configName, const QString& name, QString* error);
    // Why the text stopped before its end; empty while it has not.
    const QString& failure() const;

    // After start(): the configuration's name as stored, and its store.
    const QString& storedName() const;
    store::Connection& store() const;
    // Whether no class can tick flags whose identifiers add up past a 32-bit number: the only
    // refusal of the export that does not come from the class's own values.
    bool masksAlwaysFit() const;
    // Before the first read: only the classes of these numbers, in this order, are written
    // after the header.
    void readOnly(QList<int> classNumbers);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace classfile

} // namespace model
