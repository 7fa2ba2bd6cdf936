// SPDX-License-Identifier: MIT
#include "window/contrast.h"

#include <algorithm>
#include <cmath>

namespace quinzetta {

double luminance(const QColor& colour) {
    // Undoes the sRGB curve, since the weights below hold for linear light only.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

QColor haloFor(const QColor& ink) {
    const QColor white(Qt::white), black(Qt::black);
    // Pure blue has luminance 0.0722: about 8.6 against white, 2.4 against black, so white.
    return contrastRatio(ink, white) >= contrastRatio(ink, black) ? white : black;
}

} // namespace quinzetta
