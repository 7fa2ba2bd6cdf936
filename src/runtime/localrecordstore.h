// SPDX-License-Identifier: MIT
// The record files kept by this process: for tests and tools, which run no plugins.
#pragma once

#include "runtime/recordfiles.h"
#include "runtime/recordstore.h"

namespace quinzetta {

// The record files held by this process.
class LocalRecordStore final : public RecordStore {
public:
    explicit LocalRecordStore(const QString& folder, bool mayCreate = true);
    QString folder() const override { return folder_; }
    RecordError problem() override { return files_.keepProblem(); }
    StoredRecord read() override;
    SaveResult save(std::int16_t score, const QString& name) override;

private:
    QString folder_;
    RecordFiles files_;
};

} // namespace quinzetta
