/*
 * Turns the class record's description into tables that say, for each word of each value line,
 * which column or mask it carries. The masks are placed first, then each field goes to the class
 * name, to a bit of a mask or to a word of its own. The tables are built on the first call of
 * layout() and shared by later calls.
 */
#include "model/classfile/ClassFileLayout.h"

#include <QCoreApplication>

#include <algorithm>

namespace model {

namespace classfile::detail {
namespace {

using store::classrecord::Line;

// The order here is the order of Layout::valueLines. A mask or word field on a line not listed
// would get index 5, past the end.
constexpr Line kValueLines[] = {Line::Model, Line::Weapon, Line::Grenade, Line::Limits, Line::Ammo};

const char* lineName(Line line)
{
    switch (line) {
    case Line::None:
        break;
    case Line::Class:
        return QT_TRANSLATE_NOOP("model::classfile", "class line");
    case Line::Model:
        return QT_TRANSLATE_NOOP("model::classfile", "model line");
    case Line::Weapon:
        return QT_TRANSLATE_NOOP("model::classfile", "weapon line");
    case Line::Grenade:
        return QT_TRANSLATE_NOOP("model::classfile", "grenade line");
    case Line::Limits:
        return QT_TRANSLATE_NOOP("model::classfile", "limits line");
    case Line::Ammo:
        return QT_TRANSLATE_NOOP("model::classfile", "ammunition line");
    }
    return "";
}

// Grows the line to hold word, counted from 1, and returns the whole line, so callers index it
// with word - 1.
std::vector<Word>& wordAt(std::vector<Word>& line, int word)
{
    if (int(line.size()) < word)
        line.resize(std::size_t(word));
    return line;
}

// Bits count from 0 and skipped ones hold -1: bit 3 placed in an empty list gives -1, -1, -1,
// column.
void placeBit(std::vector<int>& bits, int bit, int column)
{
    if (int(bits.size()) <= bit)
        bits.resize(std::size_t(bit) + 1, -1);
    bits[std::size_t(bit)] = column;
}

Layout makeLayout()
{
    Layout l;
    l.valueLines.resize(std::size(kValueLines));
    const auto lineIndex = [](Line line) {
        return int(std::find(std::begin(kValueLines), std::end(kValueLines), line) -
                   std::begin(kValueLines));
    };
    const QList<store::classrecord::Mask>& masks = store::classrecord::masks();
    for (const store::classrecord::Mask& m : masks) {
        MaskWord w;
        w.mask = &m;
        l.masks.push_back(w);
        std::vector<Word>& line = l.valueLines[std::size_t(lineIndex(m.line))];
        wordAt(line, m.word)[std::size_t(m.word) - 1].mask = int(l.masks.size()) - 1;
    }

    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    for (int c = 0; c < int(fields.size()); ++c) {
        const store::classrecord::FilePlace& place = fields[c].file;
        if (place.line == Line::None)
            continue;
        if (place.line == Line::Class) {
            l.className = c;
            continue;
        }
        // A flag gets no word of its own: its column joins the bits of the mask with the same line
        // and word. One that is not written is still read.
        if (place.bit >= 0) {
            for (qsizetype m = 0; m < masks.size(); ++m) {
                if (masks[m].line != place.line || masks[m].word != place.word)
                    continue;
                placeBit(l.masks[std::size_t(m)].readBits, place.bit, c);
                if (place.written)
                    placeBit(l.masks[std::size_t(m)].writtenBits, place.bit, c);
            }
            continue;
        }
        std::vector<Word>& line = l.valueLines[std::size_t(lineIndex(place.line))];
        Word& w = wordAt(line, place.word)[std::size_t(place.word) - 1];
        w.column = c;
        w.fixed = place.fixedText.toLatin1();
        w.written = place.written;
    }
    for (const std::vector<Word>& line : l.valueLines)
        l.widestLine = std::max(l.widestLine, int(line.size()));
    // Two names precede those of the value lines, so the line at index n of valueLines has its
    // name at n + 2, where the reader looks it up.
    l.recordLineNames = {QT_TRANSLATE_NOOP("model::classfile", "separator line"),
                         lineName(Line::Class)};
    for (Line line : kValueLines)
        l.recordLineNames.push_back(lineName(line));
    return l;
}

} // namespace

const Layout& layout()
{
    static const Layout l = makeLayout();
    return l;
}

} // namespace classfile::detail

} // namespace model
