// SPDX-License-Identifier: MIT
// How much the player may type. Plain C++: the record keeper checks a name against it too.
#pragma once

namespace quinzetta {

// The answer box holds at most this many digits.
constexpr int kAnswerDigits = 4;

// The longest name the game keeps, in UTF-16 units; the name dialog takes no more.
constexpr int kNameMaxLength = 255;
// The same name as UTF-8 bytes: three at most for each UTF-16 unit.
constexpr int kNameMaxBytes = 3 * kNameMaxLength;

} // namespace quinzetta
