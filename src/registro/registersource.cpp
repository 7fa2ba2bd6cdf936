// SPDX-License-Identifier: MIT
#include "registro/registersource.h"

#include "keeper/keeper.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace quinzetta {

namespace {

// Bounds the wait for one page, not the whole read: three pages may take up to 15 seconds.
constexpr int kPageWaitMs = 5000;

} // namespace

KeeperRegister::KeeperRegister(int socket)
    : socket_(socket) {
}

// The object owns the socket it was given and closes it here; a negative one means no connection,
// and read then answers NoKeeper.
KeeperRegister::~KeeperRegister() {
    if (socket_ >= 0)
        ::close(socket_);
}

RegisterRead KeeperRegister::read(long long fromDay, long long toDay) {
    RegisterRead found;
    std::string reply(keeper::kMaxRegisterReply, '\0');
    // Starts at one page so that page 0 is asked for; its reply then sets the real count, so 3
    // gives requests 0, 1 and 2.
    for (int page = 0, pages = 1; page < pages; ++page) {
        const std::string request = keeper::registerRequest(fromDay, toDay, page);
        pollfd ready{socket_, POLLIN, 0};
        // MSG_NOSIGNAL turns a closed connection into a failed send instead of a SIGPIPE that
        // would end the program.
        if (socket_ < 0 || send(socket_, request.data(), request.size(), MSG_NOSIGNAL) < 0 ||
            poll(&ready, 1, kPageWaitMs) != 1)
            return {RegisterRead::Status::NoKeeper, {}};
        const ssize_t n = recv(socket_, reply.data(), reply.size(), 0);
        const std::optional<keeper::RegisterPage> answer =
            n > 0 ? keeper::parseRegisterReply(std::string_view(reply.data(), size_t(n)))
                  : std::nullopt;
        // A failure on a later page also drops the rows already gathered, so a partial grid is
        // never returned.
        if (!answer)
            return {RegisterRead::Status::NoKeeper, {}};
        if (answer->status == keeper::RegisterStatus::Refused)
            return {RegisterRead::Status::Refused, {}};
        if (answer->status == keeper::RegisterStatus::NotKept)
            return {RegisterRead::Status::NotKept, {}};
        pages = answer->pages;
        found.rows.insert(found.rows.end(), answer->rows.begin(), answer->rows.end());
    }
    found.status = RegisterRead::Status::Read;
    return found;
}

} // namespace quinzetta
