/*
 * Maps an OGR geometry through a plane map, either by moving its vertices in place or by building
 * a linear geometry with extra vertices. GeometryMapper::Map makes that choice. MapInPlace walks
 * down to points and simple curves; Rebuilt sends lines and rings through CurveVertices to Edge
 * and Arc, and the parts of a collection back through Map. Edge and Arc append to one shared
 * vertex list, leaving out their own start, so they must run in order along the curve. A failure
 * travels up as false with a reason in English, and what was built so far is dropped.
 */
#include "exchange/DatasetGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "curves/Curves.h"

namespace coordconv::exchange {
namespace {

using curves::Point2;

// The map, keeping (when asked to) each point it was asked for by its
// image, so that a vertex that the densification adds can be traced back to
// its place on the piece it stands for (for its z and m).
class RecordingMap final : public curves::PlaneMap {
 public:
  // The wrapped map is held by reference and must outlive the recorder. With `record` false
  // nothing is stored, which spares the table for geometries without z and m.
  RecordingMap(const curves::PlaneMap& map, bool record) : map_(map), record_(record) {}
  std::optional<Point2> Apply(Point2 p) const override {
    const std::optional<Point2> image = map_.Apply(p);
    // When two points share an image, emplace keeps the first one asked for.
    if (image && record_) preimages_.emplace(Key(*image), p);
    return image;
  }
  std::optional<Jacobian> JacobianAt(Point2 p) const override { return map_.JacobianAt(p); }
  MapClass Class() const override { return map_.Class(); }
  int Orientation() const override { return map_.Orientation(); }
  // The point whose image is `image`, as it was asked for; none if no
  // image was made so.
  std::optional<Point2> Preimage(Point2 image) const {
    const auto found = preimages_.find(Key(image));
    if (found == preimages_.end()) return std::nullopt;
    return found->second;
  }

