/*
 * Writes the image of one DXF entity record per call into another record. A table gives the
 * handled types their plane and a function telling what the map does to a group code; a common
 * rewriter applies it after type-specific steps have prepared replacement values. Shapes whose
 * image is of another kind, such as a circle that becomes an ellipse, leave that path for writers
 * of their own. The context carries the extents, the linear map, the count of new handles and the
 * state of an open polyline between calls, so POLYLINE, VERTEX and SEQEND records must come in
 * drawing order with one context.
 */
#include "drawing/Entities.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "drawing/Bent.h"
#include "drawing/Dimension.h"
#include "drawing/EntityMap.h"
#include "drawing/Faces.h"
#include "drawing/GroupValues.h"
#include "drawing/Hatch.h"
#include "drawing/Leaders.h"
#include "drawing/MLeader.h"
#include "drawing/Tilted.h"

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kWhole = 2.0 * std::numbers::pi;

// What the map does to the value of a group.
enum class Role {
  Keep,
  Point,      // x of a point (y at code + 10), mapped
  Vector,     // x of a displacement, the Jacobian applied
  Direction,  // x of a unit direction, turned and normalised
  Angle,      // degrees
  Length,     // times the scale
  // A bulge is the tangent of a quarter of the arc's angle, so a conformal map keeps its size and
  // only a mirror changes the side the arc lies on.
  Bulge,      // the sign turned when the map mirrors
};

using RoleOf = Role (*)(int code);

Role PointRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 50) return Role::Angle;
  return Role::Keep;
}
Role LineRole(int c) { return c == 10 || c == 11 ? Role::Point : Role::Keep; }
Role RayRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 11) return Role::Direction;
  return Role::Keep;
}
Role CornersRole(int c) { return c >= 10 && c <= 13 ? Role::Point : Role::Keep; }
Role LwPolylineRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 40 || c == 41 || c == 43) return Role::Length;
  if (c == 42) return Role::Bulge;
  return Role::Keep;
}
// The group 10 of a POLYLINE is a dummy point that carries the elevation, not a vertex, so it is
// kept. The real points come in the VERTEX records that follow.
Role PolylineRole(int c) { return c == 40 || c == 41 ? Role::Length : Role::Keep; }
Role VertexRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 40 || c == 41) return Role::Length;
  if (c == 42) return Role::Bulge;
  if (c == 50) return Role::Angle;
  return Role::Keep;
}
Role CircleRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 40) return Role::Length;
  return Role::Keep;
}
Role ArcRole(int c) {
  if (c == 50 || c == 51) return Role::Angle;
  return CircleRole(c);
}
// The major axis (11) is measured from the centre, so it takes the Jacobian without the map's
// shift. The ratio and the parameters are kept here; TransformEntity replaces them where the map
// is not conformal, and the parameters of a partial ellipse also where it mirrors.
Role EllipseRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 11) return Role::Vector;
  return Role::Keep;
}
// Control points (10) mapped by an affine map give the exact image of the curve, so knots and
// weights need no role.
Role SplineRole(int c) {
  if (c == 10 || c == 11) return Role::Point;
  if (c == 12 || c == 13) return Role::Vector;
  return Role::Keep;
}
// The width factor (41) has no role: it is a ratio, unchanged by a conformal map. TextEdits
// replaces it for the other maps.
Role TextRole(int c) {
  if (c == 10 || c == 11) return Role::Point;
  if (c == 50) return Role::Angle;
  if (c == 40) return Role::Length;
  return Role::Keep;
}
Role MTextRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 11) return Role::Direction;
  if (c == 50) return Role::Angle;
  if (c == 40 || c == 41 || c == 42 || c == 43 || c == 46) return Role::Length;
  return Role::Keep;
}
// Only the insertion point goes by role. Scales, rotation and array spacing depend on each other
// under the map, so InsertEdits works them out together.
Role InsertRole(int c) { return c == 10 ? Role::Point : Role::Keep; }
Role DimensionRole(int c) {
  if (c >= 10 && c <= 16) return Role::Point;
  if (c == 50 || c == 51 || c == 53) return Role::Angle;
  return Role::Keep;
}
Role LeaderRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 211) return Role::Direction;
  if (c == 212 || c == 213) return Role::Vector;
  if (c == 40 || c == 41) return Role::Length;
  return Role::Keep;
}
Role ToleranceRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 11) return Role::Direction;
  return Role::Keep;
}
Role WipeoutRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 11 || c == 12) return Role::Vector;
  return Role::Keep;
}
// MLINE: its start and vertices, the directions of its segments and
// miters, its scale and the lengths of its elements along the miters.
Role MLineRole(int c) {
  if (c == 10 || c == 11) return Role::Point;
  if (c == 12 || c == 13) return Role::Direction;
  if (c == 40 || c == 41 || c == 42) return Role::Length;
  return Role::Keep;
}
Role ShapeRole(int c) {
  if (c == 10) return Role::Point;
  if (c == 40) return Role::Length;
  if (c == 50) return Role::Angle;
  return Role::Keep;
}

// Where an entity's coordinates are: the world's, or its OCS.
enum class Plane { World, Ocs };

struct Kind {
  std::string_view type;
  // Null where the groups do not go by role: a SEQEND is copied, and a HATCH and the multileaders
  // have functions of their own.
  RoleOf roles;
  // Decides whether an extrusion along -Z turns the x axis of the coordinates round before they
  // are mapped.
  Plane plane;
};

