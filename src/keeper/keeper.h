// SPDX-License-Identifier: MIT
// The record keeper: a small process of its own that alone holds the record files.
//
// main() starts it first thing, while an installed game still has the games group. The
// keeper opens the files, gives the group up, and from then on runs nothing but its loop:
// no Qt, no plugin, no environment. The game's process holds no record descriptor; it asks
// over a socket pair, one datagram a request and one a reply:
//   'R'                      read the record: reply with why records cannot be kept, if so,
//                            and the stored score and name as the files hold them
//   'C'                      the game's clock has started: the keeper times the game from now
//                            (no reply)
//   'S' score:int32 name     save: the keeper checks both, and that the score could have been
//                            reached since the clock started, once a game; then locks, reads
//                            the stored score again and writes the pair only when the score
//                            still beats it
// and for the games kept (no reply, never waited for):
//   'C' login '\0' name      the clock has started for the player of that name and login
//   'A' factor:int8 right:int8 ms:int32 typed
//                            an answer judged: the n of 5 × n, right or not, the time from its
//                            question, the answer as typed
//   'E' how:char             the game ended, how (GameEnd)
// The keeper ends when the game closes its end of the socket, a save under way done first.
#pragma once

#include "keeper/gamesummary.h"
#include "keeper/keeperstore.h"
#include "keeper/recordfiles.h"
#include "rules/limits.h"

#include <algorithm>
#include <limits>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quinzetta {

namespace keeper {

constexpr char kRead = 'R';
constexpr char kSave = 'S';
constexpr char kClockStarted = 'C';
constexpr char kAnswer = 'A';
constexpr char kGameEnded = 'E';
// Il registro's request: a page of the games' summary over a period (days since 1970, both
// included). Answered to root, to the keeper's own user and to the group's members alone.
constexpr char kRegister = 'Q';
// Il registro's forgetting of a child, by name, answered as a page with the games forgotten.
constexpr char kForgetChild = 'F';
// Il registro's page of one child, by name, over a period: their games and answers' times.
constexpr char kChildPage = 'P';
constexpr size_t kChildPageGames = 2000; // the latest, at most
constexpr int kRegisterPageRows = 200;
// The group whose members may read il registro of this machine: the package's, unless the
// program, at its start, names another (a test's keeper and registro name their own).
const char* registerGroup();
void setRegisterGroup(const char* group);
// How often the games' answers are flushed to the disk at most: a power loss loses at most
// this much of them.
constexpr long long kFlushPeriodMs = 1000;

// The fastest a child answers right, one question after another: read "5 X 9", type two
// digits, Enter, Enter again for the next; four keys at a fast typist's 100 ms each.
constexpr long long kFastestRightAnswerMs = 400;
// The time a game's answers can take: its clock, and a little more for the last answer.
constexpr long long kLongestGameMs = (kGameMinutes * 60 + 5) * 1000LL;
// The most right answers a game can have after this long on its clock, a right answer taking
// at least fastestMs (a test's keeper may take them faster; none at all below 1 ms).
constexpr int mostRightAnswers(long long elapsedMs, long long fastestMs = kFastestRightAnswerMs) {
    if (fastestMs < 1)
        return std::numeric_limits<int>::max();
    return int(std::min(std::max(elapsedMs, 0LL), kLongestGameMs) / fastestMs);
}

// What the keeper knows of the game it serves: when its clock started, whether it saved,
// whose game it is, and how fast it takes right answers to come.
struct Session {
    long long clockStartMs = -1; // none yet
    bool saved = false;
    long long user = -1;
    long long fastestRightAnswerMs = kFastestRightAnswerMs;
    int gamesPerUserHour = GameLog::kGamesPerUserHour;
    // The game being kept: begun with its clock, written from its first answer, over once
    // it has ended.
    std::string gameId;
    long long gameStarted = 0; // seconds since 1970
    std::string login;
    std::string name;
    int rightAnswers = 0;
    int wrongAnswers = 0;
    bool gameWritten = false;
    bool gameOver = true;
    long long lastAnswerAt = 0; // seconds since 1970
    int readsRegister = -1;     // whether the user may read il registro: unknown yet, no, yes
};
// A reply is this header, then the score's bytes, then the name's.
struct ReplyHeader {
    std::uint8_t outcome = 0; // a SaveOutcome, for a save
    std::uint8_t problem = 0; // a RecordProblem: why the save failed, or records cannot be kept
    std::uint16_t reserved = 0;
    std::int32_t error = 0;
    std::uint32_t scoreSize = 0;
    std::uint32_t nameSize = 0;
};
// The longest login a game tells, and the longest request it sends (a save, or a clock's
// start with the player's login and name).
constexpr size_t kLoginLimit = 256;
constexpr size_t kMaxRequest = 1 + kLoginLimit + 1 + RecordFiles::kNameLimit;
static_assert(kMaxRequest >= 1 + sizeof(std::int32_t) + RecordFiles::kNameLimit);
constexpr size_t kMaxReply = sizeof(ReplyHeader) + 2 * RecordFiles::kReadLimit;

std::string readRequest();
std::string saveRequest(int score, std::string_view name);
std::string clockStartedRequest(std::string_view login = {}, std::string_view name = {});
std::string answerRequest(int factor, bool right, long long answerMs, std::string_view typed);
std::string gameEndedRequest(GameEnd how);

std::optional<KeeperAnswer> parseReply(std::string_view bytes);

// A page of il registro as the keeper answers it.
enum class RegisterStatus : std::uint8_t { Page = 0, Refused = 1, NotKept = 2 };
struct RegisterPage {
    RegisterStatus status = RegisterStatus::Page;
    int pages = 0; // how many there are for the period; for a forgetting, the games forgotten
    std::vector<GameSummary::Row> rows;
};
std::string registerRequest(long long fromDay, long long toDay, int page);
std::string forgetChildRequest(std::string_view name);
std::string childPageRequest(long long fromDay, long long toDay, std::string_view name);
struct ChildPageReply {
    RegisterStatus status = RegisterStatus::Page;
    GameSummary::ChildPage page;
};
std::string childPageReply(const ChildPageReply& reply);
std::optional<ChildPageReply> parseChildPageReply(std::string_view bytes);
std::string registerReply(const RegisterPage& page);
std::optional<RegisterPage> parseRegisterReply(std::string_view bytes);
// The longest page's reply.
constexpr size_t kMaxRegisterReply = 1u << 20;

// Answers one request made at nowMs (a monotonic clock) through reply, once, at once or later
// from the service's loop; false for a request that needs no answer. A request it does not
// take is refused as a bad one; refusal, when given, then says why, for the service's log.
using Replied = std::function<void(std::string reply)>;
bool respond(KeeperStore& records, Session& session, std::string_view request, long long nowMs,
             const Replied& reply, std::string* refusal = nullptr);
// The game being kept went away without a word (its connection closed, or a new game began
// before it ended): it is kept as gone, ended at its last answer, so that nobody takes it for
// a game still being played.
void keepGameGone(KeeperStore& records, Session& session);
// The same for the record files, which answer at once: the answer, or empty for none.
std::string respond(RecordFiles& files, Session& session, std::string_view request, long long nowMs,
                    std::string* refusal = nullptr);

} // namespace keeper

