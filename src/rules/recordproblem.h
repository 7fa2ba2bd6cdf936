// SPDX-License-Identifier: MIT
// What can go wrong with the machine's record, as the record files report it and the game
// tells the player. Plain C++: the record keeper uses it with no Qt.
#pragma once

#include <cstdint>

namespace quinzetta {

enum class RecordProblem : std::uint8_t {
    None,
    FolderMissing, // the records folder is not there
    FileMissing,   // a record file is not there, and this run may not create it
    NoPermission,
    NotAFile,   // a link, a folder, a FIFO or a file with another name in place of a record file
    Moved,      // a record file was replaced after the game opened it
    Unreadable, // the stored record cannot be read back
    DiskFull,
    DiskError,
    Busy,         // another game holds the records for too long
    LockError,    // the records cannot be locked at all
    BadRequest,   // a save of a score or name the game never makes
    NoKeeper,     // the record keeper is not running
    NoJournal,    // the save journal is missing or unusable: a save could not be a pair or nothing
    FolderClosed, // the records folder cannot be searched by the keeper once it drops the group
    TooFast,      // more right answers than the time since the clock started allows
    NoAnswer,     // a save was sent and no answer came: it may have been made
    NoHistory,    // the record's history is missing or unusable: a save would go unrecorded
    NoService,    // the machine's record keeper service is not running
    Other,        // see the error number
    // A keeper that holds the record on a school's server:
    SchoolUnreachable, // the server does not answer now
    SchoolRefused,     // the server turns this machine away (its credentials, its certificate)
    // The machine's record keeper service is set up but does not take the game's connection
    // (stopped with its socket left behind, or too busy to take it in time).
    ServiceSilent,
};
inline constexpr RecordProblem kLastRecordProblem = RecordProblem::ServiceSilent;

// How a save ended: the new pair written, the stored record as good or better, or not saved;
// or kept by the keeper until the school's server answers, and compared with its record then.
enum class SaveOutcome : std::uint8_t { Saved, NotBetter, Failed, Pending };

struct RecordError {
    RecordProblem problem = RecordProblem::None;
    int error = 0; // the system's error number, where there was one
    explicit operator bool() const { return problem != RecordProblem::None; }
};

// The school's server cannot be reached now, or turns this machine away: its keeper keeps a
// save until the server takes it.
inline bool isSchoolProblem(const RecordError& error) {
    return error.problem == RecordProblem::SchoolUnreachable ||
           error.problem == RecordProblem::SchoolRefused;
}

} // namespace quinzetta