constexpr Kind kKinds[] = {
    {"POINT", PointRole, Plane::World},
    {"LINE", LineRole, Plane::World},
    {"XLINE", RayRole, Plane::World},
    {"RAY", RayRole, Plane::World},
    {"LWPOLYLINE", LwPolylineRole, Plane::Ocs},
    {"POLYLINE", PolylineRole, Plane::Ocs},
    {"VERTEX", VertexRole, Plane::Ocs},
    {"SEQEND", nullptr, Plane::World},
    {"CIRCLE", CircleRole, Plane::Ocs},
    {"ARC", ArcRole, Plane::Ocs},
    {"ELLIPSE", EllipseRole, Plane::World},
    {"SPLINE", SplineRole, Plane::World},
    {"TEXT", TextRole, Plane::Ocs},
    {"ATTRIB", TextRole, Plane::Ocs},
    {"ATTDEF", TextRole, Plane::Ocs},
    {"MTEXT", MTextRole, Plane::World},
    {"INSERT", InsertRole, Plane::Ocs},
    {"SOLID", CornersRole, Plane::Ocs},
    {"TRACE", CornersRole, Plane::Ocs},
    {"3DFACE", CornersRole, Plane::World},
    {"DIMENSION", DimensionRole, Plane::Ocs},
    {"LEADER", LeaderRole, Plane::World},
    {"TOLERANCE", ToleranceRole, Plane::World},
    {"HATCH", nullptr, Plane::Ocs},
    {"WIPEOUT", WipeoutRole, Plane::World},
    {"MLINE", MLineRole, Plane::World},
    {"SHAPE", ShapeRole, Plane::Ocs},
    {"MULTILEADER", nullptr, Plane::World},
    {"MLEADER", nullptr, Plane::World},
};

