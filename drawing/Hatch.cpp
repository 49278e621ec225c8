#include "drawing/Hatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "curves/Curves.h"
#include "drawing/Bent.h"
#include "drawing/GroupValues.h"
#include "drawing/SplineFit.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The counter-clockwise span of an arc edge from its stored angles: a
// clockwise edge stores the complements of the angles it runs between.
void SpanOf(bool counterClockwise, double a50, double a51, double& start, double& end) {
  start = counterClockwise ? a50 : 360.0 - a51;
  end = counterClockwise ? a51 : 360.0 - a50;
}

// A circular (72 = 2: centre, radius, angles, sense) or elliptic edge (72 =
// 3: centre, major axis, ratio, angles, sense) at `i` under a map that is
// not conformal, written as the elliptic edge of its image, running from
// the image of its start to the image of its end as its loop runs (a map
// that mirrors turns a counter-clockwise edge clockwise). Returns the
// groups after the 72 it stands for; 0 when they are not in that order.
std::size_t EllipticEdge(const Record& in, std::size_t i, const EntityMap& m, Record& out) {
  const bool circular = in.Integer(i) == 2;
  const int codes[2][6] = {{10, 20, 40, 50, 51, 73}, {10, 20, 11, 21, 40, 50}};
  if (i + 6 >= in.Size()) return 0;
  for (int k = 0; k < 6; ++k)
    if (in.Code(i + 1 + static_cast<std::size_t>(k)) != codes[circular ? 0 : 1][k]) return 0;
  if (!circular && (i + 8 >= in.Size() || in.Code(i + 7) != 51 || in.Code(i + 8) != 73)) return 0;
  auto at = [&](std::size_t k) { return in.Number(i + k).value_or(0.0); };
  Ellipse e;
  e.centre = {at(1), at(2)};
  const std::size_t angles = circular ? 4 : 6;
  const bool forward = at(angles + 2) != 0.0;
  if (circular) {
    e.major = {at(3), 0.0};
  } else {
    e.major = {at(3), at(4)};
    e.ratio = at(5);
  }
  double start = 0.0, finish = 0.0;
  SpanOf(forward, at(angles), at(angles + 1), start, finish);
  e.start = start * kDegree;
  e.end = finish * kDegree;
  while (e.end <= e.start) e.end += 2.0 * std::numbers::pi;
  const std::optional<Point2> centre = m.Apply(e.centre);
  if (!centre) return 0;
  // Counter-clockwise from f.start to f.end; a mirror's image runs from
  // the image of the edge's end.
  const Ellipse f = LinearImageOfEllipse(e, m.Linear(), *centre);
  const bool counterClockwise = forward != m.Mirrors();
  const std::string_view end = in.LineEnd();
  out.AppendReplaced(in, i, "3");
  out.Append(10, FormatNumber(f.centre.x), end);
  out.Append(20, FormatNumber(f.centre.y), end);
  out.Append(11, FormatNumber(f.major.x), end);
  out.Append(21, FormatNumber(f.major.y), end);
  out.Append(40, FormatNumber(f.ratio), end);
  out.Append(50, FormatNumber(counterClockwise ? f.start / kDegree : 360.0 - f.end / kDegree), end);
  out.Append(51, FormatNumber(counterClockwise ? f.end / kDegree : 360.0 - f.start / kDegree), end);
  out.Append(73, counterClockwise ? "1" : "0", end);
  return circular ? 6 : 8;
}

}  // namespace

