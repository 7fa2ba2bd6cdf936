// SPDX-License-Identifier: MIT
#include "game/question.h"

#include <cmath>

namespace quinzetta {

int fallbackFactor(int r) {
    struct Step {
        int upTo, factor;
    };
    // Both bounds inclusive; 71 to 77 gives 5 a second time.
    static constexpr Step kSteps[] = {{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6},
                                      {70, 7}, {77, 5}, {83, 8}, {89, 9}, {99, 0}};
    for (const Step& step : kSteps) {
        if (r <= step.upTo)
            return step.factor;
    }
    return 0;
}

namespace {
// The second factor is drawn among ten, 0 to 9; a 0 is replaced by a factor drawn from a
// hundred chances, weighted as fallbackFactor() says.
constexpr int kFactorChoices = 10;
constexpr int kFallbackChances = 100;

// A whole number from 0 to count - 1.
int draw(RandomSource& random, int count) {
    return static_cast<int>(std::floor(static_cast<double>(random.next()) * count));
}
} // namespace

std::int16_t newQuestion(GameState& state, RandomSource& random) {
    state.shade = static_cast<std::int16_t>(draw(random, kShades));
    random.reseed();
    int n = draw(random, kFactorChoices);
    const int fallback = fallbackFactor(draw(random, kFallbackChances));
    if (n == 0)
        n = fallback;
    state.product = static_cast<std::int16_t>(n * kFirstFactor);
    return static_cast<std::int16_t>(n);
}

} // namespace quinzetta
