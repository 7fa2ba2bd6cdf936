// SPDX-License-Identifier: MIT
// Where il registro reads the games' summary: the machine's record keeper, or a test's.
#pragma once

#include "partite/gamesummary.h"
#include "service/keeperprocess.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quinzetta {

struct RegistroRead {
    enum class Status {
        Read,          // rows holds the period's summary
        Refused,       // the keeper answers this user no summary
        NotKept,       // this machine keeps no games
        NoKeeper,      // no keeper answers
        ServerAway,    // the school's server does not answer now
        ServerRefused, // the school's server takes no such credentials, or gives them no right
    };
    Status status = Status::NoKeeper;
    std::vector<GameSummary::Row> rows;
};

class RegistroSource {
public:
    virtual ~RegistroSource() = default;
    // The summary of the days fromDay to toDay (days since 1970), both included.
    virtual RegistroRead read(long long fromDay, long long toDay) = 0;
    // Forgets every game of the child of that name: Read, with how many games went, or why
    // not.
    virtual RegistroRead::Status forget(const std::string& name, long long& games) = 0;
    // One child's page over the days fromDay to toDay.
    virtual RegistroRead::Status childPage(const std::string& name, long long fromDay,
                                           long long toDay, GameSummary::ChildPage& page) = 0;
    // Several periods, each as read gives it (a school's server reads them in one round
    // trip), and, when machines is given, the machines whose games it reads (a school's lab;
    // none for one machine's).
    virtual std::vector<RegistroRead>
    readPeriods(const std::vector<std::pair<long long, long long>>& periods,
                std::vector<std::string>* machines);
    // Whether the games are the school's server's, every machine's, rather than this one's.
    virtual bool readsSchool() const { return false; }
    // The games of one of its machines only, or of all (empty).
    virtual void chooseMachine(const std::string& /*machine*/) {}
};

// The machine's record keeper, on its socket (the service's, or a keeper of the program's
// own); -1 for none. Each page is asked for in turn, and waited for a few seconds at most.
class KeeperRegistro final : public RegistroSource {
public:
    explicit KeeperRegistro(int socket);
    ~KeeperRegistro() override;
    KeeperRegistro(const KeeperRegistro&) = delete;
    KeeperRegistro& operator=(const KeeperRegistro&) = delete;
    RegistroRead read(long long fromDay, long long toDay) override;
    RegistroRead::Status forget(const std::string& name, long long& games) override;
    RegistroRead::Status childPage(const std::string& name, long long fromDay, long long toDay,
                                   GameSummary::ChildPage& page) override;

private:
    // The keeper's answer to request, or none when it gives none in time.
    std::optional<std::string> ask(const std::string& request);
    int socket_;
};

} // namespace quinzetta
