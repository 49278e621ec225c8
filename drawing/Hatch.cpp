#include "drawing/Hatch.h"

#include <cmath>
#include <numbers>

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

std::size_t BodyEnd(const Record& r) {
  for (std::size_t i = 0; i < r.Size(); ++i)
    if (r.Code(i) >= 1000) return i;
  return r.Size();
}

// A circular (72 = 2: centre, radius, angles, sense) or elliptic edge (72 =
// 3: centre, major axis, ratio, angles, sense) at `i` under a map that is
// not conformal, written as the elliptic edge of its image; false when its
// groups are not in that order or it runs clockwise. Returns the groups
// after the 72 it stands for; 0 when it cannot.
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
  if (circular) {
    e.major = {at(3), 0.0};
    e.start = at(4) * kDegree;
    e.end = at(5) * kDegree;
    if (at(6) == 0.0) return 0;
  } else {
    e.major = {at(3), at(4)};
    e.ratio = at(5);
    e.start = at(6) * kDegree;
    e.end = at(7) * kDegree;
    if (at(8) == 0.0) return 0;
  }
  while (e.end <= e.start) e.end += 2.0 * std::numbers::pi;
  const std::optional<Point2> centre = m.Apply(e.centre);
  if (!centre) return 0;
  const Ellipse f = LinearImageOfEllipse(e, m.Linear(), *centre);
  const std::string_view end = in.LineEnd();
  out.AppendReplaced(in, i, "3");
  out.Append(10, FormatNumber(f.centre.x), end);
  out.Append(20, FormatNumber(f.centre.y), end);
  out.Append(11, FormatNumber(f.major.x), end);
  out.Append(21, FormatNumber(f.major.y), end);
  out.Append(40, FormatNumber(f.ratio), end);
  out.Append(50, FormatNumber(f.start / kDegree), end);
  out.Append(51, FormatNumber(f.end / kDegree), end);
  out.Append(73, "1", end);
  return circular ? 6 : 8;
}

}  // namespace

EntityOutcome TransformHatch(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                             Record& out) {
  const std::size_t body = BodyEnd(in);
  bool hatch = false;         // past "100 AcDbHatch"
  bool elevation = false;     // its first point, the elevation (0, 0, z), seen
  bool polylinePath = false;  // the boundary path is a polyline
  bool pattern = false;       // past the boundaries (the hatch style, 75)
  int edge = 0;               // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  double lineAngle = 0.0;     // of the pattern line being read
  for (std::size_t i = 0; i < in.Size(); ++i) {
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
        polylinePath = static_cast<long long>(*v) & 2;
        edge = 0;
        out.AppendFrom(in, i);
        break;
      case 72:
        if (!polylinePath) edge = static_cast<int>(*v);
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
      case 51:
        if (edge == 2)
          out.AppendNumber(in, i, m.AngleDegrees(*v));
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

}  // namespace coordconv::drawing
