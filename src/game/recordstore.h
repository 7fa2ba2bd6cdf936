// SPDX-License-Identifier: MIT
// The machine's record as the game sees it: the best score and its holder, shared by every user.
//
// The game never touches the record files itself. The installed program asks the record
// keeper, a process of its own that holds them; tests may keep the files in their process.
// Each request is answered once, later, from the event loop (or at once, by a store that
// needs no waiting); the game waits for nothing meanwhile.
#pragma once

#include "rules/gameend.h"
#include "rules/recordproblem.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quinzetta {

// The stored record, line ends included, as the files hold it.
struct StoredRecord {
    QString score;
    QString name;
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    RecordError error; // why the save failed
};

class RecordStore {
public:
    // problem: why records cannot be kept; none when they can.
    using ReadDone = std::function<void(const StoredRecord& stored, const RecordError& problem)>;
    using SaveDone = std::function<void(const SaveResult& result)>;

    virtual ~RecordStore() = default;
    virtual void read(ReadDone done) = 0;
    // Saves score and name when the score still beats the stored record (another game may
    // have set a higher one meanwhile).
    virtual void save(std::int16_t score, const QString& name, SaveDone done) = 0;
    // The game's clock has just started (at start-up, and after a restart). The record keeper
    // times the game from then, and takes no more right answers than that time allows.
    virtual void clockStarted(const QString& playerName = {}) { (void)playerName; }
    // An answer judged, for the games kept: the n of 5 × n, right or not, as typed, and the
    // time from its question. Never waited for.
    virtual void answered(int factor, bool right, const QString& typed, int answerMs) {
        (void)factor, (void)right, (void)typed, (void)answerMs;
    }
    // The game has ended, how. Never waited for.
    virtual void gameEnded(GameEnd how) { (void)how; }
};

} // namespace quinzetta
