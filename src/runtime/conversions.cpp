/*
 * Turns typed or stored text into numbers and numbers back into text, reporting input it cannot
 * use through an empty optional or a fallback value. Both text readers go through charsOf, which
 * lets the decimal parser fetch characters by index without knowing about Qt. The functions share
 * no state.
 */
#include "runtime/conversions.h"

#include "runtime/decimal.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace quinzetta {

namespace {

// The lambda holds a copy of the view, not of the characters, so the text must outlive the parse.
auto charsOf(QStringView text) {
    return [text](std::ptrdiff_t i) { return char32_t(text[i].unicode()); };
}

} // namespace

double LeadingNumber(QStringView text) {
    return leadingDecimal(charsOf(text), text.size());
}

std::optional<double> StrictNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    std::ptrdiff_t pos = 0;
    const double value = readDecimal(charsOf(trimmed), trimmed.size(), pos);
    // A position of 0 means nothing was read, and one short of the end means something follows the
    // number: "12abc" stops at 2 of 5 and is refused.
    if (pos == 0 || pos != trimmed.size())
        return std::nullopt;
    return value;
}

double Floor(double x) {
    return std::floor(x);
}

std::optional<std::int16_t> ToInt16(double x) {
    if (!std::isfinite(x))
        return std::nullopt;
    const double rounded = std::nearbyint(x); // the default rounding mode: ties to even
    // The range is checked after rounding and before the cast, since casting an out-of-range
    // double is undefined: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and gives
    // nothing.
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QString FormatNumber(double x, QStringView pattern) {
    const double rounded = std::nearbyint(x);
    // Below 1e18 the value fits a long long and can be negated without overflow.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e18)
        return QString::number(x, 'f', 0);
    const auto whole = static_cast<long long>(rounded);
    const qsizetype minDigits = pattern.count(u'0');
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Zeros go in before the sign, so -7 with "00" gives "-07".
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return whole < 0 ? u'-' + digits : digits;
}

QString IntText(std::int16_t x) {
    return QString::number(x);
}

QString TodayText(QDate date, const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat);
}

std::int16_t Incremented(std::int16_t x) {
    return x == std::numeric_limits<std::int16_t>::max() ? x : static_cast<std::int16_t>(x + 1);
}

} // namespace quinzetta
