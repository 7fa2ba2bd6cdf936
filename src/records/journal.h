// SPDX-License-Identifier: MIT
// The save journal: what a save is about to replace, written and flushed before the record
// files are touched, so that a save cut short by a crash or a kill is rolled back.
#pragma once

#include "records/storedpair.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quinzetta {

struct JournalEntry {
    StoredPair old;            // the record before the save
    size_t historySize = 0;    // the history's size before the save
    std::string historyBefore; // the whole history before it, when the save shortens it
    bool historyKnown = false; // false for a journal of a keeper that kept no history
};

std::string journalText(const JournalEntry& entry);
// The entry of a whole journal; nothing for an empty one, or one cut short before the records
// were touched.
std::optional<JournalEntry> parseJournal(std::string_view text);
// The longest journal a save writes, for a history of at most historyLimit bytes.
size_t journalLimit(size_t pairLimit, size_t historyLimit);

} // namespace quinzetta
