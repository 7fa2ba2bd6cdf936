// SPDX-License-Identifier: MIT
#include "game/record.h"

#include "game/numbers.h"

namespace quinzetta {

// Negative scores are raised to 0: "-3" and "abc" both give 0.
double scoreValue(const QString& storedText) {
    return std::max(0.0, leadingNumber(storedText));
}

} // namespace quinzetta
