#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace model {

// A scrambled class file shifts every blank and printable character into the upper half of
// the byte range and keeps control characters, so the reader can undo it byte by byte and a
// plain seven-bit file reads the same through the same step.
inline constexpr unsigned char kScrambleThreshold = 31;
inline constexpr unsigned char kScrambleOffset = 128;
inline constexpr unsigned char kUnscrambleThreshold = 127;

static_assert(kScrambleThreshold < ' ', "the blank and printable characters must be shifted");
static_assert(kScrambleThreshold + 1 + kScrambleOffset > kUnscrambleThreshold,
              "every shifted code must lie above the unscramble threshold");
static_assert(kScrambleThreshold <= kUnscrambleThreshold,
              "no unshifted code may lie above the unscramble threshold");
static_assert(kUnscrambleThreshold >= 0x7F, "plain seven-bit text must unscramble to itself");
static_assert(0x7F + kScrambleOffset <= 0xFF, "every seven-bit code must shift within 8 bits");

// Returns the line unchanged when protectOutput is false. A byte that cannot be shifted within
// 8 bits stays as it is; writers check canScramble() first.
QByteArray ScrambleLine(const QByteArray& line, bool protectOutput);

QByteArray UnscrambleLine(const QByteArray& line);
// The same step on bytes in place, for a reader that keeps its lines where it read them.
void UnscrambleInPlace(char* data, qsizetype size);

// True when ScrambleLine can shift every byte of line (every byte is seven-bit). Otherwise
// *badIndex receives the position of the first byte that cannot be shifted.
bool canScramble(const QByteArray& line, int* badIndex = nullptr);

// The words of the line last split, word k at index k (1 to 30). A word that the line does
// not have is empty.
struct LineWords
{
    static constexpr int kCount = 30;

    const QByteArray& operator[](int k) const
    {
        return k >= 1 && k <= kCount ? m_words[k - 1] : none();
    }

private:
    static const QByteArray& none();

    friend void SplitWords(const QByteArray& line, LineWords& words);
    std::array<QByteArray, kCount> m_words;
    int m_used = 0; // the words after these are empty
};

// Unscrambles line and splits it at blanks (code 32 only): a run of blanks separates like one
// blank and a leading blank leaves word 1 empty. Words beyond the 30th are ignored.
void SplitWords(const QByteArray& line, LineWords& words);

// The words of a line that is already unscrambled, split by the rule of SplitWords, as views
// into the line: words[k - 1] is word k for k from 1 to count (at most LineWords::kCount),
// empty when the line has no such word. For a reader that converts each word straight from
// the line; the views are valid while the line is.
void SplitPlainWords(QByteArrayView plain, QByteArrayView* words, int count);

} // namespace model
