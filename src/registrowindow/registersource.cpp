// SPDX-License-Identifier: MIT
#include "registrowindow/registersource.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quinzetta {

namespace {

// Given to poll in ask, so the limit holds for one reply, not for a whole read: three pages may
// take up to 15 seconds.
constexpr int kPageWaitMs = 5000;

} // namespace

// The descriptor belongs to this object from here on: its destructor closes it, so the caller must
// not.
KeeperRegister::KeeperRegister(int socket)
    : socket_(socket) {
}

KeeperRegister::~KeeperRegister() {
    if (socket_ >= 0)
        ::close(socket_);
}

std::optional<std::string> KeeperRegister::ask(const std::string& request) {
    pollfd ready{socket_, POLLIN, 0};
    // MSG_NOSIGNAL turns a keeper that has gone into a failed send; without it SIGPIPE would end
    // the program.
    if (socket_ < 0 || send(socket_, request.data(), request.size(), MSG_NOSIGNAL) < 0 ||
        poll(&ready, 1, kPageWaitMs) != 1)
        return std::nullopt;
    std::string reply(keeper::kMaxRegisterReply, '\0');
    const ssize_t n = recv(socket_, reply.data(), reply.size(), 0);
    // Nought bytes means the other end closed, which poll also reports as ready, so it counts as
    // no answer.
    if (n <= 0)
        return std::nullopt;
    // Cut to the bytes received, or the parser would be given the buffer's padding too.
    reply.resize(size_t(n));
    return reply;
}

namespace {

RegisterRead::Status statusOf(keeper::RegisterStatus status) {
    switch (status) {
    case keeper::RegisterStatus::Refused:
        return RegisterRead::Status::Refused;
    case keeper::RegisterStatus::NotKept:
        return RegisterRead::Status::NotKept;
    case keeper::RegisterStatus::Page:
        break;
    }
    return RegisterRead::Status::Read;
}

} // namespace

RegisterRead KeeperRegister::read(long long fromDay, long long toDay) {
    RegisterRead found;
    // Starting pages at 1 gets the first page asked for; its reply then gives the true count. With
    // 3, pages 0, 1 and 2 are asked for.
    for (int page = 0, pages = 1; page < pages; ++page) {
        const std::optional<std::string> bytes = ask(keeper::registerRequest(fromDay, toDay, page));
        const std::optional<keeper::RegisterPage> answer =
            bytes ? keeper::parseRegisterReply(*bytes) : std::nullopt;
        // Rows already gathered are dropped, so that part of a period never passes for the whole.
        if (!answer)
            return {RegisterRead::Status::NoKeeper, {}};
        if (answer->status != keeper::RegisterStatus::Page)
            return {statusOf(answer->status), {}};
        pages = answer->pages;
        found.rows.insert(found.rows.end(), answer->rows.begin(), answer->rows.end());
    }
    found.status = RegisterRead::Status::Read;
    return found;
}

RegisterRead::Status KeeperRegister::forget(const std::string& name, long long& games) {
    const std::optional<std::string> bytes = ask(keeper::forgetChildRequest(name));
    const std::optional<keeper::RegisterPage> answer =
        bytes ? keeper::parseRegisterReply(*bytes) : std::nullopt;
    if (!answer)
        return RegisterRead::Status::NoKeeper;
    // A forgetting's reply carries the number of games in its pages field. With no reply, games
    // keeps the caller's value.
    games = answer->pages;
    return statusOf(answer->status);
}

RegisterRead::Status KeeperRegister::childPage(const std::string& name, long long fromDay,
                                               long long toDay, GameSummary::ChildPage& page) {
    const std::optional<std::string> bytes = ask(keeper::childPageRequest(fromDay, toDay, name));
    const std::optional<keeper::ChildPageReply> answer =
        bytes ? keeper::parseChildPageReply(*bytes) : std::nullopt;
    if (!answer)
        return RegisterRead::Status::NoKeeper;
    page = answer->page;
    return statusOf(answer->status);
}

} // namespace quinzetta
