// SPDX-License-Identifier: MIT
// The record keeper's process: started by the game (a small process of its own that alone holds
// the record files) or as the system's service, connected to, listening, and giving up
// privileges. main() starts the game's keeper first thing, while an installed game still has
// the games group; the keeper opens the files, gives the group up, and from then on runs
// nothing but its loop: no Qt, no plugin, no environment. The game's process holds no record
// descriptor; it asks over a socket pair (protocol/protocol.h). The keeper ends when the game
// closes its end of the socket, a save under way done first.
#pragma once

#include "service/requests.h"

#include <functional>
#include <sys/types.h>

namespace quinzetta {

// Gives up the group an installed game is started with, for good: real, effective and saved.
// False when it could not.
bool dropGamesGroup();

// Serves one game on its socket until the game closes it, a save under way finished first.
// The records are opened first; mayCreate lets a run that is not installed create them.
[[noreturn]] void serveRecords(int socket, const char* folder, bool mayCreate);

// The record keeper as a system service, out of every player's reach: the game's connection to
// it, or kNoKeeperService where the machine runs none (nothing at socketPath), or -1 when one
// is set up but does not answer.
// The connection is given up when the service has not taken it within kConnectWaitMs.
constexpr int kNoKeeperService = -2;
constexpr int kConnectWaitMs = 2000;
int connectRecordKeeper(const char* socketPath);

// The service where no init system starts it: listens at socketPath (for everyone), in a
// folder it makes when run as root, then runs as user (when run as root) and has serve
// serve every game that connects. Returns only when it cannot, having said why on standard
// error.
using ServeFunction = std::function<void(int listener)>;
int listenForGames(const char* socketPath, const char* user, const ServeFunction& serve);
// The service's signals and protection, before it opens its records.
void becomeService();
// Serves every game that connects to listener, a socket already listening (systemd's), from
// the record files in folder; a test's keeper may take right answers faster, and more games.
// Games are kept unless keepGames is false: then what was kept is forgotten.
[[noreturn]] void serveFiles(int listener, const char* folder,
                             long long fastestRightAnswerMs = keeper::kFastestRightAnswerMs,
                             bool keepGames = true,
                             int gamesPerUserHour = GameLog::kGamesPerUserHour);

// Forks the keeper for the records in folder and returns the game's end of the socket, or -1
// when it could not be started. Call it before anything else runs: the keeper closes every
// other descriptor it inherits. The keeper is a grandchild, started by a child that ends at
// once: given starter, the child's pid is put there, for finishKeeperStart() to wait for
// later, off the way to the first window; else it is waited for here.
int startRecordKeeper(const char* folder, pid_t* starter = nullptr);
// Waits for the child that started the keeper (no zombie is left), if there is one.
void finishKeeperStart(pid_t starter);

} // namespace quinzetta
