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

// The fastest answers come one after another, right or wrong: Enter held down, each wrong
// (empty) answer and the next question a key repeat apart. At a desktop's fastest repeat
// that is 50 answers a second at most (a repeat of 100 a second, two repeats an answer); the
// record keeper and the school's server keep no game that answers faster on average, and keep
// whole one played with Enter held at any repeat up to that.
constexpr int kFastestAnswerMs = 20;
// How much later than the game measured it the keeper may take an answer in: the time from an
// answer's question is never more than this past the time since the game's clock started.
constexpr int kAnswerLateMs = 5000;

// The longest name the game keeps, in UTF-16 units; the name dialog takes no more.
constexpr int kNameMaxLength = 255;
// The same name as UTF-8 bytes: three at most for each UTF-16 unit.
constexpr int kNameMaxBytes = 3 * kNameMaxLength;

} // namespace quinzetta
