#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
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

// A field's caption ("Max Health", "Weapon 3") as the windows show it. The class editor's
// table translates the captions under its context "model::captions"; they are looked up by
// that context here, as the class file lies below the editor.
inline QString shownCaption(const QString& caption)
{
    static const QRegularExpression numbered(QStringLiteral("^(\\w+) (\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(caption);
    if (m.hasMatch())
        return QCoreApplication::translate(
                   "model::captions", (m.captured(1) + QStringLiteral(" %1")).toUtf8().constData())
            .arg(m.captured(2));
    return QCoreApplication::translate("model::captions", caption.toUtf8().constData());
}

} // namespace classfile::detail

} // namespace model
