// SPDX-License-Identifier: MIT
#include "runtime/localrecordstore.h"

namespace quinzetta {

LocalRecordStore::LocalRecordStore(const QString& folder, bool mayCreate)
    : folder_(folder)
    , files_(RecordFiles::open(folder.toStdString(), mayCreate)) {
}

StoredRecord LocalRecordStore::read() {
    return storedRecordOf(files_.read());
}

SaveResult LocalRecordStore::save(std::int16_t score, const QString& name) {
    const SaveReport report = files_.save(score, name.toStdString());
    return saveResultOf(report.outcome, report.error);
}

} // namespace quinzetta
