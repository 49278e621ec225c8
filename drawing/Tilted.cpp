/*
 * Turns circles, arcs, ellipses and flat polylines that lie in a tilted plane into 3-D polylines
 * that follow their image under the map. TiltedEntity builds each curve in world coordinates,
 * ImageInSpace cuts it until its chords keep the tolerance, and Write3dPolyline writes the points
 * in place of the entity. A POLYLINE comes as several records, so its plane, its first vertex and
 * the segment still waiting for its end are kept in the EntityContext from one call to the next.
 * These records must therefore pass through the same context in file order, from the POLYLINE to
 * its SEQEND.
 */
#include "drawing/Tilted.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "drawing/GroupValues.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Curves start out cut into pieces of at most this turn.
constexpr double kQuarter = std::numbers::pi / 2.0;
constexpr double kWhole = 2.0 * std::numbers::pi;
// The finest piece, relative to the whole, and the most points of one image.
constexpr double kFinest = 1.0 / (1 << 30);
constexpr std::size_t kMostPoints = std::size_t{1} << 22;

Point3 Minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector must have a length: the extrusion is tested for this before FrameOf is called.
Point3 Unit(Point3 a) {
  const double l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

// The distance is to the segment, not to its endless line: with a = (0,0,0), b = (4,0,0) and p =
// (5,3,0), t = 1.25 is held at 1 and the result is the square root of 10, not 3. When a and b
// coincide, it is the distance to that point.
double DistanceToChord(Point3 p, Point3 a, Point3 b) {
  const Point3 ab = Minus(b, a), ap = Minus(p, a);
  const double ll = Dot(ab, ab);
  double t = ll > 0.0 ? Dot(ap, ab) / ll : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const Point3 d{ap.x - t * ab.x, ap.y - t * ab.y, ap.z - t * ab.z};
  return std::sqrt(Dot(d, d));
}

// The image of a point: x and y mapped, z kept; none beyond the map or,
// under a map that bends lines, on or beyond its fold.
std::optional<Point3> ImageOf(const curves::PlaneMap& map, Point3 p) {
  const std::optional<Point2> q = map.Apply({p.x, p.y});
  if (!q || !std::isfinite(q->x) || !std::isfinite(q->y)) return std::nullopt;
  if (map.Class() == MapClass::General) {
    const std::optional<Jacobian> j = map.JacobianAt({p.x, p.y});
    if (!j) return std::nullopt;
    const double det = j->dXdx * j->dYdy - j->dXdy * j->dYdx;
    // Negated so that a determinant that is not a number also gives no image.
    if (!(det * map.Orientation() > 0.0)) return std::nullopt;
  }
  return Point3{q->x, q->y, p.z};
}

// The entity's OCS: its axes in the world, from the extrusion by the
// arbitrary axis rule.
struct Frame {
  // Three unit vectors at right angles; World takes coordinates along them to world coordinates.
  Point3 ax, ay, az;
  Point3 World(double x, double y, double z) const {
    return {x * ax.x + y * ay.x + z * az.x, x * ax.y + y * ay.y + z * az.y,
            x * ax.z + y * ay.z + z * az.z};
  }
};

Frame FrameOf(Point3 extrusion) {
  Frame f;
  f.az = Unit(extrusion);
  // The world axis crossed with the extrusion must not be near parallel to it, so a nearly
  // vertical extrusion uses y and others use z. For (0,0,-1) this gives ax = (-1,0,0) and ay =
  // (0,1,0), so the point (2,3,0) of the entity lies at (-2,3,0) in the world.
  constexpr double kNear = 1.0 / 64.0;
  const Point3 w = std::abs(f.az.x) < kNear && std::abs(f.az.y) < kNear ? Point3{0.0, 1.0, 0.0}
                                                                        : Point3{0.0, 0.0, 1.0};
  f.ax = Unit(Cross(w, f.az));
  f.ay = Unit(Cross(f.az, f.ax));
  return f;
}

// The first group of the entity's geometry: the subclass marker after
// AcDbEntity; the body's end when there is none (R12).
std::size_t GeometryOf(const Record& in, std::size_t body) {
  // Left at `body` when no AcDbEntity is found, which keeps the second loop from running.
  std::size_t entity = body;
  for (std::size_t i = 1; i < body; ++i)
    if (in.Code(i) == 100 && in.Value(i) == "AcDbEntity") {
      entity = i;
      break;
    }
  for (std::size_t i = entity + 1; i < body; ++i)
    if (in.Code(i) == 100) return i;
  return body;
}

// The groups of an entity's look that every record of a polyline carries.
bool IsLook(int code) {
  // The handle and the owner are not among these, since each record needs its own.
  return code == 8 || code == 6 || code == 62 || code == 67 || code == 48 || code == 60 ||
         code == 370 || code == 420 || code == 440 || code == 347 || code == 284;
}

}  // namespace

