#include "model/refdata/BitMath.h"

#include <cmath>

namespace model {

namespace bitmath {

std::optional<int> bitNumber(const QString& idText)
{
    bool ok = false;
    qint64 v = idText.trimmed().toInt(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    int n = 0;
    while (v > 1) {
        v = static_cast<qint64>(std::nearbyint(static_cast<double>(v) / 2.0));
        ++n;
    }
    return n;
}

std::optional<qint32> calculatorAnswer(const QString& bitText)
{
    bool ok = false;
    const double d = bitText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    // Outside 0 to 30 lies the whole 16-bit range beyond it as well: one answer for both.
    const double n = std::nearbyint(d);
    if (n < 0 || n > 30)
        return std::nullopt;
    qint32 r = 1;
    for (int i = 0; i < static_cast<int>(n); ++i)
        r *= 2;
    return r;
}

} // namespace bitmath

} // namespace model
