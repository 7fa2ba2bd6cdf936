// SPDX-License-Identifier: MIT
// The player's name as the game keeps it: what was typed, made one line of bounded length.
#pragma once

#include "game/limits.h"

#include <QString>

namespace quinzetta {

// Each line break (LF, CR LF, CR, or a Unicode line or paragraph separator), tab and other
// control character becomes a single blank; the result is cut to kNameMaxLength, never in the
// middle of a character.
QString playerNameFrom(const QString& typed);

} // namespace quinzetta