// Null means the type is not handled; TransformEntity then answers NotTransformed, and the pass
// over the drawing refuses it.
const Kind* KindOf(std::string_view type) {
  for (const Kind& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

// New values for single groups, and groups added after another.
struct Edits {
  // Each entry serves once, for the first own group of its code. A later group of that code goes
  // by its role again, which is what the embedded MTEXT of an ATTRIB needs, as it repeats codes
  // such as 40.
  std::vector<std::pair<int, std::string>> replaced;
  struct Added {
    int after, code;
    std::string value;
  };
  std::vector<Added> added;
  std::vector<int> dropped;

  // A group added only when its value is not the one it stands for when
  // absent.
  void Set(const Record& r, std::size_t end, int code, double value, int after, double absent) {
    // A group found at or beyond `end` counts as absent, since there it belongs to the extended
    // data and not to the entity.
    const std::size_t i = r.Find(code);
    if (i < end)
      replaced.emplace_back(code, FormatNumber(value));
    else if (value != absent)
      added.push_back({after, code, FormatNumber(value)});
  }
  const std::string* ReplacedOf(int code) const {
    for (const auto& [c, v] : replaced)
      if (c == code) return &v;
    return nullptr;
  }
};

// The extents are in world coordinates while `p` is in the plane `m` works in; in the OCS of -Z
// the world's x is the negated one.
void AddToExtents(EntityContext& c, const EntityMap& m, Point2 p) {
  c.extents.Add(m.Flipped() ? -p.x : p.x, p.y);
}

// The groups of `in` written with the roles of their codes.
EntityOutcome Rewrite(const Record& in, const RoleOf roles, const EntityMap& m, const Edits& edits,
                      EntityContext& c, bool extents, Record& out, std::size_t from = 0,
                      std::size_t to = static_cast<std::size_t>(-1)) {
  // From here on the groups are extended data, which is copied as it is.
  const std::size_t body = in.BodyEnd();
  to = std::min(to, in.Size());
  std::vector<bool> done(edits.replaced.size(), false);
  bool braced = false, embedded = false;
  for (std::size_t i = from; i < to; ++i) {
    const int code = in.Code(i);
    // A group 102 opens a braced list with "{NAME" and ends it with "}". The codes between belong
    // to an application or hold handles, so they must not be taken for the entity's own.
    if (code == 102) braced = !in.Value(i).empty() && in.Value(i).front() == '{';
    embedded = embedded || code == 101;
    if (i >= body || braced || code == 102 || code == 0) {
      out.AppendFrom(in, i);
      continue;
    }
    if (std::find(edits.dropped.begin(), edits.dropped.end(), code) != edits.dropped.end())
      continue;
    bool replaced = false;
    for (std::size_t k = 0; k < edits.replaced.size(); ++k)
      if (!done[k] && edits.replaced[k].first == code) {
        // Where the new value is the same number as the old, the old text stays: a group reading
        // "2.50" with the new value 2.5 is not written again in another form.
        const std::optional<double> old = in.Number(i);
        if (old && ParseNumber(edits.replaced[k].second) == old)
          out.AppendFrom(in, i);
        else
          out.AppendReplaced(in, i, edits.replaced[k].second);
        done[k] = true;
        replaced = true;
        break;
      }
    if (!replaced) {
      // An ATTRIB's or MTEXT's embedded MTEXT (after a group 101).
      const Role role = embedded ? MTextRole(code) : roles ? roles(code) : Role::Keep;
      const bool pair = role == Role::Point || role == Role::Vector || role == Role::Direction;
      const std::optional<double> v = role == Role::Keep ? std::nullopt : in.Number(i);
      if (role == Role::Keep || !v) {
        out.AppendFrom(in, i);
      } else if (pair) {
        // An x counts as half of a point only when its y follows at once with the code 10 higher.
        // Without that partner it is copied, since a map of the plane needs both.
        const std::optional<double> y =
            i + 1 < body && in.Code(i + 1) == code + 10 ? in.Number(i + 1) : std::nullopt;
        if (!y) {
          out.AppendFrom(in, i);
        } else {
          const Point2 p{*v, *y};
          Point2 q;
          if (role == Role::Point) {
            const std::optional<Point2> image = m.Apply(p);
            // `out` may already hold part of the entity here; the caller throws it away for any
            // outcome but Done.
            if (!image) return EntityOutcome::NoImage;
            q = *image;
            if (extents) AddToExtents(c, m, q);
          } else {
            q = role == Role::Vector ? m.Vector(p) : m.Direction(p);
          }
          out.AppendNumber(in, i, q.x, *v);
          out.AppendNumber(in, i + 1, q.y, *y);
          // The y was written together with its x, so the loop must not meet it again.
          ++i;
        }
      } else if (role == Role::Angle) {
        out.AppendNumber(in, i, m.AngleDegrees(*v), *v);
      } else if (role == Role::Length) {
        out.AppendNumber(in, i, *v * m.Scale(), *v);
      } else if (m.Mirrors()) {  // a bulge
        out.AppendNumber(in, i, -*v, *v);
      } else {
        out.AppendFrom(in, i);
      }
    }
    for (const Edits::Added& a : edits.added)
      if (a.after == code) out.Append(a.code, a.value, in.LineEnd());
  }
  return EntityOutcome::Done;
}

double NormalRadians(double t) {
  // fmod keeps the sign of its argument, so a negative angle needs one more turn: -2 gives about
  // 4.283.
  t = std::fmod(t, kWhole);
  if (t < 0.0) t += kWhole;
  return t;
}

// The largest stretch of the linear map.
double LargestStretch(const Jacobian& j) {
  // This is the larger singular value. `s` is the sum of the squares of both and `det` their
  // product up to sign, so the inner root is the difference of the squares. With a = 3, d = 2 and
  // the rest zero, s = 13 and det = 6: the inner root is 5 and the result sqrt(9) = 3. The max
  // guards against rounding that would put a small negative number under the root when both
  // stretches are equal.
  const double a = j.dXdx, b = j.dXdy, c = j.dYdx, d = j.dYdy;
  const double s = a * a + b * b + c * c + d * d;
  const double det = a * d - b * c;
  return std::sqrt(0.5 * (s + std::sqrt(std::max(0.0, s * s - 4.0 * det * det))));
}

// The points inside the arc of a bulged segment from a to b, enough that
// the image's chords stay within the tolerance (an affine map stretches a
// chord's distance from its arc at most by its largest stretch).
std::vector<Point2> BulgeInterior(Point2 a, Point2 b, double bulge, const EntityMap& m,
                                  double tolerance) {
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  // A zero chord would be divided by below, and a zero bulge is a straight segment, which an
  // affine map keeps straight.
  if (chord == 0.0 || bulge == 0.0) return {};
  const double included = 4.0 * std::atan(bulge);
  const double r = chord / (2.0 * std::sin(std::abs(included) / 2.0));
  const Point2 mid{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
  const Point2 u{(b.x - a.x) / chord, (b.y - a.y) / chord};
  // The signed distance from the chord's middle to the centre, along the left normal of a to b.
  // For a chord of 8 and a bulge of 0.5 the radius is 5 and d = 4 * 0.75 / 1 = 3. A bulge of 1 is
  // a half circle and gives 0; beyond it the centre changes sides.
  const double d = chord / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
  const Point2 centre{mid.x - u.y * d, mid.y + u.x * d};
  const double reach = LargestStretch(m.Linear()) * r;
  const double ratio = std::min(1.0, tolerance / reach);
  // A chord spanning `step` lies r * (1 - cos(step / 2)) from its arc, and this solves that for
  // the tolerance. With a reach of 1 and a tolerance of 0.001 the step is about 0.0894, so a half
  // circle gets 36 pieces and 35 points inside.
  const double step = 2.0 * std::acos(1.0 - ratio);
  // At least two pieces, so that a bulged segment never shrinks to its bare chord however large
  // the tolerance is.
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(included) / step)), 2, 100000);
  const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
  std::vector<Point2> points;
  // Both ends are left out because the callers write them as the vertices themselves. The included
  // angle has the sign of the bulge, so the points run from a to b either way round.
  for (int k = 1; k < pieces; ++k) {
    const double t = a0 + included * k / pieces;
    points.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  return points;
}

// A circle or arc under a map that is not conformal: an ELLIPSE, exactly,
// keeping the entity's groups but its geometry.
EntityOutcome CircleAsEllipse(const Record& in, const EntityMap& m, int sense, EntityContext& c,
                              bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  const Point2 centre{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)};
  const double elevation = NumberAt(in, 30, 0.0, body);
  const double r = NumberAt(in, 40, 0.0, body);
  // A circle is an ellipse with its radius as major axis and the ratio 1, so the parameters of an
  // arc are simply its angles. LinearImageOfEllipse then finds the new axes and parameters.
  Ellipse e{centre, {r, 0.0}, 1.0, 0.0, kWhole};
  if (in.Type() == "ARC") {
    e.start = NumberAt(in, 50, 0.0, body) * kDegree;
    // The end must come after the start for the arc to run counter-clockwise: 350 to 10 degrees
    // becomes 350 to 370.
    e.end = NumberAt(in, 51, 360.0, body) * kDegree;
    while (e.end <= e.start) e.end += kWhole;
  }
  const std::optional<Point2> image = m.Apply(centre);
  if (!image) return EntityOutcome::NoImage;
  Ellipse f = LinearImageOfEllipse(e, m.Linear(), *image);
  const std::string_view end = in.LineEnd();
  out.Append(0, "ELLIPSE", end);
  for (std::size_t i = 1; i < body; ++i) {
    const int code = in.Code(i);
    const std::string_view v = in.Value(i);
    // The old subclass markers go, and AcDbEllipse is written below in their place. The handle,
    // layer, colour and other common groups stay, so references to the entity still find it.
    if (code == 100 && (v == "AcDbCircle" || v == "AcDbArc")) continue;
    if (code == 10 || code == 20 || code == 30 || code == 39 || code == 40 || code == 50 ||
        code == 51 || code == 210 || code == 220 || code == 230)
      continue;
    out.AppendFrom(in, i);
  }
  // In the OCS of -Z the world's x is the OCS's -x, and the ellipse keeps
  // that extrusion, which makes it run the same way.
  const double flip = sense < 0 ? -1.0 : 1.0;
  out.Append(100, "AcDbEllipse", end);
  out.Append(10, FormatNumber(flip * f.centre.x), end);
  out.Append(20, FormatNumber(f.centre.y), end);
  out.Append(30, FormatNumber(flip * elevation), end);
  out.Append(11, FormatNumber(flip * f.major.x), end);
  out.Append(21, FormatNumber(f.major.y), end);
  out.Append(31, "0.0", end);
  out.Append(210, "0.0", end);
  out.Append(220, "0.0", end);
  out.Append(230, sense < 0 ? "-1.0" : "1.0", end);
  out.Append(40, FormatNumber(f.ratio), end);
  out.Append(41, FormatNumber(f.start), end);
  out.Append(42, FormatNumber(f.end), end);
  for (std::size_t i = body; i < in.Size(); ++i) out.AppendFrom(in, i);
  if (extents) {
    // The half width of an ellipse's box is the hypotenuse of the x parts of its two half axes,
    // and the half height that of the y parts. An arc is counted with the box of its whole
    // ellipse.
    const Point2 minor{-f.major.y * f.ratio, f.major.x * f.ratio};
    const double hx = std::hypot(f.major.x, minor.x), hy = std::hypot(f.major.y, minor.y);
    const double cx = flip * f.centre.x;
    c.extents.Add(cx - hx, f.centre.y - hy);
    c.extents.Add(cx + hx, f.centre.y + hy);
  }
  return EntityOutcome::Done;
}

