#include "drawing/Dimension.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "drawing/GroupValues.h"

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

// Whether a number shown to within `unit` (its last digit's, or a
// rounding step) shows `measured`.
bool Shows(double shown, double unit, double measured) {
  return std::abs(shown - measured) <= 0.5 * unit * (1.0 + 1e-9) + 1e-12 * measured;
}

// A number of a text: digits, perhaps one separator and more digits.
struct Decimal {
  double value = 0.0;
  std::size_t decimals = 0;
  char separator = 0;
};

// The number at `i` (a digit), `i` moved past it; none when it does not
// read as one.
std::optional<Decimal> ReadDecimal(std::string_view text, std::size_t& i) {
  const std::size_t begin = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  Decimal n;
  if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) {
    n.separator = text[i];
    const std::size_t point = i++;
    while (i < text.size() && IsDigit(text[i])) ++i;
    n.decimals = i - point - 1;
  }
  std::string number(text.substr(begin, i - begin));
  if (n.separator) number[number.find(n.separator)] = '.';
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n.value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return n;
}

// An angle in degrees, minutes and seconds: 45%%d30'15.5" (the degree
// sign also as °, in UTF-8 or Windows-1253, as \U+00B0 or as d), the
// minutes and seconds perhaps left out.
struct Sexagesimal {
  double value = 0.0;  // degrees
  double unit = 1.0;   // of its last part, in degrees
  int parts = 1;
  std::size_t secondDecimals = 0;
  char separator = '.';
  std::size_t minuteWidth = 0, secondWidth = 0;  // digits before the separator
  std::string_view sign;                         // the degree sign as written
  std::size_t end = 0;
};

std::size_t DigitsAt(std::string_view text, std::size_t i) {
  std::size_t n = 0;
  while (i + n < text.size() && IsDigit(text[i + n])) ++n;
  return n;
}

std::optional<Sexagesimal> ReadSexagesimal(std::string_view text, std::size_t i) {
  Sexagesimal d;
  const std::size_t degrees = DigitsAt(text, i);
  double value = 0.0;
  std::from_chars(text.data() + i, text.data() + i + degrees, value);
  i += degrees;
  std::size_t mark = 0;
  for (const std::string_view sign :
       {"%%d", "%%D", "\xC2\xB0", "\\U+00B0", "\\U+00b0", "\xB0", "d"})
    if (text.substr(i, sign.size()) == sign) {
      mark = sign.size();
      break;
    }
  if (mark == 0) return std::nullopt;
  d.sign = text.substr(i, mark);
  i += mark;
  d.value = value;
  d.end = i;
  const std::size_t minutes = DigitsAt(text, i);
  if (minutes == 0 || i + minutes >= text.size() || text[i + minutes] != '\'') return d;
  double m = 0.0;
  std::from_chars(text.data() + i, text.data() + i + minutes, m);
  d.value += m / 60.0;
  d.unit = 1.0 / 60.0;
  d.parts = 2;
  d.minuteWidth = minutes;
  i += minutes + 1;
  d.end = i;
  const std::size_t seconds = DigitsAt(text, i);
  if (seconds == 0) return d;
  std::size_t j = i + seconds, decimals = 0;
  char separator = '.';
  if (j + 1 < text.size() && (text[j] == '.' || text[j] == ',') && IsDigit(text[j + 1])) {
    separator = text[j];
    decimals = DigitsAt(text, j + 1);
    j += 1 + decimals;
  }
  if (j >= text.size() || text[j] != '"') return d;
  std::string number(text.substr(i, j - i));
  if (decimals) number[seconds] = '.';
  double s = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), s);
  d.value += s / 3600.0;
  d.unit = std::pow(10.0, -static_cast<double>(decimals)) / 3600.0;
  d.parts = 3;
  d.secondDecimals = decimals;
  d.separator = separator;
  d.secondWidth = seconds;
  d.end = j + 1;
  return d;
}

std::string Padded(long long v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// `degrees` written as the angle `d` was: its parts, its degree sign, the
// widths of its minutes and seconds, the decimals of its seconds.
std::string WrittenAgain(const Sexagesimal& d, double degrees) {
  long long per = 1;
  for (std::size_t k = 0; k < d.secondDecimals; ++k) per *= 10;
  const long long units = std::llround(degrees / d.unit);
  const std::string sign(d.sign);
  if (d.parts == 1) return std::to_string(units) + sign;
  if (d.parts == 2)
    return std::to_string(units / 60) + sign + Padded(units % 60, d.minuteWidth) + "'";
  const long long seconds = units % (60 * per);
  std::string out = std::to_string(units / (3600 * per)) + sign +
                    Padded(units / (60 * per) % 60, d.minuteWidth) + "'" +
                    Padded(seconds / per, d.secondWidth);
  if (d.secondDecimals) out += d.separator + Padded(seconds % per, d.secondDecimals);
  return out + "\"";
}

// A dimension variable of a style, or of an override, set from group i.
void Set(DimensionStyle& style, int code, const Record& r, std::size_t i) {
  const std::optional<double> v = r.Number(i);
  if (!v) return;
  const int n = SmallWholeOf(*v);
  switch (code) {
    case 144:
      style.linearScale = std::abs(*v);
      break;
    case 45:
      style.rounding = std::abs(*v);
      break;
    case 271:
      style.decimals = n;
      break;
    case 179:
      style.angleDecimals = n;
      break;
    case 78:
      style.zeros = n;
      break;
    case 79:
      style.angleZeros = n;
      break;
    case 275:
      style.angleUnit = n;
      break;
    default:
      break;
  }
}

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
  return Remeasured(text, DimensionText{before, after, {}});
}

