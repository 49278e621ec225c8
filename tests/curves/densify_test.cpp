// The densified images of segments, arcs and splines under the fitted map
// of every model, forward and inverse, checked against the exact image (the
// map applied to the curve's points) at many samples: every vertex of the
// polyline on the image, every point of the image within the tolerance of
// the polyline and every chord within it of the image; and the refusals at
// the projective's horizon and across a fold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adjust/ModelRegistry.h"
#include "curves/Curves.h"
#include "curves/PlaneMap.h"
#include "pointfile/PlaneTransform.h"
#include "tests/curves/CurveChecks.h"

namespace coordconv::curves {
namespace {

using testing::MirroredFit;
using testing::PolylineDistance;
using testing::TiedFit;

// A curve of the checks: its points and its parameter range; an arc is
// densified as one (ImageOfArc), the others through ImageOfCurve.
struct Curve {
  const char* name;
  CurvePoints points;
  double t0, t1;
  std::optional<EllipseArc> arc = std::nullopt;
};

Expected<std::vector<Point2>, CurveFailure> ImageOf(const PlaneMap& map, const Curve& curve,
                                                    double tolerance) {
  if (curve.arc) return ImageOfArc(map, *curve.arc, tolerance);
  return ImageOfCurve(map, curve.points, curve.t0, curve.t1, tolerance);
}

// The curves over the survey's area (measured 1000 to 2800 m), and beyond
// it by some 400 m, in the system `centre` belongs to: a segment, a
// circular arc, a whole ellipse, a cubic B-spline with a double knot and a
// rational quadratic (a quarter circle).
std::vector<Curve> CurvesAround(Point2 c) {
  const EllipseArc arc{c, {700.0, 0.0}, 1.0, 0.3, 5.0};
  const EllipseArc ellipse{c, {800.0, 300.0}, 0.4, 0.0, 2.0 * std::numbers::pi};
  Spline cubic;
  cubic.degree = 3;
  cubic.knots = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
  cubic.control = {{c.x - 1300, c.y - 1000}, {c.x - 600, c.y + 900}, {c.x, c.y - 300},
                   {c.x + 400, c.y + 1200},  {c.x + 900, c.y + 100}, {c.x + 1200, c.y - 1100},
                   {c.x + 1300, c.y + 600}};
  Spline quarter;
  quarter.degree = 2;
  quarter.knots = {0, 0, 0, 1, 1, 1};
  quarter.control = {{c.x + 900, c.y}, {c.x + 900, c.y + 900}, {c.x, c.y + 900}};
  quarter.weights = {1.0, std::sqrt(0.5), 1.0};
  return {
      {"segment",
       [c](double t) {
         return Point2{c.x - 1300 + t * 2500, c.y - 1000 + t * 1700};
       },
       0.0, 1.0},
      {"circular arc", [arc](double t) { return PointOf(arc, t); }, arc.start, arc.end, arc},
      {"ellipse", [ellipse](double t) { return PointOf(ellipse, t); }, ellipse.start, ellipse.end,
       ellipse},
      {"cubic spline", [cubic](double t) { return PointOf(cubic, t); }, 0.0, 3.0},
      {"rational quarter circle", [quarter](double t) { return PointOf(quarter, t); }, 0.0, 1.0},
  };
}

// Checks `line`, the densified image of `curve` under `map` to `tolerance`.
void CheckImage(const PlaneMap& map, const Curve& curve, double tolerance,
                const std::vector<Point2>& line, const std::string& what) {
  ASSERT_GE(line.size(), 2u) << what;
  // Exact ends: the very doubles of the map at the curve's ends.
  const std::optional<Point2> first = map.Apply(curve.points(curve.t0));
  const std::optional<Point2> last = map.Apply(curve.points(curve.t1));
  ASSERT_TRUE(first && last) << what;
  EXPECT_EQ(line.front().x, first->x) << what;
  EXPECT_EQ(line.front().y, first->y) << what;
  EXPECT_EQ(line.back().x, last->x) << what;
  EXPECT_EQ(line.back().y, last->y) << what;
  // The exact image, sampled finely: 20000 steps over curves of a few km,
  // chords of at most 0.3 m whose sagitta on the tightest curve here (a
  // radius of some 100 m at the ellipse's ends) is below 1.2e-4 m.
  constexpr int kSamples = 20000;
  constexpr double kSampling = 1.2e-4;
  std::vector<Point2> exact;
  exact.reserve(kSamples + 1);
  for (int k = 0; k <= kSamples; ++k) {
    const double t = curve.t0 + (curve.t1 - curve.t0) * k / kSamples;
    const std::optional<Point2> p = map.Apply(curve.points(t));
    ASSERT_TRUE(p) << what << " at t = " << t;
    exact.push_back(*p);
  }
  // Each vertex against the exact samples, in order: the nearest sample
  // found by walking on from the previous vertex's while the distance falls
  // (between two vertices the image is within the tolerance of a straight
  // chord, so the distance falls until the vertex).
  const auto distance = [](Point2 p, Point2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
  std::vector<std::size_t> at(line.size(), 0);
  for (std::size_t k = 1; k < line.size(); ++k) {
    std::size_t j = at[k - 1];
    while (j + 1 < exact.size() && distance(exact[j + 1], line[k]) <= distance(exact[j], line[k]))
      ++j;
    at[k] = j;
  }
  ASSERT_EQ(at.back(), exact.size() - 1) << what;
  double vertex = 0.0, worst = 0.0, chord = 0.0;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    // Every vertex on the image: against the samples on either side.
    const std::size_t v0 = at[k] > 0 ? at[k] - 1 : 0, v1 = std::min(at[k] + 1, exact.size() - 1);
    vertex =
        std::max(vertex, PolylineDistance(line[k], {exact.begin() + v0, exact.begin() + v1 + 1}));
    // Every point of the image within the tolerance of the polyline: the
    // samples between the chord's ends against it and its neighbours.
    const std::size_t lo = k > 0 ? k - 1 : 0, hi = std::min(k + 2, line.size() - 1);
    const std::vector<Point2> near(line.begin() + lo, line.begin() + hi + 1);
    for (std::size_t j = at[k]; j <= at[k + 1]; ++j)
      worst = std::max(worst, PolylineDistance(exact[j], near));
    // Every chord within the tolerance of the image: its points at tenths
    // against the samples around it.
    const std::size_t from = at[k] > 2 ? at[k] - 2 : 0;
    const std::size_t to = std::min(at[k + 1] + 2, exact.size() - 1);
    const std::vector<Point2> around(exact.begin() + from, exact.begin() + to + 1);
    for (int s = 1; s < 10; ++s) {
      const double f = s / 10.0;
      const Point2 q{line[k].x + f * (line[k + 1].x - line[k].x),
                     line[k].y + f * (line[k + 1].y - line[k].y)};
      chord = std::max(chord, PolylineDistance(q, around));
    }
  }
  // The check of each piece at its quarters bounds the chord's distance at
  // those points only; between them the image may stray a little further:
  // 10 per cent allowed.
  EXPECT_LE(worst, 1.1 * tolerance) << what;
  EXPECT_LE(chord, 1.1 * tolerance + kSampling) << what;
  EXPECT_LE(vertex, kSampling) << what;
}

TEST(CurveImages, EveryModelForwardAndInverseWithinTheTolerance) {
  // Every model's fit to the survey, and but for the conformal ones the fit
  // to its mirror image, whose Jacobian has det < 0 everywhere.
  for (const ModelProperties& p : AllModels()) {
    for (const bool mirrored : {false, true}) {
      if (mirrored && ModelOf(p.model).Class() == MapClass::Conformal) continue;
      const pointfile::PlaneTransform t = mirrored ? MirroredFit(p.model) : TiedFit(p.model);
      const std::string name = std::string(p.batchName) + (mirrored ? " mirrored" : "");
      ASSERT_TRUE(t.general.has_value()) << name;
      const auto forward = ForwardMap(t);
      const auto inverse = InverseMap(t);
      EXPECT_EQ(forward->Class(), ModelOf(p.model).Class()) << name;
      EXPECT_EQ(inverse->Class(), ModelOf(p.model).Class()) << name;
      EXPECT_EQ(forward->Orientation(), mirrored ? -1 : 1) << name;
      EXPECT_EQ(inverse->Orientation(), mirrored ? -1 : 1) << name;
      const Point2 centre{1900.0, 1900.0};
      const std::optional<Point2> centreImage = forward->Apply(centre);
      ASSERT_TRUE(centreImage) << name;
      for (double tolerance : {1e-3, 1e-4}) {
        for (const bool back : {false, true}) {
          const PlaneMap& map = back ? *inverse : *forward;
          for (const Curve& curve : CurvesAround(back ? *centreImage : centre)) {
            const std::string what = name + (back ? " inverse, " : " forward, ") + curve.name +
                                     ", tolerance " + std::to_string(tolerance);
            const auto line = ImageOf(map, curve, tolerance);
            ASSERT_TRUE(line.has_value()) << what;
            CheckImage(map, curve, tolerance, *line, what);
          }
        }
      }
    }
  }
}

TEST(CurveImages, ACurveRunBackwardsIsDensifiedAsWell) {
  // From t1 down to t0: the polyline starts at the image of t1.
  const auto map = ForwardMap(TiedFit(Model::Polynomial3));
  for (Curve curve : CurvesAround({1900.0, 1900.0})) {
    std::swap(curve.t0, curve.t1);
    const auto line = ImageOfCurve(*map, curve.points, curve.t0, curve.t1, 1e-3);
    ASSERT_TRUE(line.has_value()) << curve.name;
    CheckImage(*map, curve, 1e-3, *line, std::string(curve.name) + " backwards");
  }
}

TEST(CurveImages, StraightImagesAreNotDensified) {
  // A segment under a conformal or affine map is its two ends' images; the
  // projective too maps straight lines to straight lines, so its chord
  // passes at once (to the rounding of its images, far below 1e-5 m).
  const Point2 a{600.0, 900.0}, b{3100.0, 2600.0};
  for (const ModelProperties& p : AllModels()) {
    const pointfile::PlaneTransform t = TiedFit(p.model);
    const auto map = ForwardMap(t);
    const auto line = ImageOfSegment(*map, a, b, 1e-5);
    ASSERT_TRUE(line.has_value()) << p.batchName;
    const bool straight = map->Class() != MapClass::General || p.model == Model::Projective;
    // The bilinear and the polynomials bend it.
    if (straight) {
      EXPECT_EQ(line->size(), 2u) << p.batchName;
    } else {
      EXPECT_GT(line->size(), 2u) << p.batchName;
    }
    const std::optional<Point2> ia = map->Apply(a), ib = map->Apply(b);
    EXPECT_EQ(line->front().x, ia->x);
    EXPECT_EQ(line->front().y, ia->y);
    EXPECT_EQ(line->back().x, ib->x);
    EXPECT_EQ(line->back().y, ib->y);
  }
}

TEST(CurveImages, NoCurveGetsMoreThanTheMostVertices) {
  // A circle of 100 km radius to 1e-9 m needs 2 pi r / sqrt(8 r tol), some
  // 2.2e7 chords: refused once it has kMostVertices, not drawn.
  const auto map = ForwardMap(TiedFit(Model::Similarity));
  const EllipseArc arc{{1900.0, 1900.0}, {1e5, 0.0}, 1.0, 0.0, 2.0 * std::numbers::pi};
  const auto line = ImageOfArc(*map, arc, 1e-9);
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(line.error(), CurveFailure::TooFine);
}

TEST(CurveImages, APolylineKeepsEveryVertexExactly) {
  // A ring over the survey's area, closed on its first vertex: under every
  // model its vertices' images appear in order as vertices of the result,
  // the ring stays closed, and each edge passes the checks of a curve.
  const std::vector<Point2> ring = {{600, 900},   {3100, 1200}, {2800, 3000},
                                    {1500, 2200}, {900, 2900},  {600, 900}};
  for (const ModelProperties& p : AllModels()) {
    const auto map = ForwardMap(TiedFit(p.model));
    const auto line = ImageOfPolyline(*map, ring, 1e-3);
    ASSERT_TRUE(line.has_value()) << p.batchName;
    std::size_t at = 0;
    for (const Point2& v : ring) {
      const std::optional<Point2> image = map->Apply(v);
      ASSERT_TRUE(image);
      while (at < line->size() && ((*line)[at].x != image->x || (*line)[at].y != image->y)) ++at;
      EXPECT_LT(at, line->size()) << p.batchName << ": a vertex's image missing or out of order";
    }
    EXPECT_EQ(line->front().x, line->back().x) << p.batchName;
    EXPECT_EQ(line->front().y, line->back().y) << p.batchName;
    if (map->Class() != MapClass::General) {
      EXPECT_EQ(line->size(), ring.size()) << p.batchName;
    }
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
      const Point2 a = ring[k], b = ring[k + 1];
      const Curve edge{"edge",
                       [a, b](double t) {
                         return Point2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                       },
                       0.0, 1.0};
      const auto piece = ImageOfSegment(*map, a, b, 1e-3);
      ASSERT_TRUE(piece.has_value());
      CheckImage(*map, edge, 1e-3, *piece, std::string(p.batchName) + " edge");
    }
  }
  // Nothing, one point, and a vertex without an image.
  const auto map = ForwardMap(TiedFit(Model::Affine));
  EXPECT_TRUE(ImageOfPolyline(*map, {}, 1e-3)->empty());
  EXPECT_EQ(ImageOfPolyline(*map, std::vector<Point2>{{1000, 1000}}, 1e-3)->size(), 1u);
  const std::vector<Point2> bad = {{1000, 1000}, {std::numeric_limits<double>::infinity(), 0}};
  const auto refused = ImageOfPolyline(*map, bad, 1e-3);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), CurveFailure::NotFinite);
}

