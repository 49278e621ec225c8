#include "curves/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace coordconv::curves {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool Finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Determinant(const Jacobian& j) { return j.dXdx * j.dYdy - j.dXdy * j.dYdx; }

// The densification of one curve under one map.
class Densify {
 public:
  Densify(const PlaneMap& map, const CurvePoints& curve, double tolerance)
      : map_(map),
        curve_(curve),
        tolerance_(tolerance),
        checkFold_(map.Class() == MapClass::General) {}

  // The image of p(t), or the reason it has none.
  std::optional<CurveFailure> Image(double t, Point2& out) const {
    const Point2 p = curve_(t);
    if (!Finite(p)) return CurveFailure::NotFinite;
    const std::optional<Point2> image = map_.Apply(p);
    if (!image) return CurveFailure::NoImage;
    if (checkFold_) {
      const std::optional<Jacobian> j = map_.JacobianAt(p);
      if (!j) return CurveFailure::NoImage;
      const double det = Determinant(*j);
      const int sign = det > 0.0 ? 1 : (det < 0.0 ? -1 : 0);
      if (sign == 0 || sign != map_.Orientation()) return CurveFailure::AcrossFold;
    }
    out = *image;
    return std::nullopt;
  }

  // Appends the images of (ta, tb] to `out`, Pa and Pb the images of ta
  // and tb, Pm that of their midpoint.
  std::optional<CurveFailure> Piece(double ta, double tb, Point2 Pa, Point2 Pm, Point2 Pb,
                                    double smallest, std::vector<Point2>& out) const {
    const double tm = ta + 0.5 * (tb - ta);
    Point2 Pq1, Pq3;
    if (auto f = Image(ta + 0.5 * (tm - ta), Pq1)) return f;
    if (auto f = Image(tm + 0.5 * (tb - tm), Pq3)) return f;
    const double error = std::max(
        {DistanceToChord(Pq1, Pa, Pb), DistanceToChord(Pm, Pa, Pb), DistanceToChord(Pq3, Pa, Pb)});
    if (error <= tolerance_) {
      if (out.size() >= kMostVertices) return CurveFailure::TooFine;
      out.push_back(Pb);
      return std::nullopt;
    }
    if (std::fabs(tb - ta) <= smallest) return CurveFailure::TooFine;
    if (auto f = Piece(ta, tm, Pa, Pq1, Pm, smallest, out)) return f;
    return Piece(tm, tb, Pm, Pq3, Pb, smallest, out);
  }

  // Appends the images of (t0, t1] to `out`.
  std::optional<CurveFailure> Run(double t0, double t1, Point2 P0, std::vector<Point2>& out) const {
    Point2 Pm, P1;
    if (auto f = Image(t0 + 0.5 * (t1 - t0), Pm)) return f;
    if (auto f = Image(t1, P1)) return f;
    const double smallest = std::fabs(t1 - t0) * kSmallestStep;
    if (auto f = Piece(t0, t1, P0, Pm, P1, smallest, out)) return f;
    // The last vertex is the image of the end, as computed.
    out.back() = P1;
    return std::nullopt;
  }

 private:
  const PlaneMap& map_;
  const CurvePoints& curve_;
  double tolerance_;
  bool checkFold_;
};

bool GoodTolerance(double tolerance) { return std::isfinite(tolerance) && tolerance > 0.0; }

// An angle in [0, 2 pi): a small negative one that rounds to 2 pi when
// turned once is 0.
double InTurn(double angle) {
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0.0) angle += kTwoPi;
  return angle < kTwoPi ? angle : 0.0;
}

}  // namespace

double DistanceToChord(Point2 p, Point2 a, Point2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double px = p.x - a.x, py = p.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double s = 0.0;
  if (length2 > 0.0) s = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
  const double ex = px - s * dx, ey = py - s * dy;
  return std::hypot(ex, ey);
}

