// Number and text conversions the game relies on. None of them throws or has undefined
// behaviour, whatever text or value it is given.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace quinzetta {

// Value of the longest decimal prefix (optional sign, digits, optional fraction) after leading
// blanks; 0 when there is none. "12\r\n" gives 12, "" and "abc" give 0.
double LeadingNumber(QStringView text);

// The number the whole text spells (blanks around it allowed), or nothing.
std::optional<double> StrictNumber(QStringView text);

double Floor(double x);

// Nearest integer, ties to the even one; nothing when the result does not fit in 16 bits or
// x is not a number.
std::optional<std::int16_t> ToInt16(double x);

// Decimal text of a whole number: each '0' in the pattern is a digit always shown ("00" gives
// at least two digits), each '#' a digit shown only when needed.
QString FormatNumber(double x, QStringView pattern);

QString IntText(std::int16_t x);

// The date in the locale's short date format (the system's, unless given). The C and POSIX
// locales, which have no language, give the Italian short date, as the game speaks Italian.
QString TodayText(QDate date = QDate::currentDate(), const QLocale& locale = QLocale::system());

// Adds one without wrapping past the largest 16-bit value.
std::int16_t Incremented(std::int16_t x);

} // namespace quinzetta
