#include "base/Settings.h"
#include "base/Cp1252.h"
#include "base/DurableFile.h"
#include "base/MessageText.h"
#include "base/SevenBit.h"

#include <QDir>
#include <QFile>

#include <QCoreApplication>
#include <fcntl.h>
#include <unistd.h>

namespace base {

namespace settings {

bool parseModId(const QByteArray& whole, QString* modId)
{
    // An editor that saves UTF-8 may put its byte-order mark first; it is no part of the
    // identifier, and tells how the rest is written.
    const bool utf8 = whole.startsWith("\xEF\xBB\xBF");
    const QByteArray file = utf8 ? whole.mid(3) : whole;
    if (file.isEmpty())
        return false;
    // The identifier lives on the first line: a hand-edited file whose quote is never
    // closed must not carry a line break (and the lines after it) into every class file.
    qsizetype lineEnd = 0;
    while (lineEnd < file.size() && file[lineEnd] != '\r' && file[lineEnd] != '\n')
        ++lineEnd;
    const QByteArray bytes = file.left(lineEnd);
    qsizetype i = 0;
    while (i < bytes.size() && bytes[i] == ' ')
        ++i;
    QByteArray field;
    if (i < bytes.size() && bytes[i] == '"') {
        const qsizetype end = bytes.indexOf('"', i + 1);
        field = bytes.mid(i + 1, end < 0 ? -1 : end - i - 1);
    } else {
        qsizetype end = i;
        while (end < bytes.size() && bytes[end] != ',')
            ++end;
        field = bytes.mid(i, end - i);
    }
    *modId = (utf8 ? QString::fromUtf8(field) : cp1252::decode(field)).trimmed();
    return true;
}

QByteArray modIdFileBytes(const QByteArray& modIdBytes)
{
    return QByteArray("\"") + modIdBytes + QByteArray("\"\r\n");
}

} // namespace settings

namespace settings {

Read readFile(const QString& path, QByteArray* bytes, QString* error)
{
    const QString shown = msgtext::shown(QDir::toNativeSeparators(path));
    // Opened without waiting, so that a pipe nobody writes cannot hold the program up; what
    // it is is asked of the open file, so it cannot change between the look and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Read::Missing;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Read::Missing;
    }
    const durable::Kind kind = durable::kindOfHandle(fd);
    if (kind != durable::Kind::Regular) {
        *error =
            QCoreApplication::translate(
                "base::settings", "%1 is %2, not a settings file, so the Mod ID is not read from "
                                  "it; remove it or put a regular file there.")
                .arg(shown, durable::describe(kind));
        return Read::Refused;
    }
    // One byte more than the limit tells a file that grew past it since it was opened.
    *bytes = file.read(kMaxFileBytes + 1);
    if (bytes->size() > kMaxFileBytes) {
        bytes->clear();
        *error =
            QCoreApplication::translate(
                "base::settings", "%1 is larger than %2 KiB, more than a settings file holds, so "
                                  "the Mod ID is not read from it.")
                .arg(shown)
                .arg(kMaxFileBytes / 1024);
        return Read::Refused;
    }
    return Read::Done;
}

QString refusal(const QString& modId, QByteArray* bytes)
{
    if (modId.contains(QLatin1Char('"')))
        return QCoreApplication::translate(
            "base::settings", "The Mod ID cannot hold a double quote (\"): kivo.ini keeps the "
                              "identifier between quotes, so it would end there.");
    // kivo.ini is one line, and every class file carries the identifier in its first line.
    if (modId.contains(QLatin1Char('\n')) || modId.contains(QLatin1Char('\r')))
        return QCoreApplication::translate("base::settings",
                                           "The Mod ID cannot hold a line break.");
    // Reading trims the identifier, so blanks alone would come back as nothing.
    if (!modId.isEmpty() && modId.trimmed().isEmpty())
        return QCoreApplication::translate("base::settings", "The Mod ID cannot be blanks only.");
    // Every class file carries it in its first line.
    const QString beyond = sevenbit::refusal(modId);
    if (!beyond.isEmpty())
        return QCoreApplication::translate("base::settings", "The Mod ID %1.").arg(beyond);
    cp1252::encode(modId, bytes);
    if (modIdFileBytes(*bytes).size() > kMaxFileBytes)
        return QCoreApplication::translate("base::settings",
                                           "The Mod ID is longer than kivo.ini can hold (%1 KiB).")
            .arg(kMaxFileBytes / 1024);
    return QString();
}

} // namespace settings

} // namespace base
