#include "drawing/MLeader.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/Leaders.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Where a group lies: the groups of one code mean different things in the
// entity's own part, its context data, a leader and a leader's line.
enum class Scope { Outer, Context, Leader, Line };

double Norm(Point2 v) { return std::hypot(v.x, v.y); }

// The scales of the map along a unit direction and across it (the latter
// negative when the map mirrors).
struct AxisScales {
  double along = 1.0, across = 1.0;
};

AxisScales ScalesAlong(const EntityMap& m, Point2 u) {
  const Jacobian& j = m.Linear();
  const double det = j.dXdx * j.dYdy - j.dXdy * j.dYdx;
  const double n = Norm(u);
  if (n == 0.0) return {m.Scale(), m.Mirrors() ? -m.Scale() : m.Scale()};
  const double along = Norm(m.Vector({u.x / n, u.y / n}));
  if (along == 0.0) return {m.Scale(), m.Scale()};
  return {along, det / along};
}

// What the groups written depend on, read before anything is written: the
// text's direction, the block's rotation, the first leader's landing, the
// kind of leader lines (170: 0 none, 1 straight, 2 spline), each leader's
// last point (where its lines end), and the top and bottom attachments of
// the entity's own part and of its context data (272, 273).
struct Directions {
  Point2 text{1.0, 0.0};
  double blockRotation = 0.0;  // radians
  Point2 dogleg{1.0, 0.0};
  long long leaderType = 1;
  std::vector<std::optional<Point3>> lastPoints;
  std::optional<long long> outer272, outer273, context272, context273;
};

// One leader line, read when its scope opens: its vertices, and whether it
// has breaks (which name its segments by index).
struct LineRead {
  std::vector<Point3> vertices;
  bool breaks = false;
};

// The scope after the group at i.
Scope Next(Scope scope, int code, std::string_view value) {
  if (code == 300 && value == "CONTEXT_DATA{") return Scope::Context;
  if (code == 301 && scope == Scope::Context) return Scope::Outer;
  if (code == 302 && scope == Scope::Context && value == "LEADER{") return Scope::Leader;
  if (code == 303 && scope == Scope::Leader) return Scope::Context;
  if (code == 304 && scope == Scope::Leader && value == "LEADER_LINE{") return Scope::Line;
  if (code == 305 && scope == Scope::Line) return Scope::Leader;
  return scope;
}

Point2 PairAt(const Record& r, std::size_t i) {
  return {r.Number(i).value_or(0.0), r.Number(i + 1).value_or(0.0)};
}

Point3 PointAt(const Record& r, std::size_t i, std::size_t body) {
  const Point2 p = PairAt(r, i);
  const double z =
      i + 2 < body && r.Code(i + 2) == r.Code(i) + 20 ? r.Number(i + 2).value_or(0.0) : 0.0;
  return {p.x, p.y, z};
}

Directions ReadDirections(const Record& in, std::size_t body) {
  Directions d;
  Scope scope = Scope::Outer;
  bool textSeen = false, blockSeen = false, doglegSeen = false;
  std::optional<double> textRotation;
  for (std::size_t i = 0; i < body; ++i) {
    const int code = in.Code(i);
    const bool pair = i + 1 < body && in.Code(i + 1) == code + 10;
    if (code == 302 && scope == Scope::Context && in.Value(i) == "LEADER{")
      d.lastPoints.emplace_back();
    if (scope == Scope::Leader && code == 10 && pair && !d.lastPoints.empty())
      d.lastPoints.back() = PointAt(in, i, body);
    if (scope == Scope::Outer && code == 170) d.leaderType = in.Integer(i).value_or(1);
    if (code == 272 || code == 273) {
      if (scope == Scope::Outer) (code == 272 ? d.outer272 : d.outer273) = in.Integer(i);
      if (scope == Scope::Context) (code == 272 ? d.context272 : d.context273) = in.Integer(i);
    }
    if (scope == Scope::Context && code == 13 && pair && !textSeen) {
      d.text = PairAt(in, i);
      textSeen = true;
    } else if (scope == Scope::Context && code == 42 && !textRotation) {
      textRotation = in.Number(i);
    } else if (scope == Scope::Context && code == 46 && !blockSeen) {
      d.blockRotation = in.Number(i).value_or(0.0);
      blockSeen = true;
    } else if (scope == Scope::Outer && code == 43 && !blockSeen) {
      d.blockRotation = in.Number(i).value_or(0.0);
    } else if (scope == Scope::Leader && code == 11 && pair && !doglegSeen) {
      d.dogleg = PairAt(in, i);
      doglegSeen = true;
    }
    scope = Next(scope, code, in.Value(i));
  }
  if (!textSeen && textRotation) d.text = {std::cos(*textRotation), std::sin(*textRotation)};
  return d;
}