 private:
  using Bits = std::pair<std::uint64_t, std::uint64_t>;
  struct Hash {
    std::size_t operator()(const Bits& b) const {
      // The multiplication breaks the symmetry of the two coordinates: a plain exclusive or would
      // send every point with x equal to y to 0.
      return std::hash<std::uint64_t>{}(b.first ^ (b.second * 0x9e3779b97f4a7c15ULL));
    }
  };
  // Images are matched by their exact bits, with no tolerance, so Preimage finds a point only if
  // it comes back from the curve code just as Apply returned it. By the same rule 0.0 and -0.0 are
  // different keys.
  static Bits Key(Point2 p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
  }
  const curves::PlaneMap& map_;
  bool record_;
  mutable std::unordered_map<Bits, Point2, Hash> preimages_;
};

// Why `piece` ("an edge", "an arc") has no image.
QString CurveReason(const char* piece, curves::CurveFailure failure) {
  const QString what = QString::fromLatin1(piece);
  switch (failure) {
    case curves::CurveFailure::NoImage:
      return QStringLiteral("%1 has points without an image under the transformation").arg(what);
    case curves::CurveFailure::TooFine:
      return QStringLiteral("%1 cannot be followed within the tolerance").arg(what);
    case curves::CurveFailure::AcrossFold:
      return QStringLiteral("%1 reaches the fold of the transformation").arg(what);
    case curves::CurveFailure::BadCurve:
      return QStringLiteral("the tolerance is not a positive number");
    case curves::CurveFailure::NotFinite:
      break;
  }
  return QStringLiteral("%1 has a coordinate that is not finite").arg(what);
}

QString NoImageOfVertex() {
  return QStringLiteral("a vertex has no image under the transformation");
}

OGRwkbGeometryType Flat(const OGRGeometry& g) { return wkbFlatten(g.getGeometryType()); }

}  // namespace

// Only a reference to the map is kept, so the map must outlive the mapper. Its class is read once
// here and decides every later choice between moving and rebuilding.
GeometryMapper::GeometryMapper(const curves::PlaneMap& map, double tolerance)
    : map_(map), tolerance_(tolerance), class_(map.Class()) {}

// This has to agree with what Map returns, since a layer is declared with one type for its
// features. Under an affine map straight geometries are moved in place, which still fits, because
// the linear form of a type without curves is that type itself.
OGRwkbGeometryType GeometryMapper::OutputType(OGRwkbGeometryType type) const {
  if (class_ == MapClass::Conformal) return type;
  return OGR_GT_GetLinear(type);
}

// X and Y are written only on success. The inputs are taken by value, so a caller may pass the
// same variables as input and output.
bool GeometryMapper::Image(double x, double y, double& X, double& Y) const {
  const std::optional<Point2> image = map_.Apply({x, y});
  if (!image) return false;
  X = image->x;
  Y = image->y;
  return true;
}

Expected<std::unique_ptr<OGRGeometry>, QString> GeometryMapper::Map(
    std::unique_ptr<OGRGeometry> g) const {
  // A feature without a geometry is no failure: null comes back as null.
  if (!g) return g;
  const OGRwkbGeometryType flat = Flat(*g);
  const bool pointsOnly = flat == wkbPoint || flat == wkbMultiPoint;
  // Moving the vertices is enough where the map keeps the shape of every piece: arcs and lines
  // under a conformal map, straight edges under an affine one. Points have no edges to bend, so
  // they are moved under any map.
  const bool inPlace = class_ == MapClass::Conformal ||
                       (class_ == MapClass::Affine && !g->hasCurveGeometry()) || pointsOnly;
  if (inPlace) {
    QString reason;
    // The geometry may be half mapped at this point. Map owns it and lets it go with the error, so
    // the caller never sees the mixture.
    if (!MapInPlace(*g, reason)) return Unexpected<QString>{reason};
    return g;
  }
  return Rebuilt(*g);
}

// Recurses through the parts and changes only x and y, so the type, the vertex count, z and m all
// stay. It stops at the first vertex without an image and leaves the earlier ones already moved.
bool GeometryMapper::MapInPlace(OGRGeometry& g, QString& reason) const {
  const OGRwkbGeometryType flat = Flat(g);
  const QString noImage = NoImageOfVertex();
  if (flat == wkbPoint) {
    OGRPoint& p = *g.toPoint();
    // An empty point has no position to map; setting coordinates on it would turn it into a real
    // point.
    if (p.IsEmpty()) return true;
    double X = 0.0, Y = 0.0;
    if (!Image(p.getX(), p.getY(), X, Y)) {
      reason = noImage;
      return false;
    }
    p.setX(X);
    p.setY(Y);
    return true;
  }
  if (flat == wkbLineString || flat == wkbLinearRing || flat == wkbCircularString) {
    OGRSimpleCurve& c = *g.toSimpleCurve();
    const int n = c.getNumPoints();
    for (int k = 0; k < n; ++k) {
      double X = 0.0, Y = 0.0;
      if (!Image(c.getX(k), c.getY(k), X, Y)) {
        reason = noImage;
        return false;
      }
      // The setPoint that takes only x and y leaves the z and m of the vertex as they were.
      c.setPoint(k, X, Y);
    }
    return true;
  }
  if (flat == wkbCompoundCurve) {
    OGRCompoundCurve& c = *g.toCompoundCurve();
    // Neighbouring parts each hold their common end point. Both copies have the same coordinates
    // and go through the same map, so the parts still meet.
    for (int k = 0; k < c.getNumCurves(); ++k)
      if (!MapInPlace(*c.getCurve(k), reason)) return false;
    return true;
  }
  // In OGR's type hierarchy this test also takes in Polygon and Triangle, as the collection test
  // below takes in the multi-geometries and the surface test takes in the TIN.
  if (OGR_GT_IsSubClassOf(flat, wkbCurvePolygon)) {
    OGRCurvePolygon& p = *g.toCurvePolygon();
    if (p.getExteriorRingCurve() != nullptr && !MapInPlace(*p.getExteriorRingCurve(), reason))
      return false;
    for (int k = 0; k < p.getNumInteriorRings(); ++k)
      if (!MapInPlace(*p.getInteriorRingCurve(k), reason)) return false;
    return true;
  }
  if (OGR_GT_IsSubClassOf(flat, wkbGeometryCollection)) {
    OGRGeometryCollection& c = *g.toGeometryCollection();
    for (int k = 0; k < c.getNumGeometries(); ++k)
      if (!MapInPlace(*c.getGeometryRef(k), reason)) return false;
    return true;
  }
  if (OGR_GT_IsSubClassOf(flat, wkbPolyhedralSurface)) {
    OGRPolyhedralSurface& s = *g.toPolyhedralSurface();
    for (int k = 0; k < s.getNumGeometries(); ++k)
      if (!MapInPlace(*s.getGeometryRef(k), reason)) return false;
    return true;
  }
  reason = QStringLiteral("OGR's geometry type %1 is not one this program maps")
               .arg(QString::fromUtf8(OGRGeometryTypeToName(g.getGeometryType())));
  return false;
}

// Builds a linear geometry and leaves `g` untouched. Map comes here under a general map, and under
// an affine one when the geometry holds curves somewhere.
Expected<std::unique_ptr<OGRGeometry>, QString> GeometryMapper::Rebuilt(
    const OGRGeometry& g) const {
  const OGRwkbGeometryType flat = Flat(g);
  const bool z = g.Is3D(), m = g.IsMeasured();
  QString reason;
  const auto lineOf = [z, m](const std::vector<Vertex>& vertices, OGRSimpleCurve& line) {
    // The dimensions are set before the points so that z and m have storage. FALSE skips zeroing
    // the new points, because the loop fills every one of them.
    line.set3D(z);
    line.setMeasured(m);
    line.setNumPoints(static_cast<int>(vertices.size()), FALSE);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      const Vertex& v = vertices[k];
      const int i = static_cast<int>(k);
      if (z && m) {
        line.setPoint(i, v.x, v.y, v.z, v.m);
      } else if (z) {
        line.setPoint(i, v.x, v.y, v.z);
      } else if (m) {
        line.setPointM(i, v.x, v.y, v.m);
      } else {
        line.setPoint(i, v.x, v.y);
      }
    }
  };
  if (flat == wkbPoint || flat == wkbMultiPoint) {
    std::unique_ptr<OGRGeometry> copy(g.clone());
    if (!MapInPlace(*copy, reason)) return Unexpected<QString>{reason};
    return copy;
  }
  if (OGR_GT_IsSubClassOf(flat, wkbCurve)) {
    std::vector<Vertex> vertices;
    if (!CurveVertices(*g.toCurve(), vertices, reason)) return Unexpected<QString>{reason};
    auto line = std::make_unique<OGRLineString>();
    lineOf(vertices, *line);
    return std::unique_ptr<OGRGeometry>(std::move(line));
  }
  if (flat == wkbPolygon || flat == wkbCurvePolygon) {
    const OGRCurvePolygon& source = *g.toCurvePolygon();
    auto polygon = std::make_unique<OGRPolygon>();
    // A closed ring stays closed: its first and last vertices have the same coordinates, and both
    // are written from their own image, not from the densified curve.
    const auto addRing = [&](const OGRCurve* ring) {
      std::vector<Vertex> vertices;
      if (!CurveVertices(*ring, vertices, reason)) return false;
      auto linear = std::make_unique<OGRLinearRing>();
      lineOf(vertices, *linear);
      return polygon->addRingDirectly(linear.release()) == OGRERR_NONE;
    };
    if (source.getExteriorRingCurve() != nullptr && !addRing(source.getExteriorRingCurve()))
      return Unexpected<QString>{reason};
    for (int k = 0; k < source.getNumInteriorRings(); ++k)
      if (!addRing(source.getInteriorRingCurve(k))) return Unexpected<QString>{reason};
    // Set on the polygon itself too, so that one without rings still keeps its z and m.
    polygon->set3D(z);
    polygon->setMeasured(m);
    return std::unique_ptr<OGRGeometry>(std::move(polygon));
  }
  if (OGR_GT_IsSubClassOf(flat, wkbGeometryCollection)) {
    // The container takes the linear type that matches the source, as in OutputType: a MultiCurve
    // becomes a MultiLineString and a MultiSurface a MultiPolygon.
    std::unique_ptr<OGRGeometryCollection> out;
    if (flat == wkbMultiLineString || flat == wkbMultiCurve)
      out = std::make_unique<OGRMultiLineString>();
    else if (flat == wkbMultiPolygon || flat == wkbMultiSurface)
      out = std::make_unique<OGRMultiPolygon>();
    else
      out = std::make_unique<OGRGeometryCollection>();
    const OGRGeometryCollection& source = *g.toGeometryCollection();
    for (int k = 0; k < source.getNumGeometries(); ++k) {
      // Each part is chosen for anew by Map, so in a mixed collection under an affine map a
      // straight line is moved in place while a circular string beside it is linearised. Map
      // consumes its argument, hence the clone.
      Expected<std::unique_ptr<OGRGeometry>, QString> part =
          Map(std::unique_ptr<OGRGeometry>(source.getGeometryRef(k)->clone()));
      if (!part) return Unexpected<QString>{part.error()};
      if (out->addGeometryDirectly(part->release()) != OGRERR_NONE)
        return Unexpected<QString>{QStringLiteral("OGR cannot put its parts together again")};
    }
    out->set3D(z);
    out->setMeasured(m);
    return std::unique_ptr<OGRGeometry>(std::move(out));
  }
  // Triangles, TINs and polyhedral surfaces end here under a general map; a triangle with vertices
  // added along its edges would no longer be one.
  return Unexpected<QString>{
      QStringLiteral("a %1 cannot follow a transformation that bends straight lines")
          .arg(QString::fromUtf8(OGRGeometryTypeToName(g.getGeometryType())))};
}

