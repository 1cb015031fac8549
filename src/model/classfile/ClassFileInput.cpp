/*
 * Puts a class file behind one open device, whether it comes as a path or as a device the caller
 * opened; until open() succeeds for a path, device() is null and size() 0.
 */
#include "model/classfile/ClassFileInput.h"

#include "base/MessageText.h"
#include "model/classfile/ClassFileText.h"

#include <QCoreApplication>
#include <QDir>

namespace model {

namespace classfile {

ClassFileInput::ClassFileInput(const QString& path)
    : m_path(path), m_name(base::msgtext::shown(QDir::toNativeSeparators(path)))
{
}

ClassFileInput::ClassFileInput(QIODevice* device, const QString& name)
    : m_name(name), m_device(device)
{
}

bool ClassFileInput::open(QString* error)
{
    // Also true after an earlier successful open(), so a second call changes nothing.
    if (m_device)
        return true;
    if (m_path.isEmpty()) {
        *error = detail::noFileName();
        return false;
    }
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = cannotRead(m_file.errorString());
        return false;
    }
    m_device = &m_file;
    return true;
}

qint64 ClassFileInput::size() const
{
    return m_device && !m_device->isSequential() ? m_device->size() : 0;
}

QString ClassFileInput::cannotRead(const QString& why) const
{
    // Both texts go in with one arg() call, so a "%2" in the file name stays text.
    return QCoreApplication::translate("model::classfile", "The class file %1 cannot be read: %2")
        .arg(m_name, why);
}

} // namespace classfile

} // namespace model
