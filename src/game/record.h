// SPDX-License-Identifier: MIT
// The record rule on the texts the game shows.
#pragma once

#include "rules/recordrule.h"

#include <QString>

namespace quinzetta {

double scoreValue(const QString& storedText);

inline bool beatsRecord(const QString& storedText, int score) {
    return beatsRecord(scoreValue(storedText), score);
}

} // namespace quinzetta
