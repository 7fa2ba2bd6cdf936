// SPDX-License-Identifier: MIT
#include "runtime/recordstore.h"

#include "runtime/logging.h"

#include <cstring>

namespace quinzetta {

StoredRecord storedRecordOf(const StoredPair& pair) {
    return {QString::fromUtf8(pair.score), QString::fromUtf8(pair.name)};
}

// Only Failed carries the error onward; the other outcomes drop it and leave the result's error at
// its default.
SaveResult saveResultOf(SaveOutcome outcome, const RecordError& error) {
    switch (outcome) {
    case SaveOutcome::Saved:
        return {SaveResult::Saved, {}};
    case SaveOutcome::NotBetter:
        return {SaveResult::NotBetter, {}};
    case SaveOutcome::Failed:
        break;
    }
    // The problem is logged as its enumerator's number, the system error as both number and text.
    qCInfo(lcRecords) << "the record was not saved: problem" << int(error.problem) << "error"
                      << error.error << strerror(error.error);
    return {SaveResult::Failed, error};
}

} // namespace quinzetta