// Appends the curve's image to `images` in the order of the parameter. When `images` already holds
// points, its last one is taken to be the image of curve(t0) and is not added again, so successive
// segments join without a double point. On false, `images` may be partly filled and is not to be
// used.
bool ImageInSpace(const curves::PlaneMap& map, const SpaceCurve& curve, double t0, double t1,
                  int pieces, double tolerance, std::vector<Point3>& images) {
  if (!(tolerance > 0.0) || !std::isfinite(tolerance) || !std::isfinite(t0) || !std::isfinite(t1))
    return false;
  const std::optional<Point3> first = ImageOf(map, curve(t0));
  if (!first) return false;
  if (images.empty()) images.push_back(*first);
  const double finest = std::abs(t1 - t0) * kFinest;
  struct Piece {
    double ta, tb;
    Point3 a, b;
  };
  // A piece is judged by three samples only, so callers ask for enough pieces at the start that no
  // single one turns far.
  pieces = std::max(pieces, 1);
  std::vector<Piece> todo;  // last first
  Point3 last = *first;
  std::vector<Piece> initial;
  for (int k = 1; k <= pieces; ++k) {
    const double ta = t0 + (t1 - t0) * (k - 1) / pieces;
    // The last piece ends at t1 itself, not at a rounded value, so that the curve meets its end
    // exactly.
    const double tb = k == pieces ? t1 : t0 + (t1 - t0) * k / pieces;
    const std::optional<Point3> b = ImageOf(map, curve(tb));
    if (!b) return false;
    initial.push_back({ta, tb, last, *b});
    last = *b;
  }
  // Reversed because pieces are taken from the back: the first one comes off first.
  todo.assign(initial.rbegin(), initial.rend());
  while (!todo.empty()) {
    const Piece piece = todo.back();
    todo.pop_back();
    bool within = true;
    // The middle alone is not enough: an S-shaped piece crosses its chord there and would pass for
    // straight. For a quarter circle of radius 10 that the map leaves unchanged, the middle is
    // 2.93 off the chord; at a tolerance of 0.01 five halvings make 32 pieces, each 0.003 off.
    for (const double f : {0.25, 0.5, 0.75}) {
      const std::optional<Point3> s = ImageOf(map, curve(piece.ta + (piece.tb - piece.ta) * f));
      if (!s) return false;
      if (DistanceToChord(*s, piece.a, piece.b) > tolerance) within = false;
    }
    if (within) {
      images.push_back(piece.b);
      // The limit counts the points of earlier segments in the same vector too.
      if (images.size() > kMostPoints) return false;
      continue;
    }
    // Where the image jumps, halving does not bring the chord within tolerance, so the search
    // gives up at the finest piece instead of running on.
    if (std::abs(piece.tb - piece.ta) / 2.0 < finest) return false;
    const double tm = piece.ta + (piece.tb - piece.ta) / 2.0;
    const std::optional<Point3> m = ImageOf(map, curve(tm));
    if (!m) return false;
    // The second half goes in first, so that the first half is treated next and the points come
    // out in order.
    todo.push_back({tm, piece.tb, *m, piece.b});
    todo.push_back({piece.ta, tm, piece.a, *m});
  }
  return true;
}

