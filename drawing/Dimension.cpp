#include "drawing/Dimension.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace coordconv::drawing {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

std::optional<Point2> PointAt(const Record& r, int code, std::size_t body) {
  const std::size_t i = r.Find(code);
  if (i + 1 >= body || r.Code(i + 1) != code + 10) return std::nullopt;
  const std::optional<double> x = r.Number(i), y = r.Number(i + 1);
  if (!x || !y) return std::nullopt;
  return Point2{*x, *y};
}

Point2 Minus(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
double Dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }

// The angle between two directions, in [0, pi].
double Between(Point2 u, Point2 v) {
  return std::abs(std::atan2(u.x * v.y - u.y * v.x, Dot(u, v)));
}

// The definition points a dimension measures between, and their images.
struct DefinitionPoints {
  Point2 p10, p13, p14, p15;
};

std::optional<DefinitionPoints> Read(const Record& in, std::size_t body) {
  DefinitionPoints d;
  const int codes[4] = {10, 13, 14, 15};
  Point2* points[4] = {&d.p10, &d.p13, &d.p14, &d.p15};
  for (std::size_t k = 0; k < 4; ++k)
    if (const std::optional<Point2> p = PointAt(in, codes[k], body)) *points[k] = *p;
  return d;
}

std::optional<DefinitionPoints> Mapped(const DefinitionPoints& d, const EntityMap& m) {
  DefinitionPoints e;
  const Point2* from[4] = {&d.p10, &d.p13, &d.p14, &d.p15};
  Point2* to[4] = {&e.p10, &e.p13, &e.p14, &e.p15};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::optional<Point2> q = m.Apply(*from[k]);
    if (!q) return std::nullopt;
    *to[k] = *q;
  }
  return e;
}

// What a dimension of `kind` shows between the points `d`: a length, or
// an angle in radians (`reference`: the angle it showed before, which
// tells which of the angles between two lines it measures). `degrees`: the
// direction a rotated dimension measures along; `alongX`: an ordinate's
// axis; `flipped`: that direction is in an OCS whose x is the world's -x.
double Measure(long long kind, const DefinitionPoints& d, double degrees, bool alongX,
               std::optional<double> reference, bool flipped) {
  switch (kind) {
    case 0: {
      const double a = degrees * kDegree;
      const double x = flipped ? -std::cos(a) : std::cos(a);
      return std::abs(Dot(Minus(d.p14, d.p13), {x, std::sin(a)}));
    }
    case 1:
      return std::hypot(d.p14.x - d.p13.x, d.p14.y - d.p13.y);
    case 3:
    case 4:  // two opposite points, or the centre and a point
      return std::hypot(d.p15.x - d.p10.x, d.p15.y - d.p10.y);
    case 5: {  // the vertex, then a point on each side
      const double a = Between(Minus(d.p13, d.p15), Minus(d.p14, d.p15));
      return reference && *reference > std::numbers::pi ? 2.0 * std::numbers::pi - a : a;
    }
    case 6:
      return std::abs(alongX ? d.p13.x - d.p10.x : d.p13.y - d.p10.y);
    default:
      break;
  }
  // Two lines, 13 to 14 and 10 to 15.
  return Between(Minus(d.p14, d.p13), Minus(d.p15, d.p10));
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

std::optional<DimensionText> Measurements(const Record& in, std::size_t body, const EntityMap& m,
                                          const EntityMap& world) {
  const std::size_t f = in.Find(70), a = in.Find(50), at = in.Find(42);
  const long long flags = f < body ? in.Integer(f).value_or(0) : 0;
  const long long kind = flags & 7;
  const bool angular = kind == 2 || kind == 5;
  const double degrees = a < body ? in.Number(a).value_or(0.0) : 0.0;
  const std::optional<DefinitionPoints> d = Read(in, body);
  const std::optional<double> shown = at < body ? in.Number(at) : std::nullopt;
  if (!d) return std::nullopt;
  DimensionText t;
  t.before = shown ? *shown : Measure(kind, *d, degrees, flags & 64, std::nullopt, m.Flipped());
  if (m.Conformal() || kind == 6) {
    // Conformal: lengths times the scale, angles as they were; an ordinate
    // along an axis of its own times the scale.
    t.after = angular ? t.before : t.before * m.Scale();
    return t;
  }
  const std::optional<DefinitionPoints> e = Mapped(*d, world);
  if (!e) return std::nullopt;
  if (kind == 2) {
    // Of the four angles between the lines, the one it shows.
    const Point2 u = Minus(d->p14, d->p13), v = Minus(d->p15, d->p10);
    const Point2 iu = Minus(e->p14, e->p13), iv = Minus(e->p15, e->p10);
    double best = INFINITY;
    for (const double su : {1.0, -1.0})
      for (const double sv : {1.0, -1.0}) {
        const double b = Between({su * u.x, su * u.y}, {sv * v.x, sv * v.y});
        if (std::abs(b - t.before) < best) {
          best = std::abs(b - t.before);
          t.after = Between({su * iu.x, su * iu.y}, {sv * iv.x, sv * iv.y});
        }
      }
    return t;
  }
  t.after = Measure(kind, *e, m.AngleDegrees(degrees), flags & 64, t.before, m.Flipped());
  return t;
}

std::optional<std::string> Remeasured(std::string_view text, double before, double after) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '\\' && i + 1 < text.size()) {
      // A formatting code: those with an argument run to their ';'.
      const char code = text[i + 1];
      const std::string_view withArgument = "ACFHQSTWfp";
      const std::size_t semicolon = text.find(';', i + 2);
      i = withArgument.find(code) != std::string_view::npos && semicolon != std::string_view::npos
              ? semicolon + 1
              : i + 2;
      continue;
    }
    if (!IsDigit(ch)) {
      ++i;
      continue;
    }
    // A number: digits, perhaps one separator and more digits.
    const std::size_t begin = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    char separator = 0;
    std::size_t decimals = 0;
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) {
      separator = text[i];
      const std::size_t point = i++;
      while (i < text.size() && IsDigit(text[i])) ++i;
      decimals = i - point - 1;
    }
    std::string number(text.substr(begin, i - begin));
    if (separator) number[number.find(separator)] = '.';
    double shown = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), shown);
    if (ec != std::errc() || end != number.data() + number.size()) continue;
    const double half = 0.5 * std::pow(10.0, -static_cast<double>(decimals));
    if (std::abs(shown - std::abs(before)) > half * (1.0 + 1e-9) + 1e-12 * std::abs(before))
      continue;
    char buffer[64];
    const auto [last, e2] = std::to_chars(buffer, buffer + sizeof buffer, std::abs(after),
                                          std::chars_format::fixed, static_cast<int>(decimals));
    if (e2 != std::errc()) return std::nullopt;
    std::string written(buffer, last);
    if (separator) written[written.find('.')] = separator;
    std::string result(text.substr(0, begin));
    result += written;
    result += text.substr(i);
    return result;
  }
  return std::nullopt;
}

