// SPDX-License-Identifier: MIT
#include "service/requests.h"

#include "partite/gamelog.h"
#include "records/fields.h"
#include "records/history.h"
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

namespace quinzetta::keeper {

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
        reply(recordReply(SaveOutcome::Failed, {problem, error}));
        return true;
    };
    if (request.size() == 1 && request[0] == kRead) {
        records.read([reply](const KeeperAnswer& report) {
            reply(recordReply(SaveOutcome::Failed, report.error, report.stored));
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
            reply(recordReply(report.outcome, report.error));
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

} // namespace quinzetta::keeper
