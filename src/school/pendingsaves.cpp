// SPDX-License-Identifier: MIT
#include "school/pendingsaves.h"

#include "records/fileops.h"
#include "records/recordfiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quinzetta {

namespace {

// Keeps saves and the last known record as small files in one folder, reached through a descriptor
// the constructor opens once. No list is held in memory: names() reads the folder afresh, and
// all() decodes what it finds. keep() measures a new save against those, lets add() give it an id
// and write it through writeWhole(), then removes the ones it displaces. A folder that could not
// be opened stays in problem_: writing and removing return it, while reading finds nothing.
constexpr char kSuffix[] = ".save";
// Has no ".save" at its end, so names() passes it over and it is not taken for a save.
constexpr char kLastKnownFile[] = "school-record";
constexpr size_t kSmallFile = 8192;

// The whole text must be one number: "12x" and an empty line are refused, "-1" is accepted.
bool number(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The next line of text, taken off it.
std::string_view line(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view first = text.substr(0, end);
    // Without a line break the rest of the text is the line, and nothing is left for the next
    // call.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return first;
}

} // namespace

PendingSaves::PendingSaves(const std::string& folder, FileOps& ops)
    : ops_(&ops) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem_ = errorFor(errno);
        return;
    }
    // Later calls name files relative to this descriptor. O_NOFOLLOW refuses a symbolic link put
    // in the folder's place.
    folderFd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0)
        problem_ = errorFor(errno);
}

PendingSaves::~PendingSaves() {
    if (folderFd_ >= 0)
        close(folderFd_);
}

// A kept save is a few lines: its format's mark, the id, the kind, the score, the user, their
// login, the game's time, when it was played, then the name to the end. Saves kept before
// logins and play times have no mark and start with the id.
namespace {
constexpr std::string_view kFormat2 = "quinzetta-save 2";
}

std::string PendingSaves::encode(const PendingSave& save) {
    // Fields are written as they are, with nothing escaped, so a line break within the id, kind or
    // login would shift all that follows.
    return std::string(kFormat2) + '\n' + save.id + '\n' + save.kind + '\n' +
           std::to_string(save.score) + '\n' + std::to_string(save.user) + '\n' + save.login +
           '\n' + std::to_string(save.elapsedMs) + '\n' + std::to_string(save.playedAt) + '\n' +
           save.name + '\n';
}

std::optional<PendingSave> PendingSaves::decode(std::string_view text) {
    PendingSave save;
    std::string_view first = line(text);
    const bool format2 = first == kFormat2;
    // In the older format the line already taken is the id; login and playedAt then keep their
    // defaults, empty and -1.
    save.id = format2 ? line(text) : first;
    save.kind = line(text);
    long long score = 0;
    if (!number(line(text), score) || !number(line(text), save.user))
        return std::nullopt;
    if (format2)
        save.login = line(text);
    // The name must still follow and end in a line break, so a text cut short is refused rather
    // than read as a shorter name.
    if (!number(line(text), save.elapsedMs) || (format2 && !number(line(text), save.playedAt)) ||
        text.empty() || text.back() != '\n')
        return std::nullopt;
    text.remove_suffix(1);
    save.name = text;
    // The score's range is checked while it is still a long long, before it is narrowed to int.
    if (save.id.empty() || (save.kind != "save" && save.kind != "import") || score < 0 ||
        score > RecordFiles::kHighestScore || !RecordFiles::validName(save.name) ||
        save.login.size() > 256)
        return std::nullopt;
    save.score = int(score);
    return save;
}

RecordError PendingSaves::writeWhole(const std::string& name, std::string_view bytes) {
    if (problem_)
        return problem_;
    // This ending keeps a half-written file out of names(), which looks for ".save" at the very
    // end.
    const std::string part = name + ".part";
    unlinkat(folderFd_, part.c_str(), 0); // one a crash left
    const int fd =
        openat(folderFd_, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errorFor(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as EIO instead of looping for
        // ever.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            close(fd);
            unlinkat(folderFd_, part.c_str(), 0);
            return errorFor(error);
        }
        done += size_t(n);
    }
    // Flushed before the rename: otherwise a power loss could leave the final name on a file
    // without its contents. errno is taken at once, before close() can change it.
    const bool flushed = ops_->fsync(fd) == 0;
    int error = flushed ? 0 : errno;
    if (close(fd) != 0 && !error)
        error = errno;
    // The rename replaces a file of that name in one step, which is how setLastKnown() updates its
    // record.
    if (!error && renameat(folderFd_, part.c_str(), folderFd_, name.c_str()) != 0)
        error = errno;
    if (error) {
        unlinkat(folderFd_, part.c_str(), 0);
        return errorFor(error);
    }
    // In place now, whole: what is kept stays kept even when the folder cannot be flushed
    // (a power loss may yet take it, as it may any save that is not yet flushed).
    if (ops_->fsync(folderFd_) != 0)
        std::fprintf(stderr, "quinzetta-keeper: the folder of kept saves cannot be flushed: %s\n",
                     std::strerror(errno));
    return {};
}

