// SPDX-License-Identifier: MIT
// The system calls that change a record file, behind a seam.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace quinzetta {

// The system calls that change a file. Tests replace them to make a save fail, write short,
// lie about what it wrote, or die at any step.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual ssize_t pwrite(int fd, const void* data, size_t size, off_t offset);
    virtual int ftruncate(int fd, off_t size);
    virtual int fsync(int fd);
    static FileOps& system();
};

} // namespace quinzetta
