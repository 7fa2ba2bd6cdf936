// SPDX-License-Identifier: MIT
// The state of one game: the numbers are the truth, the window only shows them.
#pragma once

#include <QString>
#include <cstdint>

namespace quinzetta {

// Starting: the start-up dialogs and the reading of the record; Playing: questions and the
// clock; Saving: the record keeper is saving this game's record, and nothing new happens;
// Ending: an ending has begun and no tick or menu may start another; Ended: the program has
// been told to stop.
enum class Phase { Starting, Playing, Saving, Ending, Ended };

struct GameState {
    Phase phase = Phase::Starting;
    std::int16_t product = 0;    // correct answer of the question on screen
    std::int16_t rightCount = 0; // right answers in this game: its score
    std::int16_t wrongCount = 0; // wrong answers in this game
    std::int16_t clockHours = 0;
    std::int16_t clockMinutes = 0;
    std::int16_t clockSeconds = 0;
    std::int16_t secondsBudget = 0;
    std::int16_t shade = 0; // brightness of the background gradient, 0 to 14
    QString playerName;
    // The stored record as read at start-up, line ends included, as it is shown.
    QString storedScore;
    QString storedName;
    // Start-up is done and the window's first activation has not yet posed the first question.
    bool questionPending = false;

    int totalCount() const { return rightCount + wrongCount; }
    bool playing() const { return phase == Phase::Playing; }
};

} // namespace quinzetta
