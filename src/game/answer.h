// SPDX-License-Identifier: MIT
// Judging the typed answer.
#pragma once

#include "game/cue.h"
#include "game/state.h"

namespace quinzetta {

// Characters the answer box lets through as typed: digits and backspace. Enter judges.
enum class KeyAction { Keep, Judge, Discard };
KeyAction filterKey(char16_t key);

struct Verdict {
    bool right = false;
    QString message; // for the message line
    Cue cue = Cue::Wrong;
};

// Counts the answer as right or wrong and says what to show and play.
Verdict judgeAnswer(GameState& state, const QString& answerText);

} // namespace quinzetta
