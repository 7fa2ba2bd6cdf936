// SPDX-License-Identifier: MIT
#include "service/requests.h"

#include "partite/gamelog.h"
#include "records/fields.h"
#include "records/history.h"
#include "rules/answerrule.h"
#include "rules/namerule.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace quinzetta::keeper {

namespace {

// Whether user may read il registro: root, the keeper's own user (a keeper of a build tree,
// whose user owns the files), and the members of the group.
bool mayReadRegistro(long long user) {
    if (user == 0 || user == static_cast<long long>(geteuid()))
        return true;
    if (user < 0)
        return false;
    group readers{};
    group* foundGroup = nullptr;
    std::vector<char> buffer(16384);
    // A directory's group may list thousands of members: room is made for them.
    int looked = 0;
    while ((looked = getgrnam_r(registroGroup(), &readers, buffer.data(), buffer.size(),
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
RegistroStatus registroAccess(Session& session, const GameLog* games, std::string* refusal) {
    if (session.readsRegistro < 0)
        session.readsRegistro = mayReadRegistro(session.user) ? 1 : 0;
    if (session.readsRegistro == 0) {
        if (refusal)
            *refusal = "il registro for a user outside its group";
        return RegistroStatus::Refused;
    }
    return games ? RegistroStatus::Page : RegistroStatus::NotKept;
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

// A new game for the player named in the clock's request, kept from its first answer.
void keepGame(ServiceStore& records, Session& session, const ClockStartedRequest& started) {
    GameLog* games = records.games();
    keepGameGone(records, session); // a game not ended before went without a word
    session.gameId = games ? newGameId() : std::string();
    session.gameStarted = std::time(nullptr);
    session.gameWritten = false;
    session.gameOver = session.gameId.empty();
    session.rightAnswers = session.wrongAnswers = 0;
    // The login kept is the one the system gives the user the connection proves, not the one
    // the request tells, since any program of a user's own can tell another.
    session.login = loginOf(session.user);
    session.name = RecordFiles::validName(started.name) ? std::string(started.name) : std::string();
}

// A game's end, kept; why not, when it is refused.
const char* keepGameEnd(GameLog& games, Session& session, std::string_view request) {
    const std::optional<char> how = parseGameEndedRequest(request);
    if (!how || !isGameEnd(*how) || *how == char(GameEnd::Gone))
        return "an end the game never sends";
    session.gameOver = true;
    if (session.gameWritten)
        games.end(session.gameId, std::time(nullptr), GameEnd(*how), session.rightAnswers,
                  session.wrongAnswers, session.rightAnswers);
    return nullptr;
}

// An answer, kept; why not, when it is refused.
const char* keepAnswer(GameLog& games, Session& session, std::string_view request,
                       long long nowMs) {
    const std::optional<AnswerRequest> told = parseAnswerRequest(request);
    if (!told || told->factor < 0 || told->factor > 9 || (told->right != 0 && told->right != 1) ||
        told->answerMs < 0 || !isTypedAnswer(told->typed) ||
        isRightAnswer(told->factor, told->typed) != (told->right == 1))
        return "an answer the game never sends";
    const bool right = told->right == 1;
    // No faster than a child answers: right ones as the record's bound, any at all as fast as
    // Enter held down; and none whose question came before the game's clock.
    const long long elapsedMs = nowMs - session.clockStartMs;
    const int answers = session.rightAnswers + session.wrongAnswers + 1;
    if (told->answerMs > elapsedMs + kAnswerLateMs)
        return "an answer timed from before its game";
    if ((session.fastestRightAnswerMs >= 1 &&
         answers >
             1 + elapsedMs / std::min<long long>(kFastestAnswerMs, session.fastestRightAnswerMs)) ||
        (right &&
         session.rightAnswers + 1 > mostRightAnswers(elapsedMs + session.fastestRightAnswerMs,
                                                     session.fastestRightAnswerMs)))
        return "answers faster than a child gives them";
    if (!session.gameWritten) {
        if (!games.mayBegin(session.user, nowMs, session.gamesPerUserHour))
            return "more games in an hour than a user plays";
        games.begin(session.gameId, session.gameStarted, session.user, session.login, session.name);
        session.gameWritten = true;
    }
    (right ? session.rightAnswers : session.wrongAnswers) += 1;
    GameAnswer answer;
    answer.atMs = elapsedMs;
    answer.factor = told->factor;
    answer.right = right;
    answer.answerMs = told->answerMs;
    answer.typed = told->typed;
    games.answer(session.gameId, answer);
    session.lastAnswerAt = session.gameStarted + elapsedMs / 1000;
    return nullptr;
}

// One request as it is handled: what it asks, of which store, for which session, when, and
// how its reply goes back.
struct Handling {
    ServiceStore& records;
    Session& session;
    std::string_view request;
    long long nowMs;
    const Replied& reply;
    std::string* refusal;

    bool refuse(const char* why, RecordProblem problem = RecordProblem::BadRequest,
                int error = EINVAL) const {
        if (refusal)
            *refusal = why;
        reply(recordReply(SaveOutcome::Failed, {problem, error}));
        return true;
    }
    // A refusal of what needs no reply: only counted.
    bool count(const char* why) const {
        if (why && refusal)
            *refusal = why;
        return false;
    }
};

bool answerRead(const Handling& handling) {
    if (handling.request.size() != 1)
        return handling.refuse("a request the game never sends");
    const Replied& reply = handling.reply;
    handling.records.read([reply](const RecordRead& read) { reply(readReply(read)); });
    return true;
}

bool answerSave(const Handling& handling) {
    const std::optional<SaveRequest> save = parseSaveRequest(handling.request);
    if (!save)
        return handling.refuse("a request the game never sends");
    Session& session = handling.session;
    if (!RecordFiles::validScore(save->score) || !RecordFiles::validName(save->name))
        return handling.refuse("a score or a name the game never makes");
    // One save a game, and no more right answers than its time allows.
    if (session.clockStartMs < 0)
        return handling.refuse("a save before the clock started");
    if (session.saved)
        return handling.refuse("a second save in one game");
    const long long elapsedMs = handling.nowMs - session.clockStartMs;
    if (save->score > mostRightAnswers(elapsedMs, session.fastestRightAnswerMs))
        return handling.refuse("more right answers than its time allows", RecordProblem::TooFast,
                               0);
    session.saved = true;
    // The login as the machine knows it now, written with the save: a uid deleted or given to
    // someone else later names the wrong person.
    const Saver saver{session.user, elapsedMs, loginOf(session.user)};
    const Replied& reply = handling.reply;
    handling.records.save(save->score, save->name, saver, [reply](const KeeperReply& report) {
        reply(recordReply(report.outcome, report.error));
    });
    return true;
}

bool takeClockStart(const Handling& handling) {
    const std::optional<ClockStartedRequest> started = parseClockStartedRequest(handling.request);
    handling.session.clockStartMs = handling.nowMs; // a new game, restarted or first
    handling.session.saved = false;
    keepGame(handling.records, handling.session, *started);
    return false;
}

// Told of, never answered: a refusal is only counted.
bool takeAnswer(const Handling& handling) {
    GameLog* games = handling.records.games();
    if (!games)
        return false;
    const Session& session = handling.session;
    if (session.clockStartMs < 0 || session.gameOver)
        return handling.count("an answer outside a game");
    return handling.count(
        handling.request[0] == kGameEnded
            ? keepGameEnd(*games, handling.session, handling.request)
            : keepAnswer(*games, handling.session, handling.request, handling.nowMs));
}

bool answerRegistro(const Handling& handling) {
    const std::optional<RegistroRequest> asked = parseRegistroRequest(handling.request);
    if (!asked)
        return handling.refuse("a request the game never sends");
    RegistroPage page;
    GameLog* games = handling.records.games();
    page.status = registroAccess(handling.session, games, handling.refusal);
    if (page.status == RegistroStatus::Page) {
        // One page a request, built from its own children only: a long summary never holds
        // up the games' answers.
        const GameSummary& summary = games->summary(std::time(nullptr));
        page.pages =
            int((summary.childCount() + kRegistroPageChildren - 1) / kRegistroPageChildren);
        page.rows = summary.rows(asked->fromDay, asked->toDay,
                                 size_t(std::max(asked->page, 0)) * kRegistroPageChildren,
                                 kRegistroPageChildren);
    }
    handling.reply(registroReply(page));
    return true;
}

bool answerForget(const Handling& handling) {
    const std::optional<std::string_view> name = parseForgetChildRequest(handling.request);
    if (!name)
        return handling.refuse("a request the game never sends");
    RegistroPage page;
    const Session& session = handling.session;
    page.status = registroAccess(handling.session, handling.records.games(), handling.refusal);
    size_t forgotten = 0;
    if (page.status == RegistroStatus::Page &&
        !handling.records.forgetChild(foldedName(*name), forgotten)) {
        page.status = RegistroStatus::NotKept;
    } else if (page.status == RegistroStatus::Page) {
        page.pages = int(std::min<size_t>(forgotten, 0x7fffffff));
        // Who forgot, when and how many, in the service's log and the system's.
        std::fprintf(stderr,
                     "quinzetta-keeper: %s: il registro of user %lld (%s) forgot a "
                     "child's %zu games\n",
                     localTime(std::time(nullptr)).c_str(), session.user,
                     loginOf(session.user).c_str(), forgotten);
        traceForgetting(session.user, "a child's, through il registro",
                        static_cast<long long>(forgotten));
    }
    handling.reply(registroReply(page));
    return true;
}

bool answerChildPage(const Handling& handling) {
    const std::optional<ChildPageRequest> asked = parseChildPageRequest(handling.request);
    if (!asked)
        return handling.refuse("a request the game never sends");
    ChildPageReply page;
    GameLog* games = handling.records.games();
    page.status = registroAccess(handling.session, games, handling.refusal);
    if (page.status == RegistroStatus::Page) {
        page.page = games->summary(std::time(nullptr))
                        .page(foldedName(asked->name), asked->fromDay, asked->toDay);
        if (page.page.games.size() > kChildPageGames)
            page.page.games.erase(page.page.games.begin(),
                                  page.page.games.end() - long(kChildPageGames));
    }
    handling.reply(childPageReply(page));
    return true;
}

// Each kind of request, and who handles it.
struct Handler {
    char kind;
    bool (*handle)(const Handling& handling);
};
constexpr Handler kHandlers[] = {
    {kRead, &answerRead},          {kSave, &answerSave},           {kClockStarted, &takeClockStart},
    {kAnswer, &takeAnswer},        {kGameEnded, &takeAnswer},      {kRegistro, &answerRegistro},
    {kForgetChild, &answerForget}, {kChildPage, &answerChildPage},
};

} // namespace

void keepGameGone(ServiceStore& records, Session& session) {
    if (!session.gameWritten || session.gameOver)
        return;
    session.gameOver = true;
    if (GameLog* games = records.games())
        games->end(session.gameId, session.lastAnswerAt, GameEnd::Gone, session.rightAnswers,
                   session.wrongAnswers, session.rightAnswers);
    records.gameGone(session.gameId);
}

bool respond(ServiceStore& records, Session& session, std::string_view request, long long nowMs,
             const Replied& reply, std::string* refusal) {
    const Handling handling{records, session, request, nowMs, reply, refusal};
    if (!request.empty())
        for (const Handler& handler : kHandlers)
            if (handler.kind == request[0])
                return handler.handle(handling);
    return handling.refuse("a request the game never sends");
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
