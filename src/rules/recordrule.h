// SPDX-License-Identifier: MIT
// When a game sets a new record, in plain C++ with no Qt, so that the record keeper decides
// exactly as the game does.
#pragma once

#include "rules/decimal.h"

#include <algorithm>
#include <string_view>

namespace quinzetta {

// The stored score as a number: what does not start with a number, or starts with a negative
// one, is no record and counts as 0.
inline double scoreValue(std::string_view storedText) {
    const auto at = [storedText](std::ptrdiff_t i) {
        return char32_t(static_cast<unsigned char>(storedText[size_t(i)]));
    };
    return std::max(0.0, leadingDecimal(at, std::ptrdiff_t(storedText.size())));
}

// True when the game's score beats the stored one. A tie keeps the old record.
inline bool beatsRecord(double stored, int score) {
    return stored < score;
}

} // namespace quinzetta
