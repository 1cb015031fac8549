#include "cli/Output.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

constexpr qsizetype kHeldBytes = 64 * 1024;

} // namespace

void Output::print(const QString& text)
{
    if (!ok())
        return;
    m_held += text.toUtf8();
    if (m_held.size() >= kHeldBytes)
        flush();
}

bool Output::flush()
{
    if (!ok())
        return false;
    if (!m_held.isEmpty()) {
        const qint64 written = m_device.write(m_held);
        if (written != m_held.size()) {
            m_error = written < 0 ? m_device.errorString()
                                  : QStringLiteral("only %1 of %2 bytes were written")
                                        .arg(written)
                                        .arg(m_held.size());
            if (m_error.isEmpty())
                m_error = QStringLiteral("the write failed");
            m_held.clear();
            return false;
        }
        m_held.clear();
    }
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && !file->flush()) {
        m_error = file->errorString();
        return false;
    }
    return true;
}
