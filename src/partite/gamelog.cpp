// SPDX-License-Identifier: MIT
#include "partite/gamelog.h"

#include "records/fields.h"
#include "records/history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quinzetta {

namespace {

// Keeps an append-only file of games: begin(), answer() and end() put lines into buffer_, and
// flush() appends them to the file. Once the file has grown enough, flush() calls compact(), which
// like forget() hands rewrite() a way to choose the ids that go; rewrite() copies the other lines
// to a new file and renames it over the old one. Writers take a shared flock and rewrite() an
// exclusive one, both through lockNamed(), so that no append lands in a file about to be replaced.
// The summary is built by summarize() from the file plus buffer_, then fed by the same calls that
// fill buffer_.
constexpr const char* kNewFile = "partite.log.new";
// The longest file read back at once (--games, and a school's games not yet delivered):
// every user's bound many times over.
constexpr size_t kReadLimit = size_t(1) << 30;
// What a compaction reads or writes at a time, and the longest line it takes for one (the
// keeper writes none this long: such a line is skipped).
constexpr size_t kPiece = 64 * 1024;

// Leaves value at 0 when text is no number, so a caller must go by the result: a field that truly
// reads 0 gives the same value.
bool number(std::string_view text, long long& value) {
    const std::optional<long long> found = fieldNumber(text);
    value = found.value_or(0);
    return found.has_value();
}

// A field that cannot be unescaped reads as empty; the rest of its line still counts.
std::string unescaped(std::string_view text) {
    return unescapedField(text).value_or(std::string());
}

// Calls each(line, its fields) for every whole line of text, line end included in line.
template <typename Each> void eachLine(std::string_view text, const Each& each) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // What follows the last line end is dropped, so "A\t1\nB" gives one call, for "A\t1\n".
        if (end == std::string_view::npos)
            return; // cut short by a crash: not a line
        const std::string_view line = text.substr(0, end + 1);
        text.remove_prefix(end + 1);
        each(line, fieldsOf(line.substr(0, end)));
    }
}

// The same for every whole line of the file fd, from its start, read a piece at a time; false
// when it cannot be read.
template <typename Each> bool eachLineOf(int fd, const Each& each) {
    // Between reads this holds the start of a line whose end has not been read yet. The views
    // given to each point into it, so they last for that one call: whatever must be kept has to be
    // copied.
    std::string piece; // what was read, from the start of a line
    std::vector<char> buffer(kPiece);
    off_t at = 0;
    bool skipping = false; // the rest of a line too long to be one
    for (;;) {
        // Reads at its own offset and leaves the descriptor's alone, so rewrite() can go through
        // the same descriptor twice, each time from the start.
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true; // a last line without its end was cut short by a crash: not a line
        at += n;
        piece.append(buffer.data(), size_t(n));
        size_t start = 0;
        for (size_t end = 0; (end = piece.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // This line end closes an overlong line: its tail is dropped with it, and the next
            // line is read as usual.
            if (std::exchange(skipping, false))
                continue;
            const std::string_view line(piece.data() + start, end + 1 - start);
            each(line, fieldsOf(line.substr(0, line.size() - 1)));
        }
        piece.erase(0, start);
        // Still no line end after more than kPiece bytes: the beginning is thrown away and the
        // rest skipped up to the next line end, so memory stays bounded even on a damaged file.
        if (piece.size() > kPiece) {
            piece.clear();
            skipping = true;
        }
    }
}

} // namespace

std::string csvField(std::string_view text) {
    std::string field(text);
    // The first character alone decides: "-3" gets the joiner before it, "3-1" stays as it is.
    // This comes before the quoting, so a field that starts with a Tab gets both the joiner and
    // the quotes.
    if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos)
        field.insert(0, "\u2060");
    if (field.find_first_of(",;\t\"\n\r") == std::string::npos)
        return field;
    // Quotes inside are doubled: a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

