// SPDX-License-Identifier: MIT
// Counts in Italian words: one alone takes the singular, every other count (nought too) the
// plural: "1 partita", "0 partite", "2 partite".
#pragma once

#include <string>
#include <string_view>

namespace quinzetta {

// The word that agrees with count: one for 1, many for any other.
constexpr std::string_view agreeing(long long count, std::string_view one, std::string_view many) {
    return count == 1 ? one : many;
}

// The count and its word: "1 partita", "3 partite".
inline std::string counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(agreeing(count, one, many));
}

} // namespace quinzetta
