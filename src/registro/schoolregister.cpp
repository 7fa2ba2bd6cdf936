// SPDX-License-Identifier: MIT
#include "registro/schoolregister.h"

#include "rules/namerule.h"

#include <QDate>
#include <QDateTime>

namespace quinzetta {

namespace {

// The start of a day (days since 1970) here, in seconds since 1970.
long long startOf(long long day) {
    // Goes through the local calendar because midnight depends on the time zone and a day may last
    // 23 or 25 hours: at UTC+1, day 1 starts at second 82800, not 86400.
    return QDate(1970, 1, 1).addDays(day).startOfDay().toSecsSinceEpoch();
}

// Any problem other than a refusal counts as the server being away.
RegisterRead::Status statusOf(const RecordError& problem) {
    if (!problem)
        return RegisterRead::Status::Read;
    if (problem.problem == RecordProblem::SchoolRefused)
        return RegisterRead::Status::ServerRefused;
    return RegisterRead::Status::ServerAway;
}

} // namespace

SchoolRegister::SchoolRegister(const SchoolConnection& connection)
    : server_(std::make_unique<SchoolServer>(connection)) {
}

RegisterRead SchoolRegister::read(long long fromDay, long long toDay) {
    RegisterRead found;
    // The upper bound is the start of the day after toDay, so the last day is covered whole: days
    // 10 to 10 run from the start of 10 to the start of 11.
    found.status =
        statusOf(server_->summary(startOf(fromDay), startOf(toDay + 1), machine_, found.rows));
    if (found.status != RegisterRead::Status::Read)
        found.rows.clear();
    return found;
}

RegisterRead::Status SchoolRegister::forget(const std::string& name, long long& games) {
    long long lines = 0;
    // The name is folded as in childPage, so both look for the same child; the count in lines is
    // dropped.
    return statusOf(server_->forgetName(foldedName(name), false, games, lines));
}

RegisterRead::Status SchoolRegister::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    return statusOf(
        server_->childPage(foldedName(name), startOf(fromDay), startOf(toDay + 1), machine_, page));
}

std::vector<std::string> SchoolRegister::machines() {
    std::vector<std::string> found;
    // An error gives an empty list, which the caller cannot tell from a server with no machines.
    if (server_->gameMachines(found))
        found.clear();
    return found;
}

} // namespace quinzetta