// Appends the mapped vertices of `curve` to `out`. On failure `out` may already hold some of them
// and must not be used.
bool GeometryMapper::CurveVertices(const OGRCurve& curve, std::vector<Vertex>& out,
                                   QString& reason) const {
  const OGRwkbGeometryType flat = Flat(curve);
  if (flat == wkbCompoundCurve) {
    const OGRCompoundCurve& c = *curve.toCompoundCurve();
    for (int k = 0; k < c.getNumCurves(); ++k) {
      std::vector<Vertex> piece;
      if (!CurveVertices(*c.getCurve(k), piece, reason)) return false;
      // Each part starts where the one before it ends.
      const std::size_t from = out.empty() || piece.empty() ? 0 : 1;
      out.insert(out.end(), piece.begin() + static_cast<std::ptrdiff_t>(from), piece.end());
    }
    return true;
  }
  return SimpleCurveVertices(*curve.toSimpleCurve(), flat == wkbCircularString, out, reason);
}

bool GeometryMapper::SimpleCurveVertices(const OGRSimpleCurve& curve, bool arcs,
                                         std::vector<Vertex>& out, QString& reason) const {
  const int n = curve.getNumPoints();
  // An empty curve adds nothing and succeeds, so it becomes an empty line.
  if (n == 0) return true;
  const bool hasZm = curve.Is3D() || curve.IsMeasured();
  const auto at = [&curve](int k) {
    return Vertex{curve.getX(k), curve.getY(k), curve.getZ(k), curve.getM(k)};
  };
  Vertex first = at(0);
  Vertex image = first;
  if (!Image(first.x, first.y, image.x, image.y)) {
    reason = NoImageOfVertex();
    return false;
  }
  // The start is written here once. Edge and Arc add only what follows their own start, so a joint
  // between two pieces is not doubled.
  out.push_back(image);
  if (!arcs) {
    for (int k = 1; k < n; ++k)
      if (!Edge(at(k - 1), at(k), hasZm, out, reason)) return false;
    return true;
  }
  // A circular string: arcs through three points each, end to end.
  for (int k = 2; k < n; k += 2)
    if (!Arc(at(k - 2), at(k - 1), at(k), hasZm, out, reason)) return false;
  return true;
}

