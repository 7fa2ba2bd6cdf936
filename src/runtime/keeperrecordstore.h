// SPDX-License-Identifier: MIT
// The record files as the game reaches them: through the record keeper's socket.
#pragma once

#include "runtime/recordstore.h"

#include <string>

namespace quinzetta {

// The record files held by the record keeper, reached through its socket.
class KeeperRecordStore final : public RecordStore {
public:
    // socket: the game's end, from startRecordKeeper(); -1 when no keeper runs.
    KeeperRecordStore(int socket, const QString& folder);
    ~KeeperRecordStore() override;
    KeeperRecordStore(const KeeperRecordStore&) = delete;
    KeeperRecordStore& operator=(const KeeperRecordStore&) = delete;

    QString folder() const override { return folder_; }
    RecordError problem() override;
    StoredRecord read() override;
    SaveResult save(std::int16_t score, const QString& name) override;

private:
    bool exchange(const std::string& request, std::string& reply);
    int socket_;
    QString folder_;
    bool statusKnown_ = false;
    RecordError keepProblem_;
};

} // namespace quinzetta
