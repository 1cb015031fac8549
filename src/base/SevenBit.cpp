/*
 * Finds the first UTF-16 unit at 0x80 or above and builds the refusal around it, as a phrase the
 * caller completes with its own subject.
 */
#include "base/SevenBit.h"

#include "base/MessageText.h"
#include <QCoreApplication>

namespace base {

namespace sevenbit {

qsizetype firstBeyond(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() >= 0x80)
            return i;
    return -1;
}

QString characterAt(const QString& text, qsizetype i)
{
    // Both halves of a pair are above 0x7F, so firstBeyond() stops at the high one.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return text.mid(i, 2);
    return text.mid(i, 1);
}

QString refusal(const QString& text)
{
    const qsizetype at = firstBeyond(text);
    if (at < 0)
        return {};
    // Escaped through shown(), so U+0085 is named as \x85.
    return QCoreApplication::translate(
               "base::sevenbit",
               "holds the character \"%1\", which a class file cannot carry: only "
               "seven-bit (ASCII) characters read back unchanged")
        .arg(msgtext::shown(characterAt(text, at)));
}

} // namespace sevenbit

} // namespace base
