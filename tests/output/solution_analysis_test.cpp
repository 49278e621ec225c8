// The analysis of the solution held in the program state: read from the
// point table, and shown beside the results before the question is asked.
#include <gtest/gtest.h>

#include "output/Results.h"
#include "output/SolutionAnalysis.h"
#include "tests/support/FakeWindowing.h"

namespace coordconv {
namespace {

using testing::FakeWindowing;

// The help window's example in the point table: four control points (known
// at 1..4, measured at 5..8), then `newPoints` of its seven new points.
ProgramState Example(int kind, int newPoints) {
  const double table[][3] = {
      {101, 1000, 4000}, {102, 2000, 4000}, {103, 3000, 4000}, {104, 4000, 4000}, {101, 885, 345},
      {102, 2565, 360},  {103, 4260, 390},  {104, 5970, 435},  {15, 7650, 420},   {16, 885, 2400},
      {17, 2550, 2430},  {18, 4245, 2445},  {19, 5955, 2460},  {10, 7650, 2475},  {11, 870, 4470}};
  ProgramState s;
  s.Title = QStringLiteral("example").leftJustified(80, u' ');
  for (std::size_t k = 0; k < std::size(table); ++k) {
    s.PointId[k + 1] = static_cast<std::int32_t>(table[k][0]);
    s.PointX[k + 1] = table[k][1];
    s.PointY[k + 1] = table[k][2];
  }
  s.ControlCount = 4;
  s.NewPointCount = newPoints;
  s.TransformKind = static_cast<std::int16_t>(kind);
  return s;
}

TEST(SolutionAnalysisTest, ReadsControlAndNewPointsFromThePointTable) {
  std::int16_t status = -1;
  const FitAnalysis a = AnalyseSolution(Example(kSimilarity, 7), status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(a.points.size(), 4u);
  EXPECT_EQ(a.points[1].id, 102);
  EXPECT_EQ(a.points[1].X, 2000.0);
  EXPECT_EQ(a.points[1].x, 2565.0);
  EXPECT_EQ(a.points[1].y, 360.0);
  ASSERT_EQ(a.newPoints.size(), 7u);
  EXPECT_EQ(a.newPoints.front().id, 15);
  EXPECT_EQ(a.newPoints.back().id, 11);
  EXPECT_EQ(a.newPoints.back().x, 870.0);
  EXPECT_EQ(a.newPoints.back().y, 4470.0);

  // No new points when the count is not positive or runs beyond the table.
  for (const int count : {0, -3, kPointTableLast - 8 + 1}) {
    const FitAnalysis b = AnalyseSolution(Example(kSimilarity, count), status);
    ASSERT_EQ(status, 0) << count;
    EXPECT_TRUE(b.newPoints.empty()) << count;
  }
  // A control block beyond the table, or no model.
  ProgramState wide = Example(kSimilarity, 0);
  wide.ControlCount = kPointTableLast / 2 + 1;
  AnalyseSolution(wide, status);
  EXPECT_EQ(status, 130);
  AnalyseSolution(Example(0, 7), status);
  EXPECT_EQ(status, 1);
}

// The windows are asked to show the analysis once, after the results and
// before the question; a refused computation shows none.
class AskingWindowing : public FakeWindowing {
 public:
  QString InputBox(const QString& prompt, int leftTwips, int topTwips) override {
    analysesWhenAsked = static_cast<int>(analyses.size());
    linesWhenAsked = static_cast<int>(results.Lines().size());
    return FakeWindowing::InputBox(prompt, leftTwips, topTwips);
  }
  int analysesWhenAsked = -1;
  int linesWhenAsked = -1;
};

TEST(SolutionAnalysisTest, ShownBesideTheResultsBeforeTheQuestion) {
  for (const int kind : {kSimilarity, kAffine, kBilinear}) {
    ProgramState s = Example(kind, 7);
    AskingWindowing w;
    std::int16_t status = -1;
    ComputeTransformation(s, w, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(w.analysesWhenAsked, 1);
    EXPECT_EQ(w.linesWhenAsked, 4 + 4 + 2 + 2 + 8);  // header, residuals, sigmas, coefficients
    ASSERT_EQ(w.analyses.size(), 1u);
    const FitAnalysis& a = w.analyses.front();
    EXPECT_EQ(a.kind, kind);
    // The figures of the results window.
    for (std::size_t i = 1; i <= 4; ++i) {
      EXPECT_EQ(a.points[i - 1].vx, s.Residual[i][1]);
      EXPECT_EQ(a.points[i - 1].vy, s.Residual[i][2]);
      EXPECT_EQ(a.coefficients.A[i], s.CoefA[i]);
      EXPECT_EQ(a.coefficients.B[i], s.CoefB[i]);
    }
    EXPECT_EQ(a.sigmaX, std::sqrt(s.SumVx2 / 3));
    EXPECT_EQ(a.sigmaY, std::sqrt(s.SumVy2 / 3));
  }
  // Measured points on one line: the affine model is refused.
  ProgramState s = Example(kAffine, 0);
  for (std::size_t k = 5; k <= 8; ++k) s.PointY[k] = 345;
  AskingWindowing w;
  std::int16_t status = -1;
  ComputeTransformation(s, w, status);
  EXPECT_EQ(status, 130);
  EXPECT_TRUE(w.analyses.empty());
}

}  // namespace
}  // namespace coordconv
