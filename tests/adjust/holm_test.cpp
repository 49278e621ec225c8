// Holm's step-down over the comparison's tests: adjusted p-values worked by
// hand from the procedure (Holm 1979, "A simple sequentially rejective
// multiple test procedure", Scand. J. Statist. 6, 65-70: the j-th smallest
// of m p-values, from 0, compared with alpha / (m - j), the adjusted value
// max over i <= j of min(1, (m - i) p_i)), exact in decimal to 1e-15; tests
// without p left out of the family.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "adjust/ModelComparison.h"

namespace coordconv {
namespace {

TEST(HolmStepDownTest, AdjustedAsByHand) {
  struct Case {
    const char* what;
    std::vector<std::optional<double>> p;
    std::vector<std::optional<double>> adjusted;
    std::vector<bool> significant;
  };
  const Case cases[] = {
      {"four tests: sorted 0.005, 0.01, 0.03, 0.04 times 4, 3, 2, 1, then the running maximum",
       {0.01, 0.04, 0.03, 0.005},
       {0.03, 0.06, 0.06, 0.02},
       {true, false, false, true}},
      {"a test without p is no member of the family",
       {0.02, std::nullopt, 0.02},
       {0.04, std::nullopt, 0.04},
       {true, false, true}},
      {"capped at 1", {0.6, 0.9}, {1.0, 1.0}, {false, false}},
      {"one test keeps its p", {0.049}, {0.049}, {true}},
      {"the level itself is not below it", {0.025, 0.03}, {0.05, 0.05}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ModelTest> tests(c.p.size());
    for (std::size_t k = 0; k < c.p.size(); ++k) tests[k].p = c.p[k];
    HolmStepDown(tests, kComparisonAlpha);
    for (std::size_t k = 0; k < tests.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(tests[k].pHolm.has_value(), c.adjusted[k].has_value());
      if (c.adjusted[k]) {
        EXPECT_NEAR(*tests[k].pHolm, *c.adjusted[k], 1e-15);
      }
      EXPECT_EQ(tests[k].significant, c.significant[k]);
    }
  }
}

}  // namespace
}  // namespace coordconv
