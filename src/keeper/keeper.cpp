// SPDX-License-Identifier: MIT
#include "keeper/keeper.h"

#include "keeper/fields.h"
#include "keeper/service.h"
#include "keeper/unixaddress.h"

#include "rules/answerrule.h"
#include "rules/namerule.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quinzetta {

namespace keeper {

#ifndef QUINZETTA_REGISTRO_GROUP
#define QUINZETTA_REGISTRO_GROUP "quinzetta-registro"
#endif

namespace {
const char* registerGroupName = QUINZETTA_REGISTRO_GROUP;
} // namespace

const char* registerGroup() {
    return registerGroupName;
}

void setRegisterGroup(const char* group) {
    registerGroupName = group;
}

// Carries record requests between a game and the process that holds the record files, and starts
// that process. Each request goes through respond, which checks it against the game's Session and
// either refuses it or hands it to the records, whose answer comes back through a callback. The
// Session lasts from request to request, so a clock start must come before each game's save.
// startRecordKeeper forks a private keeper that runs serveRecords for one game, while
// listenForGames and serveFiles set up a service that many games connect to. Both routes open or
// bind what needs extra rights before giving those rights up.
std::string readRequest() {
    return std::string(1, kRead);
}

std::string clockStartedRequest(std::string_view login, std::string_view name) {
    std::string request(1, kClockStarted);
    if (!login.empty() || !name.empty()) {
        request += login.size() <= kLoginLimit ? login : std::string_view();
        request += '\0';
        request += name;
    }
    return request;
}

std::string answerRequest(int factor, bool right, long long answerMs, std::string_view typed) {
    std::string request(1, kAnswer);
    request += char(std::int8_t(factor));
    request += char(right ? 1 : 0);
    const auto ms = static_cast<std::int32_t>(std::clamp(answerMs, 0LL, 0x7fffffffLL));
    request.append(reinterpret_cast<const char*>(&ms), sizeof ms);
    request.append(typed.substr(0, GameLog::kTypedLimit));
    return request;
}

std::string gameEndedRequest(GameEnd how) {
    return std::string{kGameEnded, char(how)};
}

std::string saveRequest(int score, std::string_view name) {
    std::string request(1, kSave);
    // The fixed width keeps the request's layout independent of int. The bytes go in the machine's
    // own order, which suits a local socket where both ends share it. The name needs no length, as
    // the datagram's end marks it.
    const auto value = static_cast<std::int32_t>(score);
    request.append(reinterpret_cast<const char*>(&value), sizeof value);
    request.append(name);
    return request;
}

namespace {

std::string replyOf(SaveOutcome outcome, RecordError error, const StoredPair& stored = {}) {
    // The sizes in the header are what let parseReply split the two texts again, as nothing
    // separates them. Refusals and save replies leave stored empty, so they are the header alone.
    ReplyHeader header;
    header.outcome = static_cast<std::uint8_t>(outcome);
    header.problem = static_cast<std::uint8_t>(error.problem);
    header.error = error.error;
    header.scoreSize = static_cast<std::uint32_t>(stored.score.size());
    header.nameSize = static_cast<std::uint32_t>(stored.name.size());
    std::string reply(reinterpret_cast<const char*>(&header), sizeof header);
    reply += stored.score;
    reply += stored.name;
    return reply;
}

} // namespace

std::optional<KeeperAnswer> parseReply(std::string_view bytes) {
    ReplyHeader header;
    if (bytes.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes.remove_prefix(sizeof header);
    if (header.outcome > static_cast<std::uint8_t>(SaveOutcome::Pending) ||
        header.problem > static_cast<std::uint8_t>(kLastRecordProblem) ||
        header.scoreSize > RecordFiles::kReadLimit || header.nameSize > RecordFiles::kReadLimit ||
        bytes.size() != size_t(header.scoreSize) + header.nameSize)
        return std::nullopt;
    KeeperAnswer reply;
    reply.outcome = static_cast<SaveOutcome>(header.outcome);
    reply.error = {static_cast<RecordProblem>(header.problem), header.error};
    reply.stored.score = std::string(bytes.substr(0, header.scoreSize));
    reply.stored.name = std::string(bytes.substr(header.scoreSize));
    return reply;
}

namespace {

struct RegisterHeader {
    std::uint8_t status = 0;
    std::uint8_t reserved[3] = {};
    std::uint32_t pages = 0;
};

} // namespace

std::string registerRequest(long long fromDay, long long toDay, int page) {
    std::string request(1, kRegister);
    for (const long long value : {fromDay, toDay, static_cast<long long>(page)}) {
        const auto field =
            static_cast<std::int32_t>(std::clamp(value, -0x7fffffffLL, 0x7fffffffLL));
        request.append(reinterpret_cast<const char*>(&field), sizeof field);
    }
    return request;
}

std::string forgetChildRequest(std::string_view name) {
    return std::string(1, kForgetChild) + std::string(name.substr(0, RecordFiles::kNameLimit));
}

namespace {

// Reads a registro reply's header into header, then gives each line's fields to each, which
// says whether it takes them: false for a reply that is not one.
template <typename Each>
bool readRegisterReply(std::string_view bytes, RegisterHeader& header, const Each& each) {
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes.remove_prefix(sizeof header);
    if (header.status > static_cast<std::uint8_t>(RegisterStatus::NotKept) ||
        header.pages > 0x7fffffffu)
        return false;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos || !each(fieldsOf(bytes.substr(0, end))))
            return false;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

} // namespace

std::string childPageRequest(long long fromDay, long long toDay, std::string_view name) {
    std::string request = registerRequest(fromDay, toDay, 0);
    request[0] = kChildPage;
    request.resize(1 + 2 * sizeof(std::int32_t));
    return request + std::string(name.substr(0, RecordFiles::kNameLimit));
}

std::string childPageReply(const ChildPageReply& reply) {
    RegisterHeader header;
    header.status = static_cast<std::uint8_t>(reply.status);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const GameSummary::PlayedGame& game : reply.page.games)
        bytes += "G\t" + std::to_string(game.started) + '\t' + std::to_string(game.seconds) + '\t' +
                 game.how + '\t' + std::to_string(game.right) + '\t' + std::to_string(game.wrong) +
                 '\n';
    for (const GameSummary::FactTime& time : reply.page.times)
        bytes += "T\t" + std::to_string(time.factor) + '\t' + std::to_string(time.medianMs) + '\t' +
                 std::to_string(time.answers) + '\n';
    return bytes;
}

std::optional<ChildPageReply> parseChildPageReply(std::string_view bytes) {
    ChildPageReply reply;
    RegisterHeader header;
    const bool read =
        readRegisterReply(bytes, header, [&reply](const std::vector<std::string_view>& field) {
            std::vector<long long> number;
            for (size_t i = 1; i < field.size(); ++i)
                number.push_back(field[0] == "G" && i == 3 ? 0
                                                           : fieldNumber(field[i]).value_or(-1));
            if (field.size() == 6 && field[0] == "G" && field[3].size() == 1 &&
                isGameEnd(field[3][0]) && number[0] >= 0 && number[1] >= 0 && number[3] >= 0 &&
                number[4] >= 0) {
                reply.page.games.push_back(
                    {number[0], number[1], field[3][0], int(number[3]), int(number[4])});
                return true;
            }
            if (field.size() == 4 && field[0] == "T" && number[0] >= 0 && number[0] <= 9 &&
                number[1] >= 0 && number[2] >= 0) {
                reply.page.times.push_back({int(number[0]), number[1], number[2]});
                return true;
            }
            return false;
        });
    if (!read)
        return std::nullopt;
    reply.status = static_cast<RegisterStatus>(header.status);
    return reply;
}

std::string registerReply(const RegisterPage& page) {
    RegisterHeader header;
    header.status = static_cast<std::uint8_t>(page.status);
    header.pages = std::uint32_t(std::max(page.pages, 0));
    std::string reply(reinterpret_cast<const char*>(&header), sizeof header);
    for (const GameSummary::Row& row : page.rows)
        reply += escapedField(row.folded) + '\t' + escapedField(row.name) + '\t' +
                 escapedField(row.logins) + '\t' + std::to_string(row.factor) + '\t' +
                 std::to_string(row.asked) + '\t' + std::to_string(row.right) + '\n';
    return reply;
}

std::optional<RegisterPage> parseRegisterReply(std::string_view bytes) {
    RegisterPage page;
    RegisterHeader header;
    const bool read =
        readRegisterReply(bytes, header, [&page](const std::vector<std::string_view>& field) {
            if (field.size() != 6)
                return false;
            GameSummary::Row row;
            const std::optional<std::string> folded = unescapedField(field[0]);
            const std::optional<std::string> name = unescapedField(field[1]);
            const std::optional<std::string> logins = unescapedField(field[2]);
            const long long factor = fieldNumber(field[3]).value_or(-1);
            row.asked = fieldNumber(field[4]).value_or(-1);
            row.right = fieldNumber(field[5]).value_or(-1);
            if (!folded || !name || !logins || factor < 0 || factor > 9 || row.right < 0 ||
                row.right > row.asked)
                return false;
            row.folded = *folded;
            row.name = *name;
            row.logins = *logins;
            row.factor = int(factor);
            page.rows.push_back(std::move(row));
            return true;
        });
    if (!read)
        return std::nullopt;
    page.status = static_cast<RegisterStatus>(header.status);
    page.pages = int(header.pages);
    return page;
}

namespace {

// Whether user may read il registro: root, the keeper's own user (a keeper of a build tree,
// whose user owns the files), and the members of the group.
bool mayReadRegister(long long user) {
    if (user == 0 || user == static_cast<long long>(geteuid()))
        return true;
    if (user < 0)
        return false;
    group readers{};
    group* foundGroup = nullptr;
    std::vector<char> buffer(16384);
    // A directory's group may list thousands of members: room is made for them.
    int looked = 0;
    while ((looked = getgrnam_r(registerGroup(), &readers, buffer.data(), buffer.size(),
                                &foundGroup)) == ERANGE &&
           buffer.size() < (1u << 24))
        buffer.resize(buffer.size() * 4);
    if (looked != 0 || !foundGroup)
        return false;
    const gid_t readersGroup = foundGroup->gr_gid;
    passwd account{};
    passwd* foundAccount = nullptr;
    if (getpwuid_r(uid_t(user), &account, buffer.data(), buffer.size(), &foundAccount) != 0 ||
        !foundAccount)
        return false;
    // Every group the system gives the account, as a login would have them: its primary
    // group, /etc/group's and a directory's (through NSS), not only gr_mem's list.
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    if (getgrouplist(foundAccount->pw_name, foundAccount->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(std::min(count, 65536)));
        count = int(groups.size());
        if (getgrouplist(foundAccount->pw_name, foundAccount->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    groups.resize(size_t(std::max(count, 0)));
    return std::find(groups.begin(), groups.end(), readersGroup) != groups.end();
}

// Whether the session's user may have il registro of games (Page), and why not.
RegisterStatus registerAccess(Session& session, const GameLog* games, std::string* refusal) {
    if (session.readsRegister < 0)
        session.readsRegister = mayReadRegister(session.user) ? 1 : 0;
    if (session.readsRegister == 0) {
        if (refusal)
            *refusal = "il registro for a user outside its group";
        return RegisterStatus::Refused;
    }
    return games ? RegisterStatus::Page : RegisterStatus::NotKept;
}

std::string newGameId() {
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random)
        return {};
    std::string id = std::to_string(std::time(nullptr)) + '-';
    for (const unsigned char byte : random) {
        constexpr char kHex[] = "0123456789abcdef";
        id += kHex[byte >> 4];
        id += kHex[byte & 0xf];
    }
    return id;
}

// A new game for the player named after the clock's request, kept from its first answer.
void keepGame(KeeperStore& records, Session& session, std::string_view player) {
    GameLog* games = records.games();
    keepGameGone(records, session); // a game not ended before went without a word
    session.gameId = games ? newGameId() : std::string();
    session.gameStarted = std::time(nullptr);
    session.gameWritten = false;
    session.gameOver = session.gameId.empty();
    session.rightAnswers = session.wrongAnswers = 0;
    // The request tells the player's login before their name; the login kept is the one the
    // system gives the user the connection proves, since any program of a user's own can tell
    // another.
    const size_t split = player.find('\0');
    const std::string_view name =
        split == std::string_view::npos ? player : player.substr(split + 1);
    session.login = loginOf(session.user);
    session.name = RecordFiles::validName(name) ? std::string(name) : std::string();
}

// An answer or a game's end, kept; why not, when it is refused.
const char* keepAnswer(KeeperStore& records, Session& session, std::string_view request,
                       long long nowMs) {
    GameLog* games = records.games();
    if (!games)
        return nullptr;
    if (session.clockStartMs < 0 || session.gameOver)
        return "an answer outside a game";
    if (request[0] == kGameEnded) {
        if (request.size() != 2 || !isGameEnd(request[1]) || request[1] == char(GameEnd::Gone))
            return "an end the game never sends";
        session.gameOver = true;
        if (session.gameWritten)
            games->end(session.gameId, std::time(nullptr), GameEnd(request[1]),
                       session.rightAnswers, session.wrongAnswers, session.rightAnswers);
        return nullptr;
    }
    constexpr size_t kHeader = 1 + 2 + sizeof(std::int32_t);
    if (request.size() < kHeader || request.size() > kHeader + GameLog::kTypedLimit)
        return "an answer the game never sends";
    const int factor = std::int8_t(request[1]);
    const int right = request[2];
    std::int32_t answerMs = 0;
    std::memcpy(&answerMs, request.data() + 3, sizeof answerMs);
    const std::string_view typed = request.substr(kHeader);
    if (factor < 0 || factor > 9 || (right != 0 && right != 1) || answerMs < 0 ||
        !isTypedAnswer(typed) || isRightAnswer(factor, typed) != (right == 1))
        return "an answer the game never sends";
    // No faster than a child answers: right ones as the record's bound, any at all as fast as
    // Enter held down; and none whose question came before the game's clock.
    const long long elapsedMs = nowMs - session.clockStartMs;
    const int answers = session.rightAnswers + session.wrongAnswers + 1;
    if (answerMs > elapsedMs + kAnswerLateMs)
        return "an answer timed from before its game";
    if ((session.fastestRightAnswerMs >= 1 &&
         answers >
             1 + elapsedMs / std::min<long long>(kFastestAnswerMs, session.fastestRightAnswerMs)) ||
        (right &&
         session.rightAnswers + 1 > mostRightAnswers(elapsedMs + session.fastestRightAnswerMs,
                                                     session.fastestRightAnswerMs)))
        return "answers faster than a child gives them";
    if (!session.gameWritten) {
        if (!games->mayBegin(session.user, nowMs, session.gamesPerUserHour))
            return "more games in an hour than a user plays";
        games->begin(session.gameId, session.gameStarted, session.user, session.login,
                     session.name);
        session.gameWritten = true;
    }
    (right ? session.rightAnswers : session.wrongAnswers) += 1;
    GameAnswer answer;
    answer.atMs = elapsedMs;
    answer.factor = factor;
    answer.right = right == 1;
    answer.answerMs = answerMs;
    answer.typed = typed;
    games->answer(session.gameId, answer);
    session.lastAnswerAt = session.gameStarted + elapsedMs / 1000;
    return nullptr;
}

} // namespace

void keepGameGone(KeeperStore& records, Session& session) {
    if (!session.gameWritten || session.gameOver)
        return;
    session.gameOver = true;
    if (GameLog* games = records.games())
        games->end(session.gameId, session.lastAnswerAt, GameEnd::Gone, session.rightAnswers,
                   session.wrongAnswers, session.rightAnswers);
    records.gameGone(session.gameId);
}

bool respond(KeeperStore& records, Session& session, std::string_view request, long long nowMs,
             const Replied& reply, std::string* refusal) {
    const auto refuse = [&](const char* why, RecordProblem problem, int error) {
        if (refusal)
            *refusal = why;
        reply(replyOf(SaveOutcome::Failed, {problem, error}));
        return true;
    };
    if (request.size() == 1 && request[0] == kRead) {
        records.read([reply](const KeeperAnswer& report) {
            reply(replyOf(SaveOutcome::Failed, report.error, report.stored));
        });
        return true;
    }
    const bool asksRegister =
        request.size() == 1 + 3 * sizeof(std::int32_t) && request[0] == kRegister;
    const bool forgets = request.size() > 1 && request.size() <= 1 + RecordFiles::kNameLimit &&
                         request[0] == kForgetChild;
    if (request.size() > 1 + 2 * sizeof(std::int32_t) &&
        request.size() <= 1 + 2 * sizeof(std::int32_t) + RecordFiles::kNameLimit &&
        request[0] == kChildPage) {
        ChildPageReply page;
        GameLog* games = records.games();
        page.status = registerAccess(session, games, refusal);
        if (page.status == RegisterStatus::Page) {
            std::int32_t field[2] = {};
            std::memcpy(field, request.data() + 1, sizeof field);
            page.page = games->summary(std::time(nullptr))
                            .page(foldedName(request.substr(1 + sizeof field)), field[0], field[1]);
            if (page.page.games.size() > kChildPageGames)
                page.page.games.erase(page.page.games.begin(),
                                      page.page.games.end() - long(kChildPageGames));
        }
        reply(childPageReply(page));
        return true;
    }
    if (asksRegister || forgets) {
        RegisterPage page;
        GameLog* games = records.games();
        size_t forgotten = 0;
        page.status = registerAccess(session, games, refusal);
        if (page.status == RegisterStatus::Page && forgets) {
            if (records.forgetChild(foldedName(request.substr(1)), forgotten)) {
                page.pages = int(std::min<size_t>(forgotten, 0x7fffffff));
                // Who forgot, when and how many, in the service's log and the system's.
                std::fprintf(stderr,
                             "quinzetta-keeper: %s: il registro of user %lld (%s) forgot a "
                             "child's %zu games\n",
                             localTime(std::time(nullptr)).c_str(), session.user,
                             loginOf(session.user).c_str(), forgotten);
                traceForgetting(session.user, "a child's, through il registro",
                                static_cast<long long>(forgotten));
            } else {
                page.status = RegisterStatus::NotKept;
            }
        } else if (page.status == RegisterStatus::Page) {
            std::int32_t field[3] = {};
            std::memcpy(field, request.data() + 1, sizeof field);
            // One page a request: a long summary never holds up the games' answers.
            std::vector<GameSummary::Row> rows =
                games->summary(std::time(nullptr)).rows(field[0], field[1]);
            page.pages = int((rows.size() + kRegisterPageRows - 1) / kRegisterPageRows);
            const size_t first = size_t(std::max(field[2], 0)) * kRegisterPageRows;
            for (size_t i = first; i < rows.size() && i < first + kRegisterPageRows; ++i)
                page.rows.push_back(std::move(rows[i]));
        }
        reply(registerReply(page));
        return true;
    }
    if (!request.empty() && request[0] == kClockStarted) {
        session.clockStartMs = nowMs; // a new game, restarted or first
        session.saved = false;
        keepGame(records, session, request.substr(1));
        return false;
    }
    if (!request.empty() && (request[0] == kAnswer || request[0] == kGameEnded)) {
        // Told of, never answered: a refusal is only counted.
        if (const char* why = keepAnswer(records, session, request, nowMs); why && refusal)
            *refusal = why;
        return false;
    }
    if (request.size() >= 1 + sizeof(std::int32_t) &&
        request.size() <= 1 + sizeof(std::int32_t) + RecordFiles::kNameLimit &&
        request[0] == kSave) {
        std::int32_t score = 0;
        std::memcpy(&score, request.data() + 1, sizeof score);
        const std::string_view name = request.substr(1 + sizeof score);
        if (!RecordFiles::validScore(score) || !RecordFiles::validName(name))
            return refuse("a score or a name the game never makes", RecordProblem::BadRequest,
                          EINVAL);
        // One save a game, and no more right answers than its time allows.
        if (session.clockStartMs < 0)
            return refuse("a save before the clock started", RecordProblem::BadRequest, EINVAL);
        if (session.saved)
            return refuse("a second save in one game", RecordProblem::BadRequest, EINVAL);
        const long long elapsedMs = nowMs - session.clockStartMs;
        if (score > mostRightAnswers(elapsedMs, session.fastestRightAnswerMs))
            return refuse("more right answers than its time allows", RecordProblem::TooFast, 0);
        session.saved = true;
        // The login as the machine knows it now, written with the save: a uid deleted or
        // given to someone else later names the wrong person.
        const Saver saver{session.user, elapsedMs, loginOf(session.user)};
        records.save(score, name, saver, [reply](const KeeperAnswer& report) {
            reply(replyOf(report.outcome, report.error));
        });
        return true;
    }
    return refuse("a request the game never sends", RecordProblem::BadRequest, EINVAL);
}

std::string respond(RecordFiles& files, Session& session, std::string_view request, long long nowMs,
                    std::string* refusal) {
    FileStore records(files);
    std::string answer;
    respond(
        records, session, request, nowMs, [&answer](std::string bytes) { answer = bytes; },
        refusal);
    return answer;
}

} // namespace keeper

bool FileStore::forgetChild(std::string_view folded, size_t& forgotten) {
    forgotten = 0;
    if (!games_)
        return false;
    // A game under way is written first, so that it goes with the others.
    games_->flush(std::time(nullptr));
    const auto matches = [folded](std::string_view name) { return foldedName(name) == folded; };
    if (games_->forget([&matches](const KeptGame& begun) { return matches(begun.name); },
                       forgotten))
        return false;
    size_t lines = 0;
    const RecordError history = files_.forgetName(matches, lines);
    // A count, never the name.
    std::fprintf(stderr, "quinzetta-keeper: forgotten with the child: %zu lines of the history%s\n",
                 lines, history ? " (the history could not be changed)" : "");
    return true;
}

[[noreturn]] void serveRecords(int socket, const char* folder, bool mayCreate) {
    // Signals meant for the game (Ctrl+C, a closed terminal, logging out) do not cut a save in
    // half: the keeper ends when the game does, once its socket closes. A file size limit
    // makes a write fail rather than kill.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN,
                       SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM})
        std::signal(signal, SIG_IGN);
    // Nobody may attach to it or read its descriptors through /proc; ps shows what it is.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    prctl(PR_SET_NAME, "quinzetta-keep", 0, 0, 0);
    RecordFiles files = RecordFiles::open(folder, mayCreate);
    // Opened, and compacted when it has grown, while an installed game still has its group.
    GameLog games(folder, mayCreate);
    if (!games.problem())
        games.compact(std::time(nullptr));
    if (!dropGamesGroup())
        _exit(1);

