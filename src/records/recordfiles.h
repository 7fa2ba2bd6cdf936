// SPDX-License-Identifier: MIT
// The two record files on disk, the best score and its holder, as the record keeper handles
// them: plain C++ over system calls, with no Qt, so that it can run in a process of its own.
//
// A save is the pair and its line in the history, or nothing. Before any file is touched, the
// old pair and the history's size go into a journal file beside them; the score and then the
// name are written over the old content, truncated, flushed and read back, the history line
// is added and flushed; then the journal is emptied. A failed step puts the old pair and
// history back before the failure is reported, and a journal left full by a crash or a kill is
// rolled back the next time the files are opened or saved, and stands for the record until
// then. An administrator's undo and reset are saves of the same kind.
#pragma once

#include "records/fileops.h"
#include "records/history.h"
#include "records/journal.h"
#include "records/keeperreply.h"
#include "records/storedpair.h"
#include "rules/limits.h"
#include "rules/recordproblem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

// Who saves: the user whose game it is, its login as the machine knows it now, and how long
// its clock has run.
struct Saver {
    long long user = -1;
    long long elapsedMs = -1;
    std::string login;
};

// What an administrator's undo or reset did: the history line it wrote, or why it did nothing
// (nothing to undo, others' saves after those it was to undo, or an error).
struct ChangeReport {
    bool changed = false;
    bool othersSince = false;
    RecordError error;
    HistoryEntry entry;
};

// Milliseconds on a clock that never jumps: how long a lock waits, how long a game has run.
long long monotonicMilliseconds();

class RecordFiles {
public:
    static constexpr size_t kReadLimit = 4096;          // what is shown of a stored file
    static constexpr size_t kKeepLimit = 65536;         // what a failed save puts back of one
    static constexpr size_t kNameLimit = kNameMaxBytes; // bytes of a name, line end not counted
    static constexpr int kHighestScore = 32767;
    static constexpr int kLockWaitMs = 30000;

    // Opens both files and the journal in folder, never following a link and refusing what is
    // not a regular file with one name. mayCreate lets a run that is not set-id create missing
    // files; an installed game never does. Rolls back a save left half done.
    static RecordFiles open(const std::string& folder, bool mayCreate,
                            FileOps& ops = FileOps::system(), int lockWaitMs = kLockWaitMs);
    RecordFiles() = default;
    ~RecordFiles();
    RecordFiles(RecordFiles&& other) noexcept;
    RecordFiles& operator=(RecordFiles&& other) noexcept;
    RecordFiles(const RecordFiles&) = delete;
    RecordFiles& operator=(const RecordFiles&) = delete;

    // Why a record cannot be saved; none when it can.
    RecordError keepProblem() const { return keepProblem_; }
    // Whether the files can still be checked by name, as every save does; once the keeper has
    // given up the games group a folder only that group may search cannot. Says so as the
    // keep problem when it cannot.
    void checkFolderOpen();

    // The stored pair, each file cut to kReadLimit, read under a shared lock.
    StoredPair read() const;

    // Under an exclusive lock, reads the stored score again and, only when score beats it,
    // writes score and name, each followed by CR LF, and the save's line in the history.
    KeeperReply save(int score, std::string_view name, Saver saver = {});

    // The history, oldest first, read under a shared lock; nothing when it cannot be read.
    std::vector<HistoryEntry> history() const;
    // Puts back the record that stood before the newest save or reset not yet undone; the
    // administrator is user, with login.
    ChangeReport undo(long long user, std::string_view login = {});
    // Puts back the record that stood before the latest run of saves of the user whose login
    // is whose (their saves with nobody else's between), however long, in one history line;
    // only while those saves are still the newest not undone.
    ChangeReport undoRun(std::string_view whose, long long user, std::string_view login = {});
    // No record at all.
    ChangeReport reset(long long user, std::string_view login = {});
    // Every name of the history that matches (the record's and the one it replaced, line
    // end left out) replaced with kForgottenName; the record itself stays. How many lines
    // changed, in changed.
    static constexpr std::string_view kForgottenName = "[nome dimenticato]";
    RecordError forgetName(const std::function<bool(std::string_view name)>& matches,
                           size_t& changed);

    // A score the game can make, and a name the game makes (rules/namerule.h), in UTF-8.
    static bool validScore(int score) { return score >= 0 && score <= kHighestScore; }
    static bool validName(std::string_view name);

private:
    RecordError lock(int operation) const;
    void unlock() const;
    std::optional<JournalEntry> journalPending() const;
    RecordError rollBack(const JournalEntry& journal, bool nameTouched, bool historyTouched);
    RecordError recover();
    RecordError replace(int fd, std::string_view bytes);
    RecordError clearJournal();
    // With the exclusive lock held: the files still in place, a save left half done rolled
    // back, and what they hold now.
    RecordError current(StoredPair& pair, std::string& history);
    // With the exclusive lock held: writes next over old, and entry, numbered and dated, at
    // the end of history.
    RecordError commit(const StoredPair& old, const std::string& history, const StoredPair& next,
                       HistoryEntry& entry);
    // Runs the undo or reset whose history line pick makes from the entries, under the lock.
    template <typename Pick> ChangeReport change(const Pick& pick);
    // Runs change(old pair, history) under the exclusive lock, with the files checked first.
    template <typename Change> RecordError whileLocked(const Change& change);

    std::string folder_;
    int scoreFd_ = -1;
    int nameFd_ = -1;
    int journalFd_ = -1;
    int historyFd_ = -1;
    RecordError keepProblem_{RecordProblem::NoKeeper, 0};
    FileOps* ops_ = &FileOps::system();
    int lockWaitMs_ = kLockWaitMs;
};

} // namespace quinzetta
