// SPDX-License-Identifier: MIT
// The two record files on disk, the best score and its holder, as the record keeper handles
// them: plain C++ over system calls, with no Qt, so that it can run in a process of its own.
//
// A save is a pair or nothing. Before either file is touched, the old pair goes into a journal
// file beside them; the score and then the name are written over the old content, truncated,
// flushed and read back; then the journal is emptied. A failed step puts the old pair back
// before the failure is reported, and a journal left full by a crash or a kill is rolled back
// the next time the files are opened or saved, and stands for the record until then.
#pragma once

#include "game/limits.h"
#include "game/recordproblem.h"
#include "keeper/fileops.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quinzetta {

inline constexpr char kScoreFile[] = "tavrec5.txt";
inline constexpr char kNameFile[] = "ntavrec5.txt";
inline constexpr char kJournalFile[] = "tavrec5.journal";

// The stored record as the files hold it, line ends included.
struct StoredPair {
    std::string score;
    std::string name;
    bool operator==(const StoredPair&) const = default;
};

struct SaveReport {
    SaveOutcome outcome = SaveOutcome::Failed;
    RecordError error;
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
    // writes score and name, each followed by CR LF.
    SaveReport save(int score, std::string_view name);

    // A score the game can make, and a name the game makes (game/namerule.h), in UTF-8.
    static bool validScore(int score) { return score >= 0 && score <= kHighestScore; }
    static bool validName(std::string_view name);

private:
    RecordError lock(int operation) const;
    void unlock() const;
    bool journalPending(StoredPair* old) const;
    RecordError rollBack(const StoredPair& old, bool nameTouched);
    RecordError recover();
    RecordError replace(int fd, std::string_view bytes);
    RecordError clearJournal();

    std::string folder_;
    int scoreFd_ = -1;
    int nameFd_ = -1;
    int journalFd_ = -1;
    RecordError keepProblem_{RecordProblem::NoKeeper, 0};
    FileOps* ops_ = &FileOps::system();
    int lockWaitMs_ = kLockWaitMs;
};

} // namespace quinzetta
