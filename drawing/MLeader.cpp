#include "drawing/MLeader.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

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

// What the sizes depend on, read before anything is written: the text's
// direction, the block's rotation and the first leader's landing.
struct Directions {
  Point2 text{1.0, 0.0};
  double blockRotation = 0.0;  // radians
  Point2 dogleg{1.0, 0.0};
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

Directions ReadDirections(const Record& in, std::size_t body) {
  Directions d;
  Scope scope = Scope::Outer;
  bool textSeen = false, blockSeen = false, doglegSeen = false;
  std::optional<double> textRotation;
  for (std::size_t i = 0; i < body; ++i) {
    const int code = in.Code(i);
    const bool pair = i + 1 < body && in.Code(i + 1) == code + 10;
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
  Scope scope = Scope::Outer;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    const std::optional<double> v = in.Number(i);
    if (i >= body || code == 0 || code == 5 || code == 100 || code == 102 || code == 330 ||
        (code >= 300 && code <= 305) || !v) {
      scope = i < body ? Next(scope, code, in.Value(i)) : scope;
      out.AppendFrom(in, i);
      continue;
    }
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
        if ((code == 10 || code == 11 || code == 12) && point2) {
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
