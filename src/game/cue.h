// SPDX-License-Identifier: MIT
// The sounds the game plays, by what they tell the player.
#pragma once

namespace quinzetta {

enum class Cue { Right, Wrong };

} // namespace quinzetta
