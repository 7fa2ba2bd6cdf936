// SPDX-License-Identifier: MIT
// quinzetta-keeper: the record keeper as a system service, run by the system under a user of
// its own that alone owns the record files, so that no player can stop, trace, limit or
// freeze it. Started by systemd for each game that connects (a socket with Accept=yes: the
// connection is descriptor 3), or, where no init system does that, by the administrator with
// --listen, which serves every game that connects in a process of its own.
// It links no Qt and reads nothing of the environment but systemd's LISTEN_FDS and LISTEN_PID.
#include "keeper/keeper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    using namespace quinzetta;
    const char* fds = std::getenv("LISTEN_FDS");
    const char* pid = std::getenv("LISTEN_PID");
    if (fds && pid && std::string(fds) == "1" && std::atol(pid) == long(getpid())) {
        constexpr int kConnection = 3; // the first descriptor systemd passes
        ucred caller{};
        socklen_t size = sizeof caller;
        if (getsockopt(kConnection, SOL_SOCKET, SO_PEERCRED, &caller, &size) == 0)
            std::fprintf(stderr, "serving the game of user %u (process %d)\n", unsigned(caller.uid),
                         int(caller.pid));
        serveRecords(kConnection, QUINZETTA_RECORDS_DIR, false);
    }
    if (argc >= 2 && !std::strcmp(argv[1], "--listen")) {
        const char* path = argc >= 3 ? argv[2] : QUINZETTA_KEEPER_SOCKET;
        listenForGames(path, QUINZETTA_RECORDS_DIR);
        std::perror("quinzetta-keeper: cannot listen");
        return 1;
    }
    std::fputs("Uso: quinzetta-keeper --listen [SOCKET]\n"
               "Custodisce i record di Quinzetta del 5; di solito lo avvia il sistema.\n",
               stderr);
    return 2;
}
