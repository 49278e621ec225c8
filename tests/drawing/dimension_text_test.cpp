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

}  // namespace
}  // namespace coordconv::drawing