// The leader line whose scope opens after group `from`.
LineRead ReadLine(const Record& in, std::size_t from, std::size_t body) {
  LineRead line;
  for (std::size_t i = from + 1; i < body && in.Code(i) != 305; ++i) {
    const int code = in.Code(i);
    if (code == 10 && i + 1 < body && in.Code(i + 1) == 20)
      line.vertices.push_back(PointAt(in, i, body));
    if (code == 90 || code == 11 || code == 12) line.breaks = true;
  }
  return line;
}

// Under a mirror what lay above the text's lines lies below them (the text
// itself turns, it does not mirror): a horizontal attachment (173, 95,
// 174, 175) names the line of the text at the other end, the nearest
// where there is no such one.
long long FlippedAttachment(long long type) {
  // 0 the top of the top line and 4 the bottom of the bottom one, 1 and 3
  // the middles of those lines, 2 the middle of the whole text; 5 the
  // bottom of the bottom line underlined, 6 to 8 the bottom of the top
  // line (underlined: that line, none, all).
  constexpr long long kFlipped[] = {4, 3, 2, 1, 0, 0, 3, 3, 3};
  return type >= 0 && type <= 8 ? kFlipped[type] : type;
}

// An MTEXT's attachment point (1 to 9, by rows from the top) in the other
// row at the top or bottom.
long long FlippedAlignment(long long point) {
  if (point >= 1 && point <= 3) return point + 6;
  if (point >= 7 && point <= 9) return point - 6;
  return point;
}

}  // namespace