// Writes a POLYLINE that keeps the source's handle, one VERTEX per point, and a SEQEND. For R12
// just the handle and the look are taken from the source; otherwise everything before its geometry
// marker is.
void Write3dPolyline(const Record& in, const std::vector<Point3>& points, bool closed,
                     EntityContext& c, bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  const std::size_t geometry = c.r12 ? body : GeometryOf(in, body);
  const std::string_view end = in.LineEnd();
  const std::size_t handle = in.Find(5);
  // A source without a handle gives none to its vertices either.
  const bool handles = handle < body;
  // What the VERTEX and SEQEND records carry: a new handle, the owner (the
  // POLYLINE), and the look.
  auto follower = [&](std::string_view type, const std::vector<std::string_view>& classes) {
    out.Append(0, type, end);
    if (handles) {
      // The count goes up with each handle used, here and in WriteVertex, so that no two new
      // records share one.
      out.Append(5, FormatHandle(c.nextHandle + c.handlesMade), end);
      ++c.handlesMade;
      if (!c.r12) out.Append(330, in.Value(handle), end);
    }
    if (!c.r12) out.Append(100, "AcDbEntity", end);
    for (std::size_t i = 1; i < geometry; ++i)
      if (IsLook(in.Code(i))) out.AppendFrom(in, i);
    if (!c.r12)
      for (const std::string_view name : classes) out.Append(100, name, end);
  };
  out.Append(0, "POLYLINE", end);
  for (std::size_t i = 1; i < geometry; ++i)
    if (!c.r12 || in.Code(i) == 5 || IsLook(in.Code(i))) out.AppendFrom(in, i);
  if (!c.r12) out.Append(100, "AcDb3dPolyline", end);
  out.Append(66, "1", end);
  out.Append(10, "0.0", end);
  out.Append(20, "0.0", end);
  out.Append(30, "0.0", end);
  // 8 marks a 3-D polyline, and 1 is added when it is closed.
  out.Append(70, closed ? "9" : "8", end);
  // What follows the source's body belongs to the POLYLINE alone and has to come before the first
  // VERTEX.
  for (std::size_t i = body; i < in.Size(); ++i) out.AppendFrom(in, i);
  for (const Point3& p : points) {
    follower("VERTEX", {"AcDbVertex", "AcDb3dPolylineVertex"});
    out.Append(10, FormatNumber(p.x), end);
    out.Append(20, FormatNumber(p.y), end);
    out.Append(30, FormatNumber(p.z), end);
    out.Append(70, "32", end);
    if (extents) c.extents.Add(p.x, p.y);
  }
  follower("SEQEND", {});
}

