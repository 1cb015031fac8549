/*
 * Turns a column's value into the text for a field and back, with the column kind choosing the
 * rule in both directions. Null becomes empty text and empty text becomes null; a refused text
 * leaves the caller's value untouched and fills in the reason. sameValue compares through toText,
 * so whatever toText rounds away does not count as a change.
 */
#include "store/ValueText.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace store {

namespace valuetext {

using schema::Kind;

QString toText(Kind kind, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case Kind::Text:
        return value.toString();
    case Kind::Int16:
    case Kind::Int32:
        return QString::number(value.toLongLong());
    case Kind::Flag:
        return value.toLongLong() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Number: {
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return QString::number(value.toLongLong());
        const double d = value.toDouble();
        // The 1e15 bound keeps the cast below within the range of qint64.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2, held as 0.30000000000000004,
        // gives 0.3.
        return QString::number(d, 'g', 15);
    }
    }
    return {};
}

bool fromText(Kind kind, const QString& typed, QVariant* value, QString* reason)
{
    const QString text = typed.trimmed();
    // Text keeps its blanks: two spaces stay two spaces here, while for the other kinds they trim
    // to nothing and become null.
    if (kind == Kind::Text) {
        *value = typed.isEmpty() ? QVariant() : QVariant(typed);
        return true;
    }
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    switch (kind) {
    case Kind::Int16:
    case Kind::Int32: {
        const qint64 lo = kind == Kind::Int16 ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = kind == Kind::Int16 ? 32767 : std::numeric_limits<qint32>::max();
        const qint64 v = text.toLongLong(&ok);
        if (!ok || v < lo || v > hi) {
            *reason = QCoreApplication::translate("store::valuetext",
                                                  "it must be a whole number from %1 to %2")
                          .arg(lo)
                          .arg(hi);
            return false;
        }
        *value = v;
        return true;
    }
    case Kind::Flag: {
        const qint64 v = text.toLongLong(&ok);
        if (!ok || (v != 0 && v != 1)) {
            *reason = QCoreApplication::translate("store::valuetext", "it must be 0 or 1");
            return false;
        }
        *value = v;
        return true;
    }
    case Kind::Number: {
        const qint64 i = text.toLongLong(&ok);
        if (ok) {
            *value = i;
            return true;
        }
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            *reason = QCoreApplication::translate("store::valuetext", "it must be a number");
            return false;
        }
        *value = d;
        return true;
    }
    case Kind::Text:
        break;
    }
    return false;
}

bool sameValue(Kind kind, const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    // Decided before the texts are compared, since toText gives empty text for null and for an
    // empty string alike.
    if (an || bn)
        return an == bn;
    return toText(kind, a) == toText(kind, b);
}

} // namespace valuetext

} // namespace store
