// Images of straight lines and curves under a plane map (PlaneMap.h), as
// drawings and GIS datasets need them: exact where the image is a curve of
// the same kind (an affine image of an ellipse is an ellipse), otherwise a
// polyline through images of points of the curve, densified adaptively
// until every chord lies within a tolerance of the image curve.
//
// Tolerance: the largest distance, in the image's units, between a chord
// and the image of the piece of curve it stands for, measured at interior
// samples of each piece; pieces are split until they pass, down to a
// smallest parameter step, below which the image is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "curves/PlaneMap.h"
#include "outcome/Expected.h"

namespace coordconv::curves {

enum class CurveFailure {
  NoImage,     // a point of the curve has no image under the map
  TooFine,     // the tolerance was not met before the smallest step
  NotFinite,   // a parameter of the curve is not finite
  AcrossFold,  // a point of the curve lies on or beyond the map's fold
  BadCurve,    // the curve is not well formed (a spline's knots, the tolerance)
};

// A curve given by its points: p(t) for t from t0 to t1 (either way).
using CurvePoints = std::function<Point2(double)>;

// The smallest parameter step of the densification, relative to t1 - t0,
// and the most vertices one curve's image may have.
inline constexpr double kSmallestStep = 1.0 / (1 << 30);

inline constexpr std::size_t kMostVertices = std::size_t{1} << 22;

// The distance of p from the segment a b.
double DistanceToChord(Point2 p, Point2 a, Point2 b);

// The image of the curve as a polyline: the images of p(t0) and p(t1) are
// its first and last vertices, each chord within `tolerance` of the image.
// Each piece [ta, tb] is checked at three interior samples (a quarter, a
// half and three quarters of the way) and halved until all lie within the
// tolerance of its chord. Under a map that is not affine every sample must
// also lie on the control points' side of the fold (det J of the map's
// Orientation()); a curve that meets the fold or the horizon is refused,
// and so is a tolerance that is not positive and finite (BadCurve); a
// curve that would need more than kMostVertices is TooFine.
// Contract: the curve turns by at most a quarter turn over [t0, t1] (split
// a longer one, as ImageOfArc does): a wave that crosses the chord at
// every quarter would otherwise pass as straight.
Expected<std::vector<Point2>, CurveFailure> ImageOfCurve(const PlaneMap& map,
                                                         const CurvePoints& curve, double t0,
                                                         double t1, double tolerance);

// The straight segment a to b (ImageOfCurve of the segment; under a
// conformal or affine map just the two images).
Expected<std::vector<Point2>, CurveFailure> ImageOfSegment(const PlaneMap& map, Point2 a, Point2 b,
                                                           double tolerance);

// A polyline (or a ring, its first vertex repeated at its end) edge by
// edge through ImageOfSegment: every vertex's image is a vertex of the
// result, in order, and the edges between them are densified as the map
// needs (kMostVertices bounds each edge, not the whole). An empty
// polyline gives an empty one.
Expected<std::vector<Point2>, CurveFailure> ImageOfPolyline(const PlaneMap& map,
                                                            std::span<const Point2> vertices,
                                                            double tolerance);

// An elliptical arc: centre, the end of its major axis relative to the
// centre, the ratio of minor to major axis (0 < ratio <= 1), and the
// parameters of its ends (radians; counter-clockwise from start to end, end
// > start, a whole ellipse 0 to 2 pi). A circular arc of radius r from angle
// a0 to a1 is {centre, (r, 0), 1, a0, a1}.
struct EllipseArc {
  Point2 centre;
  Point2 major;
  double ratio = 1.0;
  double start = 0.0, end = 0.0;
};

// The point of the arc at parameter t.
Point2 PointOf(const EllipseArc& arc, double t);

// The image of the arc as a polyline: ImageOfCurve over pieces of at most
// a quarter turn of the parameter, from start to end.
Expected<std::vector<Point2>, CurveFailure> ImageOfArc(const PlaneMap& map, const EllipseArc& arc,
                                                       double tolerance);

// The exact image of an elliptical arc under an affine map with linear part
// `linear` (its Jacobian) that takes the centre to `centreImage`: again an
// elliptical arc, with its major axis the longer one and, when the map
// reverses orientation (det < 0), its ends swapped so that it still runs
// counter-clockwise over the same points.
EllipseArc AffineImageOfArc(const EllipseArc& arc, const Jacobian& linear, Point2 centreImage);

// The same under a conformal or affine map; none when the map is neither
// or the centre has no image.
std::optional<EllipseArc> AffineImageOfArc(const PlaneMap& map, const EllipseArc& arc);

// A polyline segment from a to b with DXF's bulge (tan of a quarter of the
// included angle, positive counter-clockwise) as a circular arc; false when
// the bulge is zero or not finite, or a and b coincide (a straight segment).
// The arc runs counter-clockwise: from a to b for a positive bulge, from b
// to a for a negative one.
bool ArcOfBulge(Point2 a, Point2 b, double bulge, EllipseArc& arc);

// A B-spline or NURBS curve: degree, knots, control points and weights
// (empty: all 1); the curve's point at t in [knots[degree], knots[n]].
struct Spline {
  int degree = 3;
  std::vector<double> knots;
  std::vector<Point2> control;
  std::vector<double> weights;
};
// Whether the spline can be evaluated: degree >= 1, at least degree + 1
// control points, knots.size() = control.size() + degree + 1 and not
// decreasing, a domain of positive length, weights empty or one positive
// weight per control point, every value finite.
bool IsWellFormed(const Spline& spline);

// The point of the spline at t (clamped to the domain) by de Boor's
// algorithm, in homogeneous coordinates when it has weights. Contract:
// IsWellFormed(spline).
Point2 PointOf(const Spline& spline, double t);

// The image of the spline as a polyline over its domain, each knot span
// densified on its own (ImageOfCurve); BadCurve when it is not well formed.
Expected<std::vector<Point2>, CurveFailure> ImageOfSpline(const PlaneMap& map, const Spline& spline,
                                                          double tolerance);

// Under an affine (or conformal) map the image of a B-spline or NURBS curve
// is the spline of the same degree, knots and weights over the images of
// its control points: exact, with nothing densified. None when the map is
// not affine, the spline not well formed, or a control point has no image.
std::optional<Spline> AffineImageOfSpline(const PlaneMap& map, const Spline& spline);

}  // namespace coordconv::curves
