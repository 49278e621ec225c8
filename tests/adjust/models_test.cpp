// The models' fits on small point sets whose exact answer is known by construction;
// the table of the models, and the fewest points each can be fitted to.
// (The refused point sets are tested through ComputeTransformation, with
// their message.)
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solve.h"
#include "adjust/TransformModel.h"

namespace coordconv {
namespace {

struct Pt {
  double x, y;
};

// Fits with known[i] and measured[i] as control point i + 1.
Expected<ModelEstimate, FitFailure> Fit(Model model, const std::vector<Pt>& known,
                                        const std::vector<Pt>& measured) {
  std::vector<ControlPair> pairs;
  for (std::size_t i = 0; i < known.size(); ++i)
    pairs.push_back(
        {static_cast<std::int32_t>(i + 1), known[i].x, known[i].y, measured[i].x, measured[i].y});
  return ModelOf(model).Fit(pairs);
}

// Expected coefficients A1..A4, B1..B4, from the construction of each case.
struct Case {
  const char* why;
  Model model;
  std::vector<Pt> known, measured;
  std::array<double, 8> expected;
  double tol;        // metres
  double xy = 10.0;  // the size of x y, by which A4 and B4 are weighed
};

TEST(FitModelTest, KnownTransformations) {
  const std::vector<Pt> grid = {{476000, 4201000},
                                {479000, 4201500},
                                {477500, 4204000},
                                {475500, 4203000},
                                {478000, 4202500}};
  std::vector<Pt> shifted;
  for (const Pt& p : grid) shifted.push_back({p.x + 100, p.y + 200});
  // X = 10 + 2x - 3y + 0.5xy, Y = -4 + x + y - 0.25xy at four points.
  const std::vector<Pt> four = {{0, 0}, {2, 0}, {0, 2}, {3, 5}};
  std::vector<Pt> bilinear;
  for (const Pt& p : four)
    bilinear.push_back(
        {10 + 2 * p.x - 3 * p.y + 0.5 * p.x * p.y, -4 + p.x + p.y - 0.25 * p.x * p.y});
  const Case cases[] = {
      {"pure translation by (100, 200)",
       Model::Similarity,
       shifted,
       grid,
       {100, 1, 0, 0, 200, 0, 1, 0},
       1e-9},
      {"+90 degrees, from x towards y",
       Model::Similarity,
       {{0, 1}, {-1, 0}},
       {{1, 0}, {0, 1}},
       {0, 0, -1, 0, 0, 1, 0, 0},
       1e-15},
      {"similarity through two points: scale 2, +90 degrees, shift (5, 7)",
       Model::Similarity,
       {{5, 7}, {5, 13}},
       {{0, 0}, {3, 0}},
       {5, 0, -2, 0, 7, 2, 0, 0},
       1e-14},
      {"affine identity on the grid", Model::Affine, grid, grid, {0, 1, 0, 0, 0, 0, 1, 0}, 1e-9},
      {"affine through three points: X = 1 + 2x, Y = 3 - y + 4x",
       Model::Affine,
       {{1, 3}, {3, 7}, {1, 2}},
       {{0, 0}, {1, 0}, {0, 1}},
       {1, 2, 0, 0, 3, 4, -1, 0},
       1e-14},
      {"bilinear through four points",
       Model::Bilinear,
       bilinear,
       four,
       {10, 2, -3, 0.5, -4, 1, 1, -0.25},
       1e-13},
      {"bilinear on an affine grid: A4 = B4 = 0 to rounding",
       Model::Bilinear,
       shifted,
       grid,
       {100, 1, 0, 0, 200, 0, 1, 0},
       1e-9,
       2e12},
  };
  for (const Case& c : cases) {
    const auto got = Fit(c.model, c.known, c.measured);
    ASSERT_TRUE(got) << c.why;
    EXPECT_EQ(got->t.model, c.model) << c.why;
    for (std::size_t k = 0; k < 4; ++k) {
      const double weight = k == 3 ? c.xy : 1.0;
      EXPECT_NEAR(got->t.A[k] * weight, c.expected[k] * weight, c.tol) << c.why << " A" << k + 1;
      EXPECT_NEAR(got->t.B[k] * weight, c.expected[k + 4] * weight, c.tol)
          << c.why << " B" << k + 1;
    }
    if (c.model != Model::Bilinear) {
      EXPECT_EQ(got->t.A[3], 0.0) << c.why;
      EXPECT_EQ(got->t.B[3], 0.0) << c.why;
    }
  }
}

// The table of the models: each has its row, in the order of the comparison,
// and the names and numbers by which the batch command and the program
// state know a model lead back to it; the models without a processing
// button have none. The nested pairs of the comparison's F-tests: each
// smaller model comes before its larger one, and df1 is the number of
// unknowns the larger adds.
TEST(ModelTableTest, EveryModelHasItsRow) {
  struct Row {
    Model model;
    std::string_view batchName;
    int transformKind;
    int unknowns, leastPoints;
  };
  const Row rows[] = {
      {Model::Rigid, "rigid", 0, 3, 2},
      {Model::Similarity, "similarity", 1, 4, 2},
      {Model::Affine, "affine", 2, 6, 3},
      {Model::Bilinear, "bilinear", 3, 8, 4},
      {Model::Projective, "projective", 0, 8, 4},
      {Model::Polynomial2, "polynomial2", 0, 12, 6},
      {Model::Polynomial3, "polynomial3", 0, 20, 10},
  };
  ASSERT_EQ(AllModels().size(), std::size(rows));
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const Row& row = rows[k];
    const ModelProperties& p = PropertiesOf(row.model);
    const std::string where(row.batchName);
    EXPECT_EQ(p.model, row.model) << where;
    EXPECT_EQ(AllModels()[k].model, row.model) << where;
    EXPECT_EQ(p.batchName, row.batchName);
    EXPECT_EQ(p.unknowns, row.unknowns) << where;
    EXPECT_EQ(p.leastPoints, row.leastPoints) << where;
    EXPECT_EQ(p.transformKind, row.transformKind) << where;
    ASSERT_NE(ModelByName(p.batchName), nullptr) << where;
    EXPECT_EQ(ModelByName(p.batchName)->Id(), row.model) << where;
    EXPECT_EQ(OrderOf(row.model), k) << where;
    if (row.transformKind != 0) {
      EXPECT_EQ(ModelOfKind(p.transformKind), row.model) << where;
    }
    // Its Greek names are the catalogue's: tests/output/model_texts_test.cpp.
    EXPECT_FALSE(p.jsonKey.empty() || p.catalogueKey.empty()) << where;
    // No two rows share a name.
    for (std::size_t j = 0; j < k; ++j) {
      const ModelProperties& q = PropertiesOf(rows[j].model);
      EXPECT_NE(p.jsonKey, q.jsonKey) << where;
      EXPECT_NE(p.catalogueKey, q.catalogueKey) << where;
    }
  }
  // Numbers and names of no model.
  for (const int kind : {0, 4, -1}) EXPECT_FALSE(ModelOfKind(kind)) << kind;
  for (const std::string_view name : {"", "Projective", "polynomial", "4"})
    EXPECT_EQ(ModelByName(name), nullptr) << name;