    // This check runs after the drop, so it is made with the player's own rights. It is skipped
    // when opening has already found a problem.
    if (!files.keepProblem())
        files.checkFolderOpen();

    FileStore records(files, games.problem() ? nullptr : &games);
    keeper::Session session;
    session.user = getuid();
    char request[keeper::kMaxRequest + 1];
    long long flushedMs = monotonicMilliseconds();
    for (;;) {
        // Answers reach the disk once a second at most, and all of them when the game ends.
        if (games.unflushed()) {
            pollfd ready{socket, POLLIN, 0};
            const long long waitMs = flushedMs + keeper::kFlushPeriodMs - monotonicMilliseconds();
            if (waitMs <= 0 || poll(&ready, 1, int(waitMs)) == 0) {
                games.flush(std::time(nullptr));
                flushedMs = monotonicMilliseconds();
                continue;
            }
        }
        const ssize_t n = recv(socket, request, sizeof request, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            games.flush(std::time(nullptr));
            _exit(0); // the game has ended
        }
        std::string reply;
        keeper::respond(records, session, std::string_view(request, size_t(n)),
                        monotonicMilliseconds(),
                        [&reply](std::string bytes) { reply = std::move(bytes); });
        if (!reply.empty() && send(socket, reply.data(), reply.size(), MSG_NOSIGNAL) < 0 &&
            errno != EINTR)
            _exit(0);
    }
}

