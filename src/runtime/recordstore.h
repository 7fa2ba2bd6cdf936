// SPDX-License-Identifier: MIT
// The machine's record as the game sees it: the best score and its holder, shared by every user.
//
// The game never touches the record files itself. The installed program asks the record
// keeper, a process of its own that holds them (runtime/keeper.h); tests and tools may keep
// the files in the same process.
#pragma once

#include "game/recordproblem.h"
#include "runtime/recordfiles.h"

#include <QString>
#include <cstdint>

namespace quinzetta {

inline const QString kScoreFileName = QString::fromLatin1(kScoreFile);
inline const QString kNameFileName = QString::fromLatin1(kNameFile);

// The stored record, line ends included, as the files hold it.
struct StoredRecord {
    QString score;
    QString name;
};

struct SaveResult {
    enum Kind { Saved, NotBetter, Failed };
    Kind kind = Failed;
    RecordError error; // why the save failed
};

// The Qt forms of what the record files report.
StoredRecord storedRecordOf(const StoredPair& pair);
SaveResult saveResultOf(SaveOutcome outcome, const RecordError& error);

class RecordStore {
public:
    virtual ~RecordStore() = default;
    virtual QString folder() const = 0;
    // Why records cannot be kept; none when they can.
    virtual RecordError problem() = 0;
    virtual StoredRecord read() = 0;
    // Saves score and name when the score still beats the stored record (another game may
    // have set a higher one meanwhile). May wait for another game's save; the window keeps
    // being painted meanwhile.
    virtual SaveResult save(std::int16_t score, const QString& name) = 0;
};

} // namespace quinzetta
