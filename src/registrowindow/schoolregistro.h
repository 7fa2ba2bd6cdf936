// SPDX-License-Identifier: MIT
// Il registro of a school's lab, read from the school's PostgreSQL server with the teacher's
// own credentials (the teachers' group reads the games and nothing else; the administrator's
// also forgets), never the machine keeper's. Each read opens its own connection and closes
// it: a window left open holds none.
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
    RegistroRead::Status forget(const std::string& name, long long& games) override;
    RegistroRead::Status childPage(const std::string& name, long long fromDay, long long toDay,
                                   GameSummary::ChildPage& page) override;
    std::vector<std::string> machines() override;
    void chooseMachine(const std::string& machine) override { machine_ = machine; }
    bool readsSchool() const override { return true; }

private:
    std::unique_ptr<PostgresServer> server_;
    std::string machine_;
};

} // namespace quinzetta
