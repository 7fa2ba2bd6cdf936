// SPDX-License-Identifier: MIT
// The record keeper as one service for every game on the machine: one process, one set of
// open record files, every connection served in turn from one loop. No user can keep another
// from the record: each user has a few connections at most, and the whole service a bounded
// number; a game may wait as long as it likes, since none is ever cut off for its time.
#pragma once

#include "keeper/keeperstore.h"

#include <cstddef>
#include <map>

namespace quinzetta {

// How many games one user may have connected at once (a teacher may run several), and all
// users together.
struct ServiceLimits {
    size_t perUser = 8;
    size_t total = 512;
};

// Who holds how many connections.
class ConnectionCount {
public:
    explicit ConnectionCount(ServiceLimits limits = {})
        : limits_(limits) {}
    // Takes one more connection of user, or false when the user or the service is at its limit.
    bool admit(long long user);
    void release(long long user);
    size_t total() const { return total_; }

private:
    ServiceLimits limits_;
    std::map<long long, size_t> perUser_;
    size_t total_ = 0;
};

// Serves every game that connects to listener, for as long as listener lasts. Says on
// standard error whose game it serves, every save it refuses and whom it turns away.
[[noreturn]] void serveGames(int listener, KeeperStore& records, ServiceLimits limits = {});

} // namespace quinzetta
