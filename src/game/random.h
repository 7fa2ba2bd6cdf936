// SPDX-License-Identifier: MIT
// The game's source of chance, handed to the rules so that tests can fix it.
#pragma once

namespace quinzetta {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform value in [0, 1).
    virtual float next() = 0;
    // Starts a new sequence from the time of day.
    virtual void reseed() = 0;
};

} // namespace quinzetta