int connectRecordKeeper(const char* socketPath) {
    struct stat info {};
    if (lstat(socketPath, &info) != 0 && errno == ENOENT)
        return kNoKeeperService;
    UnixAddress where;
    if (!unixAddress(socketPath, where))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A service whose backlog is full takes the connection late or never: the game waits this
    // long (a connect waits as long as a send may), then plays on without it.
    const timeval limit{kConnectWaitMs / 1000, (kConnectWaitMs % 1000) * 1000};
    const timeval none{0, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        connect(fd, where.data(), where.length) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Gives up root for user, for good: its groups, its group and its user id.
bool becomeUser(const char* user) {
    const passwd* account = getpwnam(user);
    if (!account) {
        std::fprintf(stderr, "quinzetta-keeper: there is no user %s\n", user);
        return false;
    }
    // The order matters: changing the user id first would take away the right to change the
    // groups. Setting the real, effective and saved ids together leaves no old id to return to.
    if (setgroups(0, nullptr) != 0 ||
        setresgid(account->pw_gid, account->pw_gid, account->pw_gid) != 0 ||
        setresuid(account->pw_uid, account->pw_uid, account->pw_uid) != 0 ||
        geteuid() != account->pw_uid) {
        std::perror("quinzetta-keeper: cannot become its user");
        return false;
    }
    return true;
}

} // namespace

int listenForGames(const char* socketPath, const char* user, const ServeFunction& serve) {
    // Games that connect at once wait this many deep (as the socket unit's Backlog= says): few
    // enough that one user's churn of connections keeps nobody's waiting for long.
    constexpr int kPendingGames = 16;
    UnixAddress where;
    if (!unixAddress(socketPath, where)) {
        std::fprintf(stderr, "quinzetta-keeper: the socket's path is too long: %s\n", socketPath);
        return 1;
    }
    const bool root = geteuid() == 0;
    if (root) {
        // The socket's folder, made for it: root's, open to all.
        const std::string_view path(socketPath);
        const size_t slash = path.rfind('/');
        const std::string parent(slash == std::string_view::npos ? "" : path.substr(0, slash));
        if (!parent.empty() && mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror("quinzetta-keeper: cannot make the socket's folder");
            return 1;
        }
    }
    // One keeper starts at a time: the lock beside the socket is held as long as it runs.
    // Nobody else may open it (a player holding it would stop the next start): it is the
    // starter's, 0600, whatever an older keeper left.
    const std::string lockPath = std::string(socketPath) + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat lockInfo {};
    if (lock < 0 || fstat(lock, &lockInfo) != 0 || lockInfo.st_uid != geteuid() ||
        fchmod(lock, 0600) != 0) {
        const int error = errno;
        const bool theirs = lock >= 0 && lockInfo.st_uid != geteuid();
        std::fprintf(stderr, "quinzetta-keeper: cannot take %s: %s\n", lockPath.c_str(),
                     theirs ? "it is another user's" : std::strerror(error));
        return 1;
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "quinzetta-keeper: another keeper is starting or running at %s\n",
                     socketPath);
        return 1;
    }
    // A keeper that answers there is left alone; a socket nobody listens at, left by a
    // keeper that was killed, is replaced. Nothing but a socket is ever taken away.
    struct stat old {};
    if (lstat(socketPath, &old) == 0 && S_ISSOCK(old.st_mode)) {
        const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const bool answers = probe >= 0 && (::connect(probe, where.data(), where.length) == 0 ||
                                            errno == EAGAIN || errno == EINPROGRESS);
        if (probe >= 0)
            ::close(probe);
        if (answers) {
            std::fprintf(stderr, "quinzetta-keeper: a keeper already answers at %s\n", socketPath);
            return 1;
        }
        unlink(socketPath);
    }
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, where.data(), where.length) != 0 ||
        chmod(socketPath, 0666) != 0 || listen(listener, kPendingGames) != 0) {
        std::fprintf(stderr, "quinzetta-keeper: cannot listen at %s: %s\n", socketPath,
                     std::strerror(errno));
        return 1;
    }
    if (root && !becomeUser(user))
        return 1;
    std::fprintf(stderr, "quinzetta-keeper: listening at %s\n", socketPath);
    serve(listener);
    return 1;
}

