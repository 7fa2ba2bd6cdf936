// SPDX-License-Identifier: MIT
// What the record keeper answers a game: one answer for a read and for a save.
#pragma once

#include "records/storedpair.h"
#include "rules/recordproblem.h"

namespace quinzetta {

struct KeeperReply {
    SaveOutcome outcome = SaveOutcome::Failed; // a save's; a read has none
    RecordError error; // why the save failed, or why records cannot be kept or reached now
    StoredPair stored; // a read's: the record as the files (or the school's server) hold it
};

} // namespace quinzetta
