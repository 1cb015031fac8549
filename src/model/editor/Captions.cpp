/*
 * Turns an English caption into the text to show in the user's language. A caption is first looked
 * up whole among the fixed texts, then split into a word and a number and matched against the
 * numbered patterns; one that fits neither comes back as it was given. The tables hold the English
 * source texts, and translation happens at each call, so a translator installed later takes effect
 * on the next one.
 */
#include "model/editor/Captions.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace model {

namespace captions {

namespace {

// Must stay equal to the context written out in each QT_TRANSLATE_NOOP: the macro only marks a
// text for extraction, and a lookup under another context would miss its translation.
constexpr const char* kContext = "model::captions";

// The fixed captions and labels of the record, the overview's two sets and the masks a
// problem names.
constexpr const char* kFixed[] = {
    QT_TRANSLATE_NOOP("model::captions", "Config Name"),
    QT_TRANSLATE_NOOP("model::captions", "Config Name:"),
    QT_TRANSLATE_NOOP("model::captions", "Class Num"),
    QT_TRANSLATE_NOOP("model::captions", "Class Num:"),
    QT_TRANSLATE_NOOP("model::captions", "Class Name"),
    QT_TRANSLATE_NOOP("model::captions", "Class Name:"),
    QT_TRANSLATE_NOOP("model::captions", "Model Name"),
    QT_TRANSLATE_NOOP("model::captions", "Model Name:"),
    QT_TRANSLATE_NOOP("model::captions", "Red Skin"),
    QT_TRANSLATE_NOOP("model::captions", "Red Skin:"),
    QT_TRANSLATE_NOOP("model::captions", "Blue Skin"),
    QT_TRANSLATE_NOOP("model::captions", "Blue Skin:"),
    QT_TRANSLATE_NOOP("model::captions", "Decoy Skin #"),
    QT_TRANSLATE_NOOP("model::captions", "Decoy Skin # (blue):"),
    QT_TRANSLATE_NOOP("model::captions", "Max Health"),
    QT_TRANSLATE_NOOP("model::captions", "Max Health:"),
    QT_TRANSLATE_NOOP("model::captions", "Max Armor"),
    QT_TRANSLATE_NOOP("model::captions", "Max Armor:"),
    QT_TRANSLATE_NOOP("model::captions", "Max Speed"),
    QT_TRANSLATE_NOOP("model::captions", "Max Speed:"),
    QT_TRANSLATE_NOOP("model::captions", "Bullets"),
    QT_TRANSLATE_NOOP("model::captions", "Shells"),
    QT_TRANSLATE_NOOP("model::captions", "Rockets"),
    QT_TRANSLATE_NOOP("model::captions", "Grenades"),
    QT_TRANSLATE_NOOP("model::captions", "Cells"),
    QT_TRANSLATE_NOOP("model::captions", "Slugs"),
    QT_TRANSLATE_NOOP("model::captions", "Items"),
    QT_TRANSLATE_NOOP("model::captions", "Special"),
    QT_TRANSLATE_NOOP("model::captions", "Item Mask"),
    QT_TRANSLATE_NOOP("model::captions", "Special Mask"),
};

// The numbered captions: the English word and its text with the number as %1.
struct Numbered
{
    const char* word;
    // A translation has to keep the %1, or the number has no place to go.
    const char* text;
};
constexpr Numbered kNumbered[] = {
    {"Weapon", QT_TRANSLATE_NOOP("model::captions", "Weapon %1")},
    {"Grenade", QT_TRANSLATE_NOOP("model::captions", "Grenade %1")},
    {"Item", QT_TRANSLATE_NOOP("model::captions", "Item %1")},
    {"Special", QT_TRANSLATE_NOOP("model::captions", "Special %1")},
};

// Without a matching translation, Qt returns the English text itself.
QString translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

} // namespace

QString shown(const QString& caption)
{
    for (const char* fixed : kFixed)
        if (caption == QLatin1String(fixed))
            return translated(fixed);
    // Anchored to one word, one space and digits, so "Weapon 3" gives "Weapon" and "3", while
    // "Special" alone is left to the fixed captions.
    static const QRegularExpression numbered(QStringLiteral("^(\\w+) (\\d+)$"));
    const QRegularExpressionMatch m = numbered.match(caption);
    // The number goes in as the captured text, so its digits stay as written.
    if (m.hasMatch())
        for (const Numbered& n : kNumbered)
            if (m.capturedView(1) == QLatin1String(n.word))
                return translated(n.text).arg(m.captured(2));
    return caption;
}

} // namespace captions

} // namespace model