std::optional<std::string> Remeasured(std::string_view text, const DimensionText& shown) {
  const double before = std::abs(shown.before), after = std::abs(shown.after);
  const MeasurementFormat& format = shown.format;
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
    const std::size_t begin = i;
    if (format.sexagesimal) {
      const std::optional<Sexagesimal> d = ReadSexagesimal(text, i);
      if (d && Shows(d->value, d->unit, before)) {
        std::string result(text.substr(0, begin));
        result += WrittenAgain(*d, after);
        result += text.substr(d->end);
        return result;
      }
      while (i < text.size() && IsDigit(text[i])) ++i;
      continue;
    }
    const std::optional<Decimal> n = ReadDecimal(text, i);
    if (!n) continue;
    const double unit = std::pow(10.0, -static_cast<double>(n->decimals));
    if (!Shows(n->value, std::max(unit, format.rounding), before)) continue;
    // Rounded to the style's step; with trailing zeros dropped (when the
    // text shows none), to the style's decimals.
    const double value =
        format.rounding > 0.0 ? std::round(after / format.rounding) * format.rounding : after;
    const bool drop = format.dropZeros && !(n->decimals > 0 && text[i - 1] == '0');
    int decimals = static_cast<int>(n->decimals);
    if (drop && format.decimals > decimals) decimals = format.decimals;
    char buffer[64];
    const auto [last, e2] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (e2 != std::errc()) return std::nullopt;
    std::string written(buffer, last);
    if (drop && written.find('.') != std::string::npos) {
      while (written.back() == '0') written.pop_back();
      if (written.back() == '.') written.pop_back();
    }
    if (n->separator && written.find('.') != std::string::npos)
      written[written.find('.')] = n->separator;
    std::string result(text.substr(0, begin));
    result += written;
    result += text.substr(i);
    return result;
  }
  return std::nullopt;
}

void NoteDimensionStyle(const Record& r, DimensionStyles& styles) {
  const std::size_t body = r.BodyEnd(), name = r.Find(2);
  if (name >= body) return;
  DimensionStyle style;
  for (std::size_t i = 0; i < body; ++i) Set(style, r.Code(i), r, i);
  styles[std::string(r.Value(name))] = style;
}

DimensionText ShownMeasurement(const Record& in, const DimensionStyles& styles,
                               const DimensionText& measured) {
  const std::size_t body = in.BodyEnd(), f = in.Find(70), name = in.Find(3);
  const long long kind = f < body ? in.Integer(f).value_or(0) & 7 : 0;
  const auto named =
      styles.find(std::string(name < body ? in.Value(name) : std::string_view("Standard")));
  DimensionStyle style = named != styles.end() ? named->second : DimensionStyle{};
  // Its overrides: pairs of 1070 (the variable's code) and its value,
  // within DSTYLE's braces.
  bool overrides = false;
  for (std::size_t i = body; i < in.Size(); ++i) {
    const int code = in.Code(i);
    if (code == 1001) overrides = false;
    if (code == 1000 && in.Value(i) == "DSTYLE") overrides = true;
    if (overrides && code == 1070 && i + 1 < in.Size() &&
        (in.Code(i + 1) == 1040 || in.Code(i + 1) == 1070)) {
      Set(style, static_cast<int>(in.Integer(i).value_or(0)), in, i + 1);
      ++i;
    }
  }
  DimensionText t = measured;
  if (kind == 2 || kind == 5) {
    const double factor = style.angleUnit == 2   ? 200.0 / std::numbers::pi
                          : style.angleUnit == 3 ? 1.0
                                                 : 180.0 / std::numbers::pi;
    t.before *= factor;
    t.after *= factor;
    t.format.sexagesimal = style.angleUnit == 1 || style.angleUnit == 4;
    t.format.decimals = style.angleDecimals;
    t.format.dropZeros = (style.angleZeros & 2) != 0;
  } else {
    t.before *= style.linearScale;
    t.after *= style.linearScale;
    t.format.rounding = style.rounding;
    t.format.decimals = style.decimals;
    t.format.dropZeros = (style.zeros & 8) != 0;
  }
  return t;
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
    if (std::optional<std::string> t = Remeasured(in.RawValue(in.Find(1)), *text))
      edits.emplace_back(1, std::move(*t));
  return edits;
}

}  // namespace coordconv::drawing