namespace {

// A VERTEX of a 3-D polyline at `p`, made after `model` (a vertex of the
// polyline or the POLYLINE itself): its handle (`keep`: the model's own,
// else a new one), owner and look, then the point.
void WriteVertex(const Record& model, bool keep, Point3 p, EntityContext& c, bool extents,
                 Record& out) {
  const std::size_t body = model.BodyEnd();
  const std::size_t geometry = c.r12 ? body : GeometryOf(model, body);
  const std::string_view end = model.LineEnd();
  out.Append(0, "VERTEX", end);
  for (std::size_t i = 1; i < geometry; ++i) {
    // A kept vertex outside R12 carries over every group before its geometry; in the other cases
    // the owner, markers and look are copied and the rest is left out.
    const int code = model.Code(i);
    if (code == 5 && !keep) {
      out.Append(5, FormatHandle(c.nextHandle + c.handlesMade), end);
      ++c.handlesMade;
    } else if (code == 5 || (keep && !c.r12) || code == 330 || code == 100 || IsLook(code)) {
      out.AppendFrom(model, i);
    }
  }
  if (!c.r12) {
    out.Append(100, "AcDbVertex", end);
    out.Append(100, "AcDb3dPolylineVertex", end);
  }
  out.Append(10, FormatNumber(p.x), end);
  out.Append(20, FormatNumber(p.y), end);
  out.Append(30, FormatNumber(p.z), end);
  out.Append(70, "32", end);
  // An added vertex does not repeat what follows the model's body.
  if (keep)
    for (std::size_t i = body; i < model.Size(); ++i) out.AppendFrom(model, i);
  if (extents) c.extents.Add(p.x, p.y);
}

// The vertices inside the segment of a tilted polyline from the pending
// vertex to `to` (OCS), after the model of the pending vertex.
bool TiltedSegment(Point2 to, EntityContext& c, bool extents, Record& out) {
  // The pending vertex and `to` are in the polyline's own plane; the world and the map come in
  // only when the curve is sampled. A straight segment is sampled too, since the map may bend it.
  const Frame f = FrameOf({c.tiltX, c.tiltY, c.tiltZ});
  const Point2 a = c.pendingFrom, b = to;
  const double bulge = c.pendingBulge, z = c.tiltElevation;
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  SpaceCurve piece;
  int quarters = 1;
  if (bulge != 0.0 && chord > 0.0 && std::isfinite(bulge)) {
    const double included = 4.0 * std::atan(bulge);
    // The signed distance from the chord's middle to the centre, to the left of the direction a to
    // b. From (0,0) to (2,0) with a bulge of 0.4142 the arc turns 90 degrees, d is 1 and the
    // centre is (1,1).
    const double d = chord / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
    const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
    const double ox = (a.x + b.x) / 2.0 - uy * d, oy = (a.y + b.y) / 2.0 + ux * d;
    const double r = std::hypot(a.x - ox, a.y - oy), start = std::atan2(a.y - oy, a.x - ox);
    // The numbers are copied into the function but the frame is referred to, so `piece` must not
    // outlive `f`.
    piece = [=, &f](double t) {
      return f.World(ox + r * std::cos(start + included * t),
                     oy + r * std::sin(start + included * t), z);
    };
    quarters = static_cast<int>(std::ceil(std::abs(included) / kQuarter));
  } else {
    piece = [=, &f](double t) { return f.World(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z); };
  }
  std::vector<Point3> images;
  if (!ImageInSpace(*c.map, piece, 0.0, 1.0, quarters, c.tolerance, images)) return false;
  // Both ends are skipped: the pending vertex is already written, and `to` is either written by
  // the caller or is the first vertex again.
  for (std::size_t k = 1; k + 1 < images.size(); ++k)
    WriteVertex(c.pendingVertex, false, images[k], c, extents, out);
  return true;
}

// A tilted 2-D POLYLINE, its VERTEX records and its SEQEND.
std::optional<EntityOutcome> TiltedPolyline(const Record& in, EntityContext& c, bool extents,
                                            Record& out) {
  const std::string_view type = in.Type();
  const std::size_t body = in.BodyEnd();
  if (type == "POLYLINE") {
    const long long flags = FlagsAt(in, 70, body);
    // Polylines with these flags are not flat curves with bulges, so they are left to the caller.
    if (flags & (8 | 16 | 64)) return std::nullopt;
    // The plane and the elevation stand in the POLYLINE only, so they are stored for the VERTEX
    // records to come.
    c.tiltX = NumberAt(in, 210, 0.0, body);
    c.tiltY = NumberAt(in, 220, 0.0, body);
    c.tiltZ = NumberAt(in, 230, 1.0, body);
    const Point3 e{c.tiltX, c.tiltY, c.tiltZ};
    // The squared length also fails this test when it overflows.
    if (!(Dot(e, e) > 0.0) || !std::isfinite(Dot(e, e))) return EntityOutcome::NotTransformed;
    c.tiltElevation = NumberAt(in, 30, 0.0, body);
    c.tiltedClosed = flags & 1;
    // From here on TiltedEntity sends every record to this function, whatever its type, until the
    // flag is cleared.
    c.tiltedPolyline = true;
    c.haveFirst = false;
    c.pendingSegment = false;
    const std::size_t geometry = c.r12 ? body : GeometryOf(in, body);
    const std::string_view end = in.LineEnd();
    out.Append(0, "POLYLINE", end);
    for (std::size_t i = 1; i < geometry; ++i)
      if (!c.r12 || in.Code(i) == 5 || IsLook(in.Code(i))) out.AppendFrom(in, i);
    if (!c.r12) out.Append(100, "AcDb3dPolyline", end);
    out.Append(66, "1", end);
    out.Append(10, "0.0", end);
    out.Append(20, "0.0", end);
    out.Append(30, "0.0", end);
    out.Append(70, c.tiltedClosed ? "9" : "8", end);
    for (std::size_t i = body; i < in.Size(); ++i) out.AppendFrom(in, i);
    return EntityOutcome::Done;
  }
  if (type == "VERTEX") {
    const Point2 p{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)};
    // The points inside the previous segment go out before this vertex, so that the records follow
    // the curve.
    if (c.pendingSegment && !TiltedSegment(p, c, extents, out)) return EntityOutcome::NoImage;
    if (!c.haveFirst) {
      // Kept in the polyline's own plane, because a closing arc is computed there.
      c.firstVertex = p;
      c.haveFirst = true;
    }
    const Frame f = FrameOf({c.tiltX, c.tiltY, c.tiltZ});
    const std::optional<Point3> q = ImageOf(*c.map, f.World(p.x, p.y, c.tiltElevation));
    if (!q) return EntityOutcome::NoImage;
    WriteVertex(in, true, *q, c, extents, out);
    // A bulge shapes the segment that leaves its vertex, so that segment has to wait until the
    // next vertex, or SEQEND, gives its other end. The record is kept as the model for the
    // vertices added inside it.
    c.pendingVertex = in;
    c.pendingFrom = p;
    c.pendingBulge = NumberAt(in, 42, 0.0, body);
    c.pendingSegment = true;
    return EntityOutcome::Done;
  }
  if (type == "SEQEND") {
    // A closed polyline still lacks the points between its last vertex and its first, and they
    // must come before the SEQEND.
    if (c.tiltedClosed && c.pendingSegment && c.haveFirst &&
        !TiltedSegment(c.firstVertex, c, extents, out))
      return EntityOutcome::NoImage;
    c.tiltedPolyline = false;
    c.pendingSegment = false;
    c.pendingBulge = 0.0;
    for (std::size_t i = 0; i < in.Size(); ++i) out.AppendFrom(in, i);
    return EntityOutcome::Done;
  }
  c.tiltedPolyline = false;  // a POLYLINE without its SEQEND
  return std::nullopt;
}

}  // namespace

