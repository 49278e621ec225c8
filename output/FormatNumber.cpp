#include "output/FormatNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace coordconv {
namespace {

struct PatternShape {
  int decimals = 0;
  bool zeroBeforePoint = false;
};

PatternShape ShapeOf(std::string_view pattern) {
  PatternShape shape;
  const auto point = pattern.find('.');
  const auto integerPart = pattern.substr(0, point);
  shape.zeroBeforePoint = integerPart.find('0') != std::string_view::npos;
  if (point != std::string_view::npos)
    shape.decimals = static_cast<int>(pattern.size() - point - 1);
  return shape;
}

}  // namespace

QString FormatNumber(double value, std::string_view pattern, QChar decimalSeparator) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

  const PatternShape shape = ShapeOf(pattern);
  const bool negative = std::signbit(value);

  // Step 1: fifteen significant digits, d.dddddddddddddde±x.
  char sci[32];
  const auto res =
      std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
  char digits[15];
  digits[0] = sci[0];
  std::copy(sci + 2, sci + 16, digits + 1);
  int exponent = 0;
  const char* e = sci + 17;  // after "d.dddddddddddddde"
  if (*e == '+') ++e;
  std::from_chars(e, res.ptr, exponent);
  if (std::fabs(value) == 0.0) exponent = 0;

  // The value is 0.digits * 10^(exponent + 1). Lay out the value times 10^d
  // as a string of digits, rounded, in `scaled` (room for 309 integer digits,
  // ten decimals and a carry).
  const int decimals = shape.decimals;
  const int kept = exponent + 1 + decimals;  // digits before rounding
  char scaled[400];
  int length = 0;
  if (kept >= 15) {
    std::copy(digits, digits + 15, scaled);
    std::fill(scaled + 15, scaled + kept, '0');
    length = kept;
  } else if (kept >= 0) {
    // Step 2: round at the first dropped digit; one half or more rounds away
    // from zero.
    std::copy(digits, digits + kept, scaled + 1);
    scaled[0] = '0';  // room for a carry
    length = kept + 1;
    if (digits[kept] >= '5') {
      int i = kept;
      while (scaled[i] == '9') scaled[i--] = '0';
      ++scaled[i];
    }
  }
  // (kept < 0: the value is below half a unit of the last decimal: zero.)

  // scaled[0..length) is the value times 10^d: the integer part is all but
  // its last d digits.
  int first = 0;
  while (first < length && scaled[first] == '0') ++first;
  const bool isZero = first == length;
  const int integerEnd = length - decimals;

  QString text;
  text.reserve(std::max(integerEnd - first, 1) + decimals + 2);
  if (negative && !isZero) text += QLatin1Char('-');
  if (integerEnd > first)
    text += QLatin1StringView(scaled + first, integerEnd - first);
  else if (shape.zeroBeforePoint)
    text += QLatin1Char('0');
  if (decimals > 0) {
    text += decimalSeparator;
    const int from = std::max(integerEnd, 0);
    if (integerEnd < 0) text += QString(-integerEnd, u'0');
    text += QLatin1StringView(scaled + from, length - from);
  }
  return text;
}

}  // namespace coordconv
