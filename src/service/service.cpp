// SPDX-License-Identifier: MIT
#include "service/service.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quinzetta {

// Both limits are checked before anything is counted, so a refusal leaves the counts as they were.
// With perUser at 8, the ninth connection finds held at 8 and is told UserFull, even when the
// service is full too.
bool ConnectionCount::admit(long long user, TurnedAway* why) {
    const size_t limit = user == UserOwners::kNobody ? limits_.nobody : limits_.perUser;
    size_t& held = perUser_[user];
    if (held >= limit || total_ >= limits_.total) {
        if (why)
            *why = held >= limit ? TurnedAway::UserFull : TurnedAway::ServiceFull;
        // The lookup above made an entry of zero for a user not seen before; it goes again, so
        // users turned away from a full service do not pile up in the map.
        if (held == 0)
            perUser_.erase(user);
        return false;
    }
    ++held;
    ++total_;
    return true;
}

// Takes the same user that admit() counted. A user with no entry changes nothing, which keeps
// total_ from falling below zero.
void ConnectionCount::release(long long user) {
    const auto held = perUser_.find(user);
    if (held == perUser_.end())
        return;
    --total_;
    if (--held->second == 0)
        perUser_.erase(held);
}

namespace {

class SystemCalls final : public ServiceCalls {
public:
    int accept(int listener) override {
        for (;;) {
            // The new socket does not take over the listener's O_NONBLOCK on Linux, which is why
            // the calls below pass MSG_DONTWAIT each time.
            const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A connection closed before it was taken is no connection; any other failure
            // (none waits, descriptors run out) ends this turn's taking.
            if (socket >= 0 || errno != ECONNABORTED)
                return socket;
        }
    }
    bool peer(int socket, long long& user, long long& process) override {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
            return false;
        user = peer.uid;
        process = peer.pid;
        return true;
    }
    long receive(int socket, char* buffer, size_t size) override {
        return long(recv(socket, buffer, size, MSG_DONTWAIT));
    }
    long peek(int socket, char* buffer, size_t size) override {
        return long(recv(socket, buffer, size, MSG_DONTWAIT | MSG_PEEK));
    }
    bool send(int socket, std::string_view bytes) override {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which by default would end the process and with it every other game.
        return ::send(socket, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0;
    }
    void close(int socket) override { ::close(socket); }
    int poll(std::vector<pollfd>& waiting, int timeoutMs) override {
        return ::poll(waiting.data(), waiting.size(), timeoutMs);
    }
    long long nowMs() override { return monotonicMilliseconds(); }
    void log(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
};

// A second, in which the log tells what it counted once.
constexpr long long kLogPeriodMs = 1000;
// The users a log line names; the rest are counted together.
constexpr size_t kUsersALine = 8;

// Indexed by the value of TurnedAway: the order here, the enum's and the size of
// Counted::turnedAway have to change together.
const char* const kTurnedAwayWhy[] = {
    "who it is cannot be told",
    "it has as many games connected as a user may",
    "the service has as many games as it takes",
};

std::string userName(long long user) {
    return user == UserOwners::kNobody ? std::string("IDs nobody owns")
                                       : "user " + std::to_string(user);
}

} // namespace

ServiceCalls& ServiceCalls::system() {
    static SystemCalls calls;
    return calls;
}

// The store, the owners and the calls are held by reference and must outlive the service; the
// destructor still closes sockets through calls_. The listener stays the caller's to close.
GameService::GameService(int listener, ServiceStore& store, UserOwners& owners,
                         ServiceLimits limits, ServiceCalls& calls)
    : listener_(listener)
    , store_(store)
    , owners_(owners)
    , limits_(limits)
    , calls_(calls)
    , count_(limits) {
}

GameService::~GameService() {
    for (const auto& [id, game] : games_)
        calls_.close(game.socket);
}

// Reached through an id and not a reference, since a late reply may find its connection erased;
// ids are counted upwards, so an old one does not name a newer game. A failed send only marks the
// game over: serve() may still be using the entry, and step() erases it later.
void GameService::answer(unsigned long long id, std::string_view reply) {
    // Unless the game is gone meanwhile. One request at a time is all a game asks: a full
    // socket is one that reads nothing.
    const auto game = games_.find(id);
    if (game == games_.end() || game->second.over)
        return;
    game->second.waiting = false;
    game->second.held = false;
    if (!calls_.send(game->second.socket, reply))
        game->second.over = true;
}

void GameService::serve(unsigned long long id) {
    Connection& game = games_.at(id);
    // While the store works on its request (the school's server, say), the game's answers
    // are still read and kept; any other request waits for that answer.
    if (game.waiting) {
        char kind = 0;
        // A peek that gives 0 or -1 falls through to receive(), which tells a closed connection
        // from one with nothing to read.
        if (calls_.peek(game.socket, &kind, 1) == 1 && kind != keeper::kAnswer &&
            kind != keeper::kGameEnded) {
            // The request stays unread in the socket, so step() must stop asking for POLLIN here,
            // or poll would return at once, again and again, until the answer came.
            game.held = true;
            return;
        }
    }
    // One byte over the limit, so that a request too long shows as longer than kMaxRequest instead
    // of being cut to a length that is allowed.
    char request[keeper::kMaxRequest + 1];
    const long n = calls_.receive(game.socket, request, sizeof request);
    if (n < 0) {
        game.over = errno != EINTR && errno != EAGAIN;
        return;
    }
    if (n == 0) {
        game.over = true; // the game has ended
        return;
    }
    std::string refusal;
    const bool waitedBefore = game.waiting;
    // Set before respond(), because the reply may come inside that call and answer() then clears
    // it; set afterwards, it would leave an answered game waiting.
    game.waiting = true;
    const bool answered = keeper::respond(
        store_, game.session, std::string_view(request, size_t(n)), calls_.nowMs(),
        [this, id](const std::string& reply) { answer(id, reply); }, &refusal);
    // An answer told while a save is pending returns false too, but the save is still owed its
    // reply: waitedBefore keeps the game waiting for it.
    if (!answered && !waitedBefore)
        game.waiting = false;
    if (!refusal.empty())
        ++counted_[game.session.user].refused[refusal];
}

// Connections turned away use up the turn's share as well. With newPerTurn at 4 and ten waiting,
// four are taken, and poll reports the listener again next turn for the rest.
void GameService::admitNew() {
    owners_.refresh(calls_.nowMs());
    for (size_t taken = 0; taken < limits_.newPerTurn; ++taken) {
        const int socket = calls_.accept(listener_);
        if (socket < 0)
            return;
        Connection game;
        game.socket = socket;
        long long id = -1;
        TurnedAway why = TurnedAway::Unknown;
        const bool known = calls_.peer(socket, id, game.process);
        const long long user = known ? owners_.ownerOf(id) : UserOwners::kNobody;
        if (!known || !count_.admit(user, &why)) {
            ++counted_[user].turnedAway[int(known ? why : TurnedAway::Unknown)];
            calls_.close(socket);
            continue;
        }
        ++counted_[user].admitted;
        // The owner found above, not the raw ID, is kept: step() gives this same value to
        // release().
        game.session.user = user;
        game.session.fastestRightAnswerMs = limits_.fastestRightAnswerMs;
        game.session.gamesPerUserHour = limits_.gamesPerUserHour;
        games_.emplace(nextId_++, game);
    }
}

void GameService::writeLog(long long nowMs) {
    if (periodStartMs_ < 0)
        periodStartMs_ = nowMs;
    // A quiet period is not restarted, so the first count after it is told without delay: begun at
    // 0 and counted at 5000 ms, the line says "in 5 s:".
    if (counted_.empty() || nowMs - periodStartMs_ < kLogPeriodMs)
        return;
    std::string line = "in " + std::to_string((nowMs - periodStartMs_ + 500) / 1000) + " s:";
    size_t named = 0;
    size_t others = 0;
    for (const auto& [user, what] : counted_) {
        if (named == kUsersALine) {
            ++others;
            continue;
        }
        ++named;
        line += ' ' + userName(user) + ':';
        const char* comma = "";
        if (what.admitted) {
            line += " " + std::to_string(what.admitted) + " games served";
            comma = ",";
        }
        for (int why = 0; why < 3; ++why) {
            if (!what.turnedAway[why])
                continue;
            line += comma + std::string(" ") + std::to_string(what.turnedAway[why]) +
                    " turned away (" + kTurnedAwayWhy[why] + ')';
            comma = ",";
        }
        for (const auto& [why, times] : what.refused) {
            line += comma + std::string(" ") + std::to_string(times) + " requests refused (" + why +
                    ')';
            comma = ",";
        }
        line += ';';
    }
    if (others)
        line += " and " + std::to_string(others) + " other users;";
    // Drops the last semicolon. counted_ is not empty here, so the line ends in one, from a named
    // user or from the others.
    line.pop_back();
    calls_.log(line);
    counted_.clear();
    periodStartMs_ = nowMs;
}

// A negative wait means no limit, for poll as for the store. With -1 from the store, a period
// begun at 1000 and nowMs 1400, the log makes it 600; a flush due in 200 makes it 200. A time
// already past gives 0.
int GameService::timeoutMs(long long nowMs) const {
    int wait = store_.nextWakeMs();
    const auto atMost = [&wait](long long ms) {
        const int bounded = int(std::max(0LL, ms));
        wait = wait < 0 ? bounded : std::min(wait, bounded);
    };
    if (!counted_.empty())
        atMost(periodStartMs_ + kLogPeriodMs - nowMs);
    if (GameLog* games = store_.games(); games && games->unflushed())
        atMost(flushedMs_ + keeper::kFlushPeriodMs - nowMs);
    return wait;
}

void GameService::step() {
    waiting_.assign(1, pollfd{listener_, POLLIN, 0});
    waiting_.push_back({store_.wakeDescriptor(), POLLIN, 0}); // ignored while it is -1
    polled_.clear();
    for (const auto& [id, game] : games_) {
        // With no events asked for, poll still reports a hang-up or an error, so a held game that
        // goes away is noticed.
        waiting_.push_back({game.socket, short(game.held ? 0 : POLLIN), 0});
        polled_.push_back(id);
    }
    if (calls_.poll(waiting_, timeoutMs(calls_.nowMs())) < 0) {
        if (errno == EINTR)
            return;
        calls_.log("quinzetta-keeper: poll: " + std::string(std::strerror(errno)));
        _exit(1);
    }
    // Earlier connections first, then the store's late answers, then the closed ones go, and
    // then a few new ones come in.
    for (size_t i = 0; i < polled_.size(); ++i) {
        const short events = waiting_[i + 2].revents;
        // POLLIN comes before the hang-up: a game that sent its last requests and closed has them
        // read first, and is over once receive() gives 0.
        if (events & POLLIN)
            serve(polled_[i]);
        else if (events & (POLLHUP | POLLERR | POLLNVAL))
            games_.at(polled_[i]).over = true;
    }
    store_.dispatch();
    // Runs after dispatch(), so games whose late answer could not be sent go in this turn, and
    // before admitNew(), so a user at the limit who closed one game can connect another at once.
    // The session lives in the map's entry: it is used up before the erase.
    for (auto game = games_.begin(); game != games_.end();) {
        if (!game->second.over) {
            ++game;
            continue;
        }
        keeper::Session& session = game->second.session;
        keeper::keepGameGone(store_, session);
        calls_.close(game->second.socket);
        count_.release(session.user);
        game = games_.erase(game);
    }
    if (waiting_[0].revents & POLLIN)
        admitNew();
    // The games' answers of this turn and those before, once a second at most.
    if (GameLog* games = store_.games();
        games && games->unflushed() && calls_.nowMs() >= flushedMs_ + keeper::kFlushPeriodMs) {
        games->flush(std::time(nullptr));
        flushedMs_ = calls_.nowMs();
    }
    writeLog(calls_.nowMs());
}

void serveGames(int listener, ServiceStore& store, ServiceLimits limits) {
    // Without this, admitNew() would block in accept once the queue ran empty before newPerTurn
    // was reached, and every connected game would wait with it.
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
    UserOwners owners;
    GameService service(listener, store, owners, limits);
    for (;;)
        service.step();
}

} // namespace quinzetta
