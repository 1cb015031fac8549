/*
 * Decides whether a text can serve as the name of a configuration and words the refusal when it
 * cannot. Two entry points share one walk over the characters and differ only in a flag: a new
 * name must be seven-bit text, a name already stored may use Windows-1252. The walk stops at the
 * first character with a fault and reports that one alone.
 */
#include "model/config/ConfigName.h"

#include "base/Cp1252.h"
#include "base/MessageText.h"
#include "base/SevenBit.h"

#include <QCoreApplication>
#include <QList>

namespace model {

namespace config {

namespace {

// What is wrong with the character, or nothing.
QString fault(char32_t c, bool sevenBit)
{
    // This test and the next come before the general one for control characters, which covers both
    // codes and would give them its vaguer wording.
    if (c == U'\n')
        return QCoreApplication::translate("model::config", "a line break");
    if (c == U'\r')
        return QCoreApplication::translate("model::config", "a carriage return");
    // Windows-1252 leaves five bytes of 0x80-0x9F undefined; they decode to the control
    // characters of the same number.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return QCoreApplication::translate("model::config", "a control character");
    const QString character = QString::fromUcs4(&c, 1);
    // With sevenBit set, U+00E9 is refused here; without it, the same character passes, since
    // Windows-1252 has it.
    if (sevenBit && base::sevenbit::firstBeyond(character) >= 0)
        return QCoreApplication::translate("model::config", "the character \"%1\"")
            .arg(base::msgtext::shown(character));
    if (c > 0xFFFF || !base::cp1252::canEncode(character))
        return QCoreApplication::translate("model::config", "a character outside Windows-1252");
    return {};
}

bool check(const QString& name, bool sevenBit, QString* error)
{
    Q_ASSERT(error);
    if (name.isEmpty()) {
        *error = QCoreApplication::translate("model::config", "A configuration needs a name.");
        return false;
    }
    // Whole code points, so that a character outside the basic plane counts as one place and not
    // two. For "AB", a line break and "C" the message says U+000A, character 3.
    const QList<uint> chars = name.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QString what = fault(chars[i], sevenBit);
        if (what.isEmpty())
            continue;
        *error =
            QCoreApplication::translate(
                "model::config", "A configuration name cannot hold %1 (U+%2, character %3 of the "
                                 "name): the class file carries the name as one line of %4 "
                                 "text.")
                .arg(what)
                .arg(QStringLiteral("%1").arg(chars[i], 4, 16, QLatin1Char('0')).toUpper())
                .arg(i + 1)
                .arg(sevenBit ? QCoreApplication::translate("model::config", "seven-bit (ASCII)")
                              : QCoreApplication::translate("model::config", "Windows-1252"));
        return false;
    }
    return true;
}

} // namespace

bool checkName(const QString& name, QString* error)
{
    return check(name, true, error);
}

bool checkStoredName(const QString& name, QString* error)
{
    return check(name, false, error);
}

} // namespace config

} // namespace model
