#pragma once

// What the class file writer and reader share besides the layout: the line end and the
// error out-parameter.

#include <QByteArray>
#include <QString>

namespace classfile::detail {

inline const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

inline void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace classfile::detail
