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

// Answers what one connection asks; false when it is over (closed, or it does not read its
// answers).
bool serveRequest(Connection& game, RecordFiles& files) {
    char request[keeper::kMaxRequest + 1];
    const ssize_t n = recv(game.socket, request, sizeof request, MSG_DONTWAIT);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return false; // the game has ended
    std::string refusal;
    const std::string reply =
        keeper::respond(files, game.session, std::string_view(request, size_t(n)),
                        monotonicMilliseconds(), &refusal);
    if (!refusal.empty())
        std::fprintf(stderr, "refused %s from user %lld (process %lld)\n", refusal.c_str(),
                     game.session.user, game.process);
    // One request at a time is all a game asks: a full socket is one that reads nothing.
    return reply.empty() ||
           send(game.socket, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0;
}

} // namespace

void serveGames(int listener, RecordFiles& files, ServiceLimits limits) {
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
    ConnectionCount count(limits);
    std::map<long long, size_t> turnedAway; // since each user's last admitted game
    std::vector<Connection> games;
    std::vector<pollfd> ready;
    for (;;) {
        ready.assign(1, pollfd{listener, POLLIN, 0});
        for (const Connection& game : games)
            ready.push_back({game.socket, POLLIN, 0});
        if (poll(ready.data(), ready.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("quinzetta-keeper: poll");
            _exit(1);
        }
        // Earlier connections first, then the new ones.
        std::vector<Connection> still;
        for (size_t i = 0; i < games.size(); ++i) {
            Connection& game = games[i];
            const short events = ready[i + 1].revents;
            if (events == 0 || (events & POLLIN && serveRequest(game, files))) {
                still.push_back(game);
                continue;
            }
            ::close(game.socket);
            count.release(game.session.user);
        }
        games.swap(still);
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
            games.push_back(game);
        }
    }
}

} // namespace quinzetta
