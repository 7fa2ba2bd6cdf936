// SPDX-License-Identifier: MIT
// The game's chance on a real machine: seeded from the time of day.
#pragma once

#include "game/random.h"

#include <random>

namespace quinzetta {

class TimeSeededRandom final : public RandomSource {
public:
    TimeSeededRandom();
    float next() override;
    void reseed() override;

private:
    std::mt19937 generator_;
};

} // namespace quinzetta
