// SPDX-License-Identifier: MIT
#include "service/unixaddress.h"

#include <cstddef>
#include <cstring>

namespace quinzetta {

bool unixAddress(std::string_view path, UnixAddress& address) {
    address = {};
    address.where.sun_family = AF_UNIX;
    // A path keeps room for its terminating NUL, which the kernel reads for one.
    if (path.size() >= sizeof address.where.sun_path)
        return false;
    std::memcpy(address.where.sun_path, path.data(), path.size());
    address.length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() +
                               (path.empty() || path.front() != '\0' ? 1 : 0));
    return true;
}

} // namespace quinzetta
