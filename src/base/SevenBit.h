#pragma once

#include <QString>

namespace base {

// The text a class file carries: seven-bit (ASCII) characters. The scrambled form cannot
// shift a byte above 127, and the reader (as the mod) takes 128 off every such byte of a
// plain file, so "Château" would come back as "Chbteau". The export refuses anything
// else, and so does every place where a name or a value enters to be exported later: one
// rule, here.
namespace sevenbit {

// The place of the first character beyond seven bits, or -1 when text has none.
qsizetype firstBeyond(const QString& text);

// The character at i as a message names it: both halves of a character beyond 16 bits.
QString characterAt(const QString& text, qsizetype i);

// Why a class file cannot carry text, without a subject and without a full stop: "holds the
// character "â", which a class file cannot carry: only seven-bit (ASCII) characters read
// back unchanged". Empty when every character is seven-bit.
QString refusal(const QString& text);

} // namespace sevenbit

} // namespace base