void traceForgetting(long long user, std::string_view what, long long games) {
    const std::string line = localTime(std::time(nullptr)) + ": user " + std::to_string(user) +
                             " (" + loginOf(user) + ") forgot " + std::to_string(games) +
                             " games (" + std::string(what) + ")";
    openlog("quinzetta-keeper", LOG_PID, LOG_USER);
    // The line goes in as an argument of "%s", not as the format, so a percent sign in a login or
    // in what is printed as it stands.
    syslog(LOG_NOTICE, "%s", line.c_str());
    closelog();
}

// A failure is kept in problem_ instead of thrown; flush(), rewrite() and summarize() then return
// it without touching the file. A folder that exists already is no failure, but a symbolic link in
// its place is refused.
GameLog::GameLog(const std::string& recordsFolder, bool mayCreate, FileOps& ops)
    : folder_(recordsFolder + '/' + kFolder)
    , ops_(&ops) {
    if (mayCreate && mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        problem_ = errorFor(errno);
        return;
    }
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0) {
        problem_ = errorFor(errno);
        return;
    }
    if (RecordError error = reopenIfReplaced()) {
        problem_ = error;
        return;
    }
    // Growth is counted from the size found at opening, so a large file is not compacted merely
    // because the service started again.
    struct stat info {};
    if (fstat(fd_, &info) == 0)
        sizeAfterCompaction_ = size_t(info.st_size);
}

