// SPDX-License-Identifier: MIT
#include "game/clock.h"

#include "game/numbers.h"

#include <cstdint>

namespace quinzetta {

void startClock(GameState& state) {
    state.clockHours = 0;
    state.clockMinutes = kGameMinutes;
    state.clockSeconds = 0;
}

void completeClockStartup(GameState& state) {
    // Each tick takes one from this budget as well as from the clock, so a game that runs its full
    // 300 seconds ends with 900 - 300 = 600 here.
    state.secondsBudget = kSecondsBudget;
}

QString clockText(const GameState& state) {
    return twoDigits(state.clockHours) + u':' + twoDigits(state.clockMinutes) + u':' +
           twoDigits(state.clockSeconds);
}

bool clockAtZero(const GameState& state) {
    return state.clockHours == 0 && state.clockMinutes == 0 && state.clockSeconds == 0;
}

TickOutcome countDown(GameState& state) {
    if (clockAtZero(state))
        return TickOutcome::TimeUp;
    // Past 00:00:00 (returned above), a zero field borrows from the next one up.
    if (state.clockSeconds == 0) {
        // At 00:05:00 the minutes drop to 4 and the seconds are set to 60, then to 59 below, so
        // callers see 00:04:59 and never a 60.
        if (state.clockMinutes > 0) {
            --state.clockMinutes;
        } else {
            state.clockMinutes = 59;
            --state.clockHours;
        }
        state.clockSeconds = 60;
    }
    --state.clockSeconds;
    // The budget stays at the smallest 16-bit value rather than wrapping round.
    if (state.secondsBudget > INT16_MIN)
        --state.secondsBudget;
    return TickOutcome::Ticked;
}

} // namespace quinzetta
