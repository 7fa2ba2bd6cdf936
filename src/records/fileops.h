// SPDX-License-Identifier: MIT
// The system calls that change a record file, behind a seam, and the reading and the errors
// every kind of record file shares.
#pragma once

#include "rules/recordproblem.h"

#include <cstddef>
#include <string>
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
    virtual int renameat(int fromFolder, const char* from, int toFolder, const char* to);
    static FileOps& system();
};

// What a failed system call on a record file means for the record.
RecordError errorFor(int error);

// Up to limit bytes of the file from its start; false when it cannot be read.
bool readAll(int fd, size_t limit, std::string& bytes);

} // namespace quinzetta