namespace {

// The groups of a HATCH from `from` on: the whole of it, or (`from` > 0)
// what follows its boundary paths.
EntityOutcome HatchGroups(const Record& in, std::size_t from, const EntityMap& m, EntityContext& c,
                          bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  bool hatch = from > 0;      // past "100 AcDbHatch"
  bool elevation = from > 0;  // its first point, the elevation (0, 0, z), seen
  bool polylinePath = false;  // the boundary path is a polyline
  bool pattern = from > 0;    // past the boundaries (the hatch style, 75)
  int edge = 0;               // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  double lineAngle = 0.0;     // of the pattern line being read
  double arcShift = 0.0;      // what the start of the arc edge being read moved by
  double arcStart = 0.0;      // and where it was
  for (std::size_t i = from; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (i >= body || code == 0 || code == 102 || code == 330 || code == 5) {
      out.AppendFrom(in, i);
      continue;
    }
    if (code == 100) hatch = hatch || in.Value(i) == "AcDbHatch";
    const std::optional<double> v = in.Number(i);
    if (!hatch || !v) {
      out.AppendFrom(in, i);
      continue;
    }
    // The pairs of a point or a vector: x here, y next.
    auto pairOf = [&](int yCode, bool point) -> bool {
      if (i + 1 >= body || in.Code(i + 1) != yCode) return false;
      const Point2 p{*v, in.Number(i + 1).value_or(0.0)};
      Point2 q;
      if (point) {
        const std::optional<Point2> image = m.Apply(p);
        if (!image) return false;
        q = *image;
        if (extents && !pattern) c.extents.Add(m.Flipped() ? -q.x : q.x, q.y);
      } else {
        q = m.Vector(p);
      }
      out.AppendNumber(in, i, q.x);
      out.AppendNumber(in, i + 1, q.y);
      ++i;
      return true;
    };
    bool done = true;
    switch (code) {
      case 92:
        polylinePath = WholeOf(*v) & 2;
        edge = 0;
        out.AppendFrom(in, i);
        break;
      case 72:
        if (!polylinePath) edge = SmallWholeOf(*v);
        if (!m.Conformal() && !polylinePath && (edge == 2 || edge == 3)) {
          // An arc's image is an elliptic arc, exactly.
          const std::size_t used = EllipticEdge(in, i, m, out);
          if (used == 0) return EntityOutcome::NotTransformed;
          i += used;
          break;
        }
        out.AppendFrom(in, i);
        break;
      case 75:
        pattern = true;
        out.AppendFrom(in, i);
        break;
      case 10:
        if (!elevation) {
          elevation = true;
          out.AppendFrom(in, i);
        } else {
          done = pairOf(20, true);
        }
        break;
      case 11:
        done = pairOf(21, edge != 3);
        break;
      case 12:
      case 13:
        done = pairOf(code + 10, false);
        break;
      case 43:
        done = pairOf(44, true);
        break;
      case 45:
        done = pairOf(46, false);
        break;
      case 40:
        if (!pattern && edge == 2)
          out.AppendNumber(in, i, *v * m.Scale());
        else
          out.AppendFrom(in, i);
        break;
      case 42:
        if (pattern || !polylinePath) {
          out.AppendFrom(in, i);
        } else if (*v != 0.0 && !m.Conformal()) {
          return EntityOutcome::NotTransformed;
        } else {
          out.AppendNumber(in, i, m.Mirrors() ? -*v : *v);
        }
        break;
      case 50:
        if (edge == 2) {
          // A clockwise arc stores the complements of its angles; its
          // image turns the other way under a mirror.
          const std::size_t sense = in.Find(73, i);
          const bool forward = sense >= body || in.Number(sense).value_or(1.0) != 0.0;
          const double turned = m.AngleDegrees(forward ? *v : 360.0 - *v);
          const double start = forward != m.Mirrors() ? turned : NormalDegrees(360.0 - turned);
          arcShift = start - *v;
          arcStart = *v;
          out.AppendNumber(in, i, start);
        } else if (edge == 3 && m.Mirrors()) {
          out.AppendNumber(in, i, -*v);
        } else {
          out.AppendFrom(in, i);
        }
        break;
      case 51:
        if (edge == 2)  // the same span from the new start
          out.AppendNumber(
              in, i,
              std::abs(*v - arcStart) >= 360.0 ? *v + arcShift : NormalDegrees(*v + arcShift));
        else if (edge == 3 && m.Mirrors())
          out.AppendNumber(in, i, -*v);
        else
          out.AppendFrom(in, i);
        break;
      case 73:
        // An arc's sense turns with a mirror.
        if (!pattern && (edge == 2 || edge == 3) && m.Mirrors())
          out.AppendReplaced(in, i, *v != 0.0 ? "0" : "1");
        else
          out.AppendFrom(in, i);
        break;
      case 52:
        out.AppendNumber(in, i, m.AngleDegrees(*v));
        break;
      case 53:
        lineAngle = *v;
        out.AppendNumber(in, i, m.AngleDegrees(*v));
        break;
      case 41:
        out.AppendNumber(in, i, *v * m.Scale());
        break;
      case 49: {
        const double a = lineAngle * kDegree;
        const Point2 d = m.Vector({std::cos(a), std::sin(a)});
        out.AppendNumber(in, i, *v * std::hypot(d.x, d.y));
        break;
      }
      case 460:  // the gradient's angle, radians
        out.AppendNumber(in, i, m.AngleDegrees(*v / kDegree) * kDegree);
        break;
      default:
        out.AppendFrom(in, i);
    }
    if (!done) return EntityOutcome::NoImage;
  }
  return EntityOutcome::Done;
}

// A spline edge from `i` (its degree, group 94) on, as the polyline of its
// image: through its control points, or when it has none through the
// curve its fit points define. The number of its groups; 0 when they are
// not in order or it has no image.
std::size_t SplineEdge(const Record& in, std::size_t i, const EntityContext& c, bool flipped,
                       std::vector<Point2>& images) {
  const std::size_t from = i;
  auto at = [&](std::size_t k) { return k < in.Size() ? in.Number(k).value_or(0.0) : 0.0; };
  auto expect = [&](std::size_t k, int code) { return k < in.Size() && in.Code(k) == code; };
  if (!expect(i, 94) || !expect(i + 1, 73) || !expect(i + 2, 74) || !expect(i + 3, 95) ||
      !expect(i + 4, 96))
    return 0;
  curves::Spline s;
  s.degree = SmallWholeOf(at(i));
  const bool rational = at(i + 1) != 0.0;
  const long long knots = WholeOf(at(i + 3));
  const long long control = WholeOf(at(i + 4));
  i += 5;
  for (long long k = 0; k < knots; ++k, ++i) {
    if (!expect(i, 40)) return 0;
    s.knots.push_back(at(i));
  }
  for (long long k = 0; k < control; ++k) {
    if (!expect(i, 10) || !expect(i + 1, 20)) return 0;
    s.control.push_back({at(i), at(i + 1)});
    i += 2;
    if (expect(i, 42)) {
      if (rational) s.weights.push_back(at(i));
      ++i;
    }
  }
  std::vector<Point2> fit;
  if (expect(i, 97)) {
    const long long n = WholeOf(at(i));
    ++i;
    for (long long k = 0; k < n; ++k) {
      if (!expect(i, 11) || !expect(i + 1, 21)) return 0;
      fit.push_back({at(i), at(i + 1)});
      i += 2;
    }
    for (const int code : {12, 13})
      if (expect(i, code) && expect(i + 1, code + 10)) i += 2;
  }
  std::vector<double> through;
  if (s.control.empty()) {
    std::optional<FittedSpline> f = InterpolatingSpline(fit, {}, s.degree);
    if (!f) return 0;
    s = std::move(f->spline);
    through = std::move(f->at);
  }
  if (!BentSpline(c, flipped, s, through, images)) return 0;
  return i - from;
}

// The boundary paths of a HATCH under a map that bends lines, each written
// as a polyline path through the images of its vertices and of points of
// its edges, within the tolerance; `i` at the first path, left past the
// last; arcs run as their loop does, whichever way they turn. False when a
// path holds what is not drawn so or has no image.
bool BentPaths(const Record& in, std::size_t& i, long long paths, bool flipped, EntityContext& c,
               bool extents, Record& out) {
  const std::string_view end = in.LineEnd();
  const EntityMap m(*c.map, c.linear, flipped);
  auto at = [&](std::size_t k) { return k < in.Size() ? in.Number(k).value_or(0.0) : 0.0; };
  auto expect = [&](std::size_t k, int code) { return k < in.Size() && in.Code(k) == code; };
  for (long long path = 0; path < paths; ++path) {
    if (!expect(i, 92)) return false;
    const long long flags = static_cast<long long>(at(i));
    ++i;
    std::vector<Point2> points;
    auto add = [&](const std::vector<Point2>& piece) {
      for (std::size_t k = 0; k < piece.size(); ++k)
        if (k > 0 || points.empty()) points.push_back(piece[k]);
    };
    if (flags & 2) {
      if (!expect(i, 72) || !expect(i + 1, 73) || !expect(i + 2, 93)) return false;
      const bool bulges = at(i) != 0.0;
      const long long n = static_cast<long long>(at(i + 2));
      i += 3;
      std::vector<std::pair<Point2, double>> vertices;
      for (long long k = 0; k < n; ++k) {
        if (!expect(i, 10) || !expect(i + 1, 20)) return false;
        Point2 p{at(i), at(i + 1)};
        i += 2;
        double bulge = 0.0;
        if (bulges && expect(i, 42)) bulge = at(i++);
        vertices.emplace_back(p, bulge);
      }
      for (std::size_t k = 0; k < vertices.size(); ++k) {
        const auto& [a, bulge] = vertices[k];
        const Point2 b = vertices[(k + 1) % vertices.size()].first;
        const std::optional<Point2> qa = m.Apply(a), qb = m.Apply(b);
        std::vector<Point2> inside;
        if (!qa || !qb || !BentInterior(c, flipped, a, b, bulge, inside)) return false;
        std::vector<Point2> piece{*qa};
        piece.insert(piece.end(), inside.begin(), inside.end());
        piece.push_back(*qb);
        add(piece);
      }
    } else {
      if (!expect(i, 93)) return false;
      const long long n = WholeOf(at(i));
      ++i;
      for (long long k = 0; k < n; ++k) {
        if (!expect(i, 72)) return false;
        const int type = static_cast<int>(at(i));
        std::vector<Point2> piece;
        if (type == 1 && expect(i + 1, 10) && expect(i + 3, 11)) {
          const Point2 a{at(i + 1), at(i + 2)}, b{at(i + 3), at(i + 4)};
          const std::optional<Point2> qa = m.Apply(a), qb = m.Apply(b);
          std::vector<Point2> inside;
          if (!qa || !qb || !BentInterior(c, flipped, a, b, 0.0, inside)) return false;
          piece.push_back(*qa);
          piece.insert(piece.end(), inside.begin(), inside.end());
          piece.push_back(*qb);
          i += 5;
        } else if ((type == 2 && expect(i + 1, 10) && expect(i + 3, 40) && expect(i + 6, 73)) ||
                   (type == 3 && expect(i + 1, 10) && expect(i + 3, 11) && expect(i + 5, 40) &&
                    expect(i + 8, 73))) {
          // Drawn counter-clockwise over its span, then turned to run as
          // its loop does.
          const bool circular = type == 2;
          const std::size_t angles = i + (circular ? 4 : 6);
          const bool forward = at(angles + 2) != 0.0;
          double start = 0.0, finish = 0.0;
          SpanOf(forward, at(angles), at(angles + 1), start, finish);
          curves::EllipseArc arc{{at(i + 1), at(i + 2)},
                                 {at(i + 3), circular ? 0.0 : at(i + 4)},
                                 circular ? 1.0 : at(i + 5),
                                 start * kDegree,
                                 finish * kDegree};
          while (arc.end <= arc.start) arc.end += 2.0 * std::numbers::pi;
          if (!BentArc(c, flipped, arc, piece)) return false;
          if (!forward) std::reverse(piece.begin(), piece.end());
          i += circular ? 7 : 9;
        } else if (type == 4) {
          const std::size_t used = SplineEdge(in, i + 1, c, flipped, piece);
          if (used == 0) return false;
          i += 1 + used;
        } else {
          return false;
        }
        add(piece);
      }
    }
    if (points.size() > 1 && points.front().x == points.back().x &&
        points.front().y == points.back().y)
      points.pop_back();
    out.Append(92, std::to_string(flags | 2), end);
    out.Append(72, "0", end);
    out.Append(73, "1", end);
    out.Append(93, std::to_string(points.size()), end);
    for (const Point2& p : points) {
      out.Append(10, FormatNumber(p.x), end);
      out.Append(20, FormatNumber(p.y), end);
      if (extents) c.extents.Add(flipped ? -p.x : p.x, p.y);
    }
    // The boundary's source objects, as they were.
    if (!expect(i, 97)) return false;
    const long long sources = static_cast<long long>(at(i));
    out.AppendFrom(in, i++);
    for (long long k = 0; k < sources && expect(i, 330); ++k) out.AppendFrom(in, i++);
  }
  return true;
}

}  // namespace

