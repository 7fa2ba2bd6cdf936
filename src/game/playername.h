// SPDX-License-Identifier: MIT
// The player's name as the game keeps it: what was typed, made one line of bounded length.
#pragma once

#include "rules/limits.h"

#include <QString>

namespace quinzetta {

// The name by the game's one rule, plainPlayerName() (rules/namerule.h): one line, shown as
// typed, at most kNameMaxLength UTF-16 units.
QString playerNameFrom(const QString& typed);

} // namespace quinzetta
