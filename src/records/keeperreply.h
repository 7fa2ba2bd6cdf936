// SPDX-License-Identifier: MIT
// What the record keeper answers a game: a save's outcome, and a read's record; the reply
// that carries either on the wire.
#pragma once

#include "records/storedpair.h"
#include "rules/recordproblem.h"

namespace quinzetta {

// A read of the record: why records cannot be kept or reached now, and the record as the
// files (or the school's server) hold it.
struct RecordRead {
    RecordError error;
    StoredPair stored;
};

// The keeper's reply as it travels: a save's outcome (a read's carries Failed's byte, as ever,
// which means nothing for it), why it failed, and a read's record.
struct KeeperReply {
    SaveOutcome outcome = SaveOutcome::Failed; // a save's; a read has none
    RecordError error; // why the save failed, or why records cannot be kept or reached now
    StoredPair stored; // a read's: the record as the files (or the school's server) hold it
};

} // namespace quinzetta
