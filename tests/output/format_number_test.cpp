// FormatNumber: the five patterns, rounding through fifteen significant
// digits, and the decimal separator.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string_view>

#include "output/FormatNumber.h"

namespace coordconv {
namespace {

struct FormatCase {
  double value;
  std::string_view pattern;
  const char* expected;  // with "." as the separator
  const char* why;
};

// Test names show the value and the pattern, not the bytes of the case.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " by " << c.pattern; }

class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, WritesTheExpectedText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.value, c.pattern, u'.'), QString::fromUtf8(c.expected))
      << c.why << " (value " << c.value << ", pattern " << c.pattern << ")";
}

// Expected texts worked out by hand from the decimal expansion of each value.
const FormatCase kCases[] = {
    // The worked examples of the format.
    {0.0456, kResidualPattern, "0.046", "rounds up at the third decimal"},
    {-1.2344, kResidualPattern, "-1.234", "negative, rounds down"},
    {1.0005, kResidualPattern, "1.001", "15 digits make it exactly 1.0005: half away from zero"},
    {1234567.25, kResidualPattern, "1234567.250", "every integer digit, no padding"},
    {7650, kNewXPattern, "7650.000", "whole number with three decimals"},
    {12.5, kCoefficientPattern, "12.5000000000", "ten decimals"},
    {3, kRowPattern, "3", "row numbers"},
    // Halves that the binary double hides below the half.
    {1.2345, kResidualPattern, "1.235", "double is 1.23449999999999993072"},
    {0.0045, kResidualPattern, "0.005", "double is 0.00449999999999999966"},
    {2.675, kResidualPattern, "2.675", "no rounding needed at three decimals"},
    {0.0005, kResidualPattern, "0.001", "half of the last unit, away from zero"},
    {-0.0005, kResidualPattern, "-0.001", "negative half, away from zero"},
    {0.00049999999999999, kResidualPattern, "0.000", "below the half after 15 digits"},
    {0.99999999999999989, kResidualPattern, "1.000", "15 digits round it to 1"},
    {9.9995, kResidualPattern, "10.000", "carry through every digit"},
    {999.99995, kResidualPattern, "1000.000", "carry into a new integer digit"},
    {0.99999999999, kCoefficientPattern, "1.0000000000", "carry at ten decimals"},
    // Zero and its sign.
    {0.0, kResidualPattern, "0.000", "zero keeps its integer digit"},
    {-0.0, kResidualPattern, "0.000", "negative zero has no sign"},
    {-0.0004, kResidualPattern, "0.000", "rounds to zero: no minus sign"},
    {0.0, kRowPattern, "", "#### writes nothing for 0"},
    {0.4, kRowPattern, "", "rounds to 0 under ####"},
    {0.5, kRowPattern, "1", "half rounds up under ####"},
    // Large and small magnitudes.
    {4201000.123456789, kNewYPattern, "4201000.123", "national-grid northing"},
    {-4201000.1235, kNewYPattern, "-4201000.124", "negative half at three decimals"},
    {12345678901234567.0, kResidualPattern, "12345678901234600.000",
     "only 15 significant digits survive"},
    {1e20, kRowPattern, "100000000000000000000", "all integer digits, zeros beyond 15"},
    {1.23456789012345e-7, kCoefficientPattern, "0.0000001235", "tiny coefficient"},
    {-4.9e-11, kCoefficientPattern, "0.0000000000", "tiny negative rounds to zero"},
    {5e-11, kCoefficientPattern, "0.0000000001", "half of the tenth decimal"},
    {0.99987654321, kCoefficientPattern, "0.9998765432", "ten decimals of a scale factor"},
    {4.9406564584124654e-324, kResidualPattern, "0.000", "denormal"},
};

INSTANTIATE_TEST_SUITE_P(Patterns, FormatNumberTable, ::testing::ValuesIn(kCases));

TEST(FormatNumberTest, PatternsDifferOnlyInDecimalsAndTheLeadingZero) {
  for (double v : {0.0456, -7650.0, 123456.789, 1e7 + 0.0125}) {
    EXPECT_EQ(FormatNumber(v, kResidualPattern, u'.'), FormatNumber(v, kNewXPattern, u'.'));
    EXPECT_EQ(FormatNumber(v, kResidualPattern, u'.'), FormatNumber(v, kNewYPattern, u'.'));
  }
}

TEST(FormatNumberTest, UsesTheSeparatorGiven) {
  EXPECT_EQ(FormatNumber(-1.2344, kResidualPattern, u','), QStringLiteral("-1,234"));
  EXPECT_EQ(FormatNumber(12.5, kCoefficientPattern, u','), QStringLiteral("12,5000000000"));
  EXPECT_EQ(FormatNumber(1234567.25, kResidualPattern, u','), QStringLiteral("1234567,250"));
  EXPECT_EQ(FormatNumber(3, kRowPattern, u','), QStringLiteral("3"));
}

TEST(FormatNumberTest, WritesEveryIntegerDigitOfTheLargestDouble) {
  // 1.79769313486232e308 to fifteen digits: 309 integer digits.
  const QString expected = QStringLiteral("179769313486232") + QString(294, u'0');
  EXPECT_EQ(FormatNumber(1.7976931348623157e308, kRowPattern, u'.'), expected);
  EXPECT_EQ(FormatNumber(-1.7976931348623157e308, kResidualPattern, u'.'),
            u'-' + expected + QStringLiteral(".000"));
}

TEST(FormatNumberTest, NonFiniteValuesDoNotCrash) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), kResidualPattern, u'.'),
            QStringLiteral("inf"));
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), kResidualPattern, u'.'),
            QStringLiteral("-inf"));
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), kResidualPattern, u'.'),
            QStringLiteral("nan"));
}

}  // namespace
}  // namespace coordconv
