// The state of one game, owned by the window for as long as the game runs.
#pragma once

#include <QString>
#include <cstdint>

namespace quinzetta {

struct GameState {
    std::int16_t Product = 0;    // correct answer of the question on screen
    std::int16_t RightCount = 0; // right answers in this game
    std::int16_t WrongCount = 0; // wrong answers in this game
    std::int16_t ClockHours = 0;
    std::int16_t ClockMinutes = 0;
    float ClockSeconds = 0; // always a whole number
    std::int16_t SecondsBudget = 0;
    QString RecordsDir;     // folder of the record files, ending in a separator
    std::int16_t Shade = 0; // brightness of the background gradient, 0 to 14
    QString PlayerName;
};

} // namespace quinzetta