void NoteDimensionStyle(const Record& r, std::map<std::string, double>& factors) {
  const std::size_t body = r.BodyEnd(), name = r.Find(2), factor = r.Find(144);
  if (name >= body) return;
  factors[std::string(r.Value(name))] =
      factor < body ? std::abs(r.Number(factor).value_or(1.0)) : 1.0;
}

double LengthFactor(const Record& in, const std::map<std::string, double>& factors) {
  const std::size_t body = in.BodyEnd(), f = in.Find(70), style = in.Find(3);
  const long long kind = f < body ? in.Integer(f).value_or(0) & 7 : 0;
  if (kind == 2 || kind == 5) return 180.0 / std::numbers::pi;
  // An override: 1070 144 and its value in 1040, within DSTYLE's braces.
  bool overrides = false;
  for (std::size_t i = body; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (code == 1001) overrides = false;
    if (code == 1000 && in.Value(i) == "DSTYLE") overrides = true;
    if (overrides && code == 1070 && in.Integer(i) == 144 && i + 1 < in.Size() &&
        in.Code(i + 1) == 1040)
      return std::abs(in.Number(i + 1).value_or(1.0));
  }
  const auto named =
      factors.find(std::string(style < body ? in.Value(style) : std::string_view("Standard")));
  return named != factors.end() ? named->second : 1.0;
}

std::vector<std::pair<int, std::string>> DimensionEdits(const Record& in, std::size_t body,
                                                        const EntityMap& m, EntityContext& c) {
  std::vector<std::pair<int, std::string>> edits;
  const std::string_view type = in.Type();
  if (type == "DIMENSION") {
    // Its definition points 10, 13, 14 and 15 are in world coordinates
    // whatever its extrusion; the others in its OCS.
    const EntityMap world(*c.map, c.linear, false);
    if (m.Flipped())
      for (const int code : {10, 13, 14, 15}) {
        const std::optional<Point2> p = PointAt(in, code, body);
        const std::optional<Point2> q = p ? world.Apply(*p) : std::nullopt;
        if (!q) continue;
        edits.emplace_back(code, FormatNumber(q->x));
        edits.emplace_back(code + 10, FormatNumber(q->y));
      }
    c.dimensionMeasured = Measurements(in, body, m, world);
    if (c.dimensionMeasured && in.Find(42) < body)
      edits.emplace_back(42, FormatNumber(c.dimensionMeasured->after));
  }
  const DimensionText* text = c.dimensionText;
  if (text && (type == "TEXT" || type == "MTEXT") && in.Find(1) < body)
    if (std::optional<std::string> t =
            Remeasured(in.RawValue(in.Find(1)), text->before, text->after))
      edits.emplace_back(1, std::move(*t));
  return edits;
}

}  // namespace coordconv::drawing
