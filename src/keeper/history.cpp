// SPDX-License-Identifier: MIT
#include "keeper/history.h"

#include <charconv>
#include <ctime>
#include <pwd.h>

namespace quinzetta {

namespace {

// Fields are separated by tabs, and a line ends with a line feed: within a field, those, the
// other control characters and '%' are written as %XX.
std::string escaped(std::string_view text) {
    // The limit counts bytes of the original text, before escaping, so the result can be up to
    // three times as long. A tab becomes "%09" and '%' becomes "%25", which lets unescaped() tell
    // an escape from a real percent sign.
    std::string out;
    for (const char c : text.substr(0, kHistoryFieldLimit)) {
        // Where char is signed, the bytes of accented letters are negative and would pass the test
        // for control characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // Two characters must follow the percent sign: in "%4", i + 2 is 2, equal to the size, so
        // the text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        // from_chars() stops at the first character that is not a hex digit, so the end is checked
        // too: "%4G" reads only the 4 and is refused.
        auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (error != std::errc() || end != text.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// Accepts a number only when it fills the whole field: "-1" passes, while an empty field, "12x"
// and a value too large for long long give nothing.
std::optional<long long> number(std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty fields are kept, so positions stay fixed: a line with ten tabs gives eleven fields. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

std::optional<HistoryEntry> parseLine(std::string_view line) {
    const std::vector<std::string_view> fields = fieldsOf(line);
    // Checked before any indexing: the code below reads fields up to index 10 and the first
    // character of the kind.
    if (fields.size() != 11 || fields[2].size() != 1)
        return std::nullopt;
    HistoryEntry entry;
    const auto n = number(fields[0]), time = number(fields[1]), user = number(fields[7]),
               elapsed = number(fields[8]), undid = number(fields[9]);
    const auto score = unescaped(fields[3]), name = unescaped(fields[4]),
               beforeScore = unescaped(fields[5]), beforeName = unescaped(fields[6]);
    const char kind = fields[2][0];
    // One bad field rejects the whole line. The final "." shows that the last number was written
    // in full, since a shortened number would still parse. The kind is compared with the known
    // letters before it is cast to the enum.
    if (!n || !time || !user || !elapsed || !undid || !score || !name || !beforeScore ||
        !beforeName || fields[10] != "." ||
        (kind != char(HistoryKind::Save) && kind != char(HistoryKind::Undo) &&
         kind != char(HistoryKind::Reset)))
        return std::nullopt;
    entry.number = *n;
    entry.time = *time;
    entry.kind = HistoryKind(kind);
    entry.record = {*score, *name};
    entry.before = {*beforeScore, *beforeName};
    entry.user = *user;
    entry.elapsedMs = *elapsed;
    entry.undid = *undid;
    return entry;
}

} // namespace

// Makes stored text fit for one line of output: trailing line ends go, and control characters
// inside become blanks, so "Luca\r\n" gives "Luca".
std::string shown(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string out;
    for (const char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    return out;
}

// The order of fields must match the indexes in parseLine(). Texts go through escaped(), so a tab
// or line feed in a name cannot add a field or a line.
std::string historyLine(const HistoryEntry& entry) {
    std::string line = std::to_string(entry.number) + '\t' + std::to_string(entry.time) + '\t' +
                       char(entry.kind) + '\t';
    line += escaped(entry.record.score) + '\t' + escaped(entry.record.name) + '\t';
    line += escaped(entry.before.score) + '\t' + escaped(entry.before.name) + '\t';
    line += std::to_string(entry.user) + '\t' + std::to_string(entry.elapsedMs) + '\t' +
            std::to_string(entry.undid) + "\t.\n";
    return line;
}

std::vector<HistoryEntry> parseHistory(std::string_view text) {
    std::vector<HistoryEntry> entries;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break; // cut short
        // A line that does not parse is skipped and reading goes on, so one damaged entry does not
        // hide the later ones. Entries keep the order of the text.
        if (std::optional<HistoryEntry> entry = parseLine(text.substr(0, end)))
            entries.push_back(std::move(*entry));
        text.remove_prefix(end + 1);
    }
    return entries;
}

// One line for a person to read. taken changes the wording of a Save only; the other kinds ignore
// it.
std::string describe(const HistoryEntry& entry, SaveTaken taken) {
    // Stays "?" when the time cannot be converted to local time.
    char when[32] = "?";
    const std::time_t time = entry.time;
    std::tm local{};
    if (localtime_r(&time, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::string user = std::to_string(entry.user);
    // A negative user is not looked up, and one without an account is shown by number alone. The
    // name is copied at once because getpwuid() may reuse its storage.
    if (const passwd* account = entry.user >= 0 ? getpwuid(uid_t(entry.user)) : nullptr)
        user += std::string(" (") + account->pw_name + ')';
    std::string line = '#' + std::to_string(entry.number) + "  " + when + "  ";
    // "No record" needs both texts empty; a score or a name alone is still shown.
    const std::string record =
        entry.record.score.empty() && entry.record.name.empty()
            ? std::string("nessun record")
            : shown(entry.record.score) + " punti, " + shown(entry.record.name);
    switch (entry.kind) {
    case HistoryKind::Save:
        // The division drops the fraction: 61999 ms is shown as 61 s.
        line += std::string(taken == SaveTaken::TooFast     ? "rifiutato (troppo veloce) "
                            : taken == SaveTaken::NotBetter ? "non migliore, non salvato "
                                                            : "salvato ") +
                record + "  utente " + user + ", partita di " +
                std::to_string(entry.elapsedMs / 1000) + " s";
        break;
    case HistoryKind::Undo:
        line += "annullato il #" + std::to_string(entry.undid) + ": di nuovo " + record +
                "  da utente " + user;
        break;
    case HistoryKind::Reset:
        line += "azzerato il record  da utente " + user;
        break;
    }
    // An Undo already names the entry it cancels and the record that is back, so the previous
    // record is added only for the other kinds.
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
