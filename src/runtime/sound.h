// SPDX-License-Identifier: MIT
// Where the sound cues are.
#pragma once

#include "game/cue.h"

#include <QString>

namespace quinzetta {

// The cue's file in a folder: Esatto.wav for a right answer, no.wav for a wrong one.
QString soundFile(const QString& folder, Cue cue);

} // namespace quinzetta
