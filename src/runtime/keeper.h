// SPDX-License-Identifier: MIT
// The record keeper: a small process of its own that alone holds the record files.
//
// main() starts it first thing, while an installed game still has the games group. The
// keeper opens the files, gives the group up, and from then on runs nothing but its loop:
// no Qt, no plugin, no environment. The game's process holds no record descriptor; it asks
// over a socket pair, one datagram a request and one a reply:
//   'R'                      read the record: reply with why records cannot be kept, if so,
//                            and the stored score and name as the files hold them
//   'S' score:int32 name     save: the keeper checks both, locks, reads the stored score again
//                            and writes the pair only when the score still beats it
// The keeper ends when the game closes its end of the socket.
#pragma once

#include "runtime/recordfiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quinzetta {

namespace keeper {

constexpr char kRead = 'R';
constexpr char kSave = 'S';
// A reply is this header, then the score's bytes, then the name's.
struct ReplyHeader {
    std::uint8_t outcome = 0; // a SaveOutcome, for a save
    std::uint8_t problem = 0; // a RecordProblem: why the save failed, or records cannot be kept
    std::uint16_t reserved = 0;
    std::int32_t error = 0;
    std::uint32_t scoreSize = 0;
    std::uint32_t nameSize = 0;
};
constexpr size_t kMaxRequest = 1 + sizeof(std::int32_t) + RecordFiles::kNameLimit;
constexpr size_t kMaxReply = sizeof(ReplyHeader) + 2 * RecordFiles::kReadLimit;

std::string readRequest();
std::string saveRequest(int score, std::string_view name);

struct Reply {
    SaveOutcome outcome = SaveOutcome::Failed;
    RecordError error;
    StoredPair stored;
};
std::optional<Reply> parseReply(std::string_view bytes);

// The keeper's answer to one request; a request it does not take is refused as a bad one.
std::string answer(RecordFiles& files, std::string_view request);

} // namespace keeper

// Gives up the group an installed game is started with, for good: real, effective and saved.
// False when it could not.
bool dropGamesGroup();

// Forks the keeper for the records in folder and returns the game's end of the socket, or -1
// when it could not be started. Call it before anything else runs: the keeper closes every
// other descriptor it inherits.
int startRecordKeeper(const char* folder);

} // namespace quinzetta
