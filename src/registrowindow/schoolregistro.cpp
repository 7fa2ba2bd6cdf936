// SPDX-License-Identifier: MIT
#include "registrowindow/schoolregistro.h"

#include "rules/namerule.h"

#include <QDate>
#include <QDateTime>

#include <unistd.h>

namespace quinzetta {

namespace {

// The start of a day (days since 1970) here, in seconds since 1970.
long long startOf(long long day) {
    return QDate(1970, 1, 1).addDays(day).startOfDay().toSecsSinceEpoch();
}

RegistroRead::Status statusOf(const RecordError& problem) {
    if (!problem)
        return RegistroRead::Status::Read;
    if (problem.problem == RecordProblem::SchoolRefused)
        return RegistroRead::Status::ServerRefused;
    return RegistroRead::Status::ServerAway;
}

} // namespace

SchoolRegistro::SchoolRegistro(const SchoolConnection& connection)
    : server_(std::make_unique<PostgresServer>(connection)) {
}

RegistroRead SchoolRegistro::read(long long fromDay, long long toDay) {
    RegistroRead found;
    found.status =
        statusOf(server_->summary(startOf(fromDay), startOf(toDay + 1), machine_, found.rows));
    server_->disconnect();
    if (found.status != RegistroRead::Status::Read)
        found.rows.clear();
    return found;
}

RegistroRead::Status SchoolRegistro::forget(const std::string& name, long long& games) {
    long long lines = 0;
    const RegistroRead::Status status =
        statusOf(server_->forgetName(foldedName(name), false, games, lines));
    server_->disconnect();
    if (status == RegistroRead::Status::Read)
        traceForgetting(getuid(), "a child's, on the school's server, through il registro", games);
    return status;
}

RegistroRead::Status SchoolRegistro::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    const RegistroRead::Status status = statusOf(
        server_->childPage(foldedName(name), startOf(fromDay), startOf(toDay + 1), machine_, page));
    server_->disconnect();
    return status;
}

std::vector<std::string> SchoolRegistro::machines() {
    std::vector<std::string> found;
    if (server_->gameMachines(found))
        found.clear();
    server_->disconnect();
    return found;
}

} // namespace quinzetta
