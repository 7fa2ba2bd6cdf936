// SPDX-License-Identifier: MIT
#include "keeper/service.h"

#include "keeper/keeper.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quinzetta {

bool ConnectionCount::admit(long long user) {
    size_t& held = perUser_[user];
    if (held >= limits_.perUser || total_ >= limits_.total) {
        if (held == 0)
            perUser_.erase(user);
        return false;
    }
    ++held;
    ++total_;
    return true;
}

void ConnectionCount::release(long long user) {
    const auto held = perUser_.find(user);
    if (held == perUser_.end())
        return;
    --total_;
    if (--held->second == 0)
        perUser_.erase(held);
}

namespace {

struct Connection {
    int socket = -1;
    keeper::Session session;
    long long process = -1;
    bool waiting = false; // for an answer of the records: nothing more is read meanwhile
    bool over = false;    // closed, or it does not read its answers
};

// The user and process at the other end of a connection.
bool peerOf(int socket, long long& user, long long& process) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    user = peer.uid;
    process = peer.pid;
    return true;
}

// Sends an answer, unless the game is gone meanwhile. One request at a time is all a game
// asks: a full socket is one that reads nothing.
void answer(std::map<unsigned long long, Connection>& games, unsigned long long id,
            const std::string& reply) {
    const auto game = games.find(id);
    if (game == games.end() || game->second.over)
        return;
    game->second.waiting = false;
    if (send(game->second.socket, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
        game->second.over = true;
}

// Takes what one connection asks and has it answered; marks it over when it is.
void serveRequest(std::map<unsigned long long, Connection>& games, unsigned long long id,
                  KeeperStore& records) {
    Connection& game = games.at(id);
    char request[keeper::kMaxRequest + 1];
    const ssize_t n = recv(game.socket, request, sizeof request, MSG_DONTWAIT);
    if (n < 0) {
        game.over = errno != EINTR && errno != EAGAIN;
        return;
    }
    if (n == 0) {
        game.over = true; // the game has ended
        return;
    }
    std::string refusal;
    game.waiting = true;
    const bool answered = keeper::respond(
        records, game.session, std::string_view(request, size_t(n)), monotonicMilliseconds(),
        [&games, id](const std::string& reply) { answer(games, id, reply); }, &refusal);
    if (!answered)
        game.waiting = false;
    if (!refusal.empty())
        std::fprintf(stderr, "refused %s from user %lld (process %lld)\n", refusal.c_str(),
                     game.session.user, game.process);
}

} // namespace

void serveGames(int listener, KeeperStore& records, ServiceLimits limits) {
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
    ConnectionCount count(limits);
    std::map<long long, size_t> turnedAway;         // since each user's last admitted game
    std::map<unsigned long long, Connection> games; // in the order they came
    unsigned long long nextId = 0;
    std::vector<pollfd> ready;
    std::vector<unsigned long long> polled;
    for (;;) {
        const int wake = records.wakeDescriptor();
        ready.assign(1, pollfd{listener, POLLIN, 0});
        ready.push_back({wake, POLLIN, 0}); // ignored while it is -1
        polled.clear();
        for (const auto& [id, game] : games) {
            ready.push_back({game.socket, short(game.waiting ? 0 : POLLIN), 0});
            polled.push_back(id);
        }
        if (poll(ready.data(), ready.size(), records.nextWakeMs()) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("quinzetta-keeper: poll");
            _exit(1);
        }
        // Earlier connections first, then the records' late answers, then the new ones.
        for (size_t i = 0; i < polled.size(); ++i) {
            const short events = ready[i + 2].revents;
            if (events & POLLIN)
                serveRequest(games, polled[i], records);
            else if (events & (POLLHUP | POLLERR | POLLNVAL))
                games.at(polled[i]).over = true;
        }
        records.dispatch();
        for (auto game = games.begin(); game != games.end();) {
            if (!game->second.over) {
                ++game;
                continue;
            }
            ::close(game->second.socket);
            count.release(game->second.session.user);
            game = games.erase(game);
        }
        if (!(ready[0].revents & POLLIN))
            continue;
        for (;;) {
            const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0)
                break; // none left, or none to be had now
            Connection game;
            game.socket = socket;
            long long user = -1;
            if (!peerOf(socket, user, game.process) || !count.admit(user)) {
                // Said for the first few and then now and again: a flood says little more.
                const size_t times = ++turnedAway[user];
                if (times <= 3 || times % 1000 == 0)
                    std::fprintf(stderr,
                                 "turned away a game of user %lld (%zu times): it holds as many "
                                 "as a user may\n",
                                 user, times);
                ::close(socket);
                continue;
            }
            turnedAway.erase(user);
            game.session.user = user;
            std::fprintf(stderr, "serving the game of user %lld (process %lld)\n", user,
                         game.process);
            games.emplace(nextId++, game);
        }
    }
}

} // namespace quinzetta
