// SPDX-License-Identifier: MIT
#include "game/numbers.h"

#include "rules/decimal.h"

#include <cmath>
#include <limits>

namespace quinzetta {

namespace {

// The function holds a view, not a copy: the text must outlive it.
auto charsOf(QStringView text) {
    return [text](std::ptrdiff_t i) { return char32_t(text[i].unicode()); };
}

} // namespace

double leadingNumber(QStringView text) {
    return leadingDecimal(charsOf(text), text.size());
}

std::optional<std::int16_t> toInt16(double x) {
    if (!std::isfinite(x))
        return std::nullopt;
    const double rounded = std::nearbyint(x); // the default rounding mode: ties to even
    // Checked after rounding, as a cast out of range is undefined: 32767.4 becomes 32767 and
    // passes, 32767.5 becomes 32768 and gives nothing.
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QString twoDigits(int x) {
    // Widened before negating, since the lowest int has no positive counterpart. -5 gives "-05".
    const QString digits = QString::number(x < 0 ? -qint64(x) : qint64(x));
    return (x < 0 ? QStringLiteral("-") : QString()) +
           (digits.size() < 2 ? QStringLiteral("0") + digits : digits);
}

std::int16_t incremented(std::int16_t x) {
    // Stays at 32767 and never wraps to a negative count.
    return x == std::numeric_limits<std::int16_t>::max() ? x : static_cast<std::int16_t>(x + 1);
}

} // namespace quinzetta
