// SPDX-License-Identifier: MIT
// Playing the game's sound cues.
#pragma once

#include "game/cue.h"

namespace quinzetta {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the cue and returns at once. A missing or unplayable file, or no sound
    // server, means silence: never a substitute sound.
    virtual void play(Cue cue) = 0;
};

} // namespace quinzetta
