// SPDX-License-Identifier: MIT
// Il registro of a school's lab, read from the school's PostgreSQL server with the teacher's
// own credentials (the teachers' group reads the games and nothing else; the administrator's
// also forgets), never the machine keeper's. Each read opens its own connection and closes
// it: a window left open holds none. The line may let libpq choose a standby for the reads
// (target_session_attrs=prefer-standby); a forgetting goes to the primary, on a connection of
// its own (target_session_attrs=read-write).
#pragma once

#include "registrowindow/registrosource.h"
#include "school/schoolserver.h"

#include <memory>
#include <string>
#include <vector>

namespace quinzetta {

class SchoolRegistro final : public RegistroSource {
public:
    explicit SchoolRegistro(const SchoolConnection& connection);
    RegistroRead read(long long fromDay, long long toDay) override;
    std::vector<RegistroRead>
    readPeriods(const std::vector<std::pair<long long, long long>>& periods,
                std::vector<std::string>* machines) override;
    RegistroRead::Status forget(const std::string& name, long long& games) override;
    RegistroRead::Status childPage(const std::string& name, long long fromDay, long long toDay,
                                   GameSummary::ChildPage& page) override;
    void chooseMachine(const std::string& machine) override { machine_ = machine; }
    bool readsSchool() const override { return true; }

private:
    std::unique_ptr<PostgresServer> server_;
    std::unique_ptr<PostgresServer> primary_; // for what il registro writes
    std::string machine_;
};

} // namespace quinzetta
