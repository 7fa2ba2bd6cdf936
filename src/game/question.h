// SPDX-License-Identifier: MIT
// Posing a question: always 5 × n, with n drawn so that 0 is rare.
#pragma once

#include "game/random.h"
#include "game/state.h"

namespace quinzetta {

constexpr std::int16_t kFirstFactor = 5;
constexpr int kShades = 15;
constexpr int kGradientBands = 256;

// The second factor used when the first draw gives 0, from a draw r of 0 to 99.
int fallbackFactor(int r);

// Draws the shade (before reseeding) and the second factor, and sets shade and product.
// Returns the second factor.
std::int16_t newQuestion(GameState& state, RandomSource& random);

// Colour of band i (0 at the top, 255 at the bottom) of the gradient for a shade.
struct Rgb {
    int red, green, blue;
};
constexpr Rgb bandColour(int shade, int band) {
    return {10 * shade, 10 * shade, band};
}

} // namespace quinzetta
