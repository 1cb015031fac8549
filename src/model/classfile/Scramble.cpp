#include "model/classfile/Scramble.h"

#include <algorithm>

namespace model {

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

// The one splitting rule: a run of blanks separates like one blank, a blank at the start
// leaves word 1 empty, and words after the last-th are not visited. Calls word(k, start,
// stop) for every word k that is not empty, in order.
template <class Blank, class Word>
void forEachWord(const char* p, const char* const end, int last, Blank blank, Word word)
{
    // Plain loops: the words are short, and std::find_if's unrolling costs more than it
    // saves on them.
    int index = 1;
    while (p != end) {
        if (blank(*p)) {
            ++index;
            while (++p != end && blank(*p)) {
            }
            continue;
        }
        if (index > last)
            break;
        const char* const start = p;
        while (++p != end && !blank(*p)) {
        }
        word(index, start, p);
    }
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

void UnscrambleInPlace(char* data, qsizetype size)
{
    std::transform(data, data + size, data, unscrambled);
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
    // Unscrambled on the way, a word at a time.
    forEachWord(line.cbegin(), line.cend(), LineWords::kCount, isBlank,
                [&](int index, const char* start, const char* stop) {
                    while (set < index - 1)
                        empty(words.m_words[set++]);
                    QByteArray& w = words.m_words[index - 1];
                    w.resize(stop - start);
                    std::transform(start, stop, w.data(), unscrambled);
                    set = index;
                });
    for (int k = set; k < words.m_used; ++k)
        empty(words.m_words[k]);
    words.m_used = set;
}

void SplitPlainWords(QByteArrayView plain, QByteArrayView* words, int count)
{
    count = std::min(count, LineWords::kCount);
    std::fill(words, words + count, QByteArrayView());
    forEachWord(
        plain.begin(), plain.end(), count, [](char c) { return c == ' '; },
        [&](int index, const char* start, const char* stop) {
            words[index - 1] = QByteArrayView(start, stop - start);
        });
}

} // namespace model
