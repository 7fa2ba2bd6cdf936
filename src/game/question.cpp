#include "game/question.h"

#include "runtime/conversions.h"

namespace quinzetta {

int FallbackFactor(int r) {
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
int draw(RandomSource& random, int count) {
    return static_cast<int>(Floor(static_cast<double>(random.Random()) * count));
}
} // namespace

std::int16_t NewQuestion(GameState& state, RandomSource& random) {
    state.Shade = static_cast<std::int16_t>(draw(random, kShades));
    random.Reseed();
    int n = draw(random, 10);
    const int fallback = FallbackFactor(draw(random, 100));
    if (n == 0)
        n = fallback;
    state.Product = static_cast<std::int16_t>(n * kFirstFactor);
    return static_cast<std::int16_t>(n);
}

} // namespace quinzetta
