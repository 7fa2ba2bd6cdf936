// SPDX-License-Identifier: MIT
#include "service/keeperprocess.h"

#include "records/fields.h"
#include "records/history.h"
#include "service/service.h"
#include "service/unixaddress.h"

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
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quinzetta {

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
