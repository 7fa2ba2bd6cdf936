// SPDX-License-Identifier: MIT
// Judging the typed answer.
#pragma once

#include "game/cue.h"
#include "game/state.h"

namespace quinzetta {

// What the answer box may hold: up to kAnswerDigits ASCII digits, nothing else.
bool isAnswerText(QStringView text);

struct Verdict {
    bool right = false;
    QString message; // for the message line
    Cue cue = Cue::Wrong;
};

// Counts the answer as right or wrong and says what to show and play.
Verdict judgeAnswer(GameState& state, const QString& answerText);

} // namespace quinzetta
