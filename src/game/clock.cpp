#include "game/clock.h"

#include "runtime/conversions.h"

namespace quinzetta {

void StartClock(GameState& state) {
    state.ClockHours = 0;
    state.ClockMinutes = 5;
    state.ClockSeconds = 0;
}

void CompleteClockStartup(GameState& state) {
    state.SecondsBudget = ToInt16(static_cast<double>(state.ClockSeconds) + 900).value_or(900);
}

QString ClockText(const GameState& state) {
    return FormatNumber(state.ClockHours, u"00") + u':' + FormatNumber(state.ClockMinutes, u"00") +
           u':' + FormatNumber(static_cast<double>(state.ClockSeconds), u"00");
}

TickOutcome Tick(GameState& state, const QString& clockCaption) {
    if (clockCaption == kClockAtZero)
        return TickOutcome::TimeUp;
    if (state.ClockSeconds == 0) {
        if (state.ClockMinutes > 0) {
            state.ClockSeconds = 60;
            --state.ClockMinutes;
        } else if (state.ClockHours <= 0) {
            state.ClockHours = 0;
            state.ClockMinutes = 0;
        } else {
            state.ClockMinutes = 59;
            --state.ClockHours;
            state.ClockSeconds = 60;
        }
    }
    state.ClockSeconds -= 1;
    if (state.SecondsBudget > INT16_MIN)
        --state.SecondsBudget;
    return TickOutcome::Ticked;
}

} // namespace quinzetta
