#include "drawing/Bent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "curves/Curves.h"
#include "drawing/Faces.h"
#include "drawing/GroupValues.h"
#include "drawing/Leaders.h"
#include "drawing/SplineFit.h"
#include "drawing/Tilted.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kWhole = 2.0 * std::numbers::pi;

// The map seen from an OCS whose extrusion is -Z: x negated on both sides.
class FlippedMap : public curves::PlaneMap {
 public:
  explicit FlippedMap(const curves::PlaneMap& map) : map_(map) {}
  std::optional<Point2> Apply(Point2 p) const override {
    std::optional<Point2> q = map_.Apply({-p.x, p.y});
    if (q) q->x = -q->x;
    return q;
  }
  std::optional<Jacobian> JacobianAt(Point2 p) const override {
    std::optional<Jacobian> j = map_.JacobianAt({-p.x, p.y});
    if (j) {
      j->dXdy = -j->dXdy;
      j->dYdx = -j->dYdx;
    }
    return j;
  }
  MapClass Class() const override { return map_.Class(); }
  int Orientation() const override { return map_.Orientation(); }

 private:
  const curves::PlaneMap& map_;
};

// Appends `more` to `points`, leaving out its first point when it is the
// last of `points`.
void Join(std::vector<Point2>& points, const std::vector<Point2>& more) {
  for (std::size_t k = 0; k < more.size(); ++k) {
    if (k == 0 && !points.empty()) continue;
    points.push_back(more[k]);
  }
}

// The LWPOLYLINE written in place of `in`: its groups up to its geometry,
// then the vertices (in the OCS of `sense`), then its extended data.
void WritePolyline(const Record& in, const std::vector<Point2>& points, bool closed,
                   double elevation, int sense, Record& out) {
  const std::size_t body = in.BodyEnd();
  const std::string_view end = in.LineEnd();
  out.Append(0, "LWPOLYLINE", end);
  std::size_t entity = in.Size();
  for (std::size_t i = 1; i < body; ++i)
    if (in.Code(i) == 100 && in.Value(i) == "AcDbEntity") entity = i;
  std::size_t geometry = body;
  for (std::size_t i = entity + 1; i < body; ++i)
    if (in.Code(i) == 100) {
      geometry = i;
      break;
    }
  for (std::size_t i = 1; i < geometry; ++i) out.AppendFrom(in, i);
  out.Append(100, "AcDbPolyline", end);
  out.Append(90, std::to_string(points.size()), end);
  out.Append(70, closed ? "1" : "0", end);
  if (elevation != 0.0) out.Append(38, FormatNumber(elevation), end);
  if (const std::size_t t = in.Find(39); t < body) out.AppendFrom(in, t);
  for (const Point2& p : points) {
    out.Append(10, FormatNumber(p.x), end);
    out.Append(20, FormatNumber(p.y), end);
  }
  if (sense < 0) {
    out.Append(210, "0.0", end);
    out.Append(220, "0.0", end);
    out.Append(230, "-1.0", end);
  }
  for (std::size_t i = body; i < in.Size(); ++i) out.AppendFrom(in, i);
}

// R12 has no LWPOLYLINE: a POLYLINE with its VERTEX records and SEQEND, the
// entity's handle on the POLYLINE, new ones (when the drawing has handles)
// on the others.
void WriteR12Polyline(const Record& in, const std::vector<Point2>& points, bool closed,
                      double elevation, int sense, EntityContext& c, Record& out) {
  const std::size_t body = in.BodyEnd();
  const std::string_view end = in.LineEnd();
  // What every record of it carries: the layer, and the entity's look.
  auto common = [&](Record& r, bool first) {
    for (std::size_t i = 1; i < body; ++i) {
      const int code = in.Code(i);
      if (code == 5) {
        if (first) {
          r.AppendFrom(in, i);
        } else {
          r.Append(5, FormatHandle(c.nextHandle + c.handlesMade), end);
          ++c.handlesMade;
        }
      } else if (code == 8 || code == 6 || code == 62 || code == 67 || (first && code == 39)) {
        r.AppendFrom(in, i);
      }
    }
  };
  out.Append(0, "POLYLINE", end);
  common(out, true);
  out.Append(66, "1", end);
  out.Append(10, "0.0", end);
  out.Append(20, "0.0", end);
  out.Append(30, FormatNumber(elevation), end);
  out.Append(70, closed ? "1" : "0", end);
  if (sense < 0) {
    out.Append(210, "0.0", end);
    out.Append(220, "0.0", end);
    out.Append(230, "-1.0", end);
  }
  for (std::size_t i = body; i < in.Size(); ++i) out.AppendFrom(in, i);
  for (const Point2& p : points) {
    out.Append(0, "VERTEX", end);
    common(out, false);
    out.Append(10, FormatNumber(p.x), end);
    out.Append(20, FormatNumber(p.y), end);
    out.Append(30, FormatNumber(elevation), end);
  }
  out.Append(0, "SEQEND", end);
  common(out, false);
}

