// SPDX-License-Identifier: MIT
// The address of a Unix socket, for the keeper's socket and for the displays the game checks.
#pragma once

#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>

namespace quinzetta {

struct UnixAddress {
    sockaddr_un where{};
    socklen_t length = 0;
    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&where); }
};

// The address of the socket at path, abstract when path starts with '\0'; false when the path
// is too long for one.
bool unixAddress(std::string_view path, UnixAddress& address);

} // namespace quinzetta