Expected<std::vector<Point2>, CurveFailure> ImageOfCurve(const PlaneMap& map,
                                                         const CurvePoints& curve, double t0,
                                                         double t1, double tolerance) {
  if (!std::isfinite(t0) || !std::isfinite(t1)) return Unexpected{CurveFailure::NotFinite};
  if (!GoodTolerance(tolerance)) return Unexpected{CurveFailure::BadCurve};
  const Densify densify(map, curve, tolerance);
  std::vector<Point2> out(1);
  if (auto f = densify.Image(t0, out[0])) return Unexpected{*f};
  if (t1 == t0) {
    out.push_back(out[0]);
    return out;
  }
  if (auto f = densify.Run(t0, t1, out[0], out)) return Unexpected{*f};
  return out;
}

Expected<std::vector<Point2>, CurveFailure> ImageOfSegment(const PlaneMap& map, Point2 a, Point2 b,
                                                           double tolerance) {
  if (!Finite(a) || !Finite(b)) return Unexpected{CurveFailure::NotFinite};
  if (!GoodTolerance(tolerance)) return Unexpected{CurveFailure::BadCurve};
  if (map.Class() != MapClass::General) {
    const std::optional<Point2> ia = map.Apply(a), ib = map.Apply(b);
    if (!ia || !ib) return Unexpected{CurveFailure::NoImage};
    return std::vector<Point2>{*ia, *ib};
  }
  const CurvePoints line = [a, b](double t) {
    return Point2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  };
  Expected<std::vector<Point2>, CurveFailure> out = ImageOfCurve(map, line, 0.0, 1.0, tolerance);
  if (!out) return out;
  // The ends are the images of a and b themselves, not of the
  // parametrisation's a + 1 (b - a).
  const std::optional<Point2> ib = map.Apply(b);
  if (!ib) return Unexpected{CurveFailure::NoImage};
  out->back() = *ib;
  return out;
}

Expected<std::vector<Point2>, CurveFailure> ImageOfPolyline(const PlaneMap& map,
                                                            std::span<const Point2> vertices,
                                                            double tolerance) {
  std::vector<Point2> out;
  if (vertices.empty()) return out;
  if (!GoodTolerance(tolerance)) return Unexpected{CurveFailure::BadCurve};
  if (vertices.size() == 1) {
    if (!Finite(vertices[0])) return Unexpected{CurveFailure::NotFinite};
    const std::optional<Point2> p = map.Apply(vertices[0]);
    if (!p) return Unexpected{CurveFailure::NoImage};
    out.push_back(*p);
    return out;
  }
  for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
    Expected<std::vector<Point2>, CurveFailure> edge =
        ImageOfSegment(map, vertices[k], vertices[k + 1], tolerance);
    if (!edge) return edge;
    out.insert(out.end(), edge->begin() + (out.empty() ? 0 : 1), edge->end());
  }
  return out;
}

Point2 PointOf(const EllipseArc& arc, double t) {
  const double c = std::cos(t), s = std::sin(t);
  // The minor axis: the major turned a quarter counter-clockwise, times the ratio.
  const double mx = -arc.ratio * arc.major.y, my = arc.ratio * arc.major.x;
  return {arc.centre.x + (arc.major.x * c + mx * s), arc.centre.y + (arc.major.y * c + my * s)};
}

Expected<std::vector<Point2>, CurveFailure> ImageOfArc(const PlaneMap& map, const EllipseArc& arc,
                                                       double tolerance) {
  if (!Finite(arc.centre) || !Finite(arc.major) || !std::isfinite(arc.ratio))
    return Unexpected{CurveFailure::NotFinite};
  if (!std::isfinite(arc.start) || !std::isfinite(arc.end))
    return Unexpected{CurveFailure::NotFinite};
  const CurvePoints points = [&arc](double t) { return PointOf(arc, t); };
  // Pieces of at most a quarter turn, the last ending on the arc's end.
  const double extent = arc.end - arc.start;
  const double pieces = std::max(1.0, std::ceil(extent / (0.5 * std::numbers::pi)));
  const int count = pieces < 64.0 ? static_cast<int>(pieces) : 64;
  std::vector<Point2> out;
  for (int k = 0; k < count; ++k) {
    const double t0 = k == 0 ? arc.start : arc.start + extent * k / count;
    const double t1 = k + 1 == count ? arc.end : arc.start + extent * (k + 1) / count;
    Expected<std::vector<Point2>, CurveFailure> piece =
        ImageOfCurve(map, points, t0, t1, tolerance);
    if (!piece) return piece;
    out.insert(out.end(), piece->begin() + (out.empty() ? 0 : 1), piece->end());
    if (out.size() > kMostVertices) return Unexpected{CurveFailure::TooFine};
  }
  return out;
}

