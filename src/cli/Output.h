#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace cli {

// Standard output or standard error of kivo-cli. Text leaves as UTF-8, held until 64 KiB
// gather or the end; every write is checked, so a full disk or a closed pipe is reported
// instead of taken for success. The first failure is kept and later text is dropped.
class Output
{
public:
    explicit Output(QIODevice& device) : m_device(device) {}

    void print(const QString& text);
    void print(const QByteArray& utf8);
    // The same, for bytes that lie elsewhere.
    void printBytes(QByteArrayView utf8);
    // Writes what is held; false once any write failed.
    bool flush();
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QIODevice& device() { return m_device; }
    // True when the text goes to a terminal, which takes control characters as commands.
    bool isTerminal() const;

private:
    QIODevice& m_device;
    QByteArray m_held;
    QString m_error;
};

} // namespace cli
