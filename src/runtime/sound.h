// SPDX-License-Identifier: MIT
// Sound cues, played through the desktop's sound server.
#pragma once

#include "game/cue.h"

#include <QString>

namespace quinzetta {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the cue and returns at once. A missing or unplayable file, or no sound
    // server, means silence: never a substitute sound.
    virtual void play(Cue cue) = 0;
};

// The cue's file in a folder: Esatto.wav for a right answer, no.wav for a wrong one.
QString soundFile(const QString& folder, Cue cue);

} // namespace quinzetta
