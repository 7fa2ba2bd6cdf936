// The game's source of chance.
#pragma once

#include <cstdint>
#include <random>

namespace quinzetta {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform value in [0, 1).
    virtual float Random() = 0;
    // Starts a new sequence from the time of day.
    virtual void Reseed() = 0;
};

class TimeSeededRandom final : public RandomSource {
public:
    TimeSeededRandom();
    float Random() override;
    void Reseed() override;

private:
    std::mt19937 generator_;
};

} // namespace quinzetta
