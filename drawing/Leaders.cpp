/*
 * Rewrites LEADER and MLINE records whose shape a plain point-by-point move would not keep.
 * BentLeader serves maps of class General and hands the record to Leader or MLine; AffineMLine
 * serves affine maps that are not conformal. Each of the three reads the vertices first, settles
 * what it can about their images, and then walks the source groups in order, replacing the numbers
 * that move and copying the rest. An empty result is returned only before anything has been
 * appended to the output, so the caller can still move the record another way. NoImage gives no
 * such promise in the MLINE routines, since some groups may have been written by then.
 */
#include "drawing/Leaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "curves/Curves.h"
#include "drawing/EntityMap.h"
#include "drawing/GroupValues.h"
#include "drawing/SplineFit.h"
#include "drawing/Tilted.h"

namespace coordconv::drawing {
namespace {

double Dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
double Norm(Point2 v) { return std::hypot(v.x, v.y); }
Point2 Minus(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
Point2 Lerp(Point2 a, Point2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
// A vector of length zero comes back unchanged rather than being divided by zero, so coinciding
// points give the direction (0, 0).
Point2 Unit(Point2 v) {
  const double n = Norm(v);
  return n > 0.0 ? Point2{v.x / n, v.y / n} : v;
}
Point2 Flat(const Point3& p) { return {p.x, p.y}; }

// Whether the record's extrusion (210, 220, 230) is +Z or -Z.
bool AlongZ(const Record& r, std::size_t end) { return ExtrusionSense(r, end) != 0; }

void AddExtents(EntityContext& c, const std::vector<Point3>& points) {
  for (const Point3& p : points) c.extents.Add(p.x, p.y);
}

// The images of the straight segment a to b appended to `points`, whose
// last point is the image of a: those inside it, then the image of b (z
// along the segment).
bool AppendSegment(const EntityContext& c, const Point3& a, const Point3& b,
                   std::vector<Point3>& points) {
  // Ends at different heights need a curve in space: z is interpolated with the same t as x and y,
  // so each inserted point gets the height of its place on the segment.
  if (a.z != b.z) {
    const SpaceCurve segment = [&](double t) {
      return Point3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    return ImageInSpace(*c.map, segment, 0.0, 1.0, 1, c.tolerance, points);
  }
  Expected<std::vector<Point2>, curves::CurveFailure> r =
      curves::ImageOfSegment(*c.map, Flat(a), Flat(b), c.tolerance);
  if (!r) return false;
  // Starts at 1 because the image of a is already the last of `points`; a result of five points
  // adds four.
  for (std::size_t k = 1; k < r->size(); ++k) points.push_back({(*r)[k].x, (*r)[k].y, a.z});
  // The limit applies to the whole path, as a leader passes the same `points` for each of its
  // segments.
  return points.size() <= curves::kMostVertices;
}

// A spline path through `vertices` (all at one z): the image of the curve
// through them, span by span, each vertex's image exact (at `own`).
bool SplinePath(const EntityContext& c, const std::vector<Point3>& vertices,
                const std::vector<Point3>& exact, std::vector<Point3>& points,
                std::vector<std::size_t>& own) {
  // Needs a nonempty `vertices`, with `exact` parallel to it. On failure `points` and `own` may be
  // left partly filled, and the caller has to clear them.
  std::vector<Point2> flat;
  for (const Point3& v : vertices) flat.push_back(Flat(v));
  // The degree is one less than the number of vertices, up to cubic: three vertices give 2, four
  // or more give 3.
  const int degree = static_cast<int>(std::min<std::size_t>(3, vertices.size() - 1));
  const std::optional<FittedSpline> f = InterpolatingSpline(flat, {}, degree);
  // The spans below are bounded by the parameter of each vertex, so a fit that does not have one
  // for every vertex cannot be used.
  if (!f || f->at.size() != vertices.size()) return false;
  const curves::CurvePoints curve = [&f](double t) { return curves::PointOf(f->spline, t); };
  const double z = vertices.front().z;
  points.push_back(exact.front());
  own.push_back(0);
  // Each span in quarters: no piece of a leader's curve turns further.
  constexpr int kPieces = 4;
  for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
    for (int q = 0; q < kPieces; ++q) {
      // A span from parameter 2 to 4 is cut into 2 to 2.5, 2.5 to 3, 3 to 3.5 and 3.5 to 4.
      const double t0 = f->at[k] + (f->at[k + 1] - f->at[k]) * q / kPieces;
      // The last piece ends on the stored parameter itself, not a computed one, so rounding cannot
      // part it from the start of the next span.
      const double t1 = q + 1 == kPieces ? f->at[k + 1]
                                         : f->at[k] + (f->at[k + 1] - f->at[k]) * (q + 1) / kPieces;
      Expected<std::vector<Point2>, curves::CurveFailure> r =
          curves::ImageOfCurve(*c.map, curve, t0, t1, c.tolerance);
      if (!r) return false;
      for (std::size_t n = 1; n < r->size(); ++n) points.push_back({(*r)[n].x, (*r)[n].y, z});
      if (points.size() > curves::kMostVertices) return false;
    }
    // The span's last point came through the fitted curve and may be off by rounding. It is
    // replaced by the directly mapped vertex, and its index recorded so that the writer can pair
    // it with the source groups.
    points.back() = exact[k + 1];
    own.push_back(points.size() - 1);
  }
  return true;
}

// Works in three steps: read the vertices, build the new path in `points` with `own` marking the
// original ones, then write. All failures are decided before the first group is written.
std::optional<EntityOutcome> Leader(const Record& in, EntityContext& c, bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  // The vertices: groups 10, 20 and (mostly) 30.
  std::vector<std::size_t> at;
  std::vector<Point3> vertices;
  std::vector<bool> inVertex(in.Size(), false);
  bool withZ = false;
  for (std::size_t i = 0; i + 1 < body; ++i) {
    // A group 10 without a 20 right after it is no vertex; it stays unmarked and is copied as it
    // stands.
    if (in.Code(i) != 10 || in.Code(i + 1) != 20) continue;
    const std::optional<double> x = in.Number(i), y = in.Number(i + 1);
    if (!x || !y) return std::nullopt;
    Point3 v{*x, *y, 0.0};
    // Marked groups are left out of the general copying below, because all vertices are written
    // together at the place of the first.
    inVertex[i] = inVertex[i + 1] = true;
    if (i + 2 < body && in.Code(i + 2) == 30) {
      v.z = in.Number(i + 2).value_or(0.0);
      inVertex[i + 2] = true;
      withZ = true;
    }
    at.push_back(i);
    vertices.push_back(v);
  }
  if (vertices.size() < 2) return std::nullopt;
  std::vector<Point3> exact;
  for (const Point3& v : vertices) {
    const std::optional<Point2> q = c.map->Apply(Flat(v));
    // A map may give an infinite or undefined number instead of failing, and such a value must not
    // reach the record.
    if (!q || !std::isfinite(q->x) || !std::isfinite(q->y)) return EntityOutcome::NoImage;
    exact.push_back({q->x, q->y, v.z});
  }
  // The new vertices, and where the leader's own are among them.
  std::vector<Point3> points;
  std::vector<std::size_t> own;
  bool flat = true;
  // SplinePath gives every point one height, so vertices at different heights rule it out.
  for (const Point3& v : vertices) flat = flat && v.z == vertices.front().z;
  // Straight segments are also the fallback for a spline path with only two vertices, with varying
  // z, or whose fit or image fails. Whatever SplinePath left behind is cleared before they are
  // built.
  if (NumberAt(in, 72, 0.0, body) != 1.0 || vertices.size() < 3 || !flat ||
      !SplinePath(c, vertices, exact, points, own)) {
    points.clear();
    own.clear();
    points.push_back(exact.front());
    own.push_back(0);
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
      if (!AppendSegment(c, vertices[k], vertices[k + 1], points)) return EntityOutcome::NoImage;
      // Neighbouring segments share this vertex, so it is set to the one image computed for it
      // above.
      points.back() = exact[k + 1];
      own.push_back(points.size() - 1);
    }
  }
  // The annotation is at the last vertex: the hook line and the offsets
  // follow the map there.
  const std::optional<Jacobian> j = c.map->JacobianAt(Flat(vertices.back()));
  if (!j) return EntityOutcome::NoImage;
  const EntityMap m(*c.map, *j, false);
  const std::string_view end = in.LineEnd();
  // Without a group 211 the hook line runs along x: its image is written
  // at the end of the leader's groups when it is another direction.
  const Point2 x = m.Direction({1.0, 0.0});
  // True means that nothing is to be added: the record has its own 211, or the image of the x axis
  // is still exactly the x axis.
  bool hook = in.Find(211) < body || (x.x == 1.0 && x.y == 0.0);
  // Runs one step past the last group, so that the hook line is still written when the body ends
  // the record and no group follows it.
  for (std::size_t i = 0; i <= in.Size(); ++i) {
    // Reached first at i equal to body, which puts the three groups after the leader's own and
    // ahead of whatever follows the body.
    if (i >= body && !hook) {
      out.Append(211, FormatNumber(x.x), end);
      out.Append(221, FormatNumber(x.y), end);
      out.Append(231, "0.0", end);
      hook = true;
    }
    if (i == in.Size()) break;
    const int code = in.Code(i);
    if (i >= body) {
      out.AppendFrom(in, i);
      continue;
    }
    if (inVertex[i]) {
      // The first vertex group writes the whole path; the groups of the later vertices are dropped
      // here, having been used already.
      if (i != at.front()) continue;
      std::size_t k = 0;
      for (std::size_t n = 0; n < points.size(); ++n) {
        // `own` ascends, so one running index is enough. With own = {0, 3, 5}, points 0, 3 and 5
        // reuse the groups of vertices 0, 1 and 2, while points 1, 2 and 4 get new groups.
        if (k < own.size() && own[k] == n) {
          out.AppendNumber(in, at[k], points[n].x);
          out.AppendNumber(in, at[k] + 1, points[n].y);
          // The map acts in the plane, so an original vertex keeps its z group untouched.
          if (at[k] + 2 < body && in.Code(at[k] + 2) == 30) out.AppendFrom(in, at[k] + 2);
          ++k;
        } else {
          out.Append(10, FormatNumber(points[n].x), end);
          out.Append(20, FormatNumber(points[n].y), end);
          // Inserted vertices carry a z as soon as any of the original ones does.
          if (withZ) out.Append(30, FormatNumber(points[n].z), end);
        }
      }
      continue;
    }
    const std::optional<double> v = in.Number(i);
    const bool pair = i + 1 < body && in.Code(i + 1) == code + 10 && in.Number(i + 1) && v;
    if (code == 76 && v) {
      // An unchanged count is copied, which keeps the way it was written in the source.
      if (*v == static_cast<double>(points.size()))
        out.AppendFrom(in, i);
      else
        out.AppendReplaced(in, i, std::to_string(points.size()));
    } else if ((code == 211 || code == 212 || code == 213) && pair) {
      const Point2 p{*v, *in.Number(i + 1)};
      // Group 211 is only a direction, whereas 212 and 213 are offsets whose length has to be
      // carried along too.
      const Point2 q = code == 211 ? m.Direction(p) : m.Vector(p);
      out.AppendNumber(in, i, q.x, *v);
      out.AppendNumber(in, i + 1, q.y, *in.Number(i + 1));
      // The partner group was written together with this one and must not be copied again.
      ++i;
    } else if ((code == 40 || code == 41) && v) {
      out.AppendNumber(in, i, *v * m.Scale(), *v);
    } else {
      out.AppendFrom(in, i);
    }
  }
  if (extents) AddExtents(c, points);
  return EntityOutcome::Done;
}

// One vertex of an MLINE as read: its groups [begin, end), its location,
// miter and each element's parameters.
struct MVertex {
  // A vertex owns every group from its 11 up to the next 11, the last vertex up to the end of the
  // body.
  std::size_t begin = 0, end = 0;
  Point3 at;
  Point2 miter{0.0, 1.0};
  // One list for each group 74 in `line` and each 75 in `fill`, in the order read; an empty list
  // stands for an element with a count of zero.
  std::vector<std::vector<double>> line, fill;
  bool withZ = false;
};

// Whether the segment that starts here may be cut. An inserted vertex is written with an offset, a
// zero start and no fill, so only such elements qualify: {0.5, 0} does, {0.5, 1} and {0.5, 0, 2}
// do not.
bool Plain(const MVertex& v) {
  for (std::size_t e = 0; e < v.line.size(); ++e) {
    if (v.line[e].size() > 2 || (v.line[e].size() == 2 && v.line[e][1] != 0.0)) return false;
    if (e < v.fill.size() && !v.fill[e].empty()) return false;
  }
  return true;
}

// An element without parameters counts as lying on the vertex itself.
double FirstOf(const std::vector<double>& params) { return params.empty() ? 0.0 : params[0]; }

// Walks the groups once, with `params` pointing at the list opened by the latest 74 or 75 and
// `left` counting the values it still expects. No result means a number that could not be read; a
// record without vertices gives an empty list, which the callers test for.
std::optional<std::vector<MVertex>> ReadMLine(const Record& in, std::size_t body) {
  std::vector<MVertex> vertices;
  std::vector<double>* params = nullptr;
  std::size_t left = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const int code = in.Code(i);
    const bool pair = i + 1 < body && in.Code(i + 1) == code + 10;
    if (code == 11) {
      if (!vertices.empty()) vertices.back().end = i;
      MVertex v;
      v.begin = i;
      const std::optional<double> x = in.Number(i), y = pair ? in.Number(i + 1) : std::nullopt;
      if (!x || !y) return std::nullopt;
      v.at = {*x, *y, 0.0};
      if (i + 2 < body && in.Code(i + 2) == 31) {
        v.at.z = in.Number(i + 2).value_or(0.0);
        v.withZ = true;
      }
      vertices.push_back(std::move(v));
      // No list is open at the start of a vertex, so a parameter ahead of its first 74 or 75 is
      // not added to the previous vertex.
      params = nullptr;
      continue;
    }
    // Groups ahead of the first vertex belong to the line as a whole; the callers handle them
    // while writing.
    if (vertices.empty()) continue;
    MVertex& v = vertices.back();
    if (code == 13 && pair) {
      const std::optional<double> x = in.Number(i), y = in.Number(i + 1);
      if (!x || !y) return std::nullopt;
      v.miter = {*x, *y};
    } else if (code == 74 || code == 75) {
      const std::optional<long long> n = in.Integer(i);
      if (!n || *n < 0) return std::nullopt;
      auto& list = code == 74 ? v.line : v.fill;
      list.emplace_back();
      // Set anew after every addition, since growing the list of lists can move the earlier ones
      // in memory.
      params = &list.back();
      left = static_cast<std::size_t>(*n);
    } else if ((code == 41 || code == 42) && params && left > 0) {
      const std::optional<double> p = in.Number(i);
      if (!p) return std::nullopt;
      params->push_back(*p);
      --left;
    }
  }
  if (!vertices.empty()) vertices.back().end = body;
  return vertices;
}

// Source lines cut together: t from 0 to 1 along each of them.
struct Track {
  Point2 a, b;
};

// The parameters inside (0, 1) at which the tracks are cut so that the
// image of each piece of every track lies within the tolerance of its
// chord (at a quarter, a half and three quarters of the piece), the
// first track on the side of the fold the map holds on; false when a
// point has no image or the pieces would be too fine.
bool CutTracks(const curves::PlaneMap& map, const std::vector<Track>& tracks, double tolerance,
               std::vector<double>& cuts) {
  // Maps the point at t on every track, in track order, so that the entries of `to` match those of
  // `tracks`.
  auto images = [&](double t, std::vector<Point2>& to) {
    to.clear();
    for (const Track& k : tracks) {
      const std::optional<Point2> q = map.Apply(Lerp(k.a, k.b, t));
      if (!q || !std::isfinite(q->x) || !std::isfinite(q->y)) return false;
      to.push_back(*q);
    }
    return true;
  };
  auto onSide = [&](double t) {
    // An orientation of 0 gives no side to compare with. Otherwise the sign of the determinant
    // must agree: with orientation -1, a determinant of -2 passes, while 2 or 0 fails.
    if (map.Orientation() == 0) return true;
    const std::optional<Jacobian> j = map.JacobianAt(Lerp(tracks[0].a, tracks[0].b, t));
    if (!j) return false;
    const double det = j->dXdx * j->dYdy - j->dXdy * j->dYdx;
    return det != 0.0 && (det > 0.0 ? 1 : -1) == map.Orientation();
  };
  // Keeps the images at both ends, so that halving a piece maps only its midpoint anew.
  struct Piece {
    double ta, tb;
    std::vector<Point2> a, b;
  };
  Piece whole{0.0, 1.0, {}, {}};
  if (!images(0.0, whole.a) || !images(1.0, whole.b) || !onSide(0.0) || !onSide(1.0)) return false;
  std::vector<Piece> todo{whole};
  std::vector<Point2> s;
  cuts.clear();
  while (!todo.empty()) {
    const Piece piece = todo.back();
    todo.pop_back();
    bool within = true;
    // All three samples are taken even after one is out of tolerance, because each must also have
    // an image on the right side.
    for (const double f : {0.25, 0.5, 0.75}) {
      const double t = piece.ta + (piece.tb - piece.ta) * f;
      if (!images(t, s) || !onSide(t)) return false;
      for (std::size_t k = 0; k < tracks.size(); ++k)
        if (curves::DistanceToChord(s[k], piece.a[k], piece.b[k]) > tolerance) within = false;
    }
    if (within) {
      // Each accepted piece adds its end, except the one ending at 1, which is the next vertex.
      // The comparison is exact because halving hands the value 1.0 down unchanged.
      if (piece.tb < 1.0) cuts.push_back(piece.tb);
      if (cuts.size() > curves::kMostVertices) return false;
      continue;
    }
    // Ends the halving where the image never comes within tolerance, as at a jump; MLine then
    // reports NoImage.
    if ((piece.tb - piece.ta) / 2.0 < curves::kSmallestStep) return false;
    const double tm = piece.ta + (piece.tb - piece.ta) / 2.0;
    Piece second{tm, piece.tb, {}, piece.b};
    if (!images(tm, second.a)) return false;
    Piece first{piece.ta, tm, piece.a, second.a};
    // The second half goes on the stack first so that the first half is taken next, which makes
    // the cuts ascend. If the whole and then its first half are halved, the cuts are 0.25 and 0.5.
    todo.push_back(std::move(second));
    todo.push_back(std::move(first));
  }
  return true;
}

// A vertex of the MLINE written: where it comes from (an original vertex,
// or a point inside the segment from `from` at t), its image, direction
// and miter, and the distances along the miter to its elements' images.
struct MOut {
  std::size_t from = 0;
  double t = 0.0;
  bool own = true;
  Point3 at;
  Point2 direction, miter;
  std::vector<double> offsets;  // each element's first parameter
};

// Builds the list `o` of vertices to write, original and inserted in path order, then fills in
// their images, miters and offsets, then their directions, which need the finished images, and
// only then writes.
std::optional<EntityOutcome> MLine(const Record& in, EntityContext& c, bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  if (!AlongZ(in, body)) return std::nullopt;
  const std::optional<std::vector<MVertex>> read = ReadMLine(in, body);
  if (!read || read->size() < 2) return std::nullopt;
  const std::vector<MVertex>& v = *read;
  const std::size_t n = v.size();
  // Bit 2 of group 71 closes the line: 3 & 2 is 2, so a value of 3 is closed. Three vertices then
  // have three segments instead of two.
  const bool closed = (static_cast<long long>(NumberAt(in, 71, 0.0, body)) & 2) != 0;
  const std::size_t segments = closed ? n : n - 1;
  const std::size_t elements = v.front().line.size();
  // Elements are paired by index from one vertex to the next, so every vertex must have the same
  // number.
  for (const MVertex& w : v)
    if (w.line.size() != elements) return std::nullopt;
  // Each element's point at a vertex: along its miter by its first
  // parameter.
  auto element = [&](std::size_t k, std::size_t e) {
    // A vertex at (10, 5) with miter (0, 1) and first parameter 2 puts the element's point at (10,
    // 7).
    const double p = FirstOf(v[k].line[e]);
    return Point2{v[k].at.x + v[k].miter.x * p, v[k].at.y + v[k].miter.y * p};
  };
  const double tolerance = 0.75 * c.tolerance;  // the rest for the miters' lines
  std::vector<MOut> o;
  std::vector<double> along(n, 1.0);  // the scale along each segment
  for (std::size_t k = 0; k < n; ++k) {
    MOut first;
    first.from = k;
    o.push_back(first);
    // The last vertex of an open line starts no segment.
    if (k >= segments) break;
    const std::size_t next = (k + 1) % n;
    // The line through the vertices comes first because CutTracks checks the side of the fold on
    // the first track alone. All tracks share the cuts, so an inserted vertex has a point on each
    // element at the same t.
    std::vector<Track> tracks{{Flat(v[k].at), Flat(v[next].at)}};
    for (std::size_t e = 0; e < elements; ++e) tracks.push_back({element(k, e), element(next, e)});
    std::vector<double> cuts;
    // The breaks of a segment are stored at its starting vertex, so only that one is tested. A
    // segment that is not plain leaves `cuts` empty.
    if (Plain(v[k]) && !CutTracks(*c.map, tracks, tolerance, cuts)) return EntityOutcome::NoImage;
    for (const double t : cuts) {
      MOut inside;
      inside.from = k;
      inside.t = t;
      inside.own = false;
      o.push_back(inside);
    }
  }
  // Images: each vertex's location, and its elements' points.
  std::vector<Point2> images;
  for (MOut& w : o) {
    // For the last vertex of an open line this wraps to the first, harmlessly: its t is 0, so each
    // interpolation yields the vertex's own value.
    const std::size_t k = w.from, next = (k + 1) % n;
    const Point2 at = Lerp(Flat(v[k].at), Flat(v[next].at), w.t);
    const std::optional<Point2> q = c.map->Apply(at);
    if (!q || !std::isfinite(q->x) || !std::isfinite(q->y)) return EntityOutcome::NoImage;
    w.at = {q->x, q->y, v[k].at.z + (v[next].at.z - v[k].at.z) * w.t};
    // The element whose point lies farthest from the line gives the miter.
    std::size_t far = elements;
    // Stays 0 when all elements lie on the vertex. `far` then keeps the value `elements`, and the
    // miter is taken from the Jacobian instead.
    double farthest = 0.0;
    Point2 miter = Lerp(v[k].miter, v[next].miter, w.t);
    images.clear();
    for (std::size_t e = 0; e < elements; ++e) {
      const Point2 p = Lerp(element(k, e), element(next, e), w.t);
      const std::optional<Point2> image = c.map->Apply(p);
      if (!image) return EntityOutcome::NoImage;
      images.push_back(*image);
      const double d = Norm(Minus(p, at));
      if (d > farthest) {
        farthest = d;
        far = e;
      }
    }
    if (far < elements) {
      const Point2 away = Minus(Lerp(element(k, far), element(next, far), w.t), at);
      // Keeps the miter pointing to its original side. With offsets 0.5 and -1 the second element
      // is farthest but lies against the miter, so the unit vector toward its image is turned
      // round and its offset stays negative.
      const double sign = Dot(away, miter) < 0.0 ? -1.0 : 1.0;
      const Point2 u = Unit(Minus(images[far], *q));
      w.miter = {u.x * sign, u.y * sign};
    } else {
      const std::optional<Jacobian> jac = c.map->JacobianAt(at);
      if (!jac) return EntityOutcome::NoImage;
      w.miter = Unit(EntityMap(*c.map, *jac, false).Vector(miter));
    }
    for (std::size_t e = 0; e < elements; ++e)
      w.offsets.push_back(Dot(Minus(images[e], *q), w.miter));
  }
  // Directions: along each piece of the image, the last one's at the end
  // of an open line.
  for (std::size_t j = 0; j < o.size(); ++j) {
    // There are at least two vertices here, so the last one of an open line has a predecessor to
    // take its direction from; in a closed line it points to the first.
    const bool last = j + 1 == o.size();
    if (last && !closed)
      o[j].direction = Unit(Minus(Flat(o[j].at), Flat(o[j - 1].at)));
    else
      o[j].direction = Unit(Minus(Flat(o[last ? 0 : j + 1].at), Flat(o[j].at)));
  }
  // The lengths along a segment that is not cut (its breaks) scale as the
  // image of the segment.
  for (std::size_t k = 0; k < n; ++k) {
    // The last vertex of an open line has no segment of its own and takes the scale of the one
    // before it.
    const std::size_t a = k < segments ? k : k - 1, b = (a + 1) % n;
    const double before = Norm(Minus(Flat(v[b].at), Flat(v[a].at)));
    const std::optional<Point2> qa = c.map->Apply(Flat(v[a].at)), qb = c.map->Apply(Flat(v[b].at));
    // A segment of length zero keeps the scale 1 and avoids the division.
    if (before > 0.0 && qa && qb) along[k] = Norm(Minus(*qb, *qa)) / before;
  }
  const std::optional<Jacobian> j0 = c.map->JacobianAt(Flat(v.front().at));
  if (!j0) return EntityOutcome::NoImage;
  const double scale = EntityMap(*c.map, *j0, false).Scale();

  const std::string_view end = in.LineEnd();
  // Its own groups up to the first vertex.
  for (std::size_t i = 0; i < v.front().begin; ++i) {
    const int code = in.Code(i);
    const std::optional<double> x = in.Number(i);
    if (code == 72 && x) {
      if (*x == static_cast<double>(o.size()))
        out.AppendFrom(in, i);
      else
        out.AppendReplaced(in, i, std::to_string(o.size()));
    } else if (code == 10 && x && i + 1 < body && in.Code(i + 1) == 20 && in.Number(i + 1)) {
      const std::optional<Point2> q = c.map->Apply({*x, *in.Number(i + 1)});
      if (!q) return EntityOutcome::NoImage;
      out.AppendNumber(in, i, q->x, *x);
      out.AppendNumber(in, i + 1, q->y, *in.Number(i + 1));
      ++i;
    } else if (code == 40 && x) {
      out.AppendNumber(in, i, *x * scale, *x);
    } else {
      out.AppendFrom(in, i);
    }
  }
  for (const MOut& w : o) {
    // An inserted vertex has no source groups, so its groups are written out in full, with z
    // groups only if the vertex starting the segment has one.
    if (!w.own) {
      const MVertex& s = v[w.from];
      out.Append(11, FormatNumber(w.at.x), end);
      out.Append(21, FormatNumber(w.at.y), end);
      if (s.withZ) out.Append(31, FormatNumber(w.at.z), end);
      out.Append(12, FormatNumber(w.direction.x), end);
      out.Append(22, FormatNumber(w.direction.y), end);
      if (s.withZ) out.Append(32, "0.0", end);
      out.Append(13, FormatNumber(w.miter.x), end);
      out.Append(23, FormatNumber(w.miter.y), end);
      if (s.withZ) out.Append(33, "0.0", end);
      for (std::size_t e = 0; e < elements; ++e) {
        // An element with offset 0.5 is written as 74 = 2, 41 = 0.5, 41 = 0.0, 75 = 0. One without
        // parameters at the starting vertex stays without them.
        const bool any = !s.line[e].empty();
        out.Append(74, any ? "2" : "0", end);
        if (any) {
          out.Append(41, FormatNumber(w.offsets[e]), end);
          out.Append(41, "0.0", end);
        }
        out.Append(75, "0", end);
      }
      continue;
    }
    const MVertex& s = v[w.from];
    // `e` is the element being written; `firstParam` is true from its 74 until its first 41, the
    // one value that is an offset and not a length along the line.
    std::size_t e = 0;
    bool firstParam = false;
    for (std::size_t i = s.begin; i < s.end; ++i) {
      const int code = in.Code(i);
      const bool pair =
          i + 1 < s.end && in.Code(i + 1) == code + 10 && in.Number(i) && in.Number(i + 1);
      const std::optional<double> x = in.Number(i);
      if ((code == 11 || code == 12 || code == 13) && pair) {
        const Point2 q = code == 11 ? Flat(w.at) : code == 12 ? w.direction : w.miter;
        out.AppendNumber(in, i, q.x, *x);
        out.AppendNumber(in, i + 1, q.y, *in.Number(i + 1));
        ++i;
      } else if (code == 74) {
        firstParam = true;
        out.AppendFrom(in, i);
      } else if (code == 41 && x) {
        if (firstParam && e < elements) {
          out.AppendNumber(in, i, w.offsets[e], *x);
          ++e;
        } else {
          out.AppendNumber(in, i, *x * along[w.from], *x);
        }
        firstParam = false;
      } else if (code == 42 && x) {
        out.AppendNumber(in, i, *x * along[w.from], *x);
      } else {
        // Without this step the next element would be given this one's offset.
        if (code == 75 && firstParam) ++e;  // an element without parameters
        if (code == 75) firstParam = false;
        out.AppendFrom(in, i);
      }
    }
  }
  for (std::size_t i = v.back().end; i < in.Size(); ++i) out.AppendFrom(in, i);
  if (extents) {
    std::vector<Point3> points;
    // Only the vertices are counted in the box, not the elements' points.
    for (const MOut& w : o) points.push_back(w.at);
    AddExtents(c, points);
  }
  return EntityOutcome::Done;
}

}  // namespace

bool BentSegmentInterior(const EntityContext& c, const Point3& a, const Point3& b,
                         std::vector<Point3>& inside) {
  const std::optional<Point2> q = c.map->Apply(Flat(a));
  if (!q) return false;
  // AppendSegment expects the image of a to be there already. Both ends are stripped afterwards,
  // so a segment that needs no extra points gives an empty list; on failure `inside` is left as it
  // was.
  std::vector<Point3> points{{q->x, q->y, a.z}};
  if (!AppendSegment(c, a, b, points)) return false;
  inside.assign(points.begin() + 1, points.end() - 1);
  return true;
}

// Keeps the number of vertices, since straight lines stay straight, and can therefore rewrite the
// numbers in place.
std::optional<EntityOutcome> AffineMLine(const Record& in, const EntityMap& m, EntityContext& c,
                                         bool extents, Record& out) {
  if (c.map->Class() != MapClass::Affine || m.Conformal() || in.Type() != "MLINE")
    return std::nullopt;
  const std::size_t body = in.BodyEnd();
  if (!AlongZ(in, body)) return std::nullopt;
  const std::optional<std::vector<MVertex>> read = ReadMLine(in, body);
  if (!read || read->empty()) return std::nullopt;
  // A point and its image counted in the drawing's box.
  auto point = [&](std::size_t i, Point2 p) {
    const std::optional<Point2> q = m.Apply(p);
    if (!q) return false;
    out.AppendNumber(in, i, q->x, p.x);
    out.AppendNumber(in, i + 1, q->y, p.y);
    if (extents) c.extents.Add(q->x, q->y);
    return true;
  };
  auto pairAt = [&](std::size_t i, std::size_t end) -> std::optional<Point2> {
    // The bound `end` keeps a pair from reaching into the next vertex.
    if (i + 1 >= end || in.Code(i + 1) != in.Code(i) + 10) return std::nullopt;
    const std::optional<double> x = in.Number(i), y = in.Number(i + 1);
    if (!x || !y) return std::nullopt;
    return Point2{*x, *y};
  };
  const std::size_t first = read->front().begin;
  for (std::size_t i = 0; i < first; ++i) {
    const int code = in.Code(i);
    const std::optional<Point2> p = code == 10 ? pairAt(i, first) : std::nullopt;
    const std::optional<double> x = code == 40 ? in.Number(i) : std::nullopt;
    if (p) {
      if (!point(i, *p)) return EntityOutcome::NoImage;
      ++i;
    } else if (x) {
      out.AppendNumber(in, i, *x * m.Scale(), *x);
    } else {
      out.AppendFrom(in, i);
    }
  }
  for (const MVertex& v : *read) {
    // The scales along the segment's direction and along the miter: the
    // image of an element's point at t along the miter is t |A miter|
    // along the image's direction from the vertex's image.
    Point2 direction{1.0, 0.0};
    // Looked up ahead of the writing pass because the scale has to be known before any parameter
    // is written; without a readable 12 the x axis is used.
    for (std::size_t i = v.begin; i < v.end; ++i)
      if (in.Code(i) == 12)
        if (const std::optional<Point2> d = pairAt(i, v.end)) direction = *d;
    const double length = Norm(direction);
    // Under a map that scales x by 2 and y by 3, direction (1, 0) gives 2 here and miter (0, 1)
    // gives 3 across: an offset of 0.5 becomes 1.5, a length of 4 becomes 8.
    const double along = length > 0.0 ? Norm(m.Vector(direction)) / length : 1.0;
    const double across = Norm(m.Vector(v.miter));
    bool firstParam = false;
    for (std::size_t i = v.begin; i < v.end; ++i) {
      const int code = in.Code(i);
      const std::optional<Point2> p =
          code == 11 || code == 12 || code == 13 ? pairAt(i, v.end) : std::nullopt;
      const std::optional<double> x = code == 41 || code == 42 ? in.Number(i) : std::nullopt;
      if (p && code == 11) {
        if (!point(i, *p)) return EntityOutcome::NoImage;
        ++i;
      } else if (p) {
        // Directions and miters are written with unit length, their stretch having gone into the
        // parameters; a zero vector is kept as it is.
        const Point2 q = Norm(*p) > 0.0 ? Unit(m.Vector(*p)) : *p;
        out.AppendNumber(in, i, q.x, p->x);
        out.AppendNumber(in, i + 1, q.y, p->y);
        ++i;
      } else if (x) {
        // An element's first parameter lies along the miter, the others
        // along the element, as does the fill's.
        const bool offset = code == 41 && firstParam;
        out.AppendNumber(in, i, *x * (offset ? across : along), *x);
        firstParam = false;
      } else {
        // Only a parameter that directly follows the 74 counts as the offset; any other group in
        // between clears the mark.
        firstParam = code == 74;
        out.AppendFrom(in, i);
      }
    }
  }
  for (std::size_t i = read->back().end; i < in.Size(); ++i) out.AppendFrom(in, i);
  return EntityOutcome::Done;
}

void AppendLeaderHook(const Record& in, const EntityMap& m, Record& out) {
  // Appends at the current end of `out`, so the call belongs where the leader's own groups end. A
  // record with its own 211 is left alone.
  if (in.Find(211) < in.BodyEnd()) return;
  const Point2 x = m.Direction({1.0, 0.0});
  if (x.x == 1.0 && x.y == 0.0) return;
  const std::string_view end = in.LineEnd();
  out.Append(211, FormatNumber(x.x), end);
  out.Append(221, FormatNumber(x.y), end);
  out.Append(231, "0.0", end);
}

std::optional<EntityOutcome> BentLeader(const Record& in, EntityContext& c, bool extents,
                                        Record& out) {
  // Affine maps are turned away here, as they do not bend straight lines and no vertices need to
  // be inserted.
  if (c.map->Class() != MapClass::General) return std::nullopt;
  const std::string_view type = in.Type();
  if (type == "LEADER") return Leader(in, c, extents, out);
  if (type == "MLINE") return MLine(in, c, extents, out);
  return std::nullopt;
}

}  // namespace coordconv::drawing