// No value means that the record is not handled here and nothing was written for it.
// NotTransformed stands for an extrusion without a usable direction or an LWPOLYLINE without
// vertices, NoImage for a curve that could not be followed under the map.
std::optional<EntityOutcome> TiltedEntity(const Record& in, EntityContext& c, bool extents,
                                          Record& out) {
  const std::string_view type = in.Type();
  // Tested first, since the VERTEX and SEQEND records of an open polyline belong to it.
  if (type == "POLYLINE" || c.tiltedPolyline) return TiltedPolyline(in, c, extents, out);
  if (type != "CIRCLE" && type != "ARC" && type != "ELLIPSE" && type != "LWPOLYLINE")
    return std::nullopt;
  const std::size_t body = in.BodyEnd();
  const Point3 extrusion{NumberAt(in, 210, 0.0, body), NumberAt(in, 220, 0.0, body),
                         NumberAt(in, 230, 1.0, body)};
  if (!(Dot(extrusion, extrusion) > 0.0) || !std::isfinite(Dot(extrusion, extrusion)))
    return EntityOutcome::NotTransformed;
  const Frame f = FrameOf(extrusion);
  const curves::PlaneMap& map = *c.map;
  std::vector<Point3> points;
  bool closed = false;
  if (type == "CIRCLE" || type == "ARC") {
    const double cx = NumberAt(in, 10, 0.0, body), cy = NumberAt(in, 20, 0.0, body);
    const double cz = NumberAt(in, 30, 0.0, body), r = NumberAt(in, 40, 0.0, body);
    double a0 = 0.0, a1 = kWhole;
    if (type == "ARC") {
      // The end is raised by whole turns until it passes the start: 350 to 10 degrees becomes 350
      // to 370, a sweep of 20 degrees, and equal angles give a full circle.
      a0 = NumberAt(in, 50, 0.0, body) * kDegree;
      a1 = NumberAt(in, 51, 360.0, body) * kDegree;
      while (a1 <= a0) a1 += kWhole;
    }
    closed = type == "CIRCLE";
    const SpaceCurve arc = [&](double t) {
      return f.World(cx + r * std::cos(t), cy + r * std::sin(t), cz);
    };
    const int quarters = static_cast<int>(std::ceil((a1 - a0) / kQuarter));
    if (!ImageInSpace(map, arc, a0, a1, quarters, c.tolerance, points))
      return EntityOutcome::NoImage;
  } else if (type == "ELLIPSE") {
    // In world coordinates; the minor axis is the extrusion across the
    // major one.
    const Point3 centre{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body),
                        NumberAt(in, 30, 0.0, body)};
    const Point3 major{NumberAt(in, 11, 1.0, body), NumberAt(in, 21, 0.0, body),
                       NumberAt(in, 31, 0.0, body)};
    const double ratio = NumberAt(in, 40, 1.0, body);
    // The extrusion has unit length and is taken to stand at right angles to the major axis, so
    // the product is as long as that axis. With (0,0,1) and a major axis of (4,0,0) it is (0,4,0),
    // and a ratio of 0.5 makes the minor axis (0,2,0).
    const Point3 across = Cross(f.az, major);
    const Point3 minor{across.x * ratio, across.y * ratio, across.z * ratio};
    double t0 = NumberAt(in, 41, 0.0, body), t1 = NumberAt(in, 42, kWhole, body);
    while (t1 <= t0) t1 += kWhole;
    // Just the range from 0 to a whole turn counts as closed; a full turn from another start is
    // written open, its last point back at its first.
    closed = t0 == 0.0 && std::abs(t1 - kWhole) < 1e-12;
    const SpaceCurve ellipse = [&](double t) {
      const double u = std::cos(t), v = std::sin(t);
      return Point3{centre.x + u * major.x + v * minor.x, centre.y + u * major.y + v * minor.y,
                    centre.z + u * major.z + v * minor.z};
    };
    const int quarters = static_cast<int>(std::ceil((t1 - t0) / kQuarter));
    if (!ImageInSpace(map, ellipse, t0, t1, quarters, c.tolerance, points))
      return EntityOutcome::NoImage;
  } else {  // LWPOLYLINE
    struct Vertex {
      double x = 0.0, y = 0.0, bulge = 0.0;
    };
    std::vector<Vertex> vertices;
    for (std::size_t i = 0; i < body; ++i) {
      // Group 10 opens a vertex, and the 20 and 42 after it fill in the latest one, so a bulge
      // that is not given stays 0.
      if (in.Code(i) == 10) vertices.push_back({in.Number(i).value_or(0.0), 0.0, 0.0});
      if (in.Code(i) == 20 && !vertices.empty()) vertices.back().y = in.Number(i).value_or(0.0);
      if (in.Code(i) == 42 && !vertices.empty()) vertices.back().bulge = in.Number(i).value_or(0.0);
    }
    if (vertices.empty()) return EntityOutcome::NotTransformed;
    closed = FlagsAt(in, 70, body) & 1;
    const double elevation = NumberAt(in, 38, 0.0, body);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      const bool last = k + 1 == vertices.size();
      // The last vertex of an open polyline starts no segment. Its image is already in `points` as
      // the end of the segment before, except when it is the only vertex.
      if (last && !closed) {
        if (points.empty()) {
          const std::optional<Point3> q =
              ImageOf(map, f.World(vertices[k].x, vertices[k].y, elevation));
          if (!q) return EntityOutcome::NoImage;
          points.push_back(*q);
        }
        break;
      }
      const Vertex a = vertices[k], b = vertices[last ? 0 : k + 1];
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      SpaceCurve piece;
      int quarters = 1;
      if (a.bulge != 0.0 && chord > 0.0 && std::isfinite(a.bulge)) {
        // The arc from a to b that turns by four times atan(bulge).
        const double included = 4.0 * std::atan(a.bulge);
        // A bulge beyond 1 makes d negative and puts the centre on the other side of the chord:
        // from (0,0) to (2,0) with bulge 2, d = -0.75, the centre is (1,-0.75), the radius 1.25
        // and the turn about 254 degrees, cut into 3 pieces. A negative bulge makes the arc run
        // clockwise.
        const double d = chord / 2.0 * (1.0 - a.bulge * a.bulge) / (2.0 * a.bulge);
        const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        const double ox = mx - uy * d, oy = my + ux * d;
        const double r = std::hypot(a.x - ox, a.y - oy);
        const double start = std::atan2(a.y - oy, a.x - ox);
        piece = [=, &f](double t) {
          const double angle = start + included * t;
          return f.World(ox + r * std::cos(angle), oy + r * std::sin(angle), elevation);
        };
        quarters = static_cast<int>(std::ceil(std::abs(included) / kQuarter));
      } else {
        piece = [=, &f](double t) {
          return f.World(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, elevation);
        };
      }
      // All segments go into the same `points`, each one starting at the point where the one
      // before ended.
      if (!ImageInSpace(map, piece, 0.0, 1.0, quarters, c.tolerance, points))
        return EntityOutcome::NoImage;
    }
  }
  // The last point of a closed curve is the first again, and the closed flag already draws that
  // side.
  if (closed && points.size() > 1) points.pop_back();
  Write3dPolyline(in, points, closed, c, extents, out);
  return EntityOutcome::Done;
}

}  // namespace coordconv::drawing
