// SPDX-License-Identifier: MIT
#include "runtime/recordanswers.h"

#include "runtime/logging.h"

#include <cstring>

namespace quinzetta {

// Bytes that are not valid UTF-8 become replacement characters instead of failing the read.
StoredRecord storedRecordOf(const StoredPair& pair) {
    return {QString::fromUtf8(pair.score), QString::fromUtf8(pair.name)};
}

SaveResult saveResultOf(SaveOutcome outcome, const RecordError& error) {
    if (outcome == SaveOutcome::Failed) {
        qCWarning(lcRecords) << "the record was not saved: problem" << int(error.problem) << "error"
                             << error.error << strerror(error.error);
    }
    // An error is passed on only with Failed; beside any other outcome it is cleared.
    return {outcome, outcome == SaveOutcome::Failed ? error : RecordError{}};
}

} // namespace quinzetta
