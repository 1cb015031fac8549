#pragma once

#include <QFile>
#include <QString>

class QIODevice;

namespace model {

namespace classfile {

// A class file to read: a path, or a device already open (standard input) with the name that
// messages give it.
class ClassFileInput
{
public:
    explicit ClassFileInput(const QString& path);
    ClassFileInput(QIODevice* device, const QString& name);

    // Opens the file; otherwise *error is the whole message.
    bool open(QString* error);
    QIODevice* device() { return m_device; }
    // The size when the file has one (0 for a pipe or a device).
    qint64 size() const;
    // "The class file NAME cannot be read: why".
    QString cannotRead(const QString& why) const;
    // The path as messages show it, or the device's name.
    const QString& name() const { return m_name; }

private:
    QString m_path;
    QString m_name;
    QFile m_file;
    QIODevice* m_device = nullptr;
};

} // namespace classfile

} // namespace model
