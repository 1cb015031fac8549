#include "app/Settings.h"
#include "app/Cp1252.h"

namespace settings {

bool parseModId(const QByteArray& file, QString* modId)
{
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
    *modId = cp1252::decode(field).trimmed();
    return true;
}

QByteArray modIdFileBytes(const QByteArray& modIdBytes)
{
    return QByteArray("\"") + modIdBytes + QByteArray("\"\r\n");
}

} // namespace settings
