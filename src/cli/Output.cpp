#include "cli/Output.h"
#include "base/DurableFile.h"

#include <QFileDevice>
#include <QIODevice>

#include <unistd.h>

namespace cli {

namespace {

constexpr qsizetype kHeldBytes = 64 * 1024;

} // namespace

void Output::print(const QString& text)
{
    if (!ok())
        return;
    print(text.toUtf8());
}

void Output::print(const QByteArray& utf8)
{
    if (!ok())
        return;
    m_held += utf8;
    if (m_held.size() >= kHeldBytes)
        flush();
}

void Output::printBytes(QByteArrayView utf8)
{
    if (!ok())
        return;
    // A large piece (a file shown) leaves as it lies, after what is held, without a copy.
    if (utf8.size() >= kHeldBytes / 2) {
        if (flush())
            base::durable::writeAll(m_device, QByteArray::fromRawData(utf8.data(), utf8.size()),
                                    &m_error);
        return;
    }
    m_held.append(utf8);
    if (m_held.size() >= kHeldBytes)
        flush();
}

bool Output::flush()
{
    if (!ok())
        return false;
    if (!m_held.isEmpty()) {
        // resize, not clear: the buffer serves the next text.
        const bool written = base::durable::writeAll(m_device, m_held, &m_error);
        m_held.resize(0);
        if (!written)
            return false;
    }
    if (auto* file = qobject_cast<QFileDevice*>(&m_device); file && !file->flush()) {
        m_error = file->errorString();
        return false;
    }
    return true;
}

bool Output::isTerminal() const
{
    const auto* file = qobject_cast<const QFileDevice*>(&m_device);
    return file && file->handle() >= 0 && ::isatty(file->handle()) == 1;
}

} // namespace cli