// TEXT, ATTRIB, ATTDEF: height and width along the text's own axes, and the
// mirror taken by drawing it upside down.
void TextEdits(const Record& in, std::size_t body, const EntityMap& m, Edits& e) {
  const double angle = NumberAt(in, 50, 0.0, body) * kDegree;
  // An absent rotation means 0, which the map may turn into something else. Rewrite can only
  // change a group that is there, so a new one is added.
  if (in.Find(50) >= body && m.AngleDegrees(0.0) != 0.0)
    e.added.push_back({40, 50, FormatNumber(m.AngleDegrees(0.0))});
  if (!m.Conformal()) {
    const Point2 along = m.Vector({std::cos(angle), std::sin(angle)});
    const double length = std::hypot(along.x, along.y);
    const Jacobian& j = m.Linear();
    // The determinant is the area scale; divided by the stretch along the text it leaves the
    // stretch across it. For X = 2x, Y = y, text at 0 degrees has length 2 and across 1: its
    // height stays and its width factor doubles. At 90 degrees the height doubles and the factor
    // halves.
    const double across = std::abs(j.dXdx * j.dYdy - j.dXdy * j.dYdx) / length;
    const double height = NumberAt(in, 40, 0.0, body);
    e.replaced.emplace_back(40, FormatNumber(height * across));
    e.Set(in, body, 41, NumberAt(in, 41, 1.0, body) * (length / across), 40, 1.0);
  }
  if (m.Mirrors()) {
    // Its flags in its AcDbText part (an ATTRIB's AcDbAttribute part has
    // groups of the same codes).
    std::size_t text = body;
    for (std::size_t i = 0; i < body && text == body; ++i)
      if (in.Code(i) == 100 && in.Value(i) == "AcDbText") text = in.Find(100, i + 1);
    const std::size_t at = in.Find(71);
    // Bit 4 is toggled, not set, so that text already upside down comes upright again: 0 becomes
    // 4, 4 becomes 0, and 2 (backwards) becomes 6.
    const long long flags = at < std::min(text, body) ? in.Integer(at).value_or(0) : 0;
    if (at < std::min(text, body))
      e.replaced.emplace_back(71, std::to_string(flags ^ 4));
    else
      e.added.push_back({40, 71, std::to_string(flags ^ 4)});
  }
}

