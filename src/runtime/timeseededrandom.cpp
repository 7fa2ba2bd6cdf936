// SPDX-License-Identifier: MIT
#include "runtime/timeseededrandom.h"

#include <chrono>

namespace quinzetta {

TimeSeededRandom::TimeSeededRandom() {
    reseed();
}

float TimeSeededRandom::next() {
    // 24 random bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
}

void TimeSeededRandom::reseed() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto sinceMidnight = duration_cast<nanoseconds>(now % days(1)).count();
    std::seed_seq seed{static_cast<std::uint32_t>(sinceMidnight),
                       static_cast<std::uint32_t>(sinceMidnight >> 32)};
    generator_.seed(seed);
}

} // namespace quinzetta