std::optional<EllipseArc> AffineImageOfArc(const PlaneMap& map, const EllipseArc& arc) {
  if (map.Class() == MapClass::General) return std::nullopt;
  const std::optional<Point2> centre = map.Apply(arc.centre);
  const std::optional<Jacobian> linear = map.JacobianAt(arc.centre);
  if (!centre || !linear) return std::nullopt;
  return AffineImageOfArc(arc, *linear, *centre);
}

EllipseArc AffineImageOfArc(const EllipseArc& arc, const Jacobian& L, Point2 centreImage) {
  // The images of the conjugate semi-diameters M (the major axis) and
  // m (the minor): the arc is c' + P cos t + Q sin t.
  const double mx = -arc.ratio * arc.major.y, my = arc.ratio * arc.major.x;
  const Point2 P{L.dXdx * arc.major.x + L.dXdy * arc.major.y,
                 L.dYdx * arc.major.x + L.dYdy * arc.major.y};
  const Point2 Q{L.dXdx * mx + L.dXdy * my, L.dYdx * mx + L.dYdy * my};
  // The right singular vectors of K = [P Q]: |P cos t + Q sin t| is
  // greatest at t*, tan 2t* = 2 P.Q / (|P|^2 - |Q|^2); at t* and t* + pi/2
  // the image lies on its major and minor axes.
  const double pq = P.x * Q.x + P.y * Q.y;
  const double pp = P.x * P.x + P.y * P.y, qq = Q.x * Q.x + Q.y * Q.y;
  const double shift = 0.5 * std::atan2(2.0 * pq, pp - qq);
  const double c = std::cos(shift), s = std::sin(shift);
  const Point2 major{P.x * c + Q.x * s, P.y * c + Q.y * s};
  const Point2 minor{Q.x * c - P.x * s, Q.y * c - P.y * s};
  const double a = std::hypot(major.x, major.y), b = std::hypot(minor.x, minor.y);
  EllipseArc out;
  out.centre = centreImage;
  out.major = major;
  out.ratio = a > 0.0 ? std::min(1.0, b / a) : 0.0;
  // The image is c' + A cos(t - t*) + B sin(t - t*). B is the minor turned
  // counter-clockwise from A when the map keeps orientation; when it
  // reverses it (det < 0), B is turned clockwise and the parameter runs the
  // other way: t - t* becomes -(t - t*), and the ends swap.
  const double det = L.dXdx * L.dYdy - L.dXdy * L.dYdx;
  double start = arc.start - shift, end = arc.end - shift;
  if (det < 0.0) {
    const double s0 = start;
    start = -end;
    end = -s0;
  }
  // The start in [0, 2 pi), the arc's extent kept.
  const double extent = end - start;
  start = InTurn(start);
  out.start = start;
  out.end = start + extent;
  return out;
}

bool ArcOfBulge(Point2 a, Point2 b, double bulge, EllipseArc& arc) {
  if (bulge == 0.0 || !std::isfinite(bulge) || !Finite(a) || !Finite(b)) return false;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (chord == 0.0) return false;
  // Included angle theta = 4 atan(bulge); the centre lies cot(theta / 2)
  // half-chords to the left of the chord's midpoint (to the right when
  // negative), at radius chord / (2 |sin(theta / 2)|).
  const double theta = 4.0 * std::atan(bulge);
  const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);  // cot(theta/2) / 2
  const Point2 centre{a.x + 0.5 * dx - offset * dy, a.y + 0.5 * dy + offset * dx};
  const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  const Point2 from = bulge > 0.0 ? a : b;
  arc.centre = centre;
  arc.major = {radius, 0.0};
  arc.ratio = 1.0;
  arc.start = InTurn(std::atan2(from.y - centre.y, from.x - centre.x));
  arc.end = arc.start + std::fabs(theta);
  return true;
}