// MTEXT: no mirror in DXF; the rotation and the scales along its axes.
void MTextEdits(const Record& in, std::size_t body, const EntityMap& m, Edits& e) {
  if (in.Find(11) >= body && in.Find(50) >= body && m.AngleDegrees(0.0) != 0.0)
    e.added.push_back({40, 50, FormatNumber(m.AngleDegrees(0.0))});
  if (m.Conformal()) return;
  Point2 along{1.0, 0.0};
  // The direction vector (11) goes before the rotation (50) where both could tell the text's axis.
  if (in.Find(11) < body) {
    along = {NumberAt(in, 11, 1.0, body), NumberAt(in, 21, 0.0, body)};
  } else {
    const double angle = NumberAt(in, 50, 0.0, body) * kDegree;
    along = {std::cos(angle), std::sin(angle)};
  }
  const double n = std::hypot(along.x, along.y);
  // A zero direction gives no axis to measure along, so the sizes are left to their roles and take
  // the overall scale.
  if (n == 0.0) return;
  const Point2 image = m.Vector({along.x / n, along.y / n});
  const double length = std::hypot(image.x, image.y);
  const Jacobian& j = m.Linear();
  const double across = std::abs(j.dXdx * j.dYdy - j.dXdy * j.dYdx) / length;
  // Sizes measured up the text take the stretch across its direction, and the widths below the
  // stretch along it.
  for (int code : {40, 43, 46})
    if (in.Find(code) < body)
      e.replaced.emplace_back(code, FormatNumber(NumberAt(in, code, 0.0, body) * across));
  for (int code : {41, 42})
    if (in.Find(code) < body)
      e.replaced.emplace_back(code, FormatNumber(NumberAt(in, code, 0.0, body) * length));
}

// INSERT and MINSERT: the block's axes turned and scaled (a mirror: a
// negative y scale), the array's spacing with them.
void InsertEdits(const Record& in, std::size_t body, const EntityMap& m, Edits& e) {
  const double angle = NumberAt(in, 50, 0.0, body) * kDegree;
  const Point2 along = m.Vector({std::cos(angle), std::sin(angle)});
  const double length = std::hypot(along.x, along.y);
  const Jacobian& j = m.Linear();
  const double det = j.dXdx * j.dYdy - j.dXdy * j.dYdx;
  // The sign of the determinant is kept, unlike for text. Under X = x, Y = -y a block at 0 degrees
  // gets length 1 and across -1, so its y scale and row spacing are negated.
  const double across = det / length;  // negative when the map mirrors
  const double rotation = m.AngleDegrees(angle / kDegree);
  const int after = in.Find(30) < body ? 30 : 20;
  e.Set(in, body, 41, NumberAt(in, 41, 1.0, body) * length, after, 1.0);
  e.Set(in, body, 42, NumberAt(in, 42, 1.0, body) * across, after, 1.0);
  e.Set(in, body, 50, rotation, in.Find(43) < body ? 43 : after, 0.0);
  if (in.Find(44) < body)
    e.replaced.emplace_back(44, FormatNumber(NumberAt(in, 44, 0.0, body) * length));
  if (in.Find(45) < body)
    e.replaced.emplace_back(45, FormatNumber(NumberAt(in, 45, 0.0, body) * across));
}

// The VERTEX records inside a bulged segment under a map that is not
// conformal, made from the transformed vertex `model`.
EntityOutcome AppendInteriorVertices(EntityContext& c, const EntityMap& m, bool extents,
                                     Record& out) {
  std::vector<Point2> images;
  if (c.map->Class() == MapClass::General) {
    // Under a general map straight segments bend as well, so the points come from following the
    // map and not from the arc alone.
    if (!BentInterior(c, m.Flipped(), c.pendingFrom, c.pendingTo, c.pendingBulge, images))
      return EntityOutcome::NoImage;
  } else {
    for (const Point2 p :
         BulgeInterior(c.pendingFrom, c.pendingTo, c.pendingBulge, m, c.tolerance)) {
      const std::optional<Point2> q = m.Apply(p);
      if (!q) return EntityOutcome::NoImage;
      images.push_back(*q);
    }
  }
  const Record& model = c.pendingVertex;
  const std::size_t body = model.BodyEnd();
  // A 3-D polyline's z runs from one end's to the other's along the image.
  std::vector<double> along(images.size(), 0.0);
  // Flag 8 marks a 3-D polyline. When both ends have the same z, the copies of the start vertex
  // already carry it.
  const bool rising = (c.polylineFlags & 8) && c.pendingZTo != c.pendingZ;
  if (rising) {
    const std::optional<Point2> a = m.Apply(c.pendingFrom), b = m.Apply(c.pendingTo);
    if (!a || !b) return EntityOutcome::NoImage;
    double length = 0.0;
    Point2 last = *a;
    for (std::size_t k = 0; k < images.size(); ++k) {
      length += std::hypot(images[k].x - last.x, images[k].y - last.y);
      along[k] = length;
      last = images[k];
    }
    length += std::hypot(b->x - last.x, b->y - last.y);
    // Distances become fractions of the image's length. With z from 0 to 10, a point a quarter of
    // the way along gets 2.5.
    for (double& d : along) d = length > 0.0 ? d / length : 0.0;
  }
  for (std::size_t k = 0; k < images.size(); ++k) {
    const std::optional<Point2> q = images[k];
    if (extents) AddToExtents(c, m, *q);
    bool xDone = false, yDone = false, zDone = !rising;
    const double z = c.pendingZ + (c.pendingZTo - c.pendingZ) * along[k];
    for (std::size_t i = 0; i < model.Size(); ++i) {
      const int code = model.Code(i);
      // The widths of the start vertex would be repeated at every new point, so they are left out.
      if (i < body && (code == 40 || code == 41)) continue;
      if (i < body && code == 5) {
        // New handles are numbered from nextHandle without gaps. The count of the first pass fixes
        // the seed that the second writes in the header, so both passes must come through here
        // equally often.
        out.AppendReplaced(model, i, FormatHandle(c.nextHandle + c.handlesMade));
        ++c.handlesMade;
      } else if (i < body && code == 42) {
        out.AppendReplaced(model, i, "0.0");
      } else if (i < body && code == 10 && !xDone) {
        out.AppendReplaced(model, i, FormatNumber(q->x));
        xDone = true;
      } else if (i < body && code == 20 && !yDone) {
        out.AppendReplaced(model, i, FormatNumber(q->y));
        yDone = true;
      } else if (i < body && code == 30 && !zDone) {
        out.AppendReplaced(model, i, FormatNumber(z));
        zDone = true;
      } else {
        out.AppendFrom(model, i);
      }
    }
  }
  // The segment is finished; without this the next vertex would fill it in again.
  c.pendingBulge = 0.0;
  c.pendingSegment = false;
  return EntityOutcome::Done;
}

