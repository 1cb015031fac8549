#pragma once

// What the class file writer and reader share: the line end and the names of fields in
// messages.

#include <QByteArray>
#include <QString>

namespace classfile::detail {

inline const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

inline void setError(QString* error, const QString& message)
{
    Q_ASSERT(error);
    *error = message;
}

// The message for a class file name left empty.
inline QString noFileName()
{
    return QStringLiteral("No class file was named: the file name is empty.");
}

// The name of a field in a message ("Weapon 3"), put together only when a message needs it:
// formatting it for every field of every record cost more than the field's own work.
class FieldName
{
public:
    FieldName(const char* text, int number = 0) : m_text(text), m_number(number) {}

    QString text() const
    {
        const QString name = QLatin1String(m_text);
        return m_number == 0 ? name : name + QLatin1Char(' ') + QString::number(m_number);
    }

private:
    const char* m_text;
    int m_number; // 0: the name has no number
};

// The ammunition line's fields, in file order.
inline const char* const kAmmoFields[6] = {
    "Bullets", "Shells", "Rockets", "Grenades", "Cells", "Slugs",
};

} // namespace classfile::detail
