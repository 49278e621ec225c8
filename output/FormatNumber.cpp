#include "output/FormatNumber.h"

#include <charconv>
#include <cmath>
#include <string>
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
  char buf[40];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string digits;  // the 15 significant digits
  digits.reserve(16);
  digits += sci[0];
  digits.append(sci.substr(2, 14));
  int exponent = 0;
  const auto ePos = sci.find('e');
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exponent);
  if (digits.find_first_not_of('0') == std::string::npos) exponent = 0;

  // The value is 0.digits * 10^(exponent + 1). Lay it out as an integer of
  // (integer digits + d) digits, i.e. scaled by 10^d.
  const int integerDigits = exponent + 1;           // may be zero or negative
  const int kept = integerDigits + shape.decimals;  // digits before rounding
  std::string scaled;  // the value times 10^d, rounded, without leading zeros
  if (kept >= static_cast<int>(digits.size())) {
    scaled = digits + std::string(static_cast<std::size_t>(kept) - digits.size(), '0');
  } else if (kept >= 0) {
    // Step 2: round at the first dropped digit; one half or more rounds away
    // from zero.
    scaled = digits.substr(0, static_cast<std::size_t>(kept));
    if (digits[static_cast<std::size_t>(kept)] >= '5') {
      int i = kept - 1;
      while (i >= 0 && scaled[static_cast<std::size_t>(i)] == '9')
        scaled[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0)
        ++scaled[static_cast<std::size_t>(i)];
      else
        scaled.insert(scaled.begin(), '1');
    }
  }
  // (kept < 0: the value is below half a unit of the last decimal: zero.)
  const auto firstNonZero = scaled.find_first_not_of('0');
  scaled = firstNonZero == std::string::npos ? std::string() : scaled.substr(firstNonZero);
  const bool isZero = scaled.empty();

  // Split into the integer part and exactly d decimals.
  const auto d = static_cast<std::size_t>(shape.decimals);
  if (scaled.size() < d + 1) scaled.insert(0, d + 1 - scaled.size(), '0');
  std::string integerText = scaled.substr(0, scaled.size() - d);
  const std::string fraction = scaled.substr(scaled.size() - d);
  if (integerText == "0" && !shape.zeroBeforePoint) integerText.clear();

  QString text;
  text.reserve(static_cast<qsizetype>(integerText.size() + d + 2));
  if (negative && !isZero) text += QLatin1Char('-');
  text += QLatin1StringView(integerText.data(), static_cast<qsizetype>(integerText.size()));
  if (d > 0) {
    text += decimalSeparator;
    text += QLatin1StringView(fraction.data(), static_cast<qsizetype>(fraction.size()));
  }
  return text;
}

}  // namespace coordconv