// Where a spline's image is cut into pieces: its knots inside the domain
// and the parameters `through`, in order, each once.
std::vector<double> CutsOf(const curves::Spline& s, const std::vector<double>& through) {
  const std::size_t p = static_cast<std::size_t>(s.degree);
  const double lo = s.knots[p], hi = s.knots[s.control.size()];
  std::vector<double> cuts{lo, hi};
  for (std::size_t k = p + 1; k < s.control.size(); ++k) cuts.push_back(s.knots[k]);
  for (const double t : through)
    if (t > lo && t < hi) cuts.push_back(t);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// A SPLINE read from its groups: its control points (with their z) or, when
// it has none, the curve through its fit points; the fit points'
// parameters in `through`.
struct SplineRead {
  curves::Spline xy, z;  // z: the same spline over the control points' z as x
  std::vector<double> through;
  bool flat = true;  // every control point at the same z
  double elevation = 0.0;
};

std::optional<SplineRead> ReadSpline(const Record& in, std::size_t body) {
  SplineRead r;
  // A degree below 1 or beyond an int's range (or not a number) is one no
  // spline has: 0, which the spline's checks refuse.
  const double degree = NumberAt(in, 71, 3.0, body);
  r.xy.degree =
      degree >= 1.0 && degree <= std::numeric_limits<int>::max() ? static_cast<int>(degree) : 0;
  std::vector<Point2> zs, fit, fitZ;
  for (std::size_t i = 0; i < body; ++i) {
    const int code = in.Code(i);
    if (code == 40) r.xy.knots.push_back(in.Number(i).value_or(0.0));
    if (code == 41) r.xy.weights.push_back(in.Number(i).value_or(1.0));
    if ((code == 10 || code == 11) && i + 1 < body && in.Code(i + 1) == code + 10) {
      const Point2 p{in.Number(i).value_or(0.0), in.Number(i + 1).value_or(0.0)};
      const double z =
          i + 2 < body && in.Code(i + 2) == code + 20 ? in.Number(i + 2).value_or(0.0) : 0.0;
      (code == 10 ? r.xy.control : fit).push_back(p);
      (code == 10 ? zs : fitZ).push_back({z, 0.0});
    }
  }
  if (r.xy.control.empty() && !fit.empty()) {
    // The curve its fit points define.
    std::vector<double> z;
    for (const Point2& q : fitZ) z.push_back(q.x);
    std::optional<FittedSpline> f = InterpolatingSpline(fit, z, r.xy.degree);
    if (!f) return std::nullopt;
    r.xy = std::move(f->spline);
    r.through = std::move(f->at);
    zs.clear();
    for (const double w : f->controlZ) zs.push_back({w, 0.0});
  }
  if (!curves::IsWellFormed(r.xy)) return std::nullopt;
  r.z = WithControl(r.xy, zs);
  r.elevation = zs.empty() ? 0.0 : zs.front().x;
  for (const Point2& q : zs) r.flat = r.flat && q.x == r.elevation;
  return r;
}

void AddExtents(EntityContext& c, const std::vector<Point2>& points, int sense) {
  for (const Point2& p : points) c.extents.Add(sense < 0 ? -p.x : p.x, p.y);
}

}  // namespace

bool BentInterior(const EntityContext& c, bool flipped, Point2 a, Point2 b, double bulge,
                  std::vector<Point2>& images) {
  const FlippedMap f(*c.map);
  const curves::PlaneMap& map = flipped ? static_cast<const curves::PlaneMap&>(f) : *c.map;
  curves::EllipseArc arc;
  Expected<std::vector<Point2>, curves::CurveFailure> r =
      bulge != 0.0 && curves::ArcOfBulge(a, b, bulge, arc)
          ? curves::ImageOfArc(map, arc, c.tolerance)
          : curves::ImageOfSegment(map, a, b, c.tolerance);
  if (!r) return false;
  std::vector<Point2> points = std::move(*r);
  if (bulge < 0.0) std::reverse(points.begin(), points.end());
  images.clear();
  for (std::size_t k = 1; k + 1 < points.size(); ++k) images.push_back(points[k]);
  return true;
}

