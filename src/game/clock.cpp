// SPDX-License-Identifier: MIT
#include "game/clock.h"

#include "game/numbers.h"

#include <cstdint>

namespace quinzetta {

void startClock(GameState& state) {
    state.clockHours = 0;
    state.clockMinutes = 5;
    state.clockSeconds = 0;
}

void completeClockStartup(GameState& state) {
    state.secondsBudget = kSecondsBudget;
}

QString clockText(const GameState& state) {
    return twoDigits(state.clockHours) + u':' + twoDigits(state.clockMinutes) + u':' +
           twoDigits(static_cast<int>(state.clockSeconds));
}

bool clockAtZero(const GameState& state) {
    return state.clockHours == 0 && state.clockMinutes == 0 && state.clockSeconds == 0;
}

TickOutcome tick(GameState& state) {
    if (clockAtZero(state))
        return TickOutcome::TimeUp;
    if (state.clockSeconds == 0) {
        if (state.clockMinutes > 0) {
            state.clockSeconds = 60;
            --state.clockMinutes;
        } else if (state.clockHours <= 0) {
            state.clockHours = 0;
            state.clockMinutes = 0;
        } else {
            state.clockMinutes = 59;
            --state.clockHours;
            state.clockSeconds = 60;
        }
    }
    state.clockSeconds -= 1;
    if (state.secondsBudget > INT16_MIN)
        --state.secondsBudget;
    return TickOutcome::Ticked;
}

} // namespace quinzetta
