// SPDX-License-Identifier: MIT
// The five-minute countdown clock.
#pragma once

#include "game/state.h"
#include "rules/limits.h"

namespace quinzetta {

// Counted down beside the clock and shown when time is up; another number than the clock's.
constexpr int kSecondsBudget = 900;

// Sets the clock to the game's length, 00:05:00. The game starts its timer beside it.
void startClock(GameState& state);

// The last start-up step: the seconds budget beside the clock.
void completeClockStartup(GameState& state);

// hh:mm:ss, two digits a field.
QString clockText(const GameState& state);

// The clock reads 00:00:00: the next tick ends the game.
bool clockAtZero(const GameState& state);

enum class TickOutcome { Ticked, TimeUp };

// One second has passed. Once the clock reads 00:00:00, the next tick ends the game and
// changes nothing.
TickOutcome countDown(GameState& state);

} // namespace quinzetta
