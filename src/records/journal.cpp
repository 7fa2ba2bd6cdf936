// SPDX-License-Identifier: MIT
#include "records/journal.h"

#include <charconv>
#include <vector>

namespace quinzetta {

namespace {

// A journal is a head, the sizes on one line, the texts they measure, and a tail:
//   "quinzetta journal 2\n" score-size name-size history-size kept-size "\n"
//   score name kept-history "end\n"
// The first keeper wrote version 1, with no history: "quinzetta journal 1\n" score-size
// name-size "\n" score name "end\n". Anything else, a journal cut short by a crash included,
// holds nothing: the records were not touched before it was whole and flushed.
constexpr std::string_view kHeadWithoutHistory = "quinzetta journal 1\n";
constexpr std::string_view kHead = "quinzetta journal 2\n";
constexpr std::string_view kTail = "end\n";
constexpr size_t kDigits = 20; // of the largest size

// Reads count sizes separated by blanks and ended by a line end.
bool readSizes(std::string_view& text, size_t count, std::vector<size_t>& sizes) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < count; ++i) {
        size_t value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == end || *next != (i + 1 < count ? ' ' : '\n'))
            return false;
        sizes.push_back(value);
        at = next + 1;
    }
    text.remove_prefix(size_t(at - text.data()));
    return true;
}

} // namespace

std::string journalText(const JournalEntry& entry) {
    std::string text(kHead);
    text += std::to_string(entry.old.score.size()) + ' ' + std::to_string(entry.old.name.size()) +
            ' ' + std::to_string(entry.historySize) + ' ' +
            std::to_string(entry.historyBefore.size()) + '\n';
    text += entry.old.score;
    text += entry.old.name;
    text += entry.historyBefore;
    text += kTail;
    return text;
}

std::optional<JournalEntry> parseJournal(std::string_view text) {
    JournalEntry entry;
    std::vector<size_t> sizes;
    if (text.starts_with(kHead)) {
        text.remove_prefix(kHead.size());
        if (!readSizes(text, 4, sizes))
            return std::nullopt;
        entry.historyKnown = true;
    } else if (text.starts_with(kHeadWithoutHistory)) {
        text.remove_prefix(kHeadWithoutHistory.size());
        if (!readSizes(text, 2, sizes))
            return std::nullopt;
        sizes.insert(sizes.end(), {0, 0});
    } else {
        return std::nullopt;
    }
    const size_t scoreSize = sizes[0], nameSize = sizes[1], keptSize = sizes[3];
    if (scoreSize > text.size() || nameSize > text.size() || keptSize > text.size() ||
        text.size() != scoreSize + nameSize + keptSize + kTail.size() || !text.ends_with(kTail))
        return std::nullopt;
    entry.old.score = std::string(text.substr(0, scoreSize));
    entry.old.name = std::string(text.substr(scoreSize, nameSize));
    entry.historySize = sizes[2];
    entry.historyBefore = std::string(text.substr(scoreSize + nameSize, keptSize));
    return entry;
}

size_t journalLimit(size_t pairLimit, size_t historyLimit) {
    return kHead.size() + 4 * (kDigits + 1) + 2 * pairLimit + historyLimit + kTail.size();
}

} // namespace quinzetta