bool IsWellFormed(const Spline& spline) {
  if (spline.degree < 1) return false;
  const std::size_t p = static_cast<std::size_t>(spline.degree);
  const std::size_t n = spline.control.size();
  if (n < p + 1 || spline.knots.size() != n + p + 1) return false;
  if (!spline.weights.empty() && spline.weights.size() != n) return false;
  for (std::size_t k = 0; k < spline.knots.size(); ++k) {
    if (!std::isfinite(spline.knots[k])) return false;
    if (k > 0 && spline.knots[k] < spline.knots[k - 1]) return false;
  }
  for (const Point2& c : spline.control)
    if (!Finite(c)) return false;
  for (double w : spline.weights)
    if (!std::isfinite(w) || !(w > 0.0)) return false;
  return spline.knots[n] > spline.knots[p];
}

Point2 PointOf(const Spline& spline, double t) {
  const std::size_t p = static_cast<std::size_t>(spline.degree);
  const std::size_t n = spline.control.size();
  const std::vector<double>& U = spline.knots;
  t = std::clamp(t, U[p], U[n]);
  // The knot span: U[k] <= t < U[k + 1], p <= k < n; the last non-empty
  // span at the end of the domain.
  std::size_t k = p;
  while (k + 1 < n && U[k + 1] <= t) ++k;
  while (k > p && U[k + 1] == U[k]) --k;
  const bool rational = !spline.weights.empty();
  // d_j = P_{k-p+j} in homogeneous coordinates (w x, w y, w).
  std::vector<double> dx(p + 1), dy(p + 1), dw(p + 1);
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t i = k - p + j;
    const double w = rational ? spline.weights[i] : 1.0;
    dx[j] = spline.control[i].x * w;
    dy[j] = spline.control[i].y * w;
    dw[j] = w;
  }
  for (std::size_t r = 1; r <= p; ++r) {
    for (std::size_t j = p; j >= r; --j) {
      const std::size_t i = k - p + j;
      const double alpha = (t - U[i]) / (U[i + p + 1 - r] - U[i]);
      dx[j] = (1.0 - alpha) * dx[j - 1] + alpha * dx[j];
      dy[j] = (1.0 - alpha) * dy[j - 1] + alpha * dy[j];
      dw[j] = (1.0 - alpha) * dw[j - 1] + alpha * dw[j];
    }
  }
  return {dx[p] / dw[p], dy[p] / dw[p]};
}

Expected<std::vector<Point2>, CurveFailure> ImageOfSpline(const PlaneMap& map, const Spline& spline,
                                                          double tolerance) {
  if (!IsWellFormed(spline) || !GoodTolerance(tolerance)) return Unexpected{CurveFailure::BadCurve};
  const std::size_t p = static_cast<std::size_t>(spline.degree);
  const std::size_t n = spline.control.size();
  const CurvePoints points = [&spline](double t) { return PointOf(spline, t); };
  std::vector<Point2> out;
  // Span by span, so that a kink at a repeated knot is a vertex.
  for (std::size_t k = p; k < n; ++k) {
    const double t0 = spline.knots[k], t1 = spline.knots[k + 1];
    if (!(t1 > t0)) continue;
    Expected<std::vector<Point2>, CurveFailure> piece =
        ImageOfCurve(map, points, t0, t1, tolerance);
    if (!piece) return piece;
    out.insert(out.end(), piece->begin() + (out.empty() ? 0 : 1), piece->end());
    if (out.size() > kMostVertices) return Unexpected{CurveFailure::TooFine};
  }
  return out;
}

std::optional<Spline> AffineImageOfSpline(const PlaneMap& map, const Spline& spline) {
  if (map.Class() == MapClass::General || !IsWellFormed(spline)) return std::nullopt;
  Spline out = spline;
  for (Point2& c : out.control) {
    const std::optional<Point2> image = map.Apply(c);
    if (!image) return std::nullopt;
    c = *image;
  }
  return out;
}

}  // namespace coordconv::curves
