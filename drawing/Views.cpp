// The views that look into model space follow its map: a paper-space
// VIEWPORT, the *Active VPORT, the VIEW and UCS entries.
#include <cctype>
#include <cmath>
#include <numbers>

#include "drawing/Entities.h"
#include "drawing/EntityMap.h"
#include "drawing/GroupValues.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct ViewCodes {
  int centre;     // x of the view's centre, in display coordinates
  int target;     // x of the target, world
  int direction;  // x of the view direction, world
  int height;     // the view's height
  int width;      // its width; 0: none
  int twist;      // its twist, degrees
};

// The map's Jacobian where a view looks: the same everywhere but for the
// maps that bend lines.
Jacobian LinearAt(const EntityContext& c, Point2 p) {
  if (c.map->Class() != MapClass::General) return c.linear;
  return c.map->JacobianAt(p).value_or(c.linear);
}

double At(const Record& r, int code, double otherwise) {
  return NumberAt(r, code, otherwise, r.Size());
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The image of a view: its centre in the world (the target plus the centre
// turned back by the twist) mapped, the target mapped, the twist less the
// map's rotation, the size times its scale. A view that is not a plan view
// keeps its frame and moves its target.
void FollowViewCodes(const Record& in, const EntityContext& c, const ViewCodes& v, Record& out) {
  const Point2 target{At(in, v.target, 0.0), At(in, v.target + 10, 0.0)};
  const Point2 centre{At(in, v.centre, 0.0), At(in, v.centre + 10, 0.0)};
  const Point2 dir{At(in, v.direction, 0.0), At(in, v.direction + 10, 0.0)};
  const bool plan = dir.x == 0.0 && dir.y == 0.0 && At(in, v.direction + 20, 1.0) > 0.0;
  const double twist = At(in, v.twist, 0.0);
  const double t = -twist * kDegree;
  const Point2 world{target.x + std::cos(t) * centre.x - std::sin(t) * centre.y,
                     target.y + std::sin(t) * centre.x + std::cos(t) * centre.y};
  const EntityMap m(*c.map, LinearAt(c, world), false);
  const std::optional<Point2> worldImage = m.Apply(world);
  const std::optional<Point2> targetImage = m.Apply(target);
  if (!worldImage || !targetImage) {
    for (std::size_t i = 0; i < in.Size(); ++i) out.AppendFrom(in, i);
    return;
  }
  const double newTwist = plan ? NormalDegrees(twist - m.Rotation() / kDegree) : twist;
  const double u = newTwist * kDegree;
  const Point2 d{worldImage->x - targetImage->x, worldImage->y - targetImage->y};
  const Point2 newCentre =
      plan ? Point2{std::cos(u) * d.x - std::sin(u) * d.y, std::sin(u) * d.x + std::cos(u) * d.y}
           : centre;
  bool centreDone = false, targetDone = false, heightDone = false, widthDone = false,
       twistDone = false;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    const std::optional<double> value = in.Number(i);
    if (code >= 1000 || !value) {
      out.AppendFrom(in, i);
      continue;
    }
    if (code == v.centre && !centreDone) {
      out.AppendNumber(in, i, newCentre.x);
    } else if (code == v.centre + 10 && !centreDone) {
      out.AppendNumber(in, i, newCentre.y);
      centreDone = true;
    } else if (code == v.target && !targetDone) {
      out.AppendNumber(in, i, targetImage->x);
    } else if (code == v.target + 10 && !targetDone) {
      out.AppendNumber(in, i, targetImage->y);
      targetDone = true;
    } else if (code == v.height && !heightDone) {
      out.AppendNumber(in, i, *value * m.Scale());
      heightDone = true;
    } else if (v.width != 0 && code == v.width && !widthDone) {
      out.AppendNumber(in, i, *value * m.Scale());
      widthDone = true;
    } else if (code == v.twist && !twistDone) {
      out.AppendNumber(in, i, newTwist);
      twistDone = true;
    } else {
      out.AppendFrom(in, i);
    }
  }
}

// A UCS: its origin mapped, its axes turned (kept right-handed).
void FollowUcs(const Record& in, const EntityContext& c, int origin, int xAxis, int yAxis,
               Record& out) {
  const Point2 o{At(in, origin, 0.0), At(in, origin + 10, 0.0)};
  const EntityMap m(*c.map, LinearAt(c, o), false);
  const std::optional<Point2> oi = m.Apply(o);
  const Point2 x = m.Direction({At(in, xAxis, 1.0), At(in, xAxis + 10, 0.0)});
  const Point2 y{-x.y, x.x};
  const bool flat = At(in, xAxis + 20, 0.0) == 0.0 && At(in, yAxis + 20, 0.0) == 0.0;
  for (std::size_t i = 0; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (oi && code == origin) {
      out.AppendNumber(in, i, oi->x);
    } else if (oi && code == origin + 10) {
      out.AppendNumber(in, i, oi->y);
    } else if (flat &&
               (code == xAxis || code == xAxis + 10 || code == yAxis || code == yAxis + 10)) {
      const Point2& axis = code == xAxis || code == xAxis + 10 ? x : y;
      out.AppendNumber(in, i, code == xAxis || code == yAxis ? axis.x : axis.y);
    } else {
      out.AppendFrom(in, i);
    }
  }
}

}  // namespace

void FollowView(const Record& in, const EntityContext& c, Record& out) {
  const std::string_view type = in.Type();
  if (type == "VIEWPORT" && At(in, 69, 0.0) != 1.0) {
    FollowViewCodes(in, c, {12, 17, 16, 45, 0, 51}, out);
    return;
  }
  if (type == "VPORT" && in.Find(2) < in.Size() && SameName(in.Value(in.Find(2)), "*Active")) {
    FollowViewCodes(in, c, {12, 17, 16, 40, 0, 51}, out);
    return;
  }
  if (type == "VIEW") {
    FollowViewCodes(in, c, {10, 12, 11, 40, 41, 50}, out);
    return;
  }
  if (type == "UCS") {
    FollowUcs(in, c, 10, 11, 12, out);
    return;
  }
  for (std::size_t i = 0; i < in.Size(); ++i) out.AppendFrom(in, i);
}

}  // namespace coordconv::drawing
