// SPDX-License-Identifier: MIT
// How long a game lasts and how much the player may type. Plain C++: the record keeper checks
// a save against them too.
#pragma once

namespace quinzetta {

// How long a game lasts. The texts that say "five minutes" and the tests that count its
// ticks follow it by hand.
constexpr int kGameMinutes = 5;
constexpr int kTickMs = 1000; // the clock ticks once a second

// The answer box holds at most this many digits.
constexpr int kAnswerDigits = 4;

// The longest name the game keeps, in UTF-16 units; the name dialog takes no more.
constexpr int kNameMaxLength = 255;
// The same name as UTF-8 bytes: three at most for each UTF-16 unit.
constexpr int kNameMaxBytes = 3 * kNameMaxLength;

} // namespace quinzetta
