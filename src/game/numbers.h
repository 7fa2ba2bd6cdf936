// SPDX-License-Identifier: MIT
// Reading the numbers players type and files hold. None of these throws or has undefined
// behaviour, whatever text or value it is given.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quinzetta {

// Value of the longest decimal prefix (optional sign, digits, optional fraction) after leading
// blanks; 0 when there is none. "12\r\n" gives 12, "" and "abc" give 0.
double leadingNumber(QStringView text);

// Nearest integer, ties to the even one; nothing when the result does not fit in 16 bits or
// x is not a number.
std::optional<std::int16_t> toInt16(double x);

// At least two digits, with a leading zero: 5 gives "05".
QString twoDigits(int x);

// Adds one without wrapping past the largest 16-bit value.
std::int16_t incremented(std::int16_t x);

} // namespace quinzetta
