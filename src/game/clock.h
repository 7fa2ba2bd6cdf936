// The five-minute countdown clock.
#pragma once

#include "game/state.h"

namespace quinzetta {

inline const QString kClockAtZero = QStringLiteral("00:00:00");

// Sets the clock to 00:05:00. The window starts its one-second timer beside it.
void StartClock(GameState& state);

// The last start-up step: the seconds budget beside the clock (900).
void CompleteClockStartup(GameState& state);

// hh:mm:ss, two digits a field.
QString ClockText(const GameState& state);

enum class TickOutcome { Ticked, TimeUp };

// One second has passed. clockCaption is what the clock label shows: once it reads 00:00:00,
// the next tick ends the game and changes nothing.
TickOutcome Tick(GameState& state, const QString& clockCaption);

} // namespace quinzetta
