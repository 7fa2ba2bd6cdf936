// SPDX-License-Identifier: MIT
#include "runtime/localrecordstore.h"

namespace quinzetta {

LocalRecordStore::LocalRecordStore(const QString& folder, bool mayCreate)
    : files_(RecordFiles::open(folder.toStdString(), mayCreate)) {
}

void LocalRecordStore::reopen(const QString& folder, bool mayCreate) {
    // The new folder's files replace the old ones in place, so later calls on this store use them.
    files_ = RecordFiles::open(folder.toStdString(), mayCreate);
}

StoredRecord LocalRecordStore::stored() const {
    // Read afresh on each call, with no copy kept here.
    return storedRecordOf(files_.read());
}

SaveResult LocalRecordStore::saveNow(std::int16_t score, const QString& name) {
    // Saves before returning; saveResultOf() logs a failure and keeps its reason.
    const KeeperReply report = files_.save(score, name.toStdString());
    return saveResultOf(report.outcome, report.error);
}

} // namespace quinzetta
