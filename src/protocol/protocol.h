// SPDX-License-Identifier: MIT
// The keeper's protocol: the bytes of every request and reply between the record keeper and
// its clients (the game, il registro), their limits, and their encoders and parsers. One
// datagram a request and one a reply:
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
// and for il registro, answered to the members of its group alone:
//   'Q' from:int32 to:int32 page:int32      a page of the games' summary over those days
//   'P' from:int32 to:int32 name            one child's page over those days
//   'F' name                                forget that child's games
#pragma once

#include "partite/gamesummary.h"
#include "records/keeperreply.h"
#include "records/recordfiles.h"
#include "rules/gameend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta::keeper {

constexpr char kRead = 'R';
constexpr char kSave = 'S';
constexpr char kClockStarted = 'C';
constexpr char kAnswer = 'A';
constexpr char kGameEnded = 'E';
// Il registro's request: a page of the games' summary over a period (days since 1970, both
// included). Answered to root, to the keeper's own user and to the group's members alone.
constexpr char kRegistro = 'Q';
// Il registro's forgetting of a child, by name, answered as a page with the games forgotten.
constexpr char kForgetChild = 'F';
// Il registro's page of one child, by name, over a period: their games and answers' times.
constexpr char kChildPage = 'P';
constexpr size_t kChildPageGames = 2000; // the latest, at most
constexpr int kRegistroPageRows = 200;
// A page is this many children (at most a row a fact each): the keeper builds one page a
// request, so a member paging many children holds up no one's game for long.
constexpr int kRegistroPageChildren = kRegistroPageRows / 10;
// The group whose members may read il registro of this machine: the package's, unless the
// program, at its start, names another (a test's keeper and registro name their own).
const char* registroGroup();
void setRegistroGroup(const char* group);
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

// The requests as the keeper reads them: each parser takes the whole datagram, its kind
// byte included, and gives nothing for bytes that are not such a request (the wrong kind, or
// the wrong size). The names and the typed text point into the datagram.
struct SaveRequest {
    int score = 0;
    std::string_view name;
};
std::optional<SaveRequest> parseSaveRequest(std::string_view bytes);
// A clock's start tells the player's login, then their name; or neither.
struct ClockStartedRequest {
    std::string_view login;
    std::string_view name;
};
std::optional<ClockStartedRequest> parseClockStartedRequest(std::string_view bytes);
struct AnswerRequest {
    int factor = 0; // as sent: -128 to 127
    int right = 0;  // as sent: any byte
    std::int32_t answerMs = 0;
    std::string_view typed;
};
std::optional<AnswerRequest> parseAnswerRequest(std::string_view bytes);
// A game's end: the byte that says how, whatever it is.
std::optional<char> parseGameEndedRequest(std::string_view bytes);
struct RegistroRequest {
    std::int32_t fromDay = 0;
    std::int32_t toDay = 0;
    std::int32_t page = 0;
};
std::optional<RegistroRequest> parseRegistroRequest(std::string_view bytes);
struct ChildPageRequest {
    std::int32_t fromDay = 0;
    std::int32_t toDay = 0;
    std::string_view name;
};
std::optional<ChildPageRequest> parseChildPageRequest(std::string_view bytes);
// The name of the child to forget.
std::optional<std::string_view> parseForgetChildRequest(std::string_view bytes);

// A read's or a save's reply: its outcome, why it failed, the record read.
std::string recordReply(SaveOutcome outcome, RecordError error, const StoredPair& stored = {});
// A read's reply: its record, and why records cannot be kept or reached.
std::string readReply(const RecordRead& read);
std::optional<KeeperReply> parseReply(std::string_view bytes);

// A page of il registro as the keeper answers it.
enum class RegistroStatus : std::uint8_t { Page = 0, Refused = 1, NotKept = 2 };
struct RegistroPage {
    RegistroStatus status = RegistroStatus::Page;
    int pages = 0; // how many there are for the period; for a forgetting, the games forgotten
    std::vector<GameSummary::Row> rows;
};
std::string registroRequest(long long fromDay, long long toDay, int page);
std::string forgetChildRequest(std::string_view name);
std::string childPageRequest(long long fromDay, long long toDay, std::string_view name);
struct ChildPageReply {
    RegistroStatus status = RegistroStatus::Page;
    GameSummary::ChildPage page;
};
std::string childPageReply(const ChildPageReply& reply);
std::optional<ChildPageReply> parseChildPageReply(std::string_view bytes);
std::string registroReply(const RegistroPage& page);
std::optional<RegistroPage> parseRegistroReply(std::string_view bytes);
// The longest page's reply.
constexpr size_t kMaxRegistroReply = 1u << 20;

} // namespace quinzetta::keeper