// A LWPOLYLINE with bulges under a map that is not conformal: its vertices
// mapped exactly, each bulged segment through points inside its arc.
EntityOutcome DensifiedLwPolyline(const Record& in, const EntityMap& m, EntityContext& c,
                                  bool extents, Record& out) {
  const std::size_t body = in.BodyEnd();
  struct Vertex {
    Point2 p;
    double bulge = 0.0;
    std::size_t first = 0, last = 0;  // its groups
  };
  std::vector<Vertex> vertices;
  std::size_t firstVertex = body, lastVertex = body;
  // Splits the body into the groups before the first vertex, those of each vertex and those after
  // the last. The first group that is no vertex code ends the list, and later groups with codes
  // such as 40 then no longer count for the last vertex.
  for (std::size_t i = 0; i < body; ++i) {
    const int code = in.Code(i);
    if (code == 10) {
      if (firstVertex == body) firstVertex = i;
      vertices.push_back({{in.Number(i).value_or(0.0), 0.0}, 0.0, i, i + 1});
    } else if (!vertices.empty() &&
               (code == 20 || code == 91 || code == 40 || code == 41 || code == 42) &&
               lastVertex == body) {
      Vertex& v = vertices.back();
      if (code == 20) v.p.y = in.Number(i).value_or(0.0);
      if (code == 42) v.bulge = in.Number(i).value_or(0.0);
      v.last = i + 1;
    } else if (!vertices.empty()) {
      lastVertex = std::min(lastVertex, i);
    }
  }
  // Only a closed polyline has a segment from its last vertex back to its first, so the last bulge
  // is ignored in an open one.
  const bool closed = FlagsAt(in, 70, body) & 1;
  // The points written: each vertex, then the points inside its segment.
  std::vector<std::vector<Point2>> inside(vertices.size());
  std::size_t count = 0;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const bool last = k + 1 == vertices.size();
    if (vertices[k].bulge != 0.0 && (!last || closed))
      inside[k] = BulgeInterior(vertices[k].p, vertices[last ? 0 : k + 1].p, vertices[k].bulge, m,
                                c.tolerance);
    count += 1 + inside[k].size();
  }
  const std::string_view end = in.LineEnd();
  for (std::size_t i = 0; i < firstVertex; ++i) {
    // The vertex count stands before the vertices, which is why the inner points are made before
    // anything is written. Two vertices with 35 points inside their segment give 37.
    if (in.Code(i) == 90)
      out.AppendReplaced(in, i, std::to_string(count));
    else
      out.AppendFrom(in, i);
  }
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const Vertex& v = vertices[k];
    const std::optional<Point2> q = m.Apply(v.p);
    if (!q) return EntityOutcome::NoImage;
    if (extents) AddToExtents(c, m, *q);
    for (std::size_t i = v.first; i < v.last; ++i) {
      const int code = in.Code(i);
      if (code == 10) {
        out.AppendNumber(in, i, q->x);
      } else if (code == 20) {
        out.AppendNumber(in, i, q->y);
      } else if (code == 40 || code == 41) {
        out.AppendNumber(in, i, in.Number(i).value_or(0.0) * m.Scale());
      } else if (code == 42) {
        // The arc is now drawn by the points that follow, so a bulge left here would bend the
        // first short piece.
        out.AppendReplaced(in, i, "0.0");
      } else {
        out.AppendFrom(in, i);
      }
    }
    for (const Point2 p : inside[k]) {
      const std::optional<Point2> r = m.Apply(p);
      if (!r) return EntityOutcome::NoImage;
      if (extents) AddToExtents(c, m, *r);
      out.Append(10, FormatNumber(r->x), end);
      out.Append(20, FormatNumber(r->y), end);
    }
  }
  for (std::size_t i = lastVertex; i < in.Size(); ++i) out.AppendFrom(in, i);
  return EntityOutcome::Done;
}

}  // namespace

