// SPDX-License-Identifier: MIT
// An answer as the answer box takes it and as the game judges it, in plain C++: the record
// keeper and the school's server keep only answers a child could have given.
#pragma once

#include "rules/limits.h"

#include <algorithm>
#include <string_view>

namespace quinzetta {

// What the answer box lets a child type: digits, kAnswerDigits of them at most (none too).
constexpr bool isTypedAnswer(std::string_view typed) {
    return typed.size() <= size_t(kAnswerDigits) &&
           std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the game judges typed, an answer the box takes, right for 5 × factor: its number,
// leading zeros and all, is the product; nothing typed reads as 0.
constexpr bool isRightAnswer(int factor, std::string_view typed) {
    int number = 0;
    for (const char digit : typed)
        number = number * 10 + (digit - '0');
    return number == 5 * factor;
}

} // namespace quinzetta
