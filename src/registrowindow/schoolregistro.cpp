// SPDX-License-Identifier: MIT
#include "registrowindow/schoolregistro.h"

#include "rules/namerule.h"

#include <unistd.h>

namespace quinzetta {

namespace {

RegistroRead::Status statusOf(const RecordError& problem) {
    if (!problem)
        return RegistroRead::Status::Read;
    if (problem.problem == RecordProblem::SchoolRefused)
        return RegistroRead::Status::ServerRefused;
    return RegistroRead::Status::ServerAway;
}

// The same server and login, on the primary: what il registro writes is never sent to a
// standby.
SchoolConnection onPrimary(SchoolConnection connection) {
    // Keywords and values are parallel lists, paired by index. A setting already there is
    // overwritten in place, at each position where it occurs: prefer-standby becomes read-write.
    bool named = false;
    for (size_t i = 0; i < connection.keywords.size(); ++i) {
        if (connection.keywords[i] == "target_session_attrs") {
            connection.values[i] = "read-write";
            named = true;
        }
    }
    // Without the setting, one entry goes at the end of both lists, which keeps their indexes
    // matched.
    if (!named) {
        connection.keywords.emplace_back("target_session_attrs");
        connection.values.emplace_back("read-write");
    }
    return connection;
}

} // namespace

SchoolRegistro::SchoolRegistro(const SchoolConnection& connection)
    : server_(std::make_unique<PostgresServer>(connection))
    , primary_(std::make_unique<PostgresServer>(onPrimary(connection))) {
}

RegistroRead SchoolRegistro::read(long long fromDay, long long toDay) {
    // One period asked gives exactly one read back, even on failure, so front always has an
    // element; the null pointer skips the list of machines.
    return readPeriods({{fromDay, toDay}}, nullptr).front();
}

std::vector<RegistroRead>
SchoolRegistro::readPeriods(const std::vector<std::pair<long long, long long>>& periods,
                            std::vector<std::string>* machines) {
    std::vector<std::vector<GameSummary::Row>> rows;
    RecordError error;
    // A failure here stays in error, so the summary is not tried and the whole read fails with it.
    if (machines && (error = server_->gameMachines(*machines)))
        machines->clear();
    if (!error)
        error = server_->summary(periods, machine_, rows);
    server_->disconnect();
    // There is one read per period, in the order asked, whatever happened. Three periods refused
    // by the server give three reads of status ServerRefused, each without rows.
    std::vector<RegistroRead> reads(periods.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        reads[i].status = statusOf(error);
        if (!error && i < rows.size())
            reads[i].rows = std::move(rows[i]);
    }
    return reads;
}

RegistroRead::Status SchoolRegistro::forget(const std::string& name, long long& games) {
    long long lines = 0;
    // The name is folded as in childPage, so both look a child up under the same form. This goes
    // through primary_, because server_ may be connected to a standby that cannot write.
    const RegistroRead::Status status =
        statusOf(primary_->forgetName(foldedName(name), false, games, lines));
    primary_->disconnect();
    if (status == RegistroRead::Status::Read)
        traceForgetting(getuid(), "a child's, on the school's server, through il registro", games);
    return status;
}

RegistroRead::Status SchoolRegistro::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    // The days go to the server as day numbers, both as given, with no conversion to seconds here.
    const RegistroRead::Status status =
        statusOf(server_->childPage(foldedName(name), fromDay, toDay, machine_, page));
    server_->disconnect();
    return status;
}

} // namespace quinzetta
