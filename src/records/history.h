// SPDX-License-Identifier: MIT
// The history of the record: every save the keeper accepted, every undo and reset an
// administrator made, a line each, beside the record files and saved with them.
#pragma once

#include "records/storedpair.h"

#include <optional>
#include <set>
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
    std::string login;        // that user's login as the machine knew it then (none in old lines)
    long long elapsedMs = -1; // a save's game: how long its clock had run
    long long undid = 0;      // an undo: the number of the entry it took back
    long long undidFrom = 0;  // an undo of a user's run: the first entry of the run (0: undid)
    long long merged = 0;     // saves of its run merged into it, between the run's first and it
    long long mergedFrom = 0; // when the first and the last of them were made
    long long mergedTo = 0;
    bool userIsLocal = true; // its user ID is this machine's, not another machine's of a school
};

// The most entries kept, and of those the administrator's own (undos and resets), once there
// are more than the slack: the history is then shortened. A run of saves (one user's, with
// nobody else's between) keeps its first and its last entry and folds the rest into the last;
// the administrator's oldest lines go with what they undid; then, if need be, the oldest.
constexpr size_t kHistoryKept = 1000;
constexpr size_t kHistorySlack = 100;
constexpr size_t kAdminLinesKept = 100;
// What of a replaced record a history line keeps: as much of each file as is shown.
constexpr size_t kHistoryFieldLimit = 4096;
// The longest history: every entry with its fields at their longest, written out.
constexpr size_t kHistoryLimit = (kHistoryKept + kHistorySlack) * (5 * 3 * kHistoryFieldLimit);

// A line of the history's format 2; lines of format 1 (before logins and runs) are still read.
std::string historyLine(const HistoryEntry& entry);
// The entries of a history file, oldest first; a line that is not whole is left out.
std::vector<HistoryEntry> parseHistory(std::string_view text);

// The history shortened to its bounds, as said above, when it is over them.
std::vector<HistoryEntry> boundedHistory(std::vector<HistoryEntry> entries);

// The numbers of the entries undos have taken back.
std::set<long long> undoneEntries(const std::vector<HistoryEntry>& entries);

// The login of a user ID as the machine knows it now; empty when it knows none.
std::string loginOf(long long uid);
// The login a save's user had: the one written with it, or for an old line of this machine the
// uid's now.
std::string loginOf(const HistoryEntry& entry);

// A time as the administrator reads it, in the local time zone.
std::string localTime(long long seconds);

// What a record file holds, as one line of text: line ends and control characters shown as
// blanks.
std::string shown(std::string_view text);

// How the school's server took a save it wrote in its history, and whether it was a game's
// or a machine's own record moved in (an import).
enum class SaveTaken { Saved, NotBetter, TooFast };
enum class SaveFrom { Game, Import };

// What an administrator reads: a line an entry, in the local time zone.
std::string describe(const HistoryEntry& entry, SaveTaken taken = SaveTaken::Saved,
                     SaveFrom from = SaveFrom::Game);

} // namespace quinzetta
