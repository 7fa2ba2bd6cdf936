// SPDX-License-Identifier: MIT
// The record files' answers in the game's terms, for the stores that hold or reach them.
#pragma once

#include "game/recordstore.h"
#include "records/recordfiles.h"

namespace quinzetta {

inline const QString kScoreFileName = QString::fromLatin1(kScoreFile);
inline const QString kNameFileName = QString::fromLatin1(kNameFile);

StoredRecord storedRecordOf(const StoredPair& pair);
// The result of a save, logged when it failed.
SaveResult saveResultOf(SaveOutcome outcome, const RecordError& error);

} // namespace quinzetta