TEST(CurveImages, ACircleUnderAConformalMapIsNotOverDensified) {
  // A chord of angle phi on a circle of radius r is off it by
  // r (1 - cos(phi / 2)), so an arc of extent E needs at least
  // E / (2 acos(1 - tol / r)) chords; halving pieces gives at most twice
  // that, and the check at the quarters of a piece no more.
  const pointfile::PlaneTransform t = TiedFit(Model::Similarity);
  const auto map = ForwardMap(t);
  const EllipseArc arc{{1900.0, 1900.0}, {700.0, 0.0}, 1.0, 0.0, 2.0 * std::numbers::pi};
  const double scale = std::hypot(t.A[1], t.A[2]);
  for (double tolerance : {1e-2, 1e-3, 1e-4}) {
    const auto line = ImageOfArc(*map, arc, tolerance);
    ASSERT_TRUE(line.has_value());
    const double r = 700.0 * scale;
    const double least = 2.0 * std::numbers::pi / (2.0 * std::acos(1.0 - tolerance / r));
    const double chords = static_cast<double>(line->size() - 1);
    EXPECT_GE(chords, least) << tolerance;
    EXPECT_LE(chords, 2.0 * least + 1.0) << tolerance;
  }
}

// X = 500000 + 100 u + 10 u^2, Y = 4200000 + 100 v with u = (x - 1000) /
// 100, v = (y - 2000) / 100: det J = (100 + 20 u) 100 / 100^2, zero on the
// fold u = -5 (x = 500), positive on the side of the centroid.
pointfile::PlaneTransform Folded() {
  Transformation g;
  g.model = Model::Polynomial2;
  g.A = {500000.0, 100.0, 0.0, 10.0, 0.0, 0.0};
  g.B = {4200000.0, 0.0, 100.0, 0.0, 0.0, 0.0};
  g.x0 = 1000.0;
  g.y0 = 2000.0;
  g.scale = 100.0;
  pointfile::PlaneTransform t;
  t.general = g;
  t.startX = 1000.0;
  t.startY = 2000.0;
  return t;
}