EntityOutcome TransformMLeader(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                               Record& out) {
  const std::size_t body = in.BodyEnd();
  const Directions d = ReadDirections(in, body);
  const AxisScales text = ScalesAlong(m, d.text);
  const AxisScales block = ScalesAlong(m, {std::cos(d.blockRotation), std::sin(d.blockRotation)});
  const double firstDogleg = ScalesAlong(m, d.dogleg).along;
  const double s = m.Scale();
  double dogleg = firstDogleg;   // along the landing of the leader being read
  std::optional<Point2> planeX;  // the image of the plane's x axis
  // Under a map that bends lines, straight leader lines are cut at points
  // inside their segments, the last one running to the leader's last
  // point; a line with breaks keeps its vertices, which the breaks count.
  const bool bends = c.map->Class() == MapClass::General && d.leaderType == 1;
  std::size_t leaders = 0;  // the leaders opened so far
  LineRead line;
  std::size_t lineVertex = 0;
  Scope scope = Scope::Outer;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    const std::optional<double> v = in.Number(i);
    if (i >= body || code == 0 || code == 5 || code == 100 || code == 102 || code == 330 ||
        (code >= 300 && code <= 305) || !v) {
      if (i < body && code == 302 && scope == Scope::Context && in.Value(i) == "LEADER{") ++leaders;
      if (i < body && code == 304 && scope == Scope::Leader && in.Value(i) == "LEADER_LINE{") {
        line = ReadLine(in, i, body);
        lineVertex = 0;
      }
      scope = i < body ? Next(scope, code, in.Value(i)) : scope;
      out.AppendFrom(in, i);
      continue;
    }
    // A whole number in place of the group's.
    auto integer = [&](std::optional<long long> value) {
      if (!value || in.Integer(i) == value)
        out.AppendFrom(in, i);
      else
        out.AppendReplaced(in, i, std::to_string(*value));
    };
    const bool mirrors = m.Mirrors();
    const bool pair = i + 1 < body && in.Code(i + 1) == code + 10 && in.Number(i + 1);
    auto point = [&]() -> bool {
      const std::optional<Point2> q = m.Apply(PairAt(in, i));
      if (!q) return false;
      if (extents) c.extents.Add(q->x, q->y);
      out.AppendNumber(in, i, q->x, *v);
      out.AppendNumber(in, i + 1, q->y, *in.Number(i + 1));
      ++i;
      return true;
    };
    auto pairOf = [&](Point2 q) {
      out.AppendNumber(in, i, q.x, *v);
      out.AppendNumber(in, i + 1, q.y, *in.Number(i + 1));
      ++i;
    };
    auto times = [&](double f) { out.AppendNumber(in, i, *v * f, *v); };
    auto radians = [&]() { out.AppendNumber(in, i, m.AngleDegrees(*v / kDegree) * kDegree, *v); };
    const bool point2 = pair && code >= 10 && code <= 19;
    switch (scope) {
      case Scope::Outer:
        if (code == 10 && pair)
          pairOf({*v * block.along, *in.Number(i + 1) * block.across});  // the block's scales
        else if (code == 41)
          times(firstDogleg);
        else if (code == 42 || code == 45)
          times(s);
        else if (code == 43)
          radians();
        else if (code == 44)
          times(block.along);
        else if (mirrors && (code == 173 || code == 95))
          integer(FlippedAttachment(in.Integer(i).value_or(1)));
        else if (mirrors && (code == 272 || code == 273) && d.outer272 && d.outer273)
          integer(code == 272 ? d.outer273 : d.outer272);
        else
          out.AppendFrom(in, i);
        break;
      case Scope::Context:
        if ((code == 10 || code == 12 || code == 15) && point2) {
          if (!point()) return EntityOutcome::NoImage;
        } else if (code == 13 && point2) {
          pairOf(m.Direction(PairAt(in, i)));
        } else if (code == 16 && pair) {
          pairOf({*v * block.along, *in.Number(i + 1) * block.across});
        } else if (code == 40 || code == 140 || code == 145) {
          times(s);
        } else if (code == 41 || code == 44 || code == 144) {
          times(std::abs(text.across));
        } else if (code == 43 || code == 142 || code == 143) {
          times(text.along);
        } else if (code == 42 || code == 46) {
          radians();
        } else if (code == 47) {
          // The block's matrix, by rows, its translation last in each.
          double a[16];
          std::size_t k = 0;
          for (; k < 16 && i + k < body && in.Code(i + k) == 47; ++k)
            a[k] = in.Number(i + k).value_or(0.0);
          if (k < 16) {
            out.AppendFrom(in, i);
            break;
          }
          const Jacobian& j = m.Linear();
          double b[16];
          for (std::size_t n = 0; n < 16; ++n) b[n] = a[n];
          for (std::size_t col = 0; col < 3; ++col) {
            b[col] = j.dXdx * a[col] + j.dXdy * a[4 + col];
            b[4 + col] = j.dYdx * a[col] + j.dYdy * a[4 + col];
          }
          const std::optional<Point2> t = m.Apply({a[3], a[7]});
          if (!t) return EntityOutcome::NoImage;
          b[3] = t->x;
          b[7] = t->y;
          for (std::size_t n = 0; n < 16; ++n) out.AppendNumber(in, i + n, b[n], a[n]);
          i += 15;
        } else if (code == 110 && pair) {
          if (!point()) return EntityOutcome::NoImage;
        } else if (code == 111 && pair) {
          planeX = m.Direction(PairAt(in, i));
          pairOf(*planeX);
        } else if (code == 112 && pair) {
          // At right angles to the x axis, counter-clockwise: the plane
          // keeps its normal.
          pairOf(planeX ? Point2{-planeX->y, planeX->x} : m.Direction(PairAt(in, i)));
        } else if (mirrors && (code == 174 || code == 175)) {
          integer(FlippedAttachment(in.Integer(i).value_or(1)));
        } else if (mirrors && code == 171) {
          integer(FlippedAlignment(in.Integer(i).value_or(1)));
        } else if (mirrors && (code == 272 || code == 273) && d.context272 && d.context273) {
          integer(code == 272 ? d.context273 : d.context272);
        } else {
          out.AppendFrom(in, i);
        }
        break;
      case Scope::Leader:
        if ((code == 10 || code == 12 || code == 13) && point2) {
          if (!point()) return EntityOutcome::NoImage;
        } else if (code == 11 && point2) {
          dogleg = ScalesAlong(m, PairAt(in, i)).along;
          pairOf(m.Direction(PairAt(in, i)));
        } else if (code == 40) {
          times(dogleg);
        } else {
          out.AppendFrom(in, i);
        }
        break;
      case Scope::Line:
        if (code == 10 && point2) {
          if (!point()) return EntityOutcome::NoImage;
          if (i + 1 < body && in.Code(i + 1) == 30) out.AppendFrom(in, ++i);
          // The segment to the next vertex, or from the last to the
          // leader's last point.
          std::optional<Point3> to;
          if (lineVertex + 1 < line.vertices.size())
            to = line.vertices[lineVertex + 1];
          else if (leaders > 0 && leaders <= d.lastPoints.size())
            to = d.lastPoints[leaders - 1];
          if (bends && !line.breaks && to && lineVertex < line.vertices.size()) {
            std::vector<Point3> inside;
            if (!BentSegmentInterior(c, line.vertices[lineVertex], *to, inside))
              return EntityOutcome::NoImage;
            const std::string_view end = in.LineEnd();
            for (const Point3& p : inside) {
              out.Append(10, FormatNumber(p.x), end);
              out.Append(20, FormatNumber(p.y), end);
              out.Append(30, FormatNumber(p.z), end);
              if (extents) c.extents.Add(p.x, p.y);
            }
          }
          ++lineVertex;
        } else if ((code == 11 || code == 12) && point2) {
          if (!point()) return EntityOutcome::NoImage;
        } else {
          out.AppendFrom(in, i);
        }
        break;
    }
  }
  return EntityOutcome::Done;
}

}  // namespace coordconv::drawing
