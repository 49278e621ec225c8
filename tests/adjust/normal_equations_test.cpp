// AddObservation: which packed positions one row changes, and by how much.
#include <gtest/gtest.h>

#include <vector>

#include "adjust/NormalEquations.h"

namespace coordconv {
namespace {

// Every position starts at a distinct sentinel, so that a position that must
// not change shows it; the expected values are the sentinels plus the exact
// increments worked out by hand.
NormalMatrix SentinelMatrix() {
  NormalMatrix m{};
  for (std::size_t k = 0; k < m.size(); ++k) m[k] = 100.0 + static_cast<double>(k);
  return m;
}
Rhs SentinelRhs() {
  Rhs r{};
  for (std::size_t k = 0; k < r.size(); ++k) r[k] = 200.0 + static_cast<double>(k);
  return r;
}

TEST(AddObservationTest, IncrementsByHand) {
  struct Case {
    const char* why;
    int n;
    ObsRow row;
    int calls;
    std::vector<double> matrixIncrement;  // positions 1.. (the rest unchanged)
    std::vector<double> rhsIncrement;     // positions 1..
  };
  const Case cases[] = {
      {"n = 2, a = (1, 2), l = 3, s = 1", 2, {0, 1, 2, 3, 1}, 1, {1, 2, 4}, {3, 6}},
      {"s = 2 divides by 4", 2, {0, 1, 2, 3, 2}, 1, {0.25, 0.5, 1}, {0.75, 1.5}},
      {"a negative s acts as its absolute value",
       2,
       {0, 1, 2, 3, -2},
       1,
       {0.25, 0.5, 1},
       {0.75, 1.5}},
      {"n = 1 changes position 1 only", 1, {0, 3, 2, 1}, 1, {9}, {6}},
      {"n = 3 leaves positions 7..10 and rhs 4",
       3,
       {0, 1, 2, 3, 4, 1},
       1,
       {1, 2, 4, 3, 6, 9},
       {4, 8, 12}},
      {"n = 4 fills all ten positions",
       4,
       {0, 1, -1, 2, 3, 5, 1},
       1,
       {1, -1, 1, 2, -2, 4, 3, -3, 6, 9},
       {5, -5, 10, 15}},
      {"two calls: each starts again at position 1", 2, {0, 1, 2, 3, 1}, 2, {2, 4, 8}, {6, 12}},
      {"a zero row changes nothing", 4, {0, 0, 0, 0, 0, 7, 1}, 3, {}, {}},
  };
  for (const Case& c : cases) {
    NormalMatrix m = SentinelMatrix();
    Rhs r = SentinelRhs();
    for (int k = 0; k < c.calls; ++k) AddObservation(c.n, c.row, m, r);
    NormalMatrix em = SentinelMatrix();
    Rhs er = SentinelRhs();
    for (std::size_t k = 0; k < c.matrixIncrement.size(); ++k) em[k + 1] += c.matrixIncrement[k];
    for (std::size_t k = 0; k < c.rhsIncrement.size(); ++k) er[k + 1] += c.rhsIncrement[k];
    EXPECT_EQ(m, em) << c.why;
    EXPECT_EQ(r, er) << c.why;
  }
}

TEST(AddObservationTest, EachIncrementIsProductThenQuotientThenSum) {
  // For these values every other order of the operations rounds to another
  // double: a (b / s^2), ((a b) / s) / s, (a b) (1 / s^2), (a / s^2) b.
  const double a = 0.1, b = 1.3, s = 2.9;
  const double expected = (a * b) / (s * s);
  ASSERT_NE(expected, a * (b / (s * s)));
  ASSERT_NE(expected, ((a * b) / s) / s);
  ASSERT_NE(expected, (a * b) * (1.0 / (s * s)));
  ASSERT_NE(expected, (a / (s * s)) * b);
  ObsRow row{0, a, b, b, s};
  NormalMatrix m{};
  Rhs r{};
  AddObservation(2, row, m, r);
  EXPECT_EQ(m[2], expected);
  EXPECT_EQ(r[1], expected) << "a l / s^2 with l = b";
}

}  // namespace
}  // namespace coordconv
