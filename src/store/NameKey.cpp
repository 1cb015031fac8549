#include "store/NameKey.h"

namespace store {

namespace {

// The letters a lower-case letter of Windows-1252 beyond ASCII is sorted with; the letter
// itself when it has no plainer form.
QLatin1StringView baseOf(char16_t c)
{
    switch (c) {
    case u'à':
    case u'á':
    case u'â':
    case u'ã':
    case u'ä':
    case u'å':
    case u'ª':
        return QLatin1StringView("a");
    case u'æ':
        return QLatin1StringView("ae");
    case u'ç':
        return QLatin1StringView("c");
    case u'è':
    case u'é':
    case u'ê':
    case u'ë':
        return QLatin1StringView("e");
    case u'ì':
    case u'í':
    case u'î':
    case u'ï':
        return QLatin1StringView("i");
    case u'ð':
        return QLatin1StringView("d");
    case u'ñ':
        return QLatin1StringView("n");
    case u'ò':
    case u'ó':
    case u'ô':
    case u'õ':
    case u'ö':
    case u'ø':
    case u'º':
        return QLatin1StringView("o");
    case u'ù':
    case u'ú':
    case u'û':
    case u'ü':
        return QLatin1StringView("u");
    case u'ý':
    case u'ÿ':
        return QLatin1StringView("y");
    case u'þ':
        return QLatin1StringView("th");
    case u'ß':
        return QLatin1StringView("ss");
    case u'š':
        return QLatin1StringView("s");
    case u'œ':
        return QLatin1StringView("oe");
    case u'ž':
        return QLatin1StringView("z");
    case u'ƒ':
        return QLatin1StringView("f");
    default:
        return {};
    }
}

} // namespace

QString nameKey(const QString& name)
{
    const QString lower = name.toLower();
    QString base;
    base.reserve(lower.size());
    for (QChar c : lower) {
        const QLatin1StringView plain = baseOf(c.unicode());
        if (plain.isEmpty())
            base.append(c);
        else
            base.append(plain);
    }
    if (base == lower)
        return base;
    // U+0001 sorts before every character a name can hold, so a name sorts right after
    // the names whose letters it shares; a name cannot hold it, so the two parts of a key
    // never run into each other.
    return base + QChar(0x0001) + lower;
}

} // namespace store
