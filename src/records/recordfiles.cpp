// SPDX-License-Identifier: MIT
#include "records/recordfiles.h"

#include "rules/namerule.h"
#include "rules/recordrule.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quinzetta {

namespace {

// Keeps the record as a pair of files, score and name, with a journal and a history beside them. A
// change takes the exclusive lock on the score file, which stands for all four, rolls back a
// pending journal, and reads the pair and the history. It then writes the old state to the
// journal, writes the files in place, and is complete once the journal is emptied. A read of the
// pair takes the shared lock if it can and shows the journal's old pair while one is pending.
std::string pathIn(const std::string& folder, const char* name) {
    return folder + '/' + name;
}

// For a file opened read-only, fd is valid, writable is false and error tells why. The struct does
// not close fd; whoever receives it must.
struct Opened {
    int fd = -1;
    bool writable = false;
    RecordError error;
};

// Opens one file without following links and accepts only a regular file with one name. A
// FIFO opened non-blocking is refused by the check instead of hanging the open.
Opened openOne(const std::string& folder, const char* name, bool mayCreate) {
    const std::string path = pathIn(folder, name);
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Opened result;
    int fd = -1;
    if (mayCreate) {
        // O_EXCL makes this succeed only for a file created here, so the mode is set on new files
        // and never on one that already existed.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0660);
        if (fd >= 0)
            fchmod(fd, 0660); // whatever the umask
    }
    if (fd < 0 && (!mayCreate || errno == EEXIST))
        fd = ::open(path.c_str(), O_RDWR | kFlags);
    // Taken before the read-only attempt below, which may set fd again but must not make the file
    // count as writable.
    result.writable = fd >= 0;
    if (fd < 0) {
        const int error = errno;
        result.error = errorFor(error);
        if (error == ENOENT) {
            struct stat info {};
            const bool folderThere = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            result.error = {folderThere ? RecordProblem::FileMissing : RecordProblem::FolderMissing,
                            error};
        }
        // Without the right to write, the stored record may still be shown.
        if (error == EACCES || error == EPERM || error == EROFS)
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
    }
    if (fd >= 0) {
        struct stat info {};
        // The check is made on the open descriptor, not the path, so it speaks of the very file
        // that will be used. A link count of 2 means a second name, 0 a deleted file.
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
            ::close(fd);
            fd = -1;
            result.writable = false;
            result.error = {RecordProblem::NotAFile, 0};
        } else {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    result.fd = fd;
    return result;
}

// A file every save writes beside the pair: its descriptor, or -1 with why it cannot be used.
int openCompanion(const std::string& folder, const char* name, bool mayCreate,
                  RecordProblem unusable, RecordError& problem) {
    const Opened opened = openOne(folder, name, mayCreate);
    if (opened.writable)
        return opened.fd;
    // A companion that can only be read is of no use to a save, so it is closed and counts as
    // unusable.
    if (opened.fd >= 0)
        ::close(opened.fd);
    problem = {unusable, opened.error.error};
    return -1;
}

// The file held by fd is still the one named path, with that one name.
bool stillInPlace(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return fstat(fd, &held) == 0 && held.st_nlink == 1 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The longest journal: the pair it keeps and, when a save shortens the history, the history.
const size_t kJournalLimit = journalLimit(RecordFiles::kKeepLimit, kHistoryLimit);

} // namespace

long long monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

RecordFiles RecordFiles::open(const std::string& folder, bool mayCreate, FileOps& ops,
                              int lockWaitMs) {
    RecordFiles files;
    files.folder_ = folder;
    files.ops_ = &ops;
    files.lockWaitMs_ = lockWaitMs;
    // Both are opened even if the first fails, so that read can still show the one that opened.
    const Opened score = openOne(folder, kScoreFile, mayCreate);
    const Opened name = openOne(folder, kNameFile, mayCreate);
    files.scoreFd_ = score.fd;
    files.nameFd_ = name.fd;
    files.keepProblem_ = {};
    if (!score.writable || !name.writable) {
        files.keepProblem_ = score.error ? score.error : name.error;
        if (!files.keepProblem_)
            files.keepProblem_ = {RecordProblem::Other, 0};
        return files;
    }
    // Without a journal a crash between the two writes could not be rolled back, and a save
    // would no longer be a pair or nothing; without the history it would go unrecorded. No
    // save then, and the stored record is still shown.
    files.journalFd_ = openCompanion(folder, kJournalFile, mayCreate, RecordProblem::NoJournal,
                                     files.keepProblem_);
    if (files.journalFd_ >= 0)
        files.historyFd_ = openCompanion(folder, kHistoryFile, mayCreate, RecordProblem::NoHistory,
                                         files.keepProblem_);
    if (files.keepProblem_)
        return files;
    // One try without waiting: a holder of the lock may be in the middle of a save, and its
    // journal must not be rolled back. If the lock is busy, the next change recovers under its
    // own.
    if (flock(files.scoreFd_, LOCK_EX | LOCK_NB) == 0) {
        files.recover();
        files.unlock();
    }
    return files;
}

void RecordFiles::checkFolderOpen() {
    struct stat info {};
    // EACCES from lstat concerns the folders on the way, not the file, whose own permissions lstat
    // does not need.
    if (lstat(pathIn(folder_, kScoreFile).c_str(), &info) != 0 && errno == EACCES)
        keepProblem_ = {RecordProblem::FolderClosed, EACCES};
}

RecordFiles::~RecordFiles() {
    for (int fd : {scoreFd_, nameFd_, journalFd_, historyFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

RecordFiles::RecordFiles(RecordFiles&& other) noexcept {
    *this = std::move(other);
}

RecordFiles& RecordFiles::operator=(RecordFiles&& other) noexcept {
    // Swapping keeps each descriptor with one owner, so none is closed twice. What this object
    // held before is closed when other is destroyed.
    if (this != &other) {
        std::swap(folder_, other.folder_);
        std::swap(scoreFd_, other.scoreFd_);
        std::swap(nameFd_, other.nameFd_);
        std::swap(journalFd_, other.journalFd_);
        std::swap(historyFd_, other.historyFd_);
        std::swap(keepProblem_, other.keepProblem_);
        std::swap(ops_, other.ops_);
        std::swap(lockWaitMs_, other.lockWaitMs_);
    }
    return *this;
}

bool RecordFiles::validName(std::string_view name) {
    return name.size() <= kNameLimit && isPlayerName(name);
}

RecordError RecordFiles::lock(int operation) const {
    const long long start = monotonicMilliseconds();
    for (;;) {
        // LOCK_NB is added to every request so that the wait can be bounded here. The first try
        // comes before the clock is checked, so a wait of 0 still tries once.
        if (flock(scoreFd_, operation | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return {RecordProblem::LockError, errno};
        if (monotonicMilliseconds() - start >= lockWaitMs_)
            return {RecordProblem::Busy, EWOULDBLOCK};
        constexpr long kLockPauseNs = 20 * 1000 * 1000; // tries again fifty times a second
        const timespec pause{0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

void RecordFiles::unlock() const {
    flock(scoreFd_, LOCK_UN);
}

std::optional<JournalEntry> RecordFiles::journalPending() const {
    if (journalFd_ < 0)
        return std::nullopt;
    std::string text;
    // An empty journal, or one cut short, is not pending: the record files are touched only after
    // the whole journal has been flushed and read back, so they still hold the old record.
    if (!readAll(journalFd_, kJournalLimit, text) || text.empty())
        return std::nullopt;
    return parseJournal(text);
}

StoredPair RecordFiles::read() const {
    StoredPair pair;
    if (scoreFd_ < 0 && nameFd_ < 0)
        return pair;
    // A save holds the lock for a few flushes; should it take longer, the files are read as
    // they are.
    const bool locked = scoreFd_ >= 0 && !lock(LOCK_SH);
    // While a journal is pending the files may hold a new score beside an old name; the journal's
    // pair is the last complete one.
    if (const std::optional<JournalEntry> journal = journalPending()) {
        pair = journal->old;
    } else {
        if (scoreFd_ >= 0)
            readAll(scoreFd_, kReadLimit, pair.score);
        if (nameFd_ >= 0)
            readAll(nameFd_, kReadLimit, pair.name);
    }
    if (locked)
        unlock();
    pair.score.resize(std::min(pair.score.size(), kReadLimit));
    pair.name.resize(std::min(pair.name.size(), kReadLimit));
    return pair;
}

RecordError RecordFiles::replace(int fd, std::string_view bytes) {
    // The bytes go over the old ones from the start, so in between the file holds a mixture.
    // Before a record file or the history is changed this way, the journal must be in place.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ops_->pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errorFor(errno);
        if (n == 0)
            return {RecordProblem::DiskFull, ENOSPC};
        done += size_t(n);
    }
    // Cuts off the tail of a longer old text: "90\r\n" written over "1000\r\n" would otherwise
    // leave two more bytes. An empty text skips the loop and just empties the file here.
    if (ops_->ftruncate(fd, off_t(bytes.size())) != 0 || ops_->fsync(fd) != 0)
        return errorFor(errno);
    // What the disk holds now, read back: a write that said more than it did is caught here.
    std::string stored;
    // One byte more than expected is asked for, so a file left too long also fails the comparison.
    if (!readAll(fd, bytes.size() + 1, stored))
        return errorFor(errno);
    if (stored != bytes)
        return {RecordProblem::DiskError, EIO};
    return {};
}

RecordError RecordFiles::clearJournal() {
    if (journalFd_ < 0)
        return {};
    // This step completes a change: until the journal is empty on disk, a recovery would bring the
    // old state back. Hence the fsync and the size check.
    if (ops_->ftruncate(journalFd_, 0) != 0 || ops_->fsync(journalFd_) != 0)
        return errorFor(errno);
    struct stat info {};
    if (fstat(journalFd_, &info) != 0 || info.st_size != 0)
        return {RecordProblem::DiskError, EIO};
    return {};
}

RecordError RecordFiles::rollBack(const JournalEntry& journal, bool nameTouched,
                                  bool historyTouched) {
    // The score is rewritten in each case, the other files only if touched. A failed step returns
    // before the journal is cleared, so that a later recover can try again.
    if (nameTouched) {
        if (RecordError error = replace(nameFd_, journal.old.name))
            return error;
    }
    if (RecordError error = replace(scoreFd_, journal.old.score))
        return error;
    if (historyTouched && journal.historyKnown && historyFd_ >= 0) {
        // A kept text means the history was rewritten and must be put back whole. Without one, a
        // line was only added: if 500 bytes grew to 620, cutting to 500 removes it.
        if (!journal.historyBefore.empty()) {
            if (RecordError error = replace(historyFd_, journal.historyBefore))
                return error;
        } else if (ops_->ftruncate(historyFd_, off_t(journal.historySize)) != 0 ||
                   ops_->fsync(historyFd_) != 0) {
            return errorFor(errno);
        }
    }
    return clearJournal();
}

RecordError RecordFiles::recover() {
    if (const std::optional<JournalEntry> journal = journalPending())
        return rollBack(*journal, true, true);
    // An empty journal, or one cut short before the records were touched.
    struct stat info {};
    if (journalFd_ >= 0 && fstat(journalFd_, &info) == 0 && info.st_size > 0)
        return clearJournal();
    return {};
}

RecordError RecordFiles::current(StoredPair& pair, std::string& history) {
    // stillInPlace can fail without a failed call, when the inode or link count differs; errno is
    // cleared so that an old EACCES is not mistaken for a closed folder.
    errno = 0;
    if (!stillInPlace(scoreFd_, pathIn(folder_, kScoreFile)) ||
        !stillInPlace(nameFd_, pathIn(folder_, kNameFile)))
        return errno == EACCES ? RecordError{RecordProblem::FolderClosed, EACCES}
                               : RecordError{RecordProblem::Moved, 0};
    // Recovery comes before the reading, else the change would take a half-written pair for the
    // old record and put it into its journal.
    if (RecordError error = recover())
        return error;
    if (!readAll(scoreFd_, kKeepLimit, pair.score) || !readAll(nameFd_, kKeepLimit, pair.name) ||
        !readAll(historyFd_, kHistoryLimit, history))
        return {RecordProblem::Unreadable, errno}; // never written over
    return {};
}

RecordError RecordFiles::commit(const StoredPair& old, const std::string& history,
                                const StoredPair& next, HistoryEntry& entry) {
    std::vector<HistoryEntry> entries = parseHistory(history);
    // Numbers follow the last entry, not the count, since shortening removes lines: with 1000 left
    // and the last numbered 1101, the next is 1102.
    entry.number = entries.empty() ? 1 : entries.back().number + 1;
    entry.time = static_cast<long long>(std::time(nullptr));
    entry.record = next;
    entry.before = old;
    // The history is added to, and shortened to its bounds once it is long: then the journal
    // keeps the whole of it, to put it back.
    JournalEntry journal{old, history.size(), {}, true};
    std::string kept;
    // Counts the new entry too, so this test agrees with the one in boundedHistory.
    if (entries.size() + 1 > kHistoryKept + kHistorySlack) {
        journal.historyBefore = history;
        entries.push_back(entry);
        for (const HistoryEntry& each : boundedHistory(std::move(entries)))
            kept += historyLine(each);
    }
    // Must be done before a record file is touched. If it fails, those files are still as they
    // were, so emptying the journal is enough.
    if (RecordError error = replace(journalFd_, journalText(journal))) {
        clearJournal();
        return error;
    }
    if (RecordError error = replace(scoreFd_, next.score)) {
        rollBack(journal, false, false);
        return error;
    }
    RecordError error = replace(nameFd_, next.name);
    if (!error) {
        // Without shortening, the old text is written again with the new line after it, so its
        // former size still marks where a rollback cuts.
        error = kept.empty() ? replace(historyFd_, history + historyLine(entry))
                             : replace(historyFd_, kept);
    }
    if (!error)
        error = clearJournal();
    if (error) {
        // The rollback's own result is dropped and the first error reported; a journal still
        // pending is taken up by the next recover.
        rollBack(journal, true, true);
        return error;
    }
    return {};
}

// The old pair and the history are read under the same lock that covers the writing, so no other
// holder can alter them in between. change is not called when they cannot be read.
template <typename Change> RecordError RecordFiles::whileLocked(const Change& change) {
    if (RecordError error = lock(LOCK_EX))
        return error;
    StoredPair old;
    std::string history;
    RecordError error = current(old, history);
    if (!error)
        error = change(old, history);
    unlock();
    return error;
}

KeeperReply RecordFiles::save(int score, std::string_view name, Saver saver) {
    const auto failed = [](RecordError error) {
        return KeeperReply{SaveOutcome::Failed, error, {}};
    };
    if (keepProblem_)
        return failed(keepProblem_);
    if (!validScore(score) || !validName(name))
        return failed({RecordProblem::BadRequest, EINVAL});
    bool better = false;
    const RecordError error = whileLocked([&](const StoredPair& old, const std::string& history) {
        // A score that does not beat the record is no error: better stays false, nothing is
        // written and the answer is NotBetter.
        if (!beatsRecord(scoreValue(std::string_view(old.score)), score))
            return RecordError{};
        better = true;
        HistoryEntry entry;
        entry.kind = HistoryKind::Save;
        entry.user = saver.user;
        entry.login = saver.login;
        entry.elapsedMs = saver.elapsedMs;
        const StoredPair next{std::to_string(score) + "\r\n", std::string(name) + "\r\n"};
        return commit(old, history, next, entry);
    });
    if (error)
        return failed(error);
    return {better ? SaveOutcome::Saved : SaveOutcome::NotBetter, {}, {}};
}

RecordError RecordFiles::forgetName(const std::function<bool(std::string_view name)>& matches,
                                    size_t& changed) {
    changed = 0;
    if (keepProblem_)
        return keepProblem_;
    return whileLocked([&](const StoredPair& old, const std::string& history) {
        std::vector<HistoryEntry> entries = parseHistory(history);
        const auto forget = [&matches](std::string& name) {
            // matches sees the name without its line end, which is put back after the replacement.
            std::string_view bare(name);
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
                bare.remove_suffix(1);
            if (bare.empty() || !matches(bare))
                return false;
            name = std::string(kForgottenName) + name.substr(bare.size());
            return true;
        };
        for (HistoryEntry& entry : entries) {
            // Two separate calls, as joining them with || would skip the second name once the
            // first matched. An entry with both names counts once.
            const bool record = forget(entry.record.name);
            const bool before = forget(entry.before.name);
            changed += record || before;
        }
        if (changed == 0)
            return RecordError{};
        std::string text;
        for (const HistoryEntry& entry : entries)
            text += historyLine(entry);
        // The whole history in the journal first: a crash midway puts it back as it was.
        const JournalEntry journal{old, history.size(), history, true};
        if (RecordError error = replace(journalFd_, journalText(journal))) {
            clearJournal();
            return error;
        }
        RecordError error = replace(historyFd_, text);
        if (!error)
            error = clearJournal();
        if (error)
            rollBack(journal, false, true);
        return error;
    });
}

std::vector<HistoryEntry> RecordFiles::history() const {
    if (historyFd_ < 0)
        return {};
    const bool locked = !lock(LOCK_SH);
    std::string text;
    const bool read = readAll(historyFd_, kHistoryLimit, text);
    if (locked)
        unlock();
    return read ? parseHistory(text) : std::vector<HistoryEntry>{};
}

template <typename Pick> ChangeReport RecordFiles::change(const Pick& pick) {
    ChangeReport report;
    if (keepProblem_) {
        report.error = keepProblem_;
        return report;
    }
    report.error = whileLocked([&](const StoredPair& old, const std::string& history) {
        HistoryEntry entry;
        StoredPair next;
        // pick decides from the history and fills in entry and next. When it returns false nothing
        // is written, and the report has neither an error nor a change.
        if (!pick(parseHistory(history), entry, next, report))
            return RecordError{};
        const RecordError error = commit(old, history, next, entry);
        // Copied only now, since commit fills in the number, the time and both records.
        if (!error) {
            report.changed = true;
            report.entry = entry;
        }
        return error;
    });
    return report;
}

ChangeReport RecordFiles::undo(long long user, std::string_view login) {
    return change([&](const std::vector<HistoryEntry>& entries, HistoryEntry& entry,
                      StoredPair& next, ChangeReport&) {
        // The newest save or reset that no undo has taken back yet.
        const std::set<long long> undone = undoneEntries(entries);
        auto target = entries.rbegin();
        for (; target != entries.rend(); ++target) {
            // Repeated undos go further back: with saves 1, 2 and 3, the first undo, 4, takes back
            // 3, and the second, 5, skips 4 and 3 and takes back 2.
            if (target->kind != HistoryKind::Undo && !undone.count(target->number))
                break;
        }
        if (target == entries.rend())
            return false; // nothing left to undo
        entry.kind = HistoryKind::Undo;
        entry.user = user;
        entry.login = login;
        entry.undid = target->number;
        next = target->before;
        return true;
    });
}

ChangeReport RecordFiles::undoRun(std::string_view whose, long long user, std::string_view login) {
    return change([&](const std::vector<HistoryEntry>& entries, HistoryEntry& entry,
                      StoredPair& next, ChangeReport& report) {
        // From the newest back, past the undos and what they undid: the user's saves, up to
        // the first save of anybody else or a reset.
        const std::set<long long> undone = undoneEntries(entries);
        const HistoryEntry* last = nullptr;
        const HistoryEntry* first = nullptr;
        for (auto each = entries.rbegin(); each != entries.rend(); ++each) {
            if (each->kind == HistoryKind::Undo || undone.count(each->number))
                continue;
            if (each->kind != HistoryKind::Save || loginOf(*each) != whose)
                break;
            // The walk goes backward, so last is set once and first moves with each save. If 2 and
            // 3 are the user's and 1 is not, last is 3, first is 2, and the record before 2 comes
            // back.
            if (!last)
                last = &*each;
            first = &*each;
        }
        if (!last) {
            // None of theirs is the newest: are there any, under others' since?
            report.othersSince =
                std::any_of(entries.begin(), entries.end(), [&](const HistoryEntry& each) {
                    return each.kind == HistoryKind::Save && !undone.count(each.number) &&
                           loginOf(each) == whose;
                });
            return false;
        }
        entry.kind = HistoryKind::Undo;
        entry.user = user;
        entry.login = login;
        entry.undid = last->number;
        entry.undidFrom = first->number;
        next = first->before;
        return true;
    });
}

ChangeReport RecordFiles::reset(long long user, std::string_view login) {
    return change([&](const std::vector<HistoryEntry>&, HistoryEntry& entry, StoredPair& next,
                      ChangeReport&) {
        entry.kind = HistoryKind::Reset;
        entry.user = user;
        entry.login = login;
        // commit still stores the old pair as before, so an undo can bring back a record that was
        // reset.
        next = {}; // no record at all
        return true;
    });
}

} // namespace quinzetta
