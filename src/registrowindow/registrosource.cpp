// SPDX-License-Identifier: MIT
#include "registrowindow/registrosource.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quinzetta {

namespace {

// The wait for one reply. A read of several pages starts it anew at each page, so the whole may
// take longer.
constexpr int kPageWaitMs = 5000;

} // namespace

std::vector<RegistroRead>
RegistroSource::readPeriods(const std::vector<std::pair<long long, long long>>& periods,
                            std::vector<std::string>* machines) {
    // Emptied even though no machine is added here: a caller's old list would otherwise look like
    // this source's answer.
    if (machines)
        machines->clear();
    std::vector<RegistroRead> reads;
    // One result for each period, in the order given and failures included: callers pair them with
    // their periods by position.
    for (const auto& [first, last] : periods)
        reads.push_back(read(first, last));
    return reads;
}

KeeperRegistro::KeeperRegistro(int socket)
    : socket_(socket) {
}

// A negative descriptor stands for no keeper, and there is then nothing to close.
KeeperRegistro::~KeeperRegistro() {
    if (socket_ >= 0)
        ::close(socket_);
}

// Sends the request whole, waits for the socket to have something, and takes a single recv as the
// whole reply. Each failure on the way gives the same empty result.
std::optional<std::string> KeeperRegistro::ask(const std::string& request) {
    pollfd ready{socket_, POLLIN, 0};
    // The tests run left to right, so without a socket nothing is sent, and after a failed send
    // nothing is waited for.
    if (socket_ < 0 || send(socket_, request.data(), request.size(), MSG_NOSIGNAL) < 0 ||
        poll(&ready, 1, kPageWaitMs) != 1)
        return std::nullopt;
    std::string reply(keeper::kMaxRegistroReply, '\0');
    const ssize_t n = recv(socket_, reply.data(), reply.size(), 0);
    if (n <= 0)
        return std::nullopt;
    reply.resize(size_t(n));
    return reply;
}

namespace {

// Page is the keeper's word for success and becomes Read. read deals with Page itself and comes
// here only for the other statuses; forget and childPage pass each status through.
RegistroRead::Status statusOf(keeper::RegistroStatus status) {
    switch (status) {
    case keeper::RegistroStatus::Refused:
        return RegistroRead::Status::Refused;
    case keeper::RegistroStatus::NotKept:
        return RegistroRead::Status::NotKept;
    case keeper::RegistroStatus::Page:
        break;
    }
    return RegistroRead::Status::Read;
}

} // namespace

RegistroRead KeeperRegistro::read(long long fromDay, long long toDay) {
    RegistroRead found;
    // The count is taken afresh from each reply. A first reply that gives 0 or 1 ends the loop
    // after one request.
    for (int page = 0, pages = 1; page < pages; ++page) {
        const std::optional<std::string> bytes = ask(keeper::registroRequest(fromDay, toDay, page));
        const std::optional<keeper::RegistroPage> answer =
            bytes ? keeper::parseRegistroReply(*bytes) : std::nullopt;
        if (!answer)
            return {RegistroRead::Status::NoKeeper, {}};
        // A refusal on a later page also discards the rows gathered so far.
        if (answer->status != keeper::RegistroStatus::Page)
            return {statusOf(answer->status), {}};
        pages = answer->pages;
        found.rows.insert(found.rows.end(), answer->rows.begin(), answer->rows.end());
    }
    found.status = RegistroRead::Status::Read;
    return found;
}

RegistroRead::Status KeeperRegistro::forget(const std::string& name, long long& games) {
    const std::optional<std::string> bytes = ask(keeper::forgetChildRequest(name));
    const std::optional<keeper::RegistroPage> answer =
        bytes ? keeper::parseRegistroReply(*bytes) : std::nullopt;
    if (!answer)
        return RegistroRead::Status::NoKeeper;
    // For a forgetting the pages field holds how many games went. It is written whatever the
    // status, so the caller should look at the status first.
    games = answer->pages;
    return statusOf(answer->status);
}

RegistroRead::Status KeeperRegistro::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    const std::optional<std::string> bytes = ask(keeper::childPageRequest(fromDay, toDay, name));
    const std::optional<keeper::ChildPageReply> answer =
        bytes ? keeper::parseChildPageReply(*bytes) : std::nullopt;
    if (!answer)
        return RegistroRead::Status::NoKeeper;
    // Copied before the status is known to be good: page means something only when Read is
    // returned.
    page = answer->page;
    return statusOf(answer->status);
}

} // namespace quinzetta
