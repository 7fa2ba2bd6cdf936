// SPDX-License-Identifier: MIT
#include "registrowindow/schoolregister.h"

#include "rules/namerule.h"

#include <QDate>
#include <QDateTime>

#include <unistd.h>

namespace quinzetta {

namespace {

// The start of a day (days since 1970) here, in seconds since 1970.
long long startOf(long long day) {
    // Goes through the local calendar instead of multiplying by 86400, since a day on which the
    // clocks change lasts 23 or 25 hours.
    return QDate(1970, 1, 1).addDays(day).startOfDay().toSecsSinceEpoch();
}

// An error that tests false means success. Only SchoolRefused counts as a refusal; every other
// problem is reported as the server being away.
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
    // The end given is the start of the day after toDay, so that toDay is covered whole: a read of
    // day 0 alone runs from the midnight that opens day 0 to the one that opens day 1.
    found.status =
        statusOf(server_->summary(startOf(fromDay), startOf(toDay + 1), machine_, found.rows));
    server_->disconnect();
    // Rows gathered before a failure are dropped, so that a status other than Read comes with
    // none.
    if (found.status != RegisterRead::Status::Read)
        found.rows.clear();
    return found;
}

RegisterRead::Status SchoolRegister::forget(const std::string& name, long long& games) {
    long long lines = 0;
    const RegisterRead::Status status =
        statusOf(server_->forgetName(foldedName(name), false, games, lines));
    server_->disconnect();
    // Only a forgetting that succeeded leaves a trace, with the count of games the server gave
    // back.
    if (status == RegisterRead::Status::Read)
        traceForgetting(getuid(), "a child's, on the school's server, through il registro", games);
    return status;
}

RegisterRead::Status SchoolRegister::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    const RegisterRead::Status status = statusOf(
        server_->childPage(foldedName(name), startOf(fromDay), startOf(toDay + 1), machine_, page));
    server_->disconnect();
    return status;
}

std::vector<std::string> SchoolRegister::machines() {
    std::vector<std::string> found;
    // A true result is an error: the caller then gets an empty list and no reason for it.
    if (server_->gameMachines(found))
        found.clear();
    server_->disconnect();
    return found;
}

} // namespace quinzetta
