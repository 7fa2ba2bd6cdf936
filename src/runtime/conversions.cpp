#include "runtime/conversions.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace quinzetta {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads [sign] digits [. digits] from text at pos. Returns the value and moves pos past it;
// pos stays put when no digit is found.
double readDecimal(QStringView text, qsizetype& pos) {
    qsizetype i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    bool anyDigit = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        anyDigit = true;
    }
    if (i < text.size() && text[i] == u'.') {
        qsizetype j = i + 1;
        double scale = 0.1;
        bool fraction = false;
        for (; j < text.size() && isDigit(text[j]); ++j, scale /= 10) {
            value += (text[j].unicode() - u'0') * scale;
            fraction = true;
        }
        if (fraction || anyDigit) {
            i = j;
            anyDigit = anyDigit || fraction;
        }
    }
    if (!anyDigit)
        return 0;
    pos = i;
    return negative ? -value : value;
}

} // namespace

double LeadingNumber(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return readDecimal(text, pos);
}

std::optional<double> StrictNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    qsizetype pos = 0;
    const double value = readDecimal(trimmed, pos);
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
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

QString FormatNumber(double x, QStringView pattern) {
    const double rounded = std::nearbyint(x);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e18)
        return QString::number(x, 'f', 0);
    const auto whole = static_cast<long long>(rounded);
    const qsizetype minDigits = pattern.count(u'0');
    QString digits = QString::number(whole < 0 ? -whole : whole);
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return whole < 0 ? u'-' + digits : digits;
}

QString IntText(std::int16_t x) {
    return QString::number(x);
}

QString TodayText(QDate date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

std::int16_t Incremented(std::int16_t x) {
    return x == std::numeric_limits<std::int16_t>::max() ? x : static_cast<std::int16_t>(x + 1);
}

} // namespace quinzetta
