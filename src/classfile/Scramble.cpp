#include "classfile/Scramble.h"

namespace {

bool canShift(unsigned char c)
{
    return c + kScrambleOffset <= 0xFF;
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
    char* d = out.data();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        d[i] = c > kUnscrambleThreshold ? char(c - kScrambleOffset) : char(c);
    }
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

const QByteArray& LineWords::operator[](int k) const
{
    static const QByteArray none;
    return k >= 1 && k <= kCount ? m_words[k - 1] : none;
}

void SplitWords(const QByteArray& line, LineWords& words)
{
    for (QByteArray& w : words.m_words)
        w.clear();
    const QByteArray plain = UnscrambleLine(line);
    int index = 1;
    bool previousBlank = false; // no previous character: a leading blank still ends word 1
    for (const char c : plain) {
        if (c != ' ') {
            if (index > LineWords::kCount)
                break;
            words.m_words[index - 1].append(c);
        } else if (!previousBlank) {
            ++index;
        }
        previousBlank = c == ' ';
    }
}
