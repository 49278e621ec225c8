// The fixed-point formatter against the C library's and std::to_chars' own
// correctly rounded output, on random values, exact halfway cases and the
// values outside its fast path.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "pointfile/FixedFormat.h"

namespace coordconv::pointfile {
namespace {

std::string Fixed(double v, int decimals) {
  char buffer[kMaxFixedChars];
  return std::string(buffer, WriteFixed(buffer, v, decimals));
}

std::string Reference(double v, int decimals) {
  char buffer[kMaxFixedChars + 8];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::string Printf(double v, int decimals) {
  char buffer[kMaxFixedChars + 8];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Values of every size a coordinate file holds, and beyond, both signs.
TEST(FixedFormat, RandomValuesAsPrintfWritesThem) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 20);
  for (int i = 0; i < 200000; ++i) {
    const double v =
        (i % 2 == 0 ? 1.0 : -1.0) * mantissa(random) * std::pow(10.0, exponent(random));
    const int decimals = i % 12;
    const std::string got = Fixed(v, decimals);
    ASSERT_EQ(got, Reference(v, decimals)) << v << " with " << decimals;
    ASSERT_EQ(got, Printf(v, decimals)) << v << " with " << decimals;
  }
}

// Exact ties: an odd number over 2^(d+1) lies exactly halfway between two
// decimals of d places, and rounds to the even one ("%.2f" of 0.125 is
// "0.12", of 0.375 "0.38").
TEST(FixedFormat, ExactHalvesRoundToEven) {
  EXPECT_EQ(Fixed(0.125, 2), "0.12");
  EXPECT_EQ(Fixed(0.375, 2), "0.38");
  EXPECT_EQ(Fixed(2.5, 0), "2");
  EXPECT_EQ(Fixed(3.5, 0), "4");
  EXPECT_EQ(Fixed(-1234.5625, 3), "-1234.562");
  std::mt19937_64 random(7);
  for (int d = 0; d <= 9; ++d) {
    std::uniform_int_distribution<std::uint64_t> odd(0, (std::uint64_t{1} << 40) - 1);
    for (int i = 0; i < 20000; ++i) {
      const double v = std::ldexp(static_cast<double>(2 * odd(random) + 1), -(d + 1));
      ASSERT_EQ(Fixed(v, d), Printf(v, d)) << v << " with " << d;
      ASSERT_EQ(Fixed(-v, d), Printf(-v, d)) << -v << " with " << d;
    }
  }
}

// Just below and above a half: the binary value decides, not a shortest
// decimal (1.0005 is stored below 1.0005, and 0.0045 too).
TEST(FixedFormat, NeighboursOfHalvesAndSpecialValues) {
  const double cases[] = {1.0005,
                          0.0045,
                          2.675,
                          1e-300,
                          5e-324,
                          -1e-7,
                          -0.0,
                          0.0,
                          9.9995,
                          0.9995,
                          1e15,
                          4503599627370495.5,
                          1e16,
                          1.8e17,
                          -9.22e18,
                          1e300,
                          std::numeric_limits<double>::max(),
                          4321987.6545,
                          999999.9995,
                          123.0};
  for (const double v : cases)
    for (int d = 0; d <= kMaxDecimals; ++d) {
      EXPECT_EQ(Fixed(v, d), Printf(v, d)) << v << " with " << d;
      EXPECT_EQ(Fixed(std::nextafter(v, 0.0), d), Printf(std::nextafter(v, 0.0), d)) << v;
      EXPECT_EQ(Fixed(std::nextafter(v, 1e308), d), Printf(std::nextafter(v, 1e308), d)) << v;
    }
  EXPECT_EQ(Fixed(-0.0004, 3), "-0.000");  // printf keeps the sign
  EXPECT_EQ(Fixed(std::numeric_limits<double>::infinity(), 3), "inf");
}

}  // namespace
}  // namespace coordconv::pointfile