// Appends the image of the edge from `a` to `b`, without the image of `a`, which the caller has
// already written.
bool GeometryMapper::Edge(const Vertex& a, const Vertex& b, bool hasZm, std::vector<Vertex>& out,
                          QString& reason) const {
  Vertex end = b;
  if (!Image(b.x, b.y, end.x, end.y)) {
    reason = NoImageOfVertex();
    return false;
  }
  // Only a general map bends an edge. An edge of no length is left out of the densification as
  // well, since its squared length divides below.
  if (class_ != MapClass::General || (a.x == b.x && a.y == b.y)) {
    out.push_back(end);
    return true;
  }
  // A fresh recorder for each edge keeps the table small and makes sure that a point found in it
  // lies on this edge.
  RecordingMap recorder(map_, hasZm);
  const auto images = curves::ImageOfSegment(recorder, {a.x, a.y}, {b.x, b.y}, tolerance_);
  if (!images) {
    reason = CurveReason("an edge", images.error());
    return false;
  }
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // The first and last images are skipped: the start is already in `out`, and the end is pushed
  // after the loop with its own z and m.
  for (std::size_t k = 1; k + 1 < images->size(); ++k) {
    const Point2 p = (*images)[k];
    Vertex v{p.x, p.y, a.z, a.m};
    if (hasZm) {
      // The place of the new vertex along the edge, from the point it is
      // the image of.
      const std::optional<Point2> from = recorder.Preimage(p);
      // The original point is projected on the edge. From (0, 0) with z 10 to (10, 0) with z 20, a
      // vertex that stands for (2.5, 0) gets t = 25 / 100 = 0.25 and z = 12.5. Without a recorded
      // point it takes the mean of the two ends.
      const double t = from ? ((from->x - a.x) * dx + (from->y - a.y) * dy) / length2 : 0.5;
      v.z = a.z + t * (b.z - a.z);
      v.m = a.m + t * (b.m - a.m);
    }
    out.push_back(v);
  }
  out.push_back(end);
  return true;
}

