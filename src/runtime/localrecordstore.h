// SPDX-License-Identifier: MIT
// The record files kept by this process: for tests and tools, which run no plugins.
#pragma once

#include "records/recordfiles.h"
#include "runtime/recordanswers.h"

namespace quinzetta {

// The record files held by this process; every request is answered at once.
class LocalRecordStore final : public RecordStore {
public:
    explicit LocalRecordStore(const QString& folder, bool mayCreate = true);
    // The files of another folder from now on.
    void reopen(const QString& folder, bool mayCreate = true);

    RecordError problem() const { return files_.keepProblem(); }
    StoredRecord stored() const;
    SaveResult saveNow(std::int16_t score, const QString& name);

    void read(ReadDone done) override { done(stored(), problem()); }
    void save(std::int16_t score, const QString& name, SaveDone done) override {
        done(saveNow(score, name));
    }

private:
    RecordFiles files_;
};

} // namespace quinzetta
