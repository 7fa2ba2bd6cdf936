// SPDX-License-Identifier: MIT
// The record as the two files hold it.
#pragma once

#include <string>

namespace quinzetta {

inline constexpr char kScoreFile[] = "tavrec5.txt";
inline constexpr char kNameFile[] = "ntavrec5.txt";
inline constexpr char kJournalFile[] = "tavrec5.journal";
inline constexpr char kHistoryFile[] = "tavrec5.history";

// The stored record as the files hold it, line ends included.
struct StoredPair {
    std::string score;
    std::string name;
    bool operator==(const StoredPair&) const = default;
};

} // namespace quinzetta
