// Why a block is not fitted: each refusal of the fit with its own reason,
// and the standard deviations that stand in for one another (a point's own,
// else the block's common one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Solve.h"

namespace coordconv {
namespace {

// Six points of X = 1000 + 1.1 x - 0.2 y, Y = 2000 + 0.2 x + 1.1 y with a
// millimetre or two off, so that the fits have residuals.
ControlBlock Block(const std::vector<std::optional<double>>& sigmas,
                   std::optional<double> common = std::nullopt) {
  const double at[6][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {50, 30}, {20, 70}};
  ControlBlock block;
  for (std::size_t i = 0; i < 6; ++i) {
    const double x = at[i][0], y = at[i][1];
    const double off = 0.001 * static_cast<double>(i % 3) - 0.001;
    block.control.push_back({static_cast<std::int32_t>(i + 1), 1000 + 1.1 * x - 0.2 * y + off,
                             2000 + 0.2 * x + 1.1 * y - off, x, y});
    block.control.back().sigma = sigmas[i];
  }
  block.sigma = common;
  return block;
}

const std::optional<double> kNone = std::nullopt;

TEST(RefusalsTest, EachFailedFitSaysWhy) {
  struct Case {
    const char* name;
    Model model;
    ControlBlock block;
    SolveFailure failure;
  };
  ControlBlock none = Block({kNone, kNone, kNone, kNone, kNone, kNone});
  none.control.clear();
  ControlBlock two = Block({kNone, kNone, kNone, kNone, kNone, kNone});
  two.control.resize(2);
  ControlBlock collinear = Block({kNone, kNone, kNone, kNone, kNone, kNone});
  for (ControlPair& p : collinear.control) p.y = p.x;
  ControlBlock allOut = Block({kNone, kNone, kNone, kNone, kNone, kNone});
  for (ControlPair& p : allOut.control) p.role = Role::Check;
  const Case cases[] = {
      {"no control points", Model::Affine, none, SolveFailure::NoControlPoints},
      {"every point a check point", Model::Similarity, allOut, SolveFailure::NoControlPoints},
      {"two points for the affine", Model::Affine, two, SolveFailure::TooFewPoints},
      {"six points for the polynomial3", Model::Polynomial3,
       Block({kNone, kNone, kNone, kNone, kNone, kNone}), SolveFailure::TooFewPoints},
      {"collinear measured points", Model::Affine, collinear, SolveFailure::Singular},
      {"a sigma for some points only", Model::Affine,
       Block({0.02, kNone, kNone, kNone, kNone, kNone}), SolveFailure::SigmaMissing},
      // 1e-160 squared is below the least normal double; 1e160 squared
      // overflows, and its weight is 0.
      {"a sigma whose weight overflows", Model::Similarity,
       Block({1e-160, 1e-160, 1e-160, 1e-160, 1e-160, 1e-160}), SolveFailure::WeightsOverflow},
      {"a sigma whose weight underflows", Model::Bilinear,
       Block({0.01, 0.01, 1e160, 0.01, 0.01, 0.01}), SolveFailure::WeightsOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = Solve(c.model, c.block);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), c.failure);
  }
}

// The points without a sigma of their own take the common one: the fit is
// the one of every point given its sigma explicitly, to the last bit, and
// only the points in the fit need one.
TEST(RefusalsTest, PointsWithoutASigmaTakeTheCommonOne) {
  const auto mixed = Solve(Model::Affine, Block({0.02, kNone, kNone, 0.005, kNone, kNone}, 0.01));
  const auto explicitly = Solve(Model::Affine, Block({0.02, 0.01, 0.01, 0.005, 0.01, 0.01}));
  ASSERT_TRUE(mixed);
  ASSERT_TRUE(explicitly);
  EXPECT_EQ(mixed->A, explicitly->A);
  EXPECT_EQ(mixed->B, explicitly->B);
  EXPECT_EQ(mixed->vtpv, explicitly->vtpv);
  ASSERT_TRUE(mixed->sigma0 && explicitly->sigma0);
  EXPECT_EQ(*mixed->sigma0, *explicitly->sigma0);

  ControlBlock checkWithout = Block({0.02, 0.01, 0.01, 0.005, 0.01, kNone});
  checkWithout.control[5].role = Role::Check;
  EXPECT_TRUE(Solve(Model::Affine, checkWithout));
}

}  // namespace
}  // namespace coordconv
