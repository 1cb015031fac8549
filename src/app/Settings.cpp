#include "app/Settings.h"
#include "app/Cp1252.h"

namespace settings {

bool parseModId(const QByteArray& bytes, QString* modId)
{
    if (bytes.isEmpty())
        return false;
    qsizetype i = 0;
    while (i < bytes.size() && bytes[i] == ' ')
        ++i;
    QByteArray field;
    if (i < bytes.size() && bytes[i] == '"') {
        const qsizetype end = bytes.indexOf('"', i + 1);
        field = bytes.mid(i + 1, end < 0 ? -1 : end - i - 1);
    } else {
        qsizetype end = i;
        while (end < bytes.size() && bytes[end] != ',' && bytes[end] != '\r' && bytes[end] != '\n')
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
