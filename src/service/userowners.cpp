// SPDX-License-Identifier: MIT
#include "service/userowners.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quinzetta {

namespace {

std::optional<long long> number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

// A file larger than this is not a ranges file the system made.
constexpr size_t kRangesLimit = 1 << 20;

// Which file a path names and when it last changed; empty when there is none.
std::string identityOf(const struct stat& info) {
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + ':' +
           std::to_string(info.st_size);
}

std::string identityOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? identityOf(info) : std::string();
}

// The file's contents, and its identity; nothing for what is not a regular file of a
// reasonable size.
std::string readFile(const std::string& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kRangesLimit) {
        ::close(fd);
        return {};
    }
    text.resize(size_t(info.st_size));
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    text.resize(got);
    return identityOf(info);
}

} // namespace

std::vector<OwnedRange>
parseRanges(std::string_view text,
            const std::function<std::optional<long long>(std::string_view login)>& idOf) {
    std::vector<OwnedRange> ranges;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view who = line.substr(0, first);
        const std::optional<long long> start = number(line.substr(first + 1, second - first - 1));
        const std::optional<long long> count = number(line.substr(second + 1));
        if (who.empty() || !start || !count || *count == 0)
            continue;
        std::optional<long long> owner = number(who);
        if (!owner)
            owner = idOf(who);
        if (owner)
            ranges.push_back({*start, *count, *owner});
    }
    return ranges;
}

UserOwners::Accounts UserOwners::Accounts::system() {
    return {
        [](long long uid) {
            passwd entry{};
            passwd* found = nullptr;
            char buffer[4096];
            return getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) == 0 && found;
        },
        [](std::string_view login) -> std::optional<long long> {
            const std::string name(login);
            passwd entry{};
            passwd* found = nullptr;
            char buffer[4096];
            if (getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
                return std::nullopt;
            return found->pw_uid;
        },
    };
}

UserOwners::UserOwners(std::string rangesFile, Accounts accounts)
    : rangesFile_(std::move(rangesFile))
    , accounts_(std::move(accounts)) {
    readRanges();
}

void UserOwners::readRanges() {
    std::string text;
    seen_ = readFile(rangesFile_, text);
    ranges_ = parseRanges(text, accounts_.idOf);
    known_.clear();
}

void UserOwners::refresh(long long nowMs) {
    constexpr long long kLookEveryMs = 1000;
    if (lastLookMs_ >= 0 && nowMs - lastLookMs_ < kLookEveryMs)
        return;
    lastLookMs_ = nowMs;
    if (identityOf(rangesFile_) != seen_)
        readRanges();
}

long long UserOwners::ownerOf(long long uid) {
    // Bounded, so that no run of new IDs grows it without end; accounts come and go too.
    constexpr size_t kKnownLimit = 4096;
    if (const auto found = known_.find(uid); found != known_.end())
        return found->second;
    // An account is its own, first: a directory's IDs may lie in a local user's range (SSSD
    // maps Active Directory's from 200000, Debian gives ranges from 100000).
    long long owner = accounts_.exists(uid) ? uid : kNobody;
    for (const OwnedRange& range : ranges_) {
        if (owner != kNobody)
            break;
        if (uid >= range.first && uid - range.first < range.count)
            owner = range.owner;
    }
    if (known_.size() >= kKnownLimit)
        known_.clear();
    known_.emplace(uid, owner);
    return owner;
}

} // namespace quinzetta