  const NestedModels pairs[] = {
      {Model::Rigid, Model::Similarity, 1},        {Model::Similarity, Model::Affine, 2},
      {Model::Affine, Model::Bilinear, 2},         {Model::Bilinear, Model::Polynomial2, 4},
      {Model::Polynomial2, Model::Polynomial3, 8}, {Model::Affine, Model::Projective, 2},
  };
  ASSERT_EQ(NestedPairs().size(), std::size(pairs));
  for (std::size_t k = 0; k < std::size(pairs); ++k) {
    const NestedModels& p = NestedPairs()[k];
    const std::string where = std::string(PropertiesOf(p.smaller).batchName) + " -> " +
                              std::string(PropertiesOf(p.larger).batchName);
    EXPECT_EQ(p.smaller, pairs[k].smaller) << where;
    EXPECT_EQ(p.larger, pairs[k].larger) << where;
    EXPECT_EQ(p.df1, pairs[k].df1) << where;
    EXPECT_EQ(p.df1, PropertiesOf(p.larger).unknowns - PropertiesOf(p.smaller).unknowns) << where;
    EXPECT_LT(OrderOf(p.smaller), OrderOf(p.larger)) << where;
  }
}

// The fewest control points fix a model exactly (r = 0; for the rigid,
// whose three unknowns two points fix with one to spare, r = 1 and an exact
// fit of points a rigid motion apart); the fit refuses fewer as too few,
// and none as no control points at all, while the model's own fit calls
// them singular. Measured
// points in general position, known coordinates from X = 10 + 2x - 3y +
// 0.5xy, Y = -4 + x + y - 0.25xy (for the rigid, the measured points turned
// by 0.6 and shifted).
TEST(ModelTableTest, LeastPointsSolveExactlyAndFewerAreSingular) {
  const Pt measured[] = {{0, 0}, {2, 0}, {0, 2}, {3, 5}, {5, 1},
                         {1, 4}, {4, 3}, {6, 6}, {2, 7}, {7, 2}};
  const auto blockOf = [&](Model model, std::size_t count) {
    ControlBlock block;
    for (std::size_t i = 0; i < count; ++i) {
      const double x = measured[i].x, y = measured[i].y;
      if (model == Model::Rigid)
        block.control.push_back({static_cast<std::int32_t>(i + 1),
                                 10 + std::cos(0.6) * x - std::sin(0.6) * y,
                                 -4 + std::sin(0.6) * x + std::cos(0.6) * y, x, y});
      else
        block.control.push_back({static_cast<std::int32_t>(i + 1), 10 + 2 * x - 3 * y + 0.5 * x * y,
                                 -4 + x + y - 0.25 * x * y, x, y});
    }
    return block;
  };
  for (const ModelProperties& p : AllModels()) {
    const std::string where(p.batchName);
    const auto least = static_cast<std::size_t>(p.leastPoints);
    ASSERT_LE(least, std::size(measured)) << where;
    for (std::size_t count = 0; count < least; ++count) {
      const ControlBlock few = blockOf(p.model, count);
      const auto solved = Solve(p.model, few);
      ASSERT_FALSE(solved) << where << ", " << count << " points";
      EXPECT_EQ(solved.error(),
                count == 0 ? SolveFailure::NoControlPoints : SolveFailure::TooFewPoints)
          << where << ", " << count << " points";
      const auto fit = ModelOf(p.model).Fit(few.control);
      ASSERT_FALSE(fit) << where << ", " << count << " points";
      EXPECT_EQ(fit.error(), FitFailure::Singular) << where << ", " << count << " points";
    }
    const auto solved = Solve(p.model, blockOf(p.model, least));
    ASSERT_TRUE(solved) << where;
    EXPECT_EQ(solved->model, p.model) << where;
    EXPECT_EQ(solved->n, p.leastPoints) << where;
    EXPECT_EQ(solved->unknowns, p.unknowns) << where;
    EXPECT_EQ(solved->redundancy, 2 * p.leastPoints - p.unknowns) << where;
    EXPECT_EQ(solved->redundancy, p.model == Model::Rigid ? 1 : 0) << where;
    EXPECT_TRUE(solved->exact) << where;
    EXPECT_EQ(solved->sigma0.has_value(), p.model == Model::Rigid) << where;
    // Known coordinates below 40: every residual is rounding.
    ASSERT_EQ(solved->points.size(), least) << where;
    for (const PointAnalysis& q : solved->points) {
      EXPECT_NEAR(q.vx, 0.0, 1e-13) << where << " point " << q.id;
      EXPECT_NEAR(q.vy, 0.0, 1e-13) << where << " point " << q.id;
    }
  }
}

}  // namespace
}  // namespace coordconv
