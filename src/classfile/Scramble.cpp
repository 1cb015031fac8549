#include "classfile/Scramble.h"

#include <algorithm>

namespace {

bool canShift(unsigned char c)
{
    return c + kScrambleOffset <= 0xFF;
}

char unscrambled(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > kUnscrambleThreshold ? char(u - kScrambleOffset) : c;
}

bool isBlank(char c)
{
    return unscrambled(c) == ' ';
}

} // namespace

QByteArray ScrambleLine(const QByteArray& line, bool protectOutput)
{
    if (!protectOutput)
        return line;
    QByteArray out(line.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        d[i] = c > kScrambleThreshold && canShift(c) ? char(c + kScrambleOffset) : char(c);
    }
    return out;
}

QByteArray UnscrambleLine(const QByteArray& line)
{
    QByteArray out(line.size(), Qt::Uninitialized);
    std::transform(line.cbegin(), line.cend(), out.data(), unscrambled);
    return out;
}

bool canScramble(const QByteArray& line, int* badIndex)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c > kScrambleThreshold && !canShift(c)) {
            if (badIndex)
                *badIndex = int(i);
            return false;
        }
    }
    return true;
}

const QByteArray& LineWords::none()
{
    static const QByteArray empty;
    return empty;
}

void SplitWords(const QByteArray& line, LineWords& words)
{
    // Each word keeps its buffer from line to line: emptied, never cleared (which frees), and
    // only when it held something, so splitting many lines allocates almost nothing.
    const auto empty = [](QByteArray& w) {
        if (!w.isEmpty())
            w.resize(0);
    };
    int set = 0; // words 1 to set hold this line's words
    // Unscrambled on the way, a run at a time.
    const char* p = line.cbegin();
    const char* const end = line.cend();
    int index = 1;
    while (p != end) {
        if (isBlank(*p)) {
            // A run of blanks separates like one blank; a leading blank leaves word 1 empty.
            ++index;
            p = std::find_if_not(p, end, isBlank);
            continue;
        }
        if (index > LineWords::kCount)
            break;
        while (set < index - 1)
            empty(words.m_words[set++]);
        const char* const start = p;
        p = std::find_if(p, end, isBlank);
        QByteArray& w = words.m_words[index - 1];
        w.resize(p - start);
        std::transform(start, p, w.data(), unscrambled);
        set = index;
    }
    for (int k = set; k < words.m_used; ++k)
        empty(words.m_words[k]);
    words.m_used = set;
}
