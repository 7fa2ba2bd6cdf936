// SPDX-License-Identifier: MIT
// Everything the game needs from the outside world, handed to it when it is built, so that
// tests can script dialogs, listen for sounds and see the program end.
#pragma once

#include "game/dialogs.h"
#include "game/ending.h"
#include "game/random.h"
#include "game/recordstore.h"
#include "game/soundplayer.h"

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
};

} // namespace quinzetta
