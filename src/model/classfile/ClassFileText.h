#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

namespace model {

// What the class file writer and reader share besides the layout: the line end and the
// error out-parameter.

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
    return QCoreApplication::translate("model::classfile",
                                       "No class file was named: the file name is empty.");
}

} // namespace classfile::detail

} // namespace model
