// SPDX-License-Identifier: MIT
#include "keeper/fileops.h"

#include <unistd.h>

namespace quinzetta {

// Forwards each change to the system call of the same name; without the leading ::, each method
// would call itself endlessly.
ssize_t FileOps::pwrite(int fd, const void* data, size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}
int FileOps::ftruncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}
int FileOps::fsync(int fd) {
    return ::fsync(fd);
}
FileOps& FileOps::system() {
    static FileOps ops;
    return ops;
}

} // namespace quinzetta