bool BentArc(const EntityContext& c, bool flipped, const curves::EllipseArc& arc,
             std::vector<Point2>& images) {
  const FlippedMap f(*c.map);
  const curves::PlaneMap& map = flipped ? static_cast<const curves::PlaneMap&>(f) : *c.map;
  Expected<std::vector<Point2>, curves::CurveFailure> r = curves::ImageOfArc(map, arc, c.tolerance);
  if (!r) return false;
  images = std::move(*r);
  return true;
}

bool BentSpline(const EntityContext& c, bool flipped, const curves::Spline& spline,
                const std::vector<double>& through, std::vector<Point2>& images) {
  if (!curves::IsWellFormed(spline)) return false;
  const FlippedMap f(*c.map);
  const curves::PlaneMap& map = flipped ? static_cast<const curves::PlaneMap&>(f) : *c.map;
  const std::vector<double> cuts = CutsOf(spline, through);
  const curves::CurvePoints points = [&spline](double t) { return curves::PointOf(spline, t); };
  images.clear();
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    Expected<std::vector<Point2>, curves::CurveFailure> piece =
        curves::ImageOfCurve(map, points, cuts[k], cuts[k + 1], c.tolerance);
    if (!piece) return false;
    Join(images, *piece);
    if (images.size() > curves::kMostVertices) return false;
  }
  return true;
}

