// SPDX-License-Identifier: MIT
#include "records/fileops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace quinzetta {

// Passes the calls that change a file straight to the operating system, through virtual methods
// that a subclass can replace, and turns errno values into the problems reported for a record.
// Reading has no such seam: it calls pread directly.
ssize_t FileOps::pwrite(int fd, const void* data, size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}
int FileOps::ftruncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}
int FileOps::fsync(int fd) {
    return ::fsync(fd);
}
int FileOps::renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}
FileOps& FileOps::system() {
    static FileOps ops;
    return ops;
}

RecordError errorFor(int error) {
    switch (error) {
    case 0:
        return {};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {RecordProblem::DiskFull, error};
    case EIO:
        return {RecordProblem::DiskError, error};
    case EACCES:
    case EPERM:
    case EROFS:
        return {RecordProblem::NoPermission, error};
    // ELOOP is what opening a symbolic link with O_NOFOLLOW gives, EISDIR what opening a folder
    // for writing gives.
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case EMLINK:
        return {RecordProblem::NotAFile, error};
    case ENOTDIR:
        return {RecordProblem::FolderMissing, error};
    default:
        return {RecordProblem::Other, error};
    }
}

bool readAll(int fd, size_t limit, std::string& bytes) {
    bytes.clear();
    char chunk[4096];
    while (bytes.size() < limit) {
        const size_t wanted = std::min(sizeof chunk, limit - bytes.size());
        // The offset is the count of bytes gathered so far, so the descriptor's own position
        // neither matters nor moves.
        const ssize_t n = pread(fd, chunk, wanted, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // End of file before the limit is success with fewer bytes.
        if (n == 0)
            break;
        bytes.append(chunk, size_t(n));
    }
    return true;
}

} // namespace quinzetta