void Extents::Add(double x, double y) {
  // The first point sets both corners. While `any` is false the header keeps the extents it had.
  if (!any) {
    minX = maxX = x;
    minY = maxY = y;
    any = true;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

bool IsTransformedType(std::string_view type) { return KindOf(type) != nullptr; }

std::string_view HandleOf(const Record& r) {
  // A DIMSTYLE table entry has its handle in group 105, because 5 holds a block name there.
  const std::size_t i = r.Find(r.Type() == "DIMSTYLE" ? 105 : 5);
  return i < r.Size() ? r.Value(i) : std::string_view();
}

EntityOutcome TransformEntity(const Record& in, EntityContext& c, bool extents, Record& out) {
  const Kind* kind = KindOf(in.Type());
  if (!kind) return EntityOutcome::NotTransformed;
  const std::size_t body = in.BodyEnd();
  const std::string_view type = in.Type();
  // No result means the entity does not need this treatment, and it goes on below like the others.
  if (c.tiltedPolyline || ExtrusionSense(in, body) == 0)  // tilted: 3-D polylines
    if (const std::optional<EntityOutcome> t = TiltedEntity(in, c, extents, out)) return *t;
  if (c.map->Class() == MapClass::General && type != "SEQEND") {
    // Lines and curves bend; the rest turn and scale as the map does at
    // their first point.
    if (type == "XLINE" || type == "RAY") return EntityOutcome::NotTransformed;
    if (const std::optional<EntityOutcome> bent = BentEntity(in, c, extents, out)) return *bent;
    // At its first point (a HATCH's first is its elevation, (0, 0)).
    std::size_t first = in.Find(10);
    // When there is no point at all, the search ends past the body and (0, 0) is used below.
    if (type == "HATCH") first = in.Find(10, first + 1);
    Point2 at{first + 1 < body ? in.Number(first).value_or(0.0) : 0.0,
              first + 1 < body ? in.Number(first + 1).value_or(0.0) : 0.0};
    const bool ocs = type == "VERTEX" ? c.polylineFlipped
                                      : kind->plane == Plane::Ocs && ExtrusionSense(in, body) < 0;
    // The Jacobian is asked for in world coordinates, so the x of an OCS of -Z is turned back
    // first.
    if (ocs) at.x = -at.x;
    if (type == "POLYLINE") at = {0.0, 0.0};
    const std::optional<Jacobian> local = c.map->JacobianAt(at);
    if (!local) return EntityOutcome::NoImage;
    // Everything below takes the map as linear around this point. The value stays in the context,
    // and a SEQEND uses what the last vertex left.
    c.linear = *local;
  }

  if (type == "SEQEND") {
    // The closing segment has no VERTEX after it to start its filling in, so it is done here from
    // the last vertex to the first. Its points must go before the SEQEND's own groups.
    if (c.inPolyline && c.pendingSegment && (c.polylineFlags & 1) && c.haveFirst) {
      const EntityMap m(*c.map, c.linear, c.polylineFlipped);
      c.pendingTo = c.firstVertex;
      c.pendingZTo = c.firstZ;
      if (AppendInteriorVertices(c, m, extents, out) != EntityOutcome::Done)
        return EntityOutcome::NoImage;
    }
    c.inPolyline = false;
    c.pendingBulge = 0.0;
    c.pendingSegment = false;
    for (std::size_t i = 0; i < in.Size(); ++i) out.AppendFrom(in, i);
    return EntityOutcome::Done;
  }

  // The plane it lies in. A VERTEX is in its POLYLINE's; a 3-D polyline,
  // a mesh and a polyface have world coordinates.
  bool flipped = false;
  if (type == "VERTEX") {
    flipped = c.polylineFlipped;
  } else {
    const int sense = ExtrusionSense(in, body);
    const bool world =
        kind->plane == Plane::World || (type == "POLYLINE" && (NumberAt(in, 70, 0.0, body) > 0.0) &&
                                        (FlagsAt(in, 70, body) & (8 | 16 | 64)));
    // A tilted extrusion does not matter for world coordinates, except where it also orients the
    // entity: an ELLIPSE and an MTEXT lie in the plane it gives.
    if (sense == 0 && (!world || type == "ELLIPSE" || type == "MTEXT"))
      return EntityOutcome::NotTransformed;
    flipped = !world && sense < 0;
  }
  const EntityMap m(*c.map, c.linear, flipped);
  Edits edits;

  if (type == "POLYLINE") {
    c.inPolyline = true;
    c.polylineFlags = FlagsAt(in, 70, body);
    c.polylineFlipped = flipped;
    c.pendingBulge = 0.0;
    c.pendingSegment = false;
    c.haveFirst = false;
    // No extents from here, since the header record has no point that is drawn.
    return Rewrite(in, kind->roles, m, edits, c, false, out);
  }
  if (type == "VERTEX") {
    const long long flags = FlagsAt(in, 70, body);
    // A polyface's face record names vertices; it has no point of its own.
    if ((flags & 128) && !(flags & 64)) return Rewrite(in, nullptr, m, edits, c, false, out);
    const Point2 p{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)};
    const double z = NumberAt(in, 30, 0.0, body);
    // The segment left open by the previous vertex can be filled in only now that its other end is
    // known. Its points go into `out` ahead of this vertex.
    if (c.pendingSegment) {
      c.pendingTo = p;
      c.pendingZTo = z;
      if (AppendInteriorVertices(c, m, extents, out) != EntityOutcome::Done)
        return EntityOutcome::NoImage;
    }
    if (!c.haveFirst) {
      c.firstVertex = p;
      c.firstZ = z;
      c.haveFirst = true;
    }
    const double bulge = NumberAt(in, 42, 0.0, body);
    const bool plain = !(c.polylineFlags & (16 | 64));
    const bool bent = c.map->Class() == MapClass::General;
    // Written at once when the segment after it needs no points: mesh and polyface vertices, and
    // under an affine map straight segments, 3-D polylines and bulges that a conformal map keeps.
    // Under a general map even a straight segment waits for its end.
    if (!plain || (!bent && (m.Conformal() || bulge == 0.0 || (c.polylineFlags & 8))))
      return Rewrite(in, kind->roles, m, edits, c, extents, out);
    edits.replaced.emplace_back(42, "0.0");
    Record vertex;
    if (const EntityOutcome o = Rewrite(in, kind->roles, m, edits, c, extents, vertex);
        o != EntityOutcome::Done)
      return o;
    for (std::size_t i = 0; i < vertex.Size(); ++i) out.AppendFrom(vertex, i);
    // The mapped record serves as the model for the inner vertices, while pendingFrom keeps the
    // point before the map, because the arc is worked out there.
    c.pendingVertex = std::move(vertex);
    c.pendingFrom = p;
    c.pendingZ = z;
    c.pendingBulge = bulge;
    c.pendingSegment = true;
    return EntityOutcome::Done;
  }
  if ((type == "CIRCLE" || type == "ARC") && !m.Conformal()) {
    // R12 has no ELLIPSE: the image densified into a POLYLINE.
    if (c.r12) return BentEntity(in, c, extents, out).value_or(EntityOutcome::NotTransformed);
    return CircleAsEllipse(in, m, flipped ? -1 : 1, c, extents, out);
  }
  if (type == "ARC" && m.Mirrors()) {
    // The arc runs the other way: its ends swap.
    const double a0 = NumberAt(in, 50, 0.0, body), a1 = NumberAt(in, 51, 0.0, body);
    // Mirrored in the x axis, an arc from 10 to 50 degrees covers -50 to -10, so the image of the
    // old end is the new start. Without the swap the rest of the circle would be drawn.
    edits.replaced.emplace_back(50, FormatNumber(m.AngleDegrees(a1)));
    edits.replaced.emplace_back(51, FormatNumber(m.AngleDegrees(a0)));
  }
  if (type == "ELLIPSE") {
    const int sense = ExtrusionSense(in, body);
    const Ellipse e{{NumberAt(in, 10, 0.0, body), NumberAt(in, 20, 0.0, body)},
                    {NumberAt(in, 11, 1.0, body), NumberAt(in, 21, 0.0, body)},
                    NumberAt(in, 40, 1.0, body),
                    NumberAt(in, 41, 0.0, body),
                    NumberAt(in, 42, kWhole, body)};
    if (m.Conformal()) {
      if (m.Mirrors()) {
        const bool full = e.start == 0.0 && std::abs(e.end - kWhole) < 1e-12;
        // A mirror negates the parameters and swaps them: 0.5 to 2 becomes about 4.283 to 5.783. A
        // full ellipse is left alone because 0 and a whole turn would both come out as 0.
        if (!full) {
          edits.replaced.emplace_back(41, FormatNumber(NormalRadians(-e.end)));
          edits.replaced.emplace_back(42, FormatNumber(NormalRadians(-e.start)));
        }
      }
    } else {
      // In the frame whose x is the world's -x where the extrusion is -Z,
      // the ellipse runs counter-clockwise.
      const EntityMap f(*c.map, c.linear, sense < 0);
      const double s = sense < 0 ? -1.0 : 1.0;
      // The ellipse is taken into that frame, mapped there by `f`, and brought back by the same
      // sign on the x values below.
      Ellipse local = e;
      local.centre.x *= s;
      local.major.x *= s;
      double end = local.end;
      while (end <= local.start) end += kWhole;
      local.end = end;
      const std::optional<Point2> centre = f.Apply(local.centre);
      if (!centre) return EntityOutcome::NoImage;
      const Ellipse g = LinearImageOfEllipse(local, f.Linear(), *centre);
      edits.replaced.emplace_back(10, FormatNumber(s * g.centre.x));
      edits.replaced.emplace_back(20, FormatNumber(g.centre.y));
      edits.replaced.emplace_back(11, FormatNumber(s * g.major.x));
      edits.replaced.emplace_back(21, FormatNumber(g.major.y));
      edits.Set(in, body, 40, g.ratio, 31, 1.0);
      edits.Set(in, body, 41, g.start, 40, 0.0);
      edits.Set(in, body, 42, g.end, 41, kWhole);
      // Rewrite adds only points it maps itself, and the replaced centre is not one of them.
      if (extents) c.extents.Add(s * g.centre.x, g.centre.y);
    }
  }
  if (type == "HATCH") return TransformHatch(in, m, c, extents, out);
  if (type == "MULTILEADER" || type == "MLEADER") return TransformMLeader(in, m, c, extents, out);
  if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") TextEdits(in, body, m, edits);
  if (type == "MTEXT") MTextEdits(in, body, m, edits);
  if (type == "INSERT") InsertEdits(in, body, m, edits);
  // Gives nothing for types other than a DIMENSION or the text of a dimension's block. The others
  // lose no group by it.
  for (auto& [code, value] : DimensionEdits(in, body, m, c))
    edits.replaced.emplace_back(code, std::move(value));
  // Without bulges the segments stay straight under an affine map, so mapping the vertices is
  // enough.
  if (type == "LWPOLYLINE" && !m.Conformal()) {
    bool bulged = false;
    for (std::size_t i = in.Find(42); i < body; i = in.Find(42, i + 1))
      if (in.Number(i).value_or(0.0) != 0.0) bulged = true;
    if (bulged) return DensifiedLwPolyline(in, m, c, extents, out);
  }
  if (const std::optional<EntityOutcome> o = AffineMLine(in, m, c, extents, out)) return *o;
  // Once the extents of the image are counted, Rewrite must not add the insertion point on its
  // own.
  if (type == "WIPEOUT" && extents && AddWipeoutExtents(in, m, c.extents)) extents = false;
  if (type == "LEADER" && in.Find(211) >= body) {  // its hook line along x
    // Written in two parts so that the new hook groups come after the entity's own and before its
    // extended data, which must stay last.
    if (const EntityOutcome o = Rewrite(in, kind->roles, m, edits, c, extents, out, 0, body);
        o != EntityOutcome::Done)
      return o;
    AppendLeaderHook(in, m, out);
    return Rewrite(in, kind->roles, m, edits, c, extents, out, body);
  }
  return Rewrite(in, kind->roles, m, edits, c, extents, out);
}

}  // namespace coordconv::drawing