EntityOutcome TransformHatch(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                             Record& out) {
  if (c.map->Class() != MapClass::General) {
    Record exact;
    const EntityOutcome r = HatchGroups(in, 0, m, c, extents, exact);
    if (r != EntityOutcome::NotTransformed || m.Conformal()) {
      for (std::size_t i = 0; i < exact.Size(); ++i) out.AppendFrom(exact, i);
      return r;
    }
    // What the affine image cannot hold exactly (a bulge): its boundaries
    // as polylines within the tolerance.
  }
  // Under a map that bends lines: the groups up to the number of paths as
  // they are, the paths bent, the rest by the map's Jacobian at the
  // hatch's first point.
  const std::size_t body = in.BodyEnd();
  std::size_t hatch = body;
  for (std::size_t i = 0; i < body; ++i)
    if (in.Code(i) == 100 && in.Value(i) == "AcDbHatch") hatch = i;
  const std::size_t count = in.Find(91, hatch);
  if (hatch >= body || count >= body) return EntityOutcome::NotTransformed;
  for (std::size_t i = 0; i <= count; ++i) out.AppendFrom(in, i);
  std::size_t i = count + 1;
  if (!BentPaths(in, i, in.Integer(count).value_or(0), m.Flipped(), c, extents, out))
    return EntityOutcome::NotTransformed;
  return HatchGroups(in, i, m, c, extents, out);
}

}  // namespace coordconv::drawing
