// The text of a dimension's block made to show the measurement of the
// image: the number that shows the old measurement found among formatting
// codes and other words, and written again with its own decimals and
// decimal separator.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "drawing/Dimension.h"

namespace coordconv::drawing {
namespace {

struct TextCase {
  const char* text;
  double before, after;
  std::optional<std::string> expected;  // none: no number in it shows `before`
};

// The expected texts are written out by hand from the rounding of `after`
// to the decimals of the number replaced (round half away from zero is not
// met here: no `after` lies on a half).
TEST(DimensionText, TheNumberShowingTheMeasurementIsWrittenAgainAsTheBlockHadIt) {
  const TextCase cases[] = {
      {"10", 10.0, 20.0, "20"},
      {"10", 10.0, 12.1655, "12"},
      {"10.00", 10.0, 12.1655, "12.17"},
      {"10,00", 10.0, 12.1655, "12,17"},         // a comma as the decimal separator
      {"\\A1;10,00", 10.0, 20.0, "\\A1;20,00"},  // past a formatting code
      {"{\\H2.5;\\C1;7.500} m", 7.5, 15.0, "{\\H2.5;\\C1;15.000} m"},
      {"Μ=7.500 m", 7.5, 7.1148, "Μ=7.115 m"},
      {"R3", 3.0, 6.0, "R6"},
      {"2 x 4.0", 4.0, 8.26, "2 x 8.3"},  // the first number that shows it
      {"4.05", 4.0, 8.0, std::nullopt},   // shows another measurement
      {"ΑΒ", 10.0, 20.0, std::nullopt},
      {"\\H10;", 10.0, 20.0, std::nullopt},                // a code's argument is no measurement
      {"10\\S+0.1^-0.1;", 10.0, 20.0, "20\\S+0.1^-0.1;"},  // nor a stacked tolerance
      {"\\S10^5;10", 10.0, 20.0, "\\S10^5;20"},
      {"9.96", 9.9649, 1234.5, "1234.50"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Remeasured(c.text, c.before, c.after), c.expected);
  }
}

struct StyledCase {
  const char* text;
  DimensionText shown;
  std::optional<std::string> expected;
};

// As a style says: rounded to its step (DIMRND), trailing zeros dropped to
// its decimals (DIMZIN 8, DIMDEC), angles in degrees, minutes and seconds
// (DIMAUNIT 1, with the sign as %%d, ° in UTF-8 or Windows-1253, or d).
// The expected texts are worked out by hand: 12.34 to 0.5 shows 12.5,
// 13.07 to 0.5 is 13.0; 30.2575° is 30°15'27"; 47.5123456° is
// 47°30'44.44" (44.444 s).
TEST(DimensionText, TheNumberIsWrittenAgainAsTheStyleShowsIt) {
  const MeasurementFormat halves{0.5, -1, false, false};
  const MeasurementFormat noZeros{0.0, 3, true, false};
  const MeasurementFormat dms{0.0, -1, false, true};
  const StyledCase cases[] = {
      {"12.50", {12.34, 13.07, halves}, "13.00"},
      {"12.5", {12.34, 13.26, halves}, "13.5"},
      {"13", {12.34, 13.07, halves}, std::nullopt},  // 12.34 to 0.5 is 12.5, not 13
      {"7.5", {7.5, 8.1234, noZeros}, "8.123"},      // as the style's decimals
      {"7.5", {7.5, 8.1, noZeros}, "8.1"},
      {"7.5", {7.5, 8.0001, noZeros}, "8"},
      {"7.500", {7.5, 8.1, noZeros}, "8.100"},  // the text keeps its zeros: so does the new one
      {"7.512", {7.512, 8.12, noZeros}, "8.12"},
      {"30%%d15'", {30.25, 30.2575, dms}, "30%%d15'"},
      {"30%%d15'00\"", {30.25, 30.2575, dms}, "30%%d15'27\""},
      {"\xC2\xB0", {30.25, 30.2575, dms}, std::nullopt},
      {"A=30\xC2\xB0"
       "15'",
       {30.25, 45.5, dms},
       "A=45\xC2\xB0"
       "30'"},
      {"30\xB0", {30.25, 45.5, dms}, "46\xB0"},  // Windows-1253's °, to whole degrees
      {"30d15'0.00\"", {30.25, 47.5123456, dms}, "47d30'44.44\""},
      {"59d59'59.9\"", {59.99997, 59.999999, dms}, "60d00'00.0\""},  // a carry into the degrees
      {"30%%d16'", {30.25, 31.0, dms}, std::nullopt},                // shows another angle
  };
  for (const StyledCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Remeasured(c.text, c.shown), c.expected);
  }
}

}  // namespace
}  // namespace coordconv::drawing
