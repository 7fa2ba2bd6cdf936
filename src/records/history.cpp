// SPDX-License-Identifier: MIT
#include "records/history.h"

#include "records/fields.h"

#include <algorithm>
#include <ctime>
#include <pwd.h>
#include <set>

namespace quinzetta {

namespace {

// A field as the history keeps it: as much of it as is shown.
std::string escaped(std::string_view text) {
    // The cut comes before the escaping, so no %XX is split; the written field can be up to three
    // times the limit.
    return escapedField(text.substr(0, kHistoryFieldLimit));
}

// Where a format's fields stand in its line; -1 for a field it does not have.
struct Layout {
    size_t count;
    int number, time, kind, score, name, beforeScore, beforeName, user, login, elapsed, undid,
        undidFrom, merged, mergedFrom, mergedTo, end;
};
// Format 1: the number, the time, the kind, the record, the record before, the user, the
// game's time, the undone entry, ".".
constexpr Layout kFormat1{11, 0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9, -1, -1, -1, -1, 10};
// Format 2: "2", then format 1's with the login after the user, the first undone entry after
// the undone one, and the merged saves with their times.
constexpr Layout kFormat2{17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::optional<HistoryEntry> parseFields(const std::vector<std::string_view>& fields,
                                        const Layout& layout) {
    // The closing "." shows that the line was written to its end. The size check lets the kind be
    // read as a single character below.
    bool whole = fields[size_t(layout.end)] == "." && fields[size_t(layout.kind)].size() == 1;
    // A field the format lacks leaves the entry's default in place. A bad one only clears whole,
    // and the entry is refused once at the end.
    const auto numberAt = [&](int at, long long& value) {
        if (at < 0)
            return;
        const std::optional<long long> found = fieldNumber(fields[size_t(at)]);
        whole = whole && found;
        value = found.value_or(0);
    };
    const auto textAt = [&](int at, std::string& value) {
        if (at < 0)
            return;
        std::optional<std::string> found = unescapedField(fields[size_t(at)]);
        whole = whole && found;
        value = std::move(found).value_or(std::string());
    };
    HistoryEntry entry;
    numberAt(layout.number, entry.number);
    numberAt(layout.time, entry.time);
    textAt(layout.score, entry.record.score);
    textAt(layout.name, entry.record.name);
    textAt(layout.beforeScore, entry.before.score);
    textAt(layout.beforeName, entry.before.name);
    numberAt(layout.user, entry.user);
    textAt(layout.login, entry.login);
    numberAt(layout.elapsed, entry.elapsedMs);
    numberAt(layout.undid, entry.undid);
    numberAt(layout.undidFrom, entry.undidFrom);
    numberAt(layout.merged, entry.merged);
    numberAt(layout.mergedFrom, entry.mergedFrom);
    numberAt(layout.mergedTo, entry.mergedTo);
    // The kind is looked at only in a whole line, and a letter outside the three known ones is
    // refused too, so the cast below yields a named value.
    const char kind = whole ? fields[size_t(layout.kind)][0] : '\0';
    if (!whole || (kind != char(HistoryKind::Save) && kind != char(HistoryKind::Undo) &&
                   kind != char(HistoryKind::Reset)))
        return std::nullopt;
    entry.kind = HistoryKind(kind);
    return entry;
}

std::optional<HistoryEntry> parseLine(std::string_view line) {
    const std::vector<std::string_view> fields = fieldsOf(line);
    // Both the count and the leading "2" must fit. A format 1 line has 11 fields and no version in
    // front, so its count alone tells it.
    if (fields.size() == kFormat2.count && fields[0] == "2")
        return parseFields(fields, kFormat2);
    if (fields.size() == kFormat1.count)
        return parseFields(fields, kFormat1);
    return std::nullopt;
}

} // namespace

std::string shown(std::string_view text) {
    // Line ends at the end are dropped and those inside become blanks: "250\r\n" gives "250",
    // "a\nb" gives "a b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string out;
    for (const char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    return out;
}

std::string historyLine(const HistoryEntry& entry) {
    // The order must stay that of kFormat2, which reads the fields back by position.
    std::string line = "2\t" + std::to_string(entry.number) + '\t' + std::to_string(entry.time) +
                       '\t' + char(entry.kind) + '\t';
    line += escaped(entry.record.score) + '\t' + escaped(entry.record.name) + '\t';
    line += escaped(entry.before.score) + '\t' + escaped(entry.before.name) + '\t';
    line += std::to_string(entry.user) + '\t' + escaped(entry.login) + '\t' +
            std::to_string(entry.elapsedMs) + '\t';
    line += std::to_string(entry.undid) + '\t' + std::to_string(entry.undidFrom) + '\t';
    line += std::to_string(entry.merged) + '\t' + std::to_string(entry.mergedFrom) + '\t' +
            std::to_string(entry.mergedTo) + "\t.\n";
    return line;
}

namespace {

// Adds to undone the entries of entries that the undo took back: one, or a user's run.
void addUndoneBy(const HistoryEntry& undo, const std::vector<HistoryEntry>& entries,
                 std::set<long long>& undone) {
    // An undo of one entry has undidFrom 0, so the range is just that number; with undidFrom 7 and
    // undid 9 it takes in 7, 8 and 9. Undos within the range are passed over.
    const long long first = undo.undidFrom > 0 ? undo.undidFrom : undo.undid;
    for (const HistoryEntry& earlier : entries) {
        if (earlier.kind != HistoryKind::Undo && earlier.number >= first &&
            earlier.number <= undo.undid)
            undone.insert(earlier.number);
    }
}

} // namespace

std::set<long long> undoneEntries(const std::vector<HistoryEntry>& entries) {
    std::set<long long> undone;
    for (const HistoryEntry& entry : entries) {
        if (entry.kind == HistoryKind::Undo)
            addUndoneBy(entry, entries, undone);
    }
    return undone;
}

std::string loginOf(long long uid) {
    if (uid < 0)
        return {};
    passwd account{};
    passwd* found = nullptr;
    char buffer[4096];
    // The strings of account point into buffer, so the name is copied into the returned string
    // before buffer goes away. An unknown user and a failed lookup both give an empty login.
    if (getpwuid_r(uid_t(uid), &account, buffer, sizeof buffer, &found) != 0 || !found)
        return {};
    return found->pw_name;
}

std::string loginOf(const HistoryEntry& entry) {
    // A user ID from another machine must not be looked up here, where the same number may belong
    // to somebody else.
    if (!entry.login.empty() || !entry.userIsLocal)
        return entry.login;
    return loginOf(entry.user);
}

namespace {

// Whose a save is, for its run: the login it was written with, else its user ID.
std::string runKey(const HistoryEntry& entry) {
    // A line without a login does not join the run of lines that have one, even for the same user.
    return entry.login.empty() ? '#' + std::to_string(entry.user) : entry.login;
}

} // namespace

std::vector<HistoryEntry> boundedHistory(std::vector<HistoryEntry> entries) {
    // The slack spaces the shortenings out: nothing happens up to 1100 entries, and the 1101st
    // brings them down to 1000 at most.
    if (entries.size() <= kHistoryKept + kHistorySlack)
        return entries;
    const std::set<long long> undone = undoneEntries(entries);
    // Undone saves, undos and resets stand alone and break a run. Were an undone save merged into
    // a valid one, the undo's number would no longer point at it.
    const auto inRun = [&](const HistoryEntry& entry) {
        return entry.kind == HistoryKind::Save && !undone.count(entry.number);
    };
    // Each run of saves: its first and its last, the rest merged into the last.
    std::vector<HistoryEntry> merged;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        while (inRun(entries[i]) && end < entries.size() && inRun(entries[end]) &&
               runKey(entries[end]) == runKey(entries[i]))
            ++end;
        merged.push_back(entries[i]);
        // For saves 5, 6, 7 and 8 of one user, 5 and 8 stay and 8 gets merged 2, with the times of
        // 6 and 7 as its span. Entry 5 must stay because its before is what undoing the whole run
        // restores.
        if (end - i >= 3) {
            HistoryEntry last = entries[end - 1];
            for (size_t k = i + 1; k + 1 < end; ++k) {
                const HistoryEntry& middle = entries[k];
                const long long from = middle.merged ? middle.mergedFrom : middle.time;
                const long long to = middle.merged ? middle.mergedTo : middle.time;
                last.mergedFrom = last.merged ? std::min(last.mergedFrom, from) : from;
                last.mergedTo = last.merged ? std::max(last.mergedTo, to) : to;
                // A middle save may itself stand for others from an earlier shortening: one with
                // merged 3 adds 4.
                last.merged += 1 + middle.merged;
            }
            merged.push_back(last);
        } else if (end - i == 2) {
            merged.push_back(entries[i + 1]);
        }
        i = end;
    }
    // The administrator's oldest lines go, and with each undo what it undid.
    size_t adminLines = 0;
    for (const HistoryEntry& entry : merged)
        adminLines += entry.kind != HistoryKind::Save;
    std::set<long long> gone;
    // The list runs from oldest to newest, so the first lines met are the oldest. An undo takes
    // its targets with it; left behind, they would count as not undone and could be undone again.
    for (const HistoryEntry& entry : merged) {
        if (adminLines <= kAdminLinesKept)
            break;
        if (entry.kind == HistoryKind::Save)
            continue;
        --adminLines;
        gone.insert(entry.number);
        if (entry.kind == HistoryKind::Undo)
            addUndoneBy(entry, merged, gone);
    }
    std::vector<HistoryEntry> kept;
    for (HistoryEntry& entry : merged) {
        if (!gone.count(entry.number))
            kept.push_back(std::move(entry));
    }
    // Then the oldest, if the history is still too long.
    if (kept.size() > kHistoryKept)
        kept.erase(kept.begin(), kept.end() - kHistoryKept);
    return kept;
}

std::vector<HistoryEntry> parseHistory(std::string_view text) {
    std::vector<HistoryEntry> entries;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break; // cut short
        // A line that does not parse is skipped, and reading goes on with the next.
        if (std::optional<HistoryEntry> entry = parseLine(text.substr(0, end)))
            entries.push_back(std::move(*entry));
        text.remove_prefix(end + 1);
    }
    return entries;
}

std::string localTime(long long seconds) {
    // The "?" stays when the time cannot be broken down into a date.
    char when[32] = "?";
    const std::time_t time = seconds;
    std::tm local{};
    if (localtime_r(&time, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    return when;
}

std::string describe(const HistoryEntry& entry, SaveTaken taken, SaveFrom from) {
    std::string user = std::to_string(entry.user);
    // The login goes through shown, so that control characters in it cannot break the one-line
    // output.
    if (const std::string login = loginOf(entry); !login.empty())
        user += " (" + shown(login) + ')';
    std::string line = '#' + std::to_string(entry.number) + "  " + localTime(entry.time) + "  ";
    const std::string record =
        entry.record.score.empty() && entry.record.name.empty()
            ? std::string("nessun record")
            : shown(entry.record.score) + " punti, " + shown(entry.record.name);
    switch (entry.kind) {
    case HistoryKind::Save:
        if (from == SaveFrom::Import)
            line += "importato dal computer, ";
        // The entry does not hold how the save was taken, so the caller passes it in. The seconds
        // are cut, not rounded: 61900 ms reads as 61 s.
        line += std::string(taken == SaveTaken::TooFast     ? "rifiutato (troppo veloce) "
                            : taken == SaveTaken::NotBetter ? "non migliore, non salvato "
                                                            : "salvato ") +
                record + "  utente " + user + ", partita di " +
                std::to_string(entry.elapsedMs / 1000) + " s";
        if (entry.merged > 0)
            line += "  (dopo altri " + std::to_string(entry.merged) +
                    " salvataggi dello stesso utente, dal " + localTime(entry.mergedFrom) + " al " +
                    localTime(entry.mergedTo) + ')';
        break;
    case HistoryKind::Undo:
        // A run of one entry, where both numbers are equal, reads like a single undo.
        if (entry.undidFrom > 0 && entry.undidFrom != entry.undid)
            line += "annullati i salvataggi dal #" + std::to_string(entry.undidFrom) + " al #" +
                    std::to_string(entry.undid);
        else
            line += "annullato il #" + std::to_string(entry.undid);
        line += ": di nuovo " + record + "  da utente " + user;
        break;
    case HistoryKind::Reset:
        line += "azzerato il record  da utente " + user;
        break;
    }
    // An undo's line already tells which record came back, so the replaced one is left out.
    if (entry.kind != HistoryKind::Undo) {
        const std::string before =
            entry.before.score.empty() && entry.before.name.empty()
                ? std::string("nessun record")
                : shown(entry.before.score) + " punti, " + shown(entry.before.name);
        line += "  (prima: " + before + ')';
    }
    return line;
}

} // namespace quinzetta
