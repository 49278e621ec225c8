// Numbers as the results window and the report write them.
#pragma once

#include <string_view>

#include <QChar>
#include <QString>

namespace coordconv {

// The five patterns of the program. "#" is a digit shown only when
// significant, "0" a digit always shown, "." the decimal separator.
inline constexpr std::string_view kRowPattern = "####";
inline constexpr std::string_view kResidualPattern = "####0.000";
inline constexpr std::string_view kCoefficientPattern = "###0.0000000000";
inline constexpr std::string_view kNewXPattern = "#####0.000";
inline constexpr std::string_view kNewYPattern = "######0.000";

// Renders a value by a pattern with d decimals:
//  1. the value in decimal to 15 significant digits, rounded to nearest;
//  2. that decimal rounded to d decimals, a dropped part of one half or more
//     rounding away from zero;
//  3. every integer digit, no padding, no grouping; an integer part of 0 is
//     written "0" only when the pattern has a "0" before its point;
//  4. the separator and exactly d digits, when d > 0;
//  5. "-" before a negative value, unless it rounds to zero.
// Step 1 works on the digits of std::to_chars, which ignores the locale, so a
// double just below a decimal half (1.2345, 0.0045) rounds as its shortest
// decimal reads. Infinities and NaN, which the program never formats, are
// written "inf", "-inf" and "nan".
QString FormatNumber(double value, std::string_view pattern, QChar decimalSeparator);

}  // namespace coordconv
