// SPDX-License-Identifier: MIT
// Contrast between colours, as readability guidelines reckon it.
#pragma once

#include <QColor>

namespace quinzetta {

// Relative luminance: 0 for black, 1 for white.
double luminance(const QColor& colour);
// From 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// White or black, whichever stands out more from ink.
QColor haloFor(const QColor& ink);

} // namespace quinzetta
