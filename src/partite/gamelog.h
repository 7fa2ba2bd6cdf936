// SPDX-License-Identifier: MIT
// Every game played on the machine, kept beside the record for the people who teach the
// children: when it started and ended, how it ended, whose it was, and every answer. A file
// of lines in a folder of its own, only ever appended to, and now and then compacted into a
// new file that replaces it whole (written, flushed, renamed, the folder flushed), so that a
// kill at any moment leaves every game written before it as it was.
//
// One line a fact, its fields written as the history's are (records/fields.h):
//   G id started-s user login name              a game began (its clock started)
//   A id at-ms factor right answer-ms typed     an answer, at-ms after the game began
//   E id ended-s how right wrong score          the game ended, how (GameEnd)
// A game with no E line was gone without a word: it ended at its last answer.
#pragma once

#include "partite/gamesummary.h"
#include "records/fileops.h"
#include "rules/gameend.h"
#include "rules/recordproblem.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

struct GameAnswer {
    long long atMs = 0; // after the game began
    int factor = 0;     // the n of 5 × n
    bool right = false;
    long long answerMs = 0; // from the question to the answer
    std::string typed;      // the answer as typed
};

struct KeptGame {
    std::string id;
    long long started = 0; // seconds since 1970
    long long ended = 0;
    GameEnd how = GameEnd::Gone;
    bool open = false; // no end kept yet: it may still be being played
    long long user = -1;
    std::string login;
    std::string name;
    int right = 0;
    int wrong = 0;
    int score = 0;
    std::vector<GameAnswer> answers;
};

// A field of a CSV line as a spreadsheet reads it back, whichever of ',', ';' and Tab it splits
// at (LibreOffice's import ticks all three until told otherwise): quoted when it holds one of
// them, a quote or a line end; and, when it would start a formula (=, +, -, @, Tab, CR), with
// an invisible word joiner (U+2060) before it, which no spreadsheet evaluates and every one
// shows as nothing, so that the cell reads as typed.
std::string csvField(std::string_view text);

// Traces a forgetting in the system's log (syslog, the journal): who forgot (their uid and
// login), when, what and how many games, never whose.
void traceForgetting(long long user, std::string_view what, long long games);

class GameLog {
public:
    static constexpr const char* kFolder = "partite"; // in the records folder
    static constexpr const char* kFile = "partite.log";
    // Games are kept this long, and at most this much of each user's, newest first: no user
    // within the keeper's limits can push out another's games.
    static constexpr long long kKeptDays = 400;
    static constexpr size_t kUserBytes = 4u << 20;
    // The file is compacted when it has grown by half its size after the last time, and by
    // this much at least: rewriting it costs no more, over time, than writing it.
    static constexpr size_t kCompactSlack = 1u << 20;
    // The longest answer kept as typed.
    static constexpr size_t kTypedLimit = 16;
    // The most games of one user begun in an hour that are kept.
    static constexpr int kGamesPerUserHour = 60;

    // Opens (and, when mayCreate, makes) the folder and the file in recordsFolder.
    GameLog(const std::string& recordsFolder, bool mayCreate, FileOps& ops = FileOps::system());
    ~GameLog();
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    RecordError problem() const { return problem_; }

    // What is written at the next flush().
    void begin(std::string_view id, long long started, long long user, std::string_view login,
               std::string_view name);
    void answer(std::string_view id, const GameAnswer& answer);
    void end(std::string_view id, long long ended, GameEnd how, int right, int wrong, int score);
    bool unflushed() const { return !buffer_.empty(); }
    // Whether user may begin one more game at nowMs (a monotonic clock), counting it if so.
    bool mayBegin(long long user, long long nowMs, int perHour = kGamesPerUserHour);
    // Appends what was written since, flushed to the disk; compacts when the file has grown.
    RecordError flush(long long now);
    // Rewrites the file without the games older than kKeptDays before now and past each user's
    // kUserBytes, when it holds any.
    RecordError compact(long long now);

    // Rewrites the file without the games forget picks (from their first line: id, user,
    // started, name); how many went. dryRun only counts them.
    using Pick = std::function<bool(const KeptGame& begun)>;
    RecordError forget(const Pick& forget, size_t& forgotten, bool dryRun = false);

    // Every game kept, in the order they began.
    std::vector<KeptGame> games() const;
    // What il registro shows of them: built from the file the first time (what was written
    // since is flushed first), then kept current as games are written, and by every rewrite.
    const GameSummary& summary(long long now);
    static std::vector<KeptGame> parse(std::string_view text);

private:
    // Games' ids as the file writes them.
    using Ids = std::set<std::string, std::less<>>;
    RecordError reopenIfReplaced();
    // Under the exclusive lock: choose reads the file (its descriptor) and says which games go
    // (false when it could not read it); the file without their lines is then written in its
    // place, read and written in pieces. Nothing is written when no game goes.
    RecordError rewrite(const std::function<bool(int fd, Ids& going)>& choose);
    // Locks the file the folder names now (LOCK_SH or LOCK_EX), reopened if it was replaced.
    RecordError lockNamed(int operation);

    std::string folder_;
    int folderFd_ = -1;
    int fd_ = -1;
    FileOps* ops_;
    RecordError problem_;
    std::string buffer_;
    size_t sizeAfterCompaction_ = 0;
    GameSummary summary_;
    bool summarized_ = false; // summary_ holds the file and what was written since
    RecordError summarize();
    std::map<long long, std::deque<long long>> begun_; // each user's games in the last hour
};

} // namespace quinzetta
