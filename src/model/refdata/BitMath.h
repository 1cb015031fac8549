#pragma once

#include <QString>
#include <optional>

namespace model {

// The arithmetic behind the item and ability editors: an identifier is a bit in the sums
// a class file carries, so the editors show which bit an identifier is and turn a bit
// number into the identifier to type.
namespace bitmath {

// The bit number shown beside an identifier: the number of halvings (each rounded to the
// nearest whole number, a half to the even one) that bring it down to 1; 0 for 0 and 1.
// Nothing for a text that is empty, negative or not a whole number within 32 bits.
std::optional<int> bitNumber(const QString& idText);

// The calculator: the text as a 16-bit whole number (a fraction to the nearest, a half to
// the even one), and 2 to that power. Nothing when the text is no such number or the
// number is outside 0 to 30.
std::optional<qint32> calculatorAnswer(const QString& bitText);

} // namespace bitmath

} // namespace model