// Gives up the group an installed game is started with, for good: real, effective and saved.
// False when it could not.
bool dropGamesGroup();

// Serves one game on its socket until the game closes it, a save under way finished first.
// The records are opened first; mayCreate lets a run that is not installed create them.
[[noreturn]] void serveRecords(int socket, const char* folder, bool mayCreate);

// The record keeper as a system service, out of every player's reach: the game's connection to
// it, or kNoKeeperService where the machine runs none (nothing at socketPath), or -1 when one
// is set up but does not answer.
// The connection is given up when the service has not taken it within kConnectWaitMs.
constexpr int kNoKeeperService = -2;
constexpr int kConnectWaitMs = 2000;
int connectRecordKeeper(const char* socketPath);

// The service where no init system starts it: listens at socketPath (for everyone), in a
// folder it makes when run as root, then runs as user (when run as root) and has serve
// serve every game that connects. Returns only when it cannot, having said why on standard
// error.
using ServeFunction = std::function<void(int listener)>;
int listenForGames(const char* socketPath, const char* user, const ServeFunction& serve);
// The service's signals and protection, before it opens its records.
void becomeService();
// Serves every game that connects to listener, a socket already listening (systemd's), from
// the record files in folder; a test's keeper may take right answers faster, and more games.
// Games are kept unless keepGames is false: then what was kept is forgotten.
[[noreturn]] void serveFiles(int listener, const char* folder,
                             long long fastestRightAnswerMs = keeper::kFastestRightAnswerMs,
                             bool keepGames = true,
                             int gamesPerUserHour = GameLog::kGamesPerUserHour);

// Forks the keeper for the records in folder and returns the game's end of the socket, or -1
// when it could not be started. Call it before anything else runs: the keeper closes every
// other descriptor it inherits. The keeper is a grandchild, started by a child that ends at
// once: given starter, the child's pid is put there, for finishKeeperStart() to wait for
// later, off the way to the first window; else it is waited for here.
int startRecordKeeper(const char* folder, pid_t* starter = nullptr);
// Waits for the child that started the keeper (no zombie is left), if there is one.
void finishKeeperStart(pid_t starter);

} // namespace quinzetta