TEST(CurveImages, CurvesThatMeetAFoldOrTheHorizonAreRefused) {
  const pointfile::PlaneTransform folded = Folded();
  const auto fold = ForwardMap(folded);
  const auto unfold = InverseMap(folded);
  // The bare common form X = x + 1e-3 x y, Y = y: det J = 1 + 1e-3 y, zero
  // on y = -1000, positive at its start (0, 0).
  pointfile::PlaneTransform bilinear;
  bilinear.A = {0.0, 1.0, 0.0, 1e-3};
  bilinear.B = {0.0, 0.0, 1.0, 0.0};
  const auto bent = ForwardMap(bilinear);
  EXPECT_EQ(bent->Class(), MapClass::General);
  // The projective of the survey: (x, y) at u, v with 1 + c1 u + c2 v = d.
  const pointfile::PlaneTransform projective = TiedFit(Model::Projective);
  const Transformation& g = *projective.general;
  const double c1 = g.normalised[6], c2 = g.normalised[7];
  const double n2 = c1 * c1 + c2 * c2;
  const auto atDenominator = [&](double d, double along) {
    const double k = (d - 1.0) / n2;
    return Point2{g.x0 + (k * c1 - along * c2) * g.scale, g.y0 + (k * c2 + along * c1) * g.scale};
  };
  const auto perspective = ForwardMap(projective);

  struct Case {
    const char* why;
    const PlaneMap& map;
    CurvePoints curve;
    CurveFailure failure;
  };
  const Case table[] = {
      {"polynomial: a segment from the centroid's side across the fold", *fold,
       [](double t) {
         return Point2{1000.0 - 800.0 * t, 2000.0 + 50.0 * t};
       },
       CurveFailure::AcrossFold},
      {"polynomial: an arc with both ends on the centroid's side, its middle across", *fold,
       [](double t) {
         return Point2{700.0 - 400.0 * std::sin(std::numbers::pi * t), 1500.0 + 1000.0 * t};
       },
       CurveFailure::AcrossFold},
      {"polynomial inverse: X below the least value the map takes", *unfold,
       [](double t) {
         return Point2{500000.0 + 500.0 - 1000.0 * t, 4200000.0};
       },
       CurveFailure::NoImage},
      {"bilinear common form: a segment across y = -1000", *bent,
       [](double t) {
         return Point2{200.0, 500.0 - 2000.0 * t};
       },
       CurveFailure::AcrossFold},
      {"projective: a segment from the centroid to beyond the horizon", *perspective,
       [&](double t) { return atDenominator(1.0 - 1.5 * t, 0.0); }, CurveFailure::NoImage},
      {"projective: an arc with both ends before the horizon, its middle beyond", *perspective,
       [&](double t) { return atDenominator(0.5 - std::sin(std::numbers::pi * t), 4.0 * t - 2.0); },
       CurveFailure::NoImage},
  };
  for (const Case& c : table) {
    const auto line = ImageOfCurve(c.map, c.curve, 0.0, 1.0, 1e-3);
    ASSERT_FALSE(line.has_value()) << c.why;
    EXPECT_EQ(line.error(), c.failure) << c.why;
  }

  // An arc that only grazes the horizon between the first samples: its
  // image runs off towards infinity, so the pieces split until a sample
  // lands beyond it (or the step gets too small): refused either way.
  const CurvePoints graze = [&](double t) {
    const double s = std::sin(std::numbers::pi * t);
    return atDenominator(0.2 - 0.3 * std::pow(s, 40.0), 4.0 * t - 2.0);
  };
  EXPECT_FALSE(ImageOfCurve(*perspective, graze, 0.0, 1.0, 1e-3).has_value());
  // Before the horizon the same arc passes.
  const CurvePoints before = [&](double t) {
    const double s = std::sin(std::numbers::pi * t);
    return atDenominator(0.5 - 0.3 * std::pow(s, 40.0), 4.0 * t - 2.0);
  };
  EXPECT_TRUE(ImageOfCurve(*perspective, before, 0.0, 1.0, 1e-3).has_value());
}

