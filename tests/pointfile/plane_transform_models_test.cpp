// The forward and inverse transformation of every model on single points
// and through the point-file stream: the common-form models keep their
// digits, every inverse gives back the measured point, the projective's
// horizon and a polynomial without a preimage refuse the point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "adjust/Model.h"
#include "adjust/ModelRegistry.h"
#include "adjust/Solve.h"
#include "pointfile/PlaneTransform.h"
#include "pointfile/PointFile.h"
#include "tests/pointfile/ModelSamples.h"

namespace coordconv::pointfile {
namespace {

// The fit of a model to the tied block, as the point-file transform takes a
// solution (TransformOf): the common form, the general fit, the centroid.
PlaneTransform FitOf(Model model) {
  const auto a = Solve(model, testing::TiedBlock());
  EXPECT_TRUE(a.has_value()) << PropertiesOf(model).batchName;
  PlaneTransform t;
  if (!a.has_value()) return t;
  t.A = a->A;
  t.B = a->B;
  t.startX = a->xc;
  t.startY = a->yc;
  t.general = a->transformation;
  return t;
}

// The measured points of the checks: a 7 x 7 grid from 300 m before the
// control points to 300 m beyond them.
template <typename F>
void ForEachMeasured(F f) {
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) f(700.0 + 400.0 * i, 700.0 + 400.0 * j);
}

TEST(PlaneTransformModels, CommonFormModelsKeepTheirDigits) {
  // Through Evaluate the similarity, affine and rigid give the very doubles
  // that ApplyCommonForm gave before the general fit existed. (The bilinear
  // is evaluated by its reduced form, whose figures model_accuracy_test and
  // the case near-1e7-bilinear check against the exact fit.)
  for (Model model : {Model::Similarity, Model::Affine, Model::Rigid}) {
    const PlaneTransform general = FitOf(model);
    PlaneTransform common = general;
    common.general.reset();
    ForEachMeasured([&](double x, double y) {
      double X = 0.0, Y = 0.0;
      ASSERT_EQ(ForwardPoint(general, x, y, X, Y), ForwardStatus::Found);
      EXPECT_EQ(X, ApplyCommonForm(common.A, x, y)) << PropertiesOf(model).batchName;
      EXPECT_EQ(Y, ApplyCommonForm(common.B, x, y)) << PropertiesOf(model).batchName;
      double cx = 0.0, cy = 0.0, gx = 0.0, gy = 0.0;
      ASSERT_EQ(ApplyInverse(MakeInverse(common), X, Y, cx, cy), InverseStatus::Found);
      ASSERT_EQ(ApplyInverse(MakeInverse(general), X, Y, gx, gy), InverseStatus::Found);
      EXPECT_EQ(gx, cx);
      EXPECT_EQ(gy, cy);
    });
  }
}

TEST(PlaneTransformModels, InverseGivesBackTheMeasuredPoint) {
  // Forward, then inverse, over and around the control area on national-grid
  // coordinates. Tolerance 1 micrometre: a thousand times the rounding of
  // the reference coordinates (the last place of 4.2e6 is 9.3e-10 m), a
  // thousandth of the millimetre that 3 decimals write.
  constexpr double kTolerance = 1e-6;
  for (const ModelProperties& p : AllModels()) {
    const PlaneTransform t = FitOf(p.model);
    const InverseTransform inverse = MakeInverse(t);
    ForEachMeasured([&](double x, double y) {
      double X = 0.0, Y = 0.0, bx = 0.0, by = 0.0;
      ASSERT_EQ(ForwardPoint(t, x, y, X, Y), ForwardStatus::Found) << p.batchName;
      ASSERT_EQ(ApplyInverse(inverse, X, Y, bx, by), InverseStatus::Found)
          << p.batchName << " at " << x << ", " << y;
      EXPECT_NEAR(bx, x, kTolerance) << p.batchName;
      EXPECT_NEAR(by, y, kTolerance) << p.batchName;
    });
  }
}

// A measured point across the projective's horizon: where the denominator
// 1 + c1 u + c2 v of the normalised form is -1.
void BeyondTheHorizon(const Transformation& g, double& x, double& y) {
  const double c1 = g.normalised[6], c2 = g.normalised[7];
  const double k = -2.0 / (c1 * c1 + c2 * c2);
  x = g.x0 + k * c1 * g.scale;
  y = g.y0 + k * c2 * g.scale;
}

TEST(PlaneTransformModels, ProjectiveRefusesPointsBeyondItsHorizon) {
  const PlaneTransform t = FitOf(Model::Projective);
  ASSERT_TRUE(t.general.has_value());
  double x = 0.0, y = 0.0;
  BeyondTheHorizon(*t.general, x, y);
  ASSERT_LT(ProjectiveDenominator(*t.general, x, y), 0.0);
  double X = 0.0, Y = 0.0;
  EXPECT_EQ(ForwardPoint(t, x, y, X, Y), ForwardStatus::BeyondHorizon);
  EXPECT_FALSE(Forward(t, x, y, X, Y));

  // The image the formula gives there belongs to no point on the control
  // points' side: its inverse lies beyond the horizon too.
  const TransformedPoint image = ModelOf(t.general->model).Evaluate(*t.general, x, y);
  double bx = 0.0, by = 0.0;
  EXPECT_EQ(ApplyInverse(MakeInverse(t), image.X, image.Y, bx, by), InverseStatus::BeyondHorizon);

  // Through the stream: refused by its line number, nothing written.
  char line[160];
  std::snprintf(line, sizeof line, "id,x,y\n1,1500,1500\n2,%.6f,%.6f\n", x, y);
  for (bool inverse : {false, true}) {
    std::string text = line;
    if (inverse) {
      char reference[160];
      std::snprintf(reference, sizeof reference, "id,x,y\n1,477000,4204000\n2,%.6f,%.6f\n", image.X,
                    image.Y);
      text = reference;
    }
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    std::fputs(text.c_str(), in);
    std::rewind(in);
    Options o;
    o.inverse = inverse;
    o.threads = 1;
    const Result r = TransformStream(in, out, t, o);
    EXPECT_EQ(StopOf(r), Failure::Kind::BadLine) << inverse;
    EXPECT_EQ(r.error().line, 3u) << inverse;
    EXPECT_EQ(r.error().fault, LineFault::BeyondHorizon) << inverse;
    std::fclose(in);
    std::fclose(out);
  }
}

// X = 500000 + 100 u + 10 u^2, Y = 4200000 + 100 v, with u = (x - 1000) /
// 100 and v = (y - 2000) / 100: X is at least 500000 - 250 (at u = -5, where
// the Jacobian vanishes), so a reference point with a smaller X has no
// measured point at all.
Transformation Bent() {
  Transformation g;
  g.model = Model::Polynomial2;
  g.A = {500000.0, 100.0, 0.0, 10.0, 0.0, 0.0};
  g.B = {4200000.0, 0.0, 100.0, 0.0, 0.0, 0.0};
  g.x0 = 1000.0;
  g.y0 = 2000.0;
  g.scale = 100.0;
  return g;
}

TEST(PlaneTransformModels, PolynomialInverseRefusesWhereThereIsNone) {
  PlaneTransform t;
  t.general = Bent();
  const InverseTransform inverse = MakeInverse(t);
  struct Case {
    double X, Y;
    InverseStatus status;
    double x, y;  // the answer when Found
    const char* why;
  };
  // Inside, 100 u + 10 u^2 = 1100 at u = (-100 + sqrt(54000)) / 20, the root
  // on the centroid's side.
  const double u = (-100.0 + std::sqrt(54000.0)) / 20.0;
  const Case table[] = {
      {500000.0 + 1100.0, 4200300.0, InverseStatus::Found, 1000.0 + 100.0 * u, 2300.0,
       "inside: the root on the centroid's side"},
      {500000.0 - 1000.0, 4200000.0, InverseStatus::NotFound, 0.0, 0.0,
       "far outside: X below the least value the polynomial takes"},
      {500000.0 - 250.0 - 1e-3, 4200000.0, InverseStatus::NotFound, 0.0, 0.0,
       "just below the fold, where the Jacobian vanishes"},
  };
  for (const Case& c : table) {
    double x = 0.0, y = 0.0;
    EXPECT_EQ(ApplyInverse(inverse, c.X, c.Y, x, y), c.status) << c.why;
    if (c.status == InverseStatus::Found) {
      // Tolerance 1e-9 m: the closed-form root to a few units in the last
      // place of 1e3.
      EXPECT_NEAR(x, c.x, 1e-9) << c.why;
      EXPECT_NEAR(y, c.y, 1e-9) << c.why;
    }
  }

  // A singular affine part leaves no start: every point is refused.
  PlaneTransform flat;
  flat.general = Bent();
  flat.general->A[1] = 0.0;
  double x = 0.0, y = 0.0;
  EXPECT_EQ(ApplyInverse(MakeInverse(flat), 500000.0, 4200000.0, x, y), InverseStatus::NotFound);
}

}  // namespace
}  // namespace coordconv::pointfile