void becomeService() {
    // SIGTERM is not in this list, unlike in serveRecords, so it still stops the service.
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        std::signal(signal, SIG_IGN);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void serveFiles(int listener, const char* folder, long long fastestRightAnswerMs, bool keepGames,
                int gamesPerUserHour) {
    becomeService();
    RecordFiles files = RecordFiles::open(folder, false);
    if (!files.keepProblem())
        files.checkFolderOpen();
    if (RecordError problem = files.keepProblem())
        std::fprintf(stderr, "quinzetta-keeper: records cannot be kept (problem %d, %s)\n",
                     int(problem.problem), std::strerror(problem.error));
    GameLog games(folder, false);
    if (RecordError problem = games.problem()) {
        std::fprintf(stderr, "quinzetta-keeper: the games played cannot be kept (problem %d, %s)\n",
                     int(problem.problem), std::strerror(problem.error));
    } else if (!keepGames) {
        size_t forgotten = 0;
        games.forget([](const KeptGame&) { return true; }, forgotten);
        std::fprintf(stderr, "quinzetta-keeper: games are not kept (partite.conf)%s\n",
                     forgotten ? "; those kept before are forgotten" : "");
    } else {
        games.compact(std::time(nullptr));
        // Il registro's summary, made before any game is served: it is then kept as the games
        // come, and no registro's first question holds up a game.
        games.summary(std::time(nullptr));
    }
    FileStore records(files, games.problem() || !keepGames ? nullptr : &games);
    ServiceLimits limits;
    limits.fastestRightAnswerMs = fastestRightAnswerMs;
    limits.gamesPerUserHour = gamesPerUserHour;
    serveGames(listener, records, limits);
}

bool dropGamesGroup() {
    // The real group is the player's own. Writing it over the effective and saved ids removes the
    // way back to the group the program was started with.
    const gid_t group = getgid();
    return setresgid(group, group, group) == 0 && getegid() == group;
}

int startRecordKeeper(const char* folder, pid_t* starter) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // The keeper is the game's grandchild: the child between them ends at once and is waited
    // for here, so the keeper, whenever it ends, is never left a zombie of the game.
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    if (pid == 0) {
        if (fork() != 0)
            _exit(0);
        const int socket = ends[1];
        // Only the socket stays open, beside the standard streams.
        if (socket > 3)
            close_range(3, unsigned(socket) - 1, 0);
        close_range(unsigned(socket) + 1, ~0U, 0);
        const bool setId = getegid() != getgid() || geteuid() != getuid();
        serveRecords(socket, folder, !setId);
    }
    ::close(ends[1]);
    if (starter)
        *starter = pid;
    else
        finishKeeperStart(pid);
    return ends[0];
}

void finishKeeperStart(pid_t starter) {
    if (starter <= 0)
        return;
    int status = 0;
    while (waitpid(starter, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace quinzetta