bool GeometryMapper::Arc(const Vertex& a, const Vertex& mid, const Vertex& b, bool hasZm,
                         std::vector<Vertex>& out, QString& reason) const {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  // The circle through the three points, about a (the coordinates are
  // large, their differences small).
  const double mx = mid.x - a.x, my = mid.y - a.y;
  const double bx = b.x - a.x, by = b.y - a.y;
  // When the ends coincide the arc is a full circle and the middle point lies opposite the start,
  // so the centre is halfway between them. Three such points tell no direction; counterclockwise
  // is taken.
  const bool whole = bx == 0.0 && by == 0.0;
  double cx = 0.0, cy = 0.0;
  if (whole) {
    cx = mx / 2.0;
    cy = my / 2.0;
  } else {
    const double d = 2.0 * (mx * by - my * bx);
    // Both `d` and `scale` grow with the square of the lengths, so the test does not depend on the
    // size of the arc or its units. Written as a negation, it also sends a `d` that is not a
    // number to the straight edges.
    const double scale = mx * mx + my * my + bx * bx + by * by;
    // Three points on a line: two straight edges.
    if (!(std::fabs(d) > 1e-12 * scale))
      return Edge(a, mid, hasZm, out, reason) && Edge(mid, b, hasZm, out, reason);
    const double m2 = mx * mx + my * my, b2 = bx * bx + by * by;
    // For (0, 0), (1, 1), (2, 0): d = -4, m2 = 2 and b2 = 4, so the centre is (1, 0) and the
    // radius 1.
    cx = (by * m2 - my * b2) / d;
    cy = (mx * b2 - bx * m2) / d;
  }
  const Point2 centre{a.x + cx, a.y + cy};
  const double radius = std::hypot(cx, cy);
  // The sign of the cross product of a to mid and mid to b gives the turn; in the example above it
  // is -2, so clockwise.
  const bool ccw = whole || (mx * (by - my) - my * (bx - mx)) > 0.0;
  const auto angle = [&centre](const Vertex& v) {
    return std::atan2(v.y - centre.y, v.x - centre.x);
  };
  // Each half (a to mid, mid to b) apart, so that the middle point too
  // lands on its exact image.
  const auto half = [&](const Vertex& from, const Vertex& to) {
    // The angles always run upwards from start to end, so a clockwise half is described from its
    // far end and its points are reversed afterwards. The loop carries the end past the jump of
    // atan2 at pi: from 3pi/4 to -3pi/4 the end becomes 5pi/4.
    double start = angle(ccw ? from : to);
    double end = whole ? start + std::numbers::pi : angle(ccw ? to : from);
    while (end <= start) end += kTwoPi;
    const curves::EllipseArc arc{centre, {radius, 0.0}, 1.0, start, end};
    RecordingMap recorder(map_, hasZm);
    const auto images = curves::ImageOfArc(recorder, arc, tolerance_);
    if (!images) {
      reason = CurveReason("an arc", images.error());
      return false;
    }
    std::vector<Point2> points = *images;
    if (!ccw) std::reverse(points.begin(), points.end());
    Vertex last = to;
    if (!Image(to.x, to.y, last.x, last.y)) {
      reason = NoImageOfVertex();
      return false;
    }
    for (std::size_t k = 1; k + 1 < points.size(); ++k) {
      Vertex v{points[k].x, points[k].y, from.z, from.m};
      if (hasZm) {
        const std::optional<Point2> p = recorder.Preimage(points[k]);
        // The angle of the original point is brought to start or above, then turned into a share
        // of the half. For a clockwise half that share counts from `to`, so it is inverted: a
        // quarter of the way up from start is 0.75 of the way from `from`.
        double t = p ? std::atan2(p->y - centre.y, p->x - centre.x) : start;
        while (t < start) t += kTwoPi;
        double f = (t - start) / (end - start);
        if (!ccw) f = 1.0 - f;
        v.z = from.z + f * (to.z - from.z);
        v.m = from.m + f * (to.m - from.m);
      }
      out.push_back(v);
    }
    out.push_back(last);
    return true;
  };
  // The order matters, since both halves append to `out`; the second does not run if the first
  // fails.
  return half(a, mid) && half(mid, b);
}

}  // namespace coordconv::exchange