std::optional<std::string> PendingSaves::readSmall(const std::string& name) const {
    const int fd = openat(folderFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    const bool read = readAll(fd, kSmallFile, text);
    close(fd);
    if (!read)
        return std::nullopt;
    return text;
}

RecordError PendingSaves::add(PendingSave& save) {
    // Named by the time and a random part: in the order they were made, and never the same
    // on two machines.
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random)
        return errorFor(errno);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since 1970: 1700000000 s and 250000000 ns give 1700000000250, the 13 digits the
    // id has room for.
    long long atMs = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    unsigned long long count = ++added_ % 1000000;
    // After every save kept already, whatever the clock says (the same millisecond, a clock
    // set back): the saves are offered in the order of their ids.
    if (const std::vector<std::string> kept = names(); !kept.empty()) {
        // names() is sorted, so its last entry has the highest id. The fixed widths with leading
        // zeros make the order of the text that of the numbers.
        long long keptMs = 0;
        unsigned long long keptCount = 0;
        if (std::sscanf(kept.back().c_str(), "%13lld-%6llu-", &keptMs, &keptCount) == 2 &&
            (keptMs > atMs || (keptMs == atMs && keptCount >= count))) {
            // With 1700000000250-000007 kept and the clock at 1700000000100, the new id starts
            // 1700000000250-000008.
            atMs = keptMs;
            count = keptCount + 1;
        }
    }
    char id[64];
    std::snprintf(id, sizeof id, "%013lld-%06llu-", atMs, count % 1000000);
    save.id = id;
    for (unsigned char byte : random) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        save.id += hex;
    }
    return writeWhole(save.id + kSuffix, encode(save));
}

// Nothing is removed until the new save is written. When error is set, how still says Kept and
// replaced names saves that are still there, so look at error first.
PendingSaves::Kept PendingSaves::keep(PendingSave& save) {
    Kept kept;
    std::vector<PendingSave> others;
    size_t bytes = encode(save).size();
    for (PendingSave& each : all()) {
        if (each.user == save.user && each.kind == save.kind) {
            // An equal score keeps the older save. A user's "save" and "import" are compared
            // separately, each with its own kind.
            if (each.score >= save.score) {
                kept.how = Keeping::OwnIsBetter;
                kept.own = each.id;
                kept.replaced.clear();
                return kept;
            }
            kept.replaced.push_back(each.id);
            continue;
        }
        bytes += encode(each).size();
        others.push_back(std::move(each));
    }
    // The lowest go first, the newest of them first, while there is no room.
    std::stable_sort(others.begin(), others.end(),
                     [](const PendingSave& a, const PendingSave& b) { return a.score > b.score; });
    // The new save counts too: with 200 others, 201 is over the limit and one must go. With no
    // others left the loop ends, whatever the new one's size.
    while (!others.empty() && (others.size() + 1 > kMostSaves || bytes > kMostBytes)) {
        // The last is the lowest, so when it is not below the new score, no other is either.
        if (others.back().score >= save.score) {
            kept.how = Keeping::NoRoom;
            kept.replaced.clear();
            return kept;
        }
        bytes -= encode(others.back()).size();
        kept.replaced.push_back(others.back().id);
        others.pop_back();
    }
    // The new one in place first: a crash between the two leaves one more, never one less.
    if ((kept.error = add(save)))
        return kept;
    for (const std::string& id : kept.replaced)
        remove(id);
    return kept;
}

std::vector<std::string> PendingSaves::names() const {
    std::vector<std::string> found;
    if (folderFd_ >= 0) {
        // Opened anew because closedir() closes the descriptor it was given, and so that each
        // reading starts at the folder's beginning.
        const int fd = openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr) {
            while (const dirent* entry = readdir(folder)) {
                const std::string_view name(entry->d_name);
                if (name.size() > sizeof kSuffix - 1 && name.ends_with(kSuffix))
                    found.emplace_back(name);
            }
            closedir(folder);
        } else if (fd >= 0) {
            close(fd);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<PendingSave> PendingSaves::all() const {
    std::vector<PendingSave> saves;
    for (const std::string& name : names()) {
        const std::optional<std::string> text = readSmall(name);
        std::optional<PendingSave> save = text ? decode(*text) : std::nullopt;
        // The id must match the file's name, since remove() finds the file by id. A file that
        // fails here is skipped, not deleted.
        if (save && save->id + kSuffix == name)
            saves.push_back(*save);
    }
    return saves;
}

RecordError PendingSaves::remove(const std::string& id) {
    if (problem_)
        return problem_;
    // A save already gone counts as removed, so removing may be repeated.
    if (unlinkat(folderFd_, (id + kSuffix).c_str(), 0) != 0 && errno != ENOENT)
        return errorFor(errno);
    return fsync(folderFd_) == 0 ? RecordError{} : errorFor(errno);
}

// Nothing means no readable record is known; an empty pair means the server was known to have
// none. "120\nAnna\n" comes back as "120\r\n" and "Anna\r\n".
std::optional<StoredPair> PendingSaves::lastKnown() const {
    const std::optional<std::string> text = readSmall(kLastKnownFile);
    if (!text)
        return std::nullopt;
    std::string_view rest(*text);
    const std::string_view score = line(rest);
    if (rest.empty() || rest.back() != '\n')
        return std::nullopt;
    rest.remove_suffix(1);
    if (score.empty())
        return StoredPair{};
    return StoredPair{std::string(score) + "\r\n", std::string(rest) + "\r\n"};
}

RecordError PendingSaves::setLastKnown(const StoredPair& record) {
    const auto bare = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    };
    // An empty record becomes two bare line breaks, which lastKnown() reads as the empty pair.
    return writeWhole(kLastKnownFile, bare(record.score) + '\n' + bare(record.name) + '\n');
}

} // namespace quinzetta
