// SPDX-License-Identifier: MIT
// The record keeper as one service for every game on the machine: one process, one set of
// open record files, every connection served in turn from one loop. No user can keep another
// from the record: each user has a few connections at most, and the whole service a bounded
// number; a game may wait as long as it likes, since none is ever cut off for its time. Each
// turn of the loop takes only a few new connections before it serves every game that asks,
// so no rate of connections (however fast one user opens and closes them) keeps a waiting
// game unanswered.
#pragma once

#include "service/keeperprocess.h"
#include "service/servicestore.h"
#include "service/userowners.h"

#include <cstddef>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

// How many games one user may have connected at once (a teacher may run several), all the IDs
// nobody owns together, and all users together; how many new connections a turn takes.
struct ServiceLimits {
    size_t perUser = 8;
    size_t nobody = 2;
    size_t total = 512;
    size_t newPerTurn = 4;
    long long fastestRightAnswerMs = keeper::kFastestRightAnswerMs; // shorter in some tests
    int gamesPerUserHour = GameLog::kGamesPerUserHour;              // more in a benchmark's
};

// Why a connection was turned away.
enum class TurnedAway { Unknown, UserFull, ServiceFull };

// Who holds how many connections.
class ConnectionCount {
public:
    explicit ConnectionCount(ServiceLimits limits = {})
        : limits_(limits) {}
    // Takes one more connection of user, or says why not.
    bool admit(long long user, TurnedAway* why = nullptr);
    void release(long long user);
    size_t total() const { return total_; }

private:
    ServiceLimits limits_;
    std::map<long long, size_t> perUser_;
    size_t total_ = 0;
};

// The calls the service makes of the system, so that a test can stand in for them.
class ServiceCalls {
public:
    virtual ~ServiceCalls() = default;
    // A new connection, or -1 when none waits.
    virtual int accept(int listener) = 0;
    // The user at the other end of a connection and its process; false when it cannot be told.
    virtual bool peer(int socket, long long& user, long long& process) = 0;
    // A request's bytes, 0 when the game has closed its end, -1 when nothing waits now
    // (errno EAGAIN) or the connection failed.
    virtual long receive(int socket, char* buffer, size_t size) = 0;
    // The same, leaving the request where it is.
    virtual long peek(int socket, char* buffer, size_t size) = 0;
    // False when the game does not take its answer.
    virtual bool send(int socket, std::string_view bytes) = 0;
    virtual void close(int socket) = 0;
    virtual int poll(std::vector<pollfd>& waiting, int timeoutMs) = 0;
    virtual long long nowMs() = 0; // a clock that never jumps
    virtual void log(const std::string& line) = 0;

    static ServiceCalls& system();
};

class GameService {
public:
    GameService(int listener, ServiceStore& store, UserOwners& owners, ServiceLimits limits = {},
                ServiceCalls& calls = ServiceCalls::system());
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // One turn: waits until a game asks, the store has an answer or a connection waits (at
    // most until the store's or the log's next time), then serves every game that asked, has
    // the store give its answers, lets the closed connections go, takes a few new ones, and
    // writes what it counted once a second has gone by.
    void step();
    size_t connections() const { return games_.size(); }

private:
    struct Connection {
        int socket = -1;
        keeper::Session session;
        long long process = -1;
        bool waiting = false; // for an answer of the store: only answers told are read meanwhile
        bool held = false;    // a request waits behind that answer: nothing is read until it
        bool over = false;    // closed, or it does not read its answers
    };
    // What a user did in the period the log has not told yet.
    struct Counted {
        size_t admitted = 0;
        size_t turnedAway[3] = {};
        std::map<std::string, size_t> refused; // requests refused, by why
    };

    void serve(unsigned long long id);
    void answer(unsigned long long id, std::string_view reply);
    void admitNew();
    void writeLog(long long nowMs);
    int timeoutMs(long long nowMs) const;

    int listener_;
    ServiceStore& store_;
    UserOwners& owners_;
    ServiceLimits limits_;
    ServiceCalls& calls_;
    ConnectionCount count_;
    std::map<unsigned long long, Connection> games_; // in the order they came
    unsigned long long nextId_ = 0;
    std::map<long long, Counted> counted_;
    long long periodStartMs_ = -1;
    long long flushedMs_ = 0; // when the games' answers last went to the disk
    std::vector<pollfd> waiting_;
    std::vector<unsigned long long> polled_;
};

// Serves every game that connects to listener, for as long as listener lasts. Says on
// standard error, once a second at most, how many games of each user it served and turned
// away, and which saves it refused.
[[noreturn]] void serveGames(int listener, ServiceStore& store, ServiceLimits limits = {});

} // namespace quinzetta
