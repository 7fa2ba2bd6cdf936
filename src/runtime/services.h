// SPDX-License-Identifier: MIT
// Everything the window needs from the outside world, handed to it when it is built, so that
// tests can script dialogs, listen for sounds and see the program end.
#pragma once

#include "game/random.h"
#include "runtime/dialogs.h"
#include "runtime/ending.h"
#include "runtime/recordstore.h"
#include "runtime/sound.h"

#include <QDate>
#include <functional>

namespace quinzetta {

struct Services {
    Dialogs& dialogs;
    SoundPlayer& sound;
    RandomSource& random;
    Ending& ending;
    RecordStore& records;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    bool recordsProblemShown = false; // the player hears about missing records once a run
};

} // namespace quinzetta