// Lines still in buffer_ are not written here: flush() has to come first.
GameLog::~GameLog() {
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

// A rewrite renames a new file over the old one, and a descriptor opened earlier still leads to
// the old one. Inode and device of the open file are therefore compared with those of the name;
// when they differ, or the name is gone, the file is opened anew. Closing the old descriptor also
// gives up a lock held through it.
RecordError GameLog::reopenIfReplaced() {
    struct stat held {};
    struct stat named {};
    if (fd_ >= 0 && fstat(fd_, &held) == 0 &&
        fstatat(folderFd_, kFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        return {};
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = openat(folderFd_, kFile, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return errorFor(errno);
    struct stat info {};
    // Anything but a regular file, a device or a pipe for instance, is refused, and fd_ goes back
    // to -1 so that the next call tries again.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return {RecordProblem::NotAFile, 0};
    }
    return {};
}

// The summary is told at once only if it is built already; otherwise summarize() finds this line
// later, in the file or in buffer_. It gets the id in its escaped form, as summarize() passes it,
// so that both ways lead to the same game.
void GameLog::begin(std::string_view id, long long started, long long user, std::string_view login,
                    std::string_view name) {
    const std::string field = escapedField(id);
    if (summarized_)
        summary_.begin(field, name, login, started);
    buffer_ += "G\t" + field + '\t' + std::to_string(started) + '\t' + std::to_string(user) + '\t' +
               escapedField(login) + '\t' + escapedField(name) + '\n';
}

// The typed text is cut to kTypedLimit bytes before it is escaped: cutting afterwards could split
// an escape in two.
void GameLog::answer(std::string_view id, const GameAnswer& answer) {
    const std::string field = escapedField(id);
    buffer_ += "A\t" + field + '\t' + std::to_string(answer.atMs) + '\t' +
               std::to_string(answer.factor) + '\t' + (answer.right ? '1' : '0') + '\t' +
               std::to_string(answer.answerMs) + '\t' +
               escapedField(std::string_view(answer.typed).substr(0, kTypedLimit)) + '\n';
    if (summarized_)
        summary_.answer(field, answer.factor, answer.right, answer.atMs, answer.answerMs);
}

// Right, wrong and score go to the file alone; the summary keeps its own counts from the answers.
void GameLog::end(std::string_view id, long long ended, GameEnd how, int right, int wrong,
                  int score) {
    const std::string field = escapedField(id);
    buffer_ += "E\t" + field + '\t' + std::to_string(ended) + '\t' + char(how) + '\t' +
               std::to_string(right) + '\t' + std::to_string(wrong) + '\t' + std::to_string(score) +
               '\n';
    if (summarized_)
        summary_.end(field, ended, char(how));
}

// A sliding hour for each user, not a clock hour. With perHour 2 and games begun at 0 and 1000 ms,
// a third is refused at 3599999 and taken at 3600000, when the first drops out. A refused game is
// not counted, and a perHour of 0 or less refuses every one.
bool GameLog::mayBegin(long long user, long long nowMs, int perHour) {
    std::deque<long long>& begun = begun_[user];
    while (!begun.empty() && begun.front() <= nowMs - 3600 * 1000LL)
        begun.pop_front();
    if (begun.size() >= size_t(std::max(perHour, 0)))
        return false;
    begun.push_back(nowMs);
    return true;
}

RecordError GameLog::flush(long long now) {
    if (problem_ || buffer_.empty())
        return problem_;
    // Shared, so that several writers may append at once while a rewrite, which locks exclusively,
    // waits for them or they for it.
    if (RecordError error = lockNamed(LOCK_SH))
        return error;
    struct stat info {};
    fstat(fd_, &info);
    // A line a failed write left unfinished (a full disk) is ended first, so that it spoils
    // none of these: it reads as no fact, and they read whole.
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd_, &last, 1, info.st_size - 1) == 1 && last != '\n')
        buffer_.insert(buffer_.begin(), '\n');
    size_t done = 0;
    RecordError error;
    while (done < buffer_.size()) {
        // Appended whatever the offset says: the file is opened to append.
        const ssize_t n =
            ops_->pwrite(fd_, buffer_.data() + done, buffer_.size() - done, info.st_size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is taken as an I/O error, or the loop could go round for ever.
        if (n <= 0) {
            error = errorFor(n < 0 ? errno : EIO);
            // A line cut short is ended here, so that it spoils no line after it.
            if (done > 0 && buffer_[done - 1] != '\n')
                ops_->pwrite(fd_, "\n", 1, info.st_size);
            break;
        }
        done += size_t(n);
    }
    if (!error && ops_->fsync(fd_) != 0)
        error = errorFor(errno);
    flock(fd_, LOCK_UN);
    // It must also be empty before compact() runs: a rewrite may build the summary again from the
    // file and then buffer_, and lines in both would count twice.
    buffer_.clear(); // what could not be written is not kept for ever in memory
    if (error)
        return error;
    // After a compaction to 10 MiB the next comes past 15 MiB; after one to 1 MiB, past 2 MiB,
    // since half the size is less than kCompactSlack there.
    if (size_t(info.st_size) + done >
        sizeAfterCompaction_ + std::max(kCompactSlack, sizeAfterCompaction_ / 2))
        return compact(now);
    return {};
}

// On success the caller holds the lock and must release it with LOCK_UN on fd_.
RecordError GameLog::lockNamed(int operation) {
    // Another keeper may have compacted the file since: the one named now is locked.
    for (;;) {
        if (RecordError error = reopenIfReplaced())
            return error;
        if (flock(fd_, operation) != 0 && errno != EINTR)
            return errorFor(errno);
        // While this call waited for the lock, a rewrite may have put a new file under the name.
        // The lock would then be on the old file, where appended lines are lost, so the name is
        // looked up once more under the lock and the loop starts over if it differs.
        struct stat held {};
        struct stat named {};
        if (fstat(fd_, &held) == 0 && fstatat(folderFd_, kFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_ino == named.st_ino)
            return {};
        flock(fd_, LOCK_UN);
    }
}

RecordError GameLog::compact(long long now) {
    const RecordError error = rewrite([now](int fd, Ids& going) {
        // What is gathered on each id in one pass: the facts of its first G line and the bytes of
        // all its lines. The lines themselves are not kept, so memory grows with the number of
        // games and not with the size of the file.
        struct Seen {
            long long started = 0;
            long long user = -1;
            size_t bytes = 0;
            bool began = false;
        };
        std::map<std::string, Seen, std::less<>> seen;
        const bool read =
            eachLineOf(fd, [&](std::string_view line, const std::vector<std::string_view>& field) {
                if (field.size() < 2)
                    return;
                auto found = seen.find(field[1]);
                if (found == seen.end())
                    found = seen.emplace(std::string(field[1]), Seen{}).first;
                Seen& game = found->second;
                long long started = 0;
                long long user = 0;
                // The first well-formed G line of an id counts; a second changes neither its user
                // nor its start, though its bytes are added.
                if (field[0] == "G" && field.size() == 6 && number(field[2], started) &&
                    number(field[3], user) && !game.began) {
                    game.began = true;
                    game.started = started;
                    game.user = user;
                }
                game.bytes += line.size();
            });
        if (!read)
            return false;
        // Each user's games, newest first, while they fit in the user's bound; the rest go, as
        // do those older than the days kept, and lines of no game begun.
        std::map<long long, std::vector<std::pair<long long, const std::string*>>> byUser;
        const long long oldest = now - kKeptDays * 24 * 3600;
        // byUser points at the ids inside seen, so seen must not lose entries until the sorting
        // and choosing below are done.
        for (const auto& [id, game] : seen) {
            if (game.began && game.started >= oldest)
                byUser[game.user].emplace_back(game.started, &id);
            else
                going.insert(id);
        }
        for (auto& [user, games] : byUser) {
            // Games begun in the same second are ordered by id, so the choice does not depend on
            // the order of lines.
            std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first > b.first : *a.second > *b.second;
            });
            size_t bytes = 0;
            for (const auto& [started, id] : games) {
                bytes += seen.find(*id)->second.bytes;
                // The sum runs on past the bound, so everything older than the first game that
                // does not fit goes too. With games of 3, 2 and 0.5 MiB, newest first, the sums
                // are 3, 5 and 5.5: the first stays, and the small one goes although it would fit
                // alone.
                if (bytes > kUserBytes)
                    going.insert(*id);
            }
        }
        return true;
    });
    // What the compaction took, its map of every game, goes back to the system: a service that
    // keeps games for years holds no more memory for them.
    malloc_trim(0);
    return error;
}

// Works from G lines alone, so the game handed to the pick has no answers and no result, and its
// end equals its start. An id is chosen once however many lines it has.
RecordError GameLog::forget(const Pick& forget, size_t& forgotten, bool dryRun) {
    forgotten = 0;
    return rewrite([&](int fd, Ids& going) {
        const bool read =
            eachLineOf(fd, [&](std::string_view, const std::vector<std::string_view>& field) {
                long long started = 0;
                long long user = 0;
                if (field.size() != 6 || field[0] != "G" || !number(field[2], started) ||
                    !number(field[3], user))
                    return;
                KeptGame begun;
                begun.id = unescaped(field[1]);
                begun.started = begun.ended = started;
                begun.user = user;
                begun.login = unescaped(field[4]);
                begun.name = unescaped(field[5]);
                // The id goes in as the file writes it, still escaped, because rewrite() compares
                // it with the raw field.
                if (forget(begun))
                    going.emplace(field[1]);
            });
        // Set before anything is rewritten, so the count stands for games gone only if the call
        // returns no error. A dry run then empties the set, and rewrite() ends without writing.
        forgotten = going.size();
        if (dryRun)
            going.clear();
        return read;
    });
}

// Holds the exclusive lock from choosing to renaming, so no line can be appended between the two
// passes and be missing from the new file.
RecordError GameLog::rewrite(const std::function<bool(int fd, Ids& going)>& choose) {
    if (problem_)
        return problem_;
    if (RecordError error = lockNamed(LOCK_EX))
        return error;
    struct stat held {};
    fstat(fd_, &held);
    Ids going;
    if (!choose(fd_, going)) {
        // Taken before the unlocking, which may change errno.
        const int error = errno ? errno : EIO;
        flock(fd_, LOCK_UN);
        return errorFor(error);
    }
    if (going.empty()) {
        flock(fd_, LOCK_UN);
        // Remembered although nothing was written, or each later flush() would read the whole file
        // again to find nothing to drop.
        sizeAfterCompaction_ = size_t(held.st_size);
        return {};
    }
    // A run that was killed may have left this file behind, and O_EXCL below would fail on it.
    unlinkat(folderFd_, kNewFile, 0);
    const int fd =
        openat(folderFd_, kNewFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    RecordError error = fd < 0 ? errorFor(errno) : RecordError{};
    // The keeper's own file, even when root rewrites it.
    if (!error && geteuid() == 0 && fchown(fd, held.st_uid, held.st_gid) != 0)
        error = errorFor(errno);
    std::string out;
    size_t written = 0;
    // The first error sticks: later calls write nothing but still empty out, so it does not grow
    // while the rest of the file is read.
    const auto writeOut = [&] {
        for (size_t done = 0; !error && done < out.size();) {
            const ssize_t n =
                ops_->pwrite(fd, out.data() + done, out.size() - done, off_t(written + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error = errorFor(n < 0 ? errno : EIO);
            else
                done += size_t(n);
        }
        written += out.size();
        out.clear();
    };
    if (!error &&
        !eachLineOf(fd_, [&](std::string_view line, const std::vector<std::string_view>& field) {
            // Lines with fewer than two fields belong to no game and are left out here as well,
            // among them the empty or broken ones a failed write left.
            if (field.size() < 2 || going.contains(field[1]))
                return;
            out += line;
            if (out.size() >= kPiece)
                writeOut();
        }))
        error = errorFor(errno ? errno : EIO);
    writeOut();
    // Flushed before the renaming; otherwise a power cut could leave the name on a file whose
    // contents never reached the disk.
    if (!error && ops_->fsync(fd) != 0)
        error = errorFor(errno);
    if (!error && ops_->renameat(folderFd_, kNewFile, folderFd_, kFile) != 0)
        error = errorFor(errno);
    if (fd >= 0)
        ::close(fd);
    // The old file still has its name and all its lines, so a failed rewrite loses nothing.
    if (error) {
        unlinkat(folderFd_, kNewFile, 0);
        flock(fd_, LOCK_UN);
        return error;
    }
    // In place: the old file is gone, whatever the folder's flush says of when.
    ops_->fsync(folderFd_);
    // This lock is on the old file. Whoever waits for it now gets it, sees in lockNamed() that the
    // name leads elsewhere, and opens the new one.
    flock(fd_, LOCK_UN);
    sizeAfterCompaction_ = written;
    const RecordError reopened = reopenIfReplaced();
    if (!reopened && summarized_)
        summarize(); // without the games gone
    return reopened;
}

// When the flush or the reading fails, the summary returned is empty and summarized_ stays false,
// so the next call tries again.
const GameSummary& GameLog::summary(long long now) {
    if (!summarized_ && !flush(now) && !summarized_)
        summarize();
    return summary_;
}

// Starts from nothing each time. A line with a wrong number of fields or a bad number is passed
// over, and the others still count.
RecordError GameLog::summarize() {
    summary_.clear();
    summarized_ = false;
    if (problem_)
        return problem_;
    if (RecordError error = lockNamed(LOCK_SH))
        return error;
    const auto each = [this](std::string_view, const std::vector<std::string_view>& field) {
        long long a = 0;
        long long b = 0;
        long long c = 0;
        if (field.size() == 6 && field[0] == "G" && number(field[2], a))
            summary_.begin(field[1], unescaped(field[5]), unescaped(field[4]), a);
        else if (field.size() == 7 && field[0] == "A" && number(field[2], a) &&
                 number(field[3], b) && (field[4] == "0" || field[4] == "1") && number(field[5], c))
            summary_.answer(field[1], int(b), field[4] == "1", a, c);
        else if (field.size() == 7 && field[0] == "E" && number(field[2], a) &&
                 field[3].size() == 1 && isGameEnd(field[3][0]))
            summary_.end(field[1], a, field[3][0]);
    };
    const bool read = eachLineOf(fd_, each);
    const int error = errno;
    flock(fd_, LOCK_UN);
    // After the file, because answers waiting here may belong to games whose G line is already
    // written.
    eachLine(buffer_, each); // and what is still to be written
    if (!read) {
        summary_.clear();
        return errorFor(error ? error : EIO);
    }
    summarized_ = true;
    return {};
}

// Reads what is in the file; lines still in buffer_ appear after a flush(). An empty result can
// also mean that the file could not be read.
std::vector<KeptGame> GameLog::games() const {
    std::string text;
    if (fd_ < 0)
        return {};
    flock(fd_, LOCK_SH);
    const bool read = readAll(fd_, kReadLimit, text);
    flock(fd_, LOCK_UN);
    return read ? parse(text) : std::vector<KeptGame>{};
}

std::vector<KeptGame> GameLog::parse(std::string_view text) {
    std::vector<KeptGame> games;
    // Positions, not pointers: games moves its elements as it grows.
    std::map<std::string, size_t, std::less<>> index;
    eachLine(text, [&](std::string_view, const std::vector<std::string_view>& field) {
        if (field.size() < 2)
            return;
        const std::string id = unescaped(field[1]);
        long long a = 0;
        long long b = 0;
        long long c = 0;
        long long d = 0;
        if (field[0] == "G" && field.size() == 6 && number(field[2], a) && number(field[3], b) &&
            !index.contains(id)) {
            KeptGame game;
            game.id = id;
            game.started = game.ended = a;
            game.open = true;
            game.user = b;
            game.login = unescaped(field[4]);
            game.name = unescaped(field[5]);
            index[id] = games.size();
            games.push_back(std::move(game));
            return;
        }
        // Lines of an id with no G line before them are dropped. A second G line of a known id
        // gets here too and, being neither A nor E, changes nothing.
        const auto found = index.find(id);
        if (found == index.end())
            return;
        KeptGame& game = games[found->second];
        if (field[0] == "A" && field.size() == 7 && number(field[2], a) && number(field[3], b) &&
            (field[4] == "0" || field[4] == "1") && number(field[5], c)) {
            GameAnswer answer;
            answer.atMs = a;
            answer.factor = int(b);
            answer.right = field[4] == "1";
            answer.answerMs = c;
            answer.typed = unescaped(field[6]);
            game.answers.push_back(std::move(answer));
            // Started at 1000 with an answer at 61500 ms, the game ends at 1061, until an E line
            // says otherwise.
            if (game.how == GameEnd::Gone)
                game.ended = game.started + a / 1000; // so far, its last answer
            return;
        }
        if (field[0] == "E" && field.size() == 7 && number(field[2], a) && field[3].size() == 1 &&
            isGameEnd(field[3][0]) && number(field[4], b) && number(field[5], c) &&
            number(field[6], d)) {
            game.ended = a;
            game.how = GameEnd(field[3][0]);
            game.open = false;
            game.right = int(b);
            game.wrong = int(c);
            game.score = int(d);
        }
    });
    // A game gone without a word counts what it answered.
    for (KeptGame& game : games) {
        // Covers games without an E line and those whose E line says Gone. With three answers, two
        // of them right, the game gets right 2, wrong 1 and score 2, in place of what an E line
        // gave.
        if (game.how != GameEnd::Gone)
            continue;
        game.right = int(std::count_if(game.answers.begin(), game.answers.end(),
                                       [](const GameAnswer& each) { return each.right; }));
        game.wrong = int(game.answers.size()) - game.right;
        game.score = game.right;
    }
    return games;
}

} // namespace quinzetta