std::optional<EntityOutcome> BentEntity(const Record& in, EntityContext& c, bool extents,
                                        Record& out) {
  if (auto f = BentFace(in, c, extents, out)) return f;
  if (std::optional<EntityOutcome> l = BentLeader(in, c, extents, out)) return l;
  const std::string_view type = in.Type();
  if (type != "LINE" && type != "LWPOLYLINE" && type != "CIRCLE" && type != "ARC" &&
      type != "ELLIPSE" && type != "SPLINE")
    return std::nullopt;
  const std::size_t body = in.BodyEnd();
  const int sense = ExtrusionSense(in, body);
  // LINE, ELLIPSE and SPLINE are in world coordinates; written with the
  // extrusion +Z. (The others in a tilted plane do not come here.)
  if (sense == 0 && type != "LINE" && type != "SPLINE") return EntityOutcome::NotTransformed;
  const bool ocs = type == "LWPOLYLINE" || type == "CIRCLE" || type == "ARC";
  const bool flipped = ocs && sense < 0;
  const FlippedMap f(*c.map);
  const curves::PlaneMap& map = flipped ? static_cast<const curves::PlaneMap&>(f) : *c.map;
  std::vector<Point2> points;
  bool closed = false;
  double elevation = 0.0;
  Expected<std::vector<Point2>, curves::CurveFailure> r = std::vector<Point2>{};
  if (type == "LINE") {
    const double z0 = NumberAt(in, 30, 0.0, body), z1 = NumberAt(in, 31, 0.0, body);
    if (z0 != z1) {
      // A line that rises: z along the image of the segment.
      const Point3 a{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body), z0};
      const Point3 b{NumberAt(in, 11, 0.0, body), NumberAt(in, 21, 0.0, body), z1};
      const SpaceCurve segment = [&](double t) {
        return Point3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
      };
      std::vector<Point3> images;
      if (!ImageInSpace(*c.map, segment, 0.0, 1.0, 1, c.tolerance, images))
        return EntityOutcome::NoImage;
      if (images.size() == 2) return std::nullopt;
      Write3dPolyline(in, images, false, c, extents, out);
      return EntityOutcome::Done;
    }
    elevation = z0;
    r = curves::ImageOfSegment(map, {NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)},
                               {NumberAt(in, 11, 0.0, body), NumberAt(in, 21, 0.0, body)},
                               c.tolerance);
  } else if (type == "CIRCLE" || type == "ARC") {
    curves::EllipseArc arc{{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)},
                           {NumberAt(in, 40, 0.0, body), 0.0},
                           1.0,
                           0.0,
                           kWhole};
    if (type == "ARC") {
      arc.start = NumberAt(in, 50, 0.0, body) * kDegree;
      arc.end = NumberAt(in, 51, 360.0, body) * kDegree;
      while (arc.end <= arc.start) arc.end += kWhole;
    }
    closed = type == "CIRCLE";
    elevation = NumberAt(in, 30, 0.0, body);
    r = curves::ImageOfArc(map, arc, c.tolerance);
  } else if (type == "ELLIPSE") {
    curves::EllipseArc arc{{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)},
                           {NumberAt(in, 11, 1.0, body), NumberAt(in, 21, 0.0, body)},
                           NumberAt(in, 40, 1.0, body),
                           NumberAt(in, 41, 0.0, body),
                           NumberAt(in, 42, kWhole, body)};
    while (arc.end <= arc.start) arc.end += kWhole;
    closed = arc.start == 0.0 && arc.end == kWhole;
    // With the extrusion -Z its minor axis is the other way: the same
    // points are those of the parameters negated, run backwards.
    if (sense < 0 && !closed) {
      const double start = -arc.end;
      arc.end = -arc.start;
      arc.start = start;
    }
    elevation = NumberAt(in, 30, 0.0, body);
    r = curves::ImageOfArc(map, arc, c.tolerance);
    if (r && sense < 0) std::reverse(r->begin(), r->end());
  } else if (type == "SPLINE") {
    const std::optional<SplineRead> read = ReadSpline(in, body);
    if (!read) return EntityOutcome::NotTransformed;
    if (!read->flat) {
      // A spline that rises: z along the image of the curve.
      const SpaceCurve curve = [&](double t) {
        const Point2 p = curves::PointOf(read->xy, t);
        return Point3{p.x, p.y, curves::PointOf(read->z, t).x};
      };
      const std::vector<double> cuts = CutsOf(read->xy, read->through);
      std::vector<Point3> images;
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
        if (!ImageInSpace(*c.map, curve, cuts[k], cuts[k + 1], 2, c.tolerance, images))
          return EntityOutcome::NoImage;
      Write3dPolyline(in, images, false, c, extents, out);
      return EntityOutcome::Done;
    }
    elevation = read->elevation;
    std::vector<Point2> images;
    if (!BentSpline(c, false, read->xy, read->through, images)) return EntityOutcome::NoImage;
    r = std::move(images);
  } else {  // LWPOLYLINE
    struct Vertex {
      Point2 p;
      double bulge = 0.0;
    };
    std::vector<Vertex> vertices;
    for (std::size_t i = 0; i < body; ++i) {
      if (in.Code(i) == 10) vertices.push_back({{in.Number(i).value_or(0.0), 0.0}, 0.0});
      if (in.Code(i) == 20 && !vertices.empty()) vertices.back().p.y = in.Number(i).value_or(0.0);
      if (in.Code(i) == 42 && !vertices.empty()) vertices.back().bulge = in.Number(i).value_or(0.0);
    }
    closed = FlagsAt(in, 70, body) & 1;
    elevation = NumberAt(in, 38, 0.0, body);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      const bool last = k + 1 == vertices.size();
      if (last && !closed) {
        const std::optional<Point2> q = map.Apply(vertices[k].p);
        if (!q) return EntityOutcome::NoImage;
        if (points.empty()) points.push_back(*q);
        break;
      }
      const Point2 a = vertices[k].p, b = vertices[last ? 0 : k + 1].p;
      std::vector<Point2> inside;
      if (!BentInterior(c, flipped, a, b, vertices[k].bulge, inside)) return EntityOutcome::NoImage;
      const std::optional<Point2> qa = map.Apply(a), qb = map.Apply(b);
      if (!qa || !qb) return EntityOutcome::NoImage;
      std::vector<Point2> piece{*qa};
      piece.insert(piece.end(), inside.begin(), inside.end());
      if (!last) piece.push_back(*qb);
      Join(points, piece);
    }
  }
  if (!r) return EntityOutcome::NoImage;
  // A line whose image needs no more than its ends stays a LINE.
  if (type == "LINE" && r->size() == 2) return std::nullopt;
  if (type != "LWPOLYLINE") points = std::move(*r);
  if (closed && points.size() > 1 && type != "LWPOLYLINE") points.pop_back();
  // Written in the entity's own OCS when that is -Z.
  const int written = flipped ? -1 : 1;
  if (c.r12)
    WriteR12Polyline(in, points, closed, elevation, written, c, out);
  else
    WritePolyline(in, points, closed, elevation, written, out);
  if (extents) AddExtents(c, points, written);
  return EntityOutcome::Done;
}

}  // namespace coordconv::drawing
