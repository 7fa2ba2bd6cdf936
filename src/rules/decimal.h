// SPDX-License-Identifier: MIT
// Reading a decimal number at the start of a text, for the game's texts and for the record
// keeper's raw bytes alike, so that both read a stored score the same way.
#pragma once

#include <cstddef>

namespace quinzetta {

// Reads [sign] digits [. digits] at pos of a text of size characters, at(i) giving the code of
// character i. Returns the value and moves pos past it; pos stays put when no digit is found.
template <typename CharAt>
double readDecimal(const CharAt& at, std::ptrdiff_t size, std::ptrdiff_t& pos) {
    const auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    std::ptrdiff_t i = pos;
    bool negative = false;
    if (i < size && (at(i) == U'+' || at(i) == U'-')) {
        negative = at(i) == U'-';
        ++i;
    }
    double value = 0;
    bool anyDigit = false;
    for (; i < size && isDigit(at(i)); ++i) {
        value = value * 10 + static_cast<double>(at(i) - U'0');
        anyDigit = true;
    }
    if (i < size && at(i) == U'.') {
        std::ptrdiff_t j = i + 1;
        double scale = 0.1;
        bool fraction = false;
        for (; j < size && isDigit(at(j)); ++j, scale /= 10) {
            value += static_cast<double>(at(j) - U'0') * scale;
            fraction = true;
        }
        if (fraction || anyDigit) {
            i = j;
            anyDigit = anyDigit || fraction;
        }
    }
    if (!anyDigit)
        return 0;
    pos = i;
    return negative ? -value : value;
}

// Value of the longest decimal prefix after leading blanks (spaces and tabs); 0 when there is
// none.
template <typename CharAt> double leadingDecimal(const CharAt& at, std::ptrdiff_t size) {
    std::ptrdiff_t pos = 0;
    while (pos < size && (at(pos) == U' ' || at(pos) == U'\t'))
        ++pos;
    return readDecimal(at, size, pos);
}

} // namespace quinzetta