TEST(CurveImages, WhatCannotBeDensifiedIsRefused) {
  const auto map = ForwardMap(TiedFit(Model::Polynomial2));
  const CurvePoints line = [](double t) { return Point2{1000.0 + t, 1000.0 + t}; };
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    CurvePoints curve;
    double t0, t1, tolerance;
    CurveFailure failure;
  };
  const Case table[] = {
      {"a parameter not finite", line, 0.0, inf, 1e-3, CurveFailure::NotFinite},
      {"a parameter not a number", line, nan, 1.0, 1e-3, CurveFailure::NotFinite},
      {"a tolerance of zero", line, 0.0, 1.0, 0.0, CurveFailure::BadCurve},
      {"a negative tolerance", line, 0.0, 1.0, -1e-3, CurveFailure::BadCurve},
      {"a tolerance not a number", line, 0.0, 1.0, nan, CurveFailure::BadCurve},
      {"a point not finite",
       [](double t) {
         return Point2{1000.0, t > 0.4 ? nan : 1000.0};
       },
       0.0, 1.0, 1e-3, CurveFailure::NotFinite},
      // Swings of 1 m ever faster towards t = 1/3, which no chord, however
      // short, can follow.
      {"a curve that swings without end",
       [](double t) {
         return Point2{1000.0 + t, 1000.0 + std::sin(1.0 / (t - 1.0 / 3.0))};
       },
       0.0, 1.0, 1e-3, CurveFailure::TooFine},
      // Below the rounding of national-grid images (some 5e-10 m), no
      // chord passes however short.
      {"a tolerance below the rounding of the images",
       [](double t) {
         return Point2{1000.0 + 1000.0 * std::cos(t), 1000.0 + 1000.0 * std::sin(t)};
       },
       0.0, 1.0, 1e-12, CurveFailure::TooFine},
  };
  for (const Case& c : table) {
    const auto out = ImageOfCurve(*map, c.curve, c.t0, c.t1, c.tolerance);
    ASSERT_FALSE(out.has_value()) << c.why;
    EXPECT_EQ(out.error(), c.failure) << c.why;
  }
}

}  // namespace
}  // namespace coordconv::curves
