// The curves themselves and their exact images: the affine image of an
// elliptical arc against its points mapped one by one and against the
// singular values of the map, a polyline's bulges as arcs, B-splines and
// NURBS by de Boor's algorithm against closed forms, and the affine image
// of a spline through its control points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "adjust/ModelRegistry.h"
#include "curves/Curves.h"
#include "curves/PlaneMap.h"
#include "pointfile/PlaneTransform.h"
#include "tests/curves/CurveChecks.h"

namespace coordconv::curves {
namespace {

using testing::MirroredFit;
using testing::TiedFit;

constexpr double kPi = std::numbers::pi;

double Length(Point2 p) { return std::hypot(p.x, p.y); }

// The bare common form X = A1 + A2 x + A3 y, Y = B1 + B2 x + B3 y.
pointfile::PlaneTransform Linear(double a1, double a2, double a3, double b1, double b2, double b3) {
  pointfile::PlaneTransform t;
  t.A = {a1, a2, a3, 0.0};
  t.B = {b1, b2, b3, 0.0};
  return t;
}

TEST(AffineArcs, TheImageIsTheArcOfTheMappedPoints) {
  struct MapCase {
    const char* name;
    pointfile::PlaneTransform t;
  };
  const MapCase maps[] = {
      {"rigid", TiedFit(Model::Rigid)},
      {"similarity", TiedFit(Model::Similarity)},
      {"affine", TiedFit(Model::Affine)},
      {"affine mirrored", MirroredFit(Model::Affine)},
      // A strong shear and unequal scales, kept and mirrored.
      {"shear", Linear(480000.0, 1.7, 0.9, 4200000.0, -0.2, 0.6)},
      {"shear mirrored", Linear(480000.0, 0.6, 1.7, 4200000.0, 0.9, -0.2)},
      {"mirror in x", Linear(0.0, -1.0, 0.0, 0.0, 0.0, 1.0)},
  };
  const EllipseArc arcs[] = {
      {{1900.0, 1900.0}, {700.0, 0.0}, 1.0, 0.3, 5.0},
      {{1900.0, 1900.0}, {150.0, -400.0}, 0.35, 4.0, 7.5},  // across the start of the parameter
      {{1200.0, 2600.0}, {-90.0, 60.0}, 0.8, 0.0, 2.0 * kPi},
      {{2500.0, 1300.0}, {0.0, 50.0}, 1.0, -1.0, 0.2},
  };
  for (const MapCase& m : maps) {
    const auto map = ForwardMap(m.t);
    ASSERT_NE(map->Class(), MapClass::General) << m.name;
    for (const EllipseArc& arc : arcs) {
      const std::optional<Jacobian> j = map->JacobianAt(arc.centre);
      const std::optional<Point2> c = map->Apply(arc.centre);
      ASSERT_TRUE(j && c) << m.name;
      const EllipseArc image = AffineImageOfArc(arc, *j, *c);
      const std::optional<EllipseArc> same = AffineImageOfArc(*map, arc);
      ASSERT_TRUE(same.has_value()) << m.name;
      EXPECT_EQ(same->start, image.start) << m.name;
      EXPECT_EQ(same->major.x, image.major.x) << m.name;
      const double det = j->dXdx * j->dYdy - j->dXdy * j->dYdx;
      const double extent = arc.end - arc.start;
      EXPECT_NEAR(image.end - image.start, extent, 1e-14 * extent) << m.name;
      EXPECT_GE(image.start, 0.0) << m.name;
      EXPECT_LT(image.start, 2.0 * kPi) << m.name;
      EXPECT_GT(image.ratio, 0.0) << m.name;
      EXPECT_LE(image.ratio, 1.0) << m.name;
      // The semi-axes are |major| times the singular values of L [M m] with
      // M the major axis and m the minor: for a circle, r sigma1 and
      // r sigma2, sigma^2 = (T +- sqrt(T^2 - 4 D^2)) / 2 with T the sum of
      // the squares of L's entries and D = det L.
      if (arc.ratio == 1.0) {
        const double T =
            j->dXdx * j->dXdx + j->dXdy * j->dXdy + j->dYdx * j->dYdx + j->dYdy * j->dYdy;
        const double root = std::sqrt(T * T - 4.0 * det * det);
        const double r = Length(arc.major);
        EXPECT_NEAR(Length(image.major), r * std::sqrt((T + root) / 2.0), 1e-12 * r) << m.name;
        EXPECT_NEAR(image.ratio * Length(image.major), r * std::sqrt((T - root) / 2.0), 1e-12 * r)
            << m.name;
      }
      // Point by point: the arc's point at a fraction f of its extent maps
      // to the image's point at the same fraction, from its start when the
      // map keeps orientation, from its end when it reverses it. Tolerance
      // 1e-9 relative to the image's size: the mapped points carry the
      // rounding of national-grid coordinates (1e-9 m at 4e6), the image
      // arc that of its axes' cosines and sines.
      const double size = Length(image.major);
      for (int k = 0; k <= 64; ++k) {
        const double f = k / 64.0;
        const std::optional<Point2> mapped = map->Apply(PointOf(arc, arc.start + f * extent));
        ASSERT_TRUE(mapped);
        const Point2 on = PointOf(image, det > 0.0 ? image.start + f * (image.end - image.start)
                                                   : image.end - f * (image.end - image.start));
        EXPECT_NEAR(on.x, mapped->x, 1e-9 * size) << m.name << " at " << f;
        EXPECT_NEAR(on.y, mapped->y, 1e-9 * size) << m.name << " at " << f;
      }
    }
  }
}

TEST(AffineArcs, AMapThatBendsLinesHasNone) {
  const EllipseArc arc{{1900.0, 1900.0}, {700.0, 0.0}, 1.0, 0.3, 5.0};
  for (Model m : {Model::Bilinear, Model::Projective, Model::Polynomial2})
    EXPECT_FALSE(AffineImageOfArc(*ForwardMap(TiedFit(m)), arc).has_value());
}

TEST(Bulges, ABulgeIsTheArcThroughItsEnds) {
  // Bulge = tan(theta / 4), theta the included angle, counter-clockwise
  // when positive; the arc's sagitta is |bulge| times half the chord.
  struct Case {
    const char* why;
    Point2 a, b;
    double bulge;
    Point2 centre;
    double radius, start, end;
  };
  const double q = std::tan(kPi / 8.0);
  const Case table[] = {
      {"a quarter counter-clockwise", {1, 0}, {0, 1}, q, {0, 0}, 1.0, 0.0, kPi / 2},
      {"a quarter clockwise: the arc runs from b", {0, 1}, {1, 0}, -q, {0, 0}, 1.0, 0.0, kPi / 2},
      {"a half counter-clockwise, below the chord", {0, 0}, {2, 0}, 1.0, {1, 0}, 1.0, kPi, 2 * kPi},
      {"a half clockwise, above the chord", {0, 0}, {2, 0}, -1.0, {1, 0}, 1.0, 0.0, kPi},
      {"three quarters", {1, 0}, {0, -1}, std::tan(3 * kPi / 8), {0, 0}, 1.0, 0.0, 1.5 * kPi},
      {"a quarter at national-grid magnitudes",
       {480100.0, 4204000.0},
       {480000.0, 4204100.0},
       q,
       {480000.0, 4204000.0},
       100.0,
       0.0,
       kPi / 2},
  };
  for (const Case& c : table) {
    EllipseArc arc;
    ASSERT_TRUE(ArcOfBulge(c.a, c.b, c.bulge, arc)) << c.why;
    // Tolerance: a few units in the last place of the coordinates.
    const double eps = 1e-15 * std::max({1.0, std::fabs(c.centre.x), std::fabs(c.centre.y)});
    EXPECT_NEAR(arc.centre.x, c.centre.x, 4 * eps) << c.why;
    EXPECT_NEAR(arc.centre.y, c.centre.y, 4 * eps) << c.why;
    EXPECT_NEAR(arc.major.x, c.radius, 1e-14 * c.radius) << c.why;
    EXPECT_EQ(arc.major.y, 0.0) << c.why;
    EXPECT_EQ(arc.ratio, 1.0) << c.why;
    // The start against 2 pi when it comes out at the end of [0, 2 pi).
    const double start = arc.start > kPi && c.start == 0.0 ? arc.start - 2 * kPi : arc.start;
    EXPECT_NEAR(start, c.start, 1e-9) << c.why;
    EXPECT_NEAR(arc.end - arc.start, c.end - c.start, 1e-14) << c.why;
    const Point2 from = c.bulge > 0 ? c.a : c.b, to = c.bulge > 0 ? c.b : c.a;
    const Point2 p0 = PointOf(arc, arc.start), p1 = PointOf(arc, arc.end);
    EXPECT_NEAR(p0.x, from.x, 8 * eps * c.radius) << c.why;
    EXPECT_NEAR(p0.y, from.y, 8 * eps * c.radius) << c.why;
    EXPECT_NEAR(p1.x, to.x, 8 * eps * c.radius) << c.why;
    EXPECT_NEAR(p1.y, to.y, 8 * eps * c.radius) << c.why;
    const Point2 middle = PointOf(arc, 0.5 * (arc.start + arc.end));
    const double chord = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
    const Point2 half{0.5 * (c.a.x + c.b.x), 0.5 * (c.a.y + c.b.y)};
    EXPECT_NEAR(std::hypot(middle.x - half.x, middle.y - half.y), std::fabs(c.bulge) * chord / 2,
                1e-9 * chord)
        << c.why;
  }
  // No arc: a straight segment, or one without length.
  EllipseArc arc;
  EXPECT_FALSE(ArcOfBulge({0, 0}, {1, 0}, 0.0, arc));
  EXPECT_FALSE(ArcOfBulge({1, 1}, {1, 1}, 0.5, arc));
  EXPECT_FALSE(ArcOfBulge({0, 0}, {1, 0}, std::numeric_limits<double>::quiet_NaN(), arc));
}

TEST(Splines, DeBoorMatchesTheClosedForms) {
  // A quadratic Bezier: (1 - t)^2 P0 + 2 t (1 - t) P1 + t^2 P2.
  Spline bezier;
  bezier.degree = 2;
  bezier.knots = {0, 0, 0, 1, 1, 1};
  bezier.control = {{1000.0, 2000.0}, {1500.0, 2600.0}, {2100.0, 1900.0}};
  // A uniform cubic B-spline on knots 0..7, over its one full span [3, 4]:
  // at s = t - 3, ((1 - s)^3 P0 + (3 s^3 - 6 s^2 + 4) P1
  // + (-3 s^3 + 3 s^2 + 3 s + 1) P2 + s^3 P3) / 6.
  Spline uniform;
  uniform.degree = 3;
  uniform.knots = {0, 1, 2, 3, 4, 5, 6, 7};
  uniform.control = {{0.0, 0.0}, {100.0, 300.0}, {400.0, 250.0}, {500.0, -50.0}};
  // The rational quadratic on weights 1, sqrt(1/2), 1: a quarter of the
  // circle of radius 300 about (2000, 3000).
  Spline quarter;
  quarter.degree = 2;
  quarter.knots = {0, 0, 0, 1, 1, 1};
  quarter.control = {{2300.0, 3000.0}, {2300.0, 3300.0}, {2000.0, 3300.0}};
  quarter.weights = {1.0, std::sqrt(0.5), 1.0};
  for (int k = 0; k <= 50; ++k) {
    const double t = k / 50.0;
    const Point2 b = PointOf(bezier, t);
    const auto& P = bezier.control;
    const double w0 = (1 - t) * (1 - t), w1 = 2 * t * (1 - t), w2 = t * t;
    // Tolerance 1e-12 relative: the two ways round a few units in the last place.
    EXPECT_NEAR(b.x, w0 * P[0].x + w1 * P[1].x + w2 * P[2].x, 1e-12 * 2100.0) << t;
    EXPECT_NEAR(b.y, w0 * P[0].y + w1 * P[1].y + w2 * P[2].y, 1e-12 * 2600.0) << t;

    const double s = t;
    const Point2 u = PointOf(uniform, 3.0 + s);
    const auto& Q = uniform.control;
    const double b0 = (1 - s) * (1 - s) * (1 - s) / 6, b1 = (3 * s * s * s - 6 * s * s + 4) / 6,
                 b2 = (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, b3 = s * s * s / 6;
    EXPECT_NEAR(u.x, b0 * Q[0].x + b1 * Q[1].x + b2 * Q[2].x + b3 * Q[3].x, 1e-12 * 500.0) << s;
    EXPECT_NEAR(u.y, b0 * Q[0].y + b1 * Q[1].y + b2 * Q[2].y + b3 * Q[3].y, 1e-12 * 500.0) << s;

    const Point2 c = PointOf(quarter, t);
    EXPECT_NEAR(std::hypot(c.x - 2000.0, c.y - 3000.0), 300.0, 1e-12 * 3300.0) << t;
  }
  // A clamped spline ends on its end control points, exactly; outside its
  // domain it is held at the ends.
  for (const Spline* s : {&bezier, &quarter}) {
    EXPECT_EQ(PointOf(*s, 0.0).x, s->control.front().x);
    EXPECT_EQ(PointOf(*s, 0.0).y, s->control.front().y);
    EXPECT_EQ(PointOf(*s, 1.0).x, s->control.back().x);
    EXPECT_EQ(PointOf(*s, 1.0).y, s->control.back().y);
    EXPECT_EQ(PointOf(*s, -5.0).x, PointOf(*s, 0.0).x);
    EXPECT_EQ(PointOf(*s, 7.0).y, PointOf(*s, 1.0).y);
  }
}

TEST(Splines, OnlyWellFormedSplinesAreTaken) {
  Spline good;
  good.degree = 2;
  good.knots = {0, 0, 0, 1, 2, 2, 2};
  good.control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  EXPECT_TRUE(IsWellFormed(good));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* why;
    void (*spoil)(Spline&, double);
  };
  const Case table[] = {
      {"degree 0", [](Spline& s, double) { s.degree = 0; }},
      {"too few control points for the degree", [](Spline& s, double) { s.degree = 4; }},
      {"a knot short", [](Spline& s, double) { s.knots.pop_back(); }},
      {"decreasing knots", [](Spline& s, double) { s.knots[3] = -1.0; }},
      {"a domain of no length", [](Spline& s, double) { s.knots = {0, 0, 0, 0, 0, 0, 0}; }},
      {"a weight short",
       [](Spline& s, double) {
         s.weights = {1, 1, 1};
       }},
      {"a weight of zero",
       [](Spline& s, double) {
         s.weights = {1, 0, 1, 1};
       }},
      {"a knot not a number", [](Spline& s, double n) { s.knots[4] = n; }},
      {"a control point not a number", [](Spline& s, double n) { s.control[2].y = n; }},
  };
  const auto map = ForwardMap(TiedFit(Model::Polynomial2));
  for (const Case& c : table) {
    Spline s = good;
    c.spoil(s, nan);
    EXPECT_FALSE(IsWellFormed(s)) << c.why;
    const auto image = ImageOfSpline(*map, s, 1e-3);
    ASSERT_FALSE(image.has_value()) << c.why;
    EXPECT_EQ(image.error(), CurveFailure::BadCurve) << c.why;
    EXPECT_FALSE(AffineImageOfSpline(*ForwardMap(TiedFit(Model::Affine)), s).has_value()) << c.why;
  }
}

// A cubic with a double knot at 2 (a kink there) over the survey's area.
Spline KinkedCubic() {
  Spline s;
  s.degree = 3;
  s.knots = {0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3};
  s.control = {{700, 900},   {1200, 2700}, {1900, 1600}, {2300, 3000},
               {2500, 1200}, {2900, 2200}, {3100, 800},  {2000, 500}};
  s.weights = {1.0, 0.8, 1.2, 1.0, 2.0, 1.0, 0.7, 1.0};
  return s;
}

TEST(Splines, TheImagesOfASpline) {
  const Spline s = KinkedCubic();
  ASSERT_TRUE(IsWellFormed(s));
  // Under an affine map, the spline of the mapped control points with the
  // same knots and weights: against the points mapped one by one, 1e-9
  // relative to the size of the drawing (the rounding of national-grid
  // coordinates, 1e-9 m at 4e6, and of de Boor's sums).
  for (const pointfile::PlaneTransform& t : {TiedFit(Model::Affine), MirroredFit(Model::Affine)}) {
    const auto map = ForwardMap(t);
    const std::optional<Spline> image = AffineImageOfSpline(*map, s);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->knots, s.knots);
    EXPECT_EQ(image->weights, s.weights);
    for (int k = 0; k <= 90; ++k) {
      const double u = 3.0 * k / 90.0;
      const std::optional<Point2> mapped = map->Apply(PointOf(s, u));
      const Point2 on = PointOf(*image, u);
      ASSERT_TRUE(mapped);
      EXPECT_NEAR(on.x, mapped->x, 1e-9 * 3000.0) << u;
      EXPECT_NEAR(on.y, mapped->y, 1e-9 * 3000.0) << u;
    }
  }
  // Under a map that bends lines it has no such image: it is densified,
  // knot span by knot span, so that the kink's image is a vertex.
  for (Model m : {Model::Bilinear, Model::Projective, Model::Polynomial3}) {
    const auto map = ForwardMap(TiedFit(m));
    EXPECT_FALSE(AffineImageOfSpline(*map, s).has_value());
    const auto line = ImageOfSpline(*map, s, 1e-3);
    ASSERT_TRUE(line.has_value());
    for (double knot : {0.0, 1.0, 2.0, 3.0}) {
      const std::optional<Point2> p = map->Apply(PointOf(s, knot));
      ASSERT_TRUE(p);
      const bool found = std::any_of(line->begin(), line->end(),
                                     [&](const Point2& v) { return v.x == p->x && v.y == p->y; });
      EXPECT_TRUE(found) << "the image of knot " << knot;
    }
    for (std::size_t k = 1; k < line->size(); ++k)
      EXPECT_FALSE((*line)[k].x == (*line)[k - 1].x && (*line)[k].y == (*line)[k - 1].y)
          << "a vertex repeated at " << k;
  }
}

}  // namespace
}  // namespace coordconv::curves
