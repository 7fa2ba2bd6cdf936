// SPDX-License-Identifier: MIT
// The history of the record: every save the keeper accepted, every undo and reset an
// administrator made, a line each, beside the record files and saved with them.
#pragma once

#include "keeper/storedpair.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

enum class HistoryKind : char { Save = 'S', Undo = 'U', Reset = 'Z' };

struct HistoryEntry {
    long long number = 0; // counts up from 1, never reused
    long long time = 0;   // seconds since 1970, UTC
    HistoryKind kind = HistoryKind::Save;
    StoredPair record;        // the record it set
    StoredPair before;        // the record it replaced
    long long user = -1;      // the user whose game saved, or who ran the command
    long long elapsedMs = -1; // a save's game: how long its clock had run
    long long undid = 0;      // an undo: the number of the entry it took back
};

// The most entries kept; the oldest go, a hundred at a time, once there are more.
constexpr size_t kHistoryKept = 1000;
constexpr size_t kHistorySlack = 100;
// What of a replaced record a history line keeps: as much of each file as is shown.
constexpr size_t kHistoryFieldLimit = 4096;
// The longest history: every entry with its fields at their longest, written out.
constexpr size_t kHistoryLimit = (kHistoryKept + kHistorySlack) * (5 * 3 * kHistoryFieldLimit);

std::string historyLine(const HistoryEntry& entry);
// The entries of a history file, oldest first; a line that is not whole is left out.
std::vector<HistoryEntry> parseHistory(std::string_view text);

// What a record file holds, as one line of text: line ends and control characters shown as
// blanks.
std::string shown(std::string_view text);

// How the school's server took a save it wrote in its history.
enum class SaveTaken { Saved, NotBetter, TooFast };

// What an administrator reads: a line an entry, in the local time zone.
std::string describe(const HistoryEntry& entry, SaveTaken taken = SaveTaken::Saved);

} // namespace quinzetta
