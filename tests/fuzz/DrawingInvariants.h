// The invariants of a whole drawing's transform (drawing/Drawing.h), checked
// on any bytes at all. The fuzz target aborts on the first one that breaks,
// and the ordinary test suite replays the seed corpus and the findings
// through the same checks.
//
// The first byte of an input chooses the map (its value modulo 6: the
// identity, a similarity, a mirroring affine with shear, a projective, a
// polynomial of degree 2 or 3); the rest is the drawing. The maps are fitted
// to control points spread over the drawing's own scale (the largest
// coordinate it holds), at national-grid offsets, and the tolerance is a
// thousandth of that scale, so that the bending maps bend the drawing as a
// survey's would bend a sheet. Every call of the map is counted: an input
// that needs more than kMapBudget of them gets no image from then on, which
// bounds the time one input takes (the densification's own bound,
// kMostVertices per curve, is reached only after seconds).
//
// Whatever the input:
//   - a failure leaves neither the output nor its temporary file;
//   - a success leaves the output, not the temporary file, and the output
//     reads back through GroupReader to its end;
//   - under the identity the output is the input, byte for byte, but for
//     the header's $EXTMIN and $EXTMAX, which are the extents of the
//     entities as they are, for directions, which are written as unit
//     vectors, and for angles, which are written in [0, 360) (a drawing
//     with an entity in a tilted plane, which is written as the polyline
//     of its image, is not compared);
//   - a similarity followed by its inverse gives every number back within
//     a relative 1e-9 of the drawing's scale, group for group (again but
//     for a drawing with an entity in a tilted plane).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/ControlBlock.h"
#include "adjust/ModelRegistry.h"
#include "curves/PlaneMap.h"
#include "drawing/Drawing.h"
#include "drawing/GroupStream.h"
#include "drawing/GroupValues.h"
#include "pointfile/PlaneTransform.h"
#include "tests/pointfile/FitTransform.h"

namespace coordconv::fuzzing {

// The calls of the map one input may make.
inline constexpr std::uint64_t kMapBudget = std::uint64_t{1} << 20;

enum class DrawingMap { Identity, Similarity, Affine, Projective, Polynomial2, Polynomial3 };
inline constexpr int kDrawingMaps = 6;

// A map that counts its calls and has no image once they pass the budget.
class BudgetMap final : public curves::PlaneMap {
 public:
  explicit BudgetMap(const curves::PlaneMap& inner) : inner_(inner) {}
  std::optional<curves::Point2> Apply(curves::Point2 p) const override {
    if (!Spend()) return std::nullopt;
    return inner_.Apply(p);
  }
  std::optional<Jacobian> JacobianAt(curves::Point2 p) const override {
    if (!Spend()) return std::nullopt;
    return inner_.JacobianAt(p);
  }
  MapClass Class() const override { return inner_.Class(); }
  int Orientation() const override { return inner_.Orientation(); }
  bool Spent() const { return calls_ > kMapBudget; }

 private:
  bool Spend() const { return ++calls_ <= kMapBudget; }
  const curves::PlaneMap& inner_;
  mutable std::uint64_t calls_ = 0;
};

// The largest magnitude among the drawing's coordinates and lengths (codes
// 10 to 59 that read as numbers, below 1e100), at least 1; 1 when the
// drawing cannot be read.
inline double DrawingScale(const std::string& path) {
  drawing::GroupReader reader;
  double scale = 1.0;
  if (!reader.Open(path)) return scale;
  drawing::Record r;
  while (reader.Next(r)) {
    for (std::size_t i = 0; i < r.Size(); ++i) {
      if (r.Code(i) < 10 || r.Code(i) > 59) continue;
      const std::optional<double> v = r.Number(i);
      if (v && std::isfinite(*v) && std::fabs(*v) < 1e100) scale = std::max(scale, std::fabs(*v));
    }
  }
  return scale;
}

// The plane transformation of `which`, fitted to a 5 x 5 grid of control
// points over [-s, s]^2, which the reference coordinates take to a
// national grid's: rotated by 0.3 rad, scaled by 0.9996 (mirrored and
// sheared for the affine), bent by terms of the second and third degree
// that keep the fold well outside the grid.
inline pointfile::PlaneTransform DrawingTransform(DrawingMap which, double s) {
  pointfile::PlaneTransform t;
  if (which == DrawingMap::Identity) {
    t.A = {0.0, 1.0, 0.0, 0.0};
    t.B = {0.0, 0.0, 1.0, 0.0};
    return t;
  }
  const double c = 0.9996 * std::cos(0.3), n = 0.9996 * std::sin(0.3);
  std::vector<ControlPair> points;
  std::int32_t id = 1;
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 5; ++k) {
      ControlPair p;
      p.id = id++;
      p.x = s * (-1.0 + 0.5 * i);
      p.y = s * (-1.0 + 0.5 * k);
      const double u = p.x / s, v = p.y / s;
      double X = c * p.x - n * p.y, Y = n * p.x + c * p.y;
      switch (which) {
        case DrawingMap::Affine:
          X = 1.2 * p.x + 0.3 * p.y;
          Y = 0.1 * p.x - 0.8 * p.y;
          break;
        case DrawingMap::Projective: {
          const double w = 1.0 + 0.05 * u - 0.03 * v;
          X /= w;
          Y /= w;
          break;
        }
        case DrawingMap::Polynomial2:
          X += s * 0.02 * u * u;
          Y += s * 0.015 * u * v;
          break;
        case DrawingMap::Polynomial3:
          X += s * (0.02 * u * u + 0.004 * u * u * u);
          Y += s * (0.015 * u * v - 0.003 * v * v * v);
          break;
        default:
          break;
      }
      p.X = 500000.0 + X;
      p.Y = 4200000.0 + Y;
      points.push_back(p);
    }
  }
  const Model model = which == DrawingMap::Similarity    ? Model::Similarity
                      : which == DrawingMap::Affine      ? Model::Affine
                      : which == DrawingMap::Projective  ? Model::Projective
                      : which == DrawingMap::Polynomial2 ? Model::Polynomial2
                                                         : Model::Polynomial3;
  const auto fit = ModelOf(model).Fit(points);
  if (!fit) return DrawingTransform(DrawingMap::Identity, s);
  return testing::TransformOfFit(fit->t);
}

inline bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The records of a DXF file, each as its own copy; none when it does not
// read to its end.
inline std::optional<std::vector<drawing::Record>> ReadRecords(const std::string& path) {
  drawing::GroupReader reader;
  if (!reader.Open(path)) return std::nullopt;
  std::vector<drawing::Record> out;
  drawing::Record r;
  while (reader.Next(r)) out.push_back(r);
  if (reader.Failed()) return std::nullopt;
  return out;
}

// What one transform did, after the checks that hold for every map.
struct DrawingRun {
  std::string finding;  // an invariant broken, or empty
  bool written = false;
  bool spent = false;  // the map's budget ran out
};

inline DrawingRun RunDrawing(const std::string& input, const std::string& output,
                             const curves::PlaneMap& map, double tolerance) {
  DrawingRun run;
  const std::string part = drawing::TemporaryPathOf(output);
  std::error_code ec;
  std::filesystem::remove(output, ec);
  std::filesystem::remove(part, ec);
  const BudgetMap bounded(map);
  drawing::DrawingRequest request;
  request.input = input;
  request.output = output;
  request.map = &bounded;
  request.tolerance = tolerance;
  const auto result = drawing::TransformDrawing(request);
  run.spent = bounded.Spent();
  if (Exists(part)) {
    run.finding = "the temporary file is left";
    return run;
  }
  if (!result) {
    if (Exists(output)) run.finding = "a failed transform left its output";
    if (result.error().fault == drawing::DrawingFault::Malformed && result.error().line == 0)
      run.finding = "a malformed drawing names no line";
    return run;
  }
  if (!Exists(output)) {
    run.finding = "a transform that succeeded left no output";
    return run;
  }
  drawing::GroupReader reader;
  drawing::Record r;
  if (!reader.Open(output)) {
    run.finding = "the output cannot be opened";
    return run;
  }
  while (reader.Next(r)) {
  }
  if (reader.Failed()) {
    run.finding = "the output does not read back: line " + std::to_string(reader.Failed()->line);
    return run;
  }
  run.written = true;
  return run;
}

// Whether the header's group i is a coordinate of $EXTMIN or $EXTMAX.
inline bool IsExtent(const drawing::Record& header, std::size_t i) {
  std::string_view variable;
  for (std::size_t k = 0; k < i; ++k)
    if (header.Code(k) == 9) variable = header.Value(k);
  return variable == "$EXTMIN" || variable == "$EXTMAX";
}

// Whether group i of `q` is that of `p` made a component of a unit
// vector: a direction (an MTEXT's or a RAY's, an MLINE's miter) is
// written as one, whatever its length was, and one that was a unit vector
// to the last bit or two may move by them. The pair is an x (code 10 to
// 18) and the y that follows it (ten more).
inline bool IsDirectionComponent(const drawing::Record& p, const drawing::Record& q,
                                 std::size_t i) {
  const int code = p.Code(i);
  if (q.Code(i) != code || code < 10 || code > 28 || code == 19) return false;
  std::size_t x = i, y = i;
  if (code <= 18) {
    y = p.Find(code + 10, i + 1);
  } else {
    while (x > 0 && p.Code(x) != code - 10) --x;
    if (p.Code(x) != code - 10) return false;
  }
  if (y >= p.Size() || y >= q.Size() || q.Code(y) != p.Code(y) || q.Code(x) != p.Code(x))
    return false;
  const std::optional<double> a = p.Number(x), b = p.Number(y), out = q.Number(i);
  if (!a || !b || !out) return false;
  const double n = std::hypot(*a, *b);
  if (!(n > 0.0) || !std::isfinite(n)) return false;
  const double unit = (code <= 18 ? *a : *b) / n;
  return std::fabs(unit - *out) <= 0x1p-50;
}

// Whether group i of `q` is the angle of `p` (codes 50 to 58, in
// degrees) brought into [0, 360), as every angle written is.
inline bool IsTurnedAngle(const drawing::Record& p, const drawing::Record& q, std::size_t i) {
  const int code = p.Code(i);
  if (q.Code(i) != code || code < 50 || code > 58) return false;
  const std::optional<double> a = p.Number(i), b = q.Number(i);
  if (!a || !b || !(*b >= 0.0 && *b < 360.0)) return false;
  return std::fabs(std::remainder(*a - *b, 360.0)) <= 1e-9 * std::max(1.0, std::fabs(*a));
}

// Whether an entity lies in a tilted plane: it is written as the polyline
// of its image in the world, whatever the map.
inline bool HasTilted(const std::vector<drawing::Record>& records) {
  for (const drawing::Record& r : records)
    if (drawing::ExtrusionSense(r, r.BodyEnd()) == 0) return true;
  return false;
}

// The identity's output: the input's records, every group as it was but
// for the header's extents.
inline std::string CheckIdentity(const std::string& input, const std::string& output) {
  if (ReadAll(input) == ReadAll(output)) return {};
  const auto a = ReadRecords(input), b = ReadRecords(output);
  if (!a || !b) return "identity: the input or the output does not read";
  if (HasTilted(*a)) return {};
  if (a->size() != b->size()) return "identity: the number of records differs";
  for (std::size_t k = 0; k < a->size(); ++k) {
    const drawing::Record &p = (*a)[k], &q = (*b)[k];
    if (p.AllBytes() == q.AllBytes()) continue;
    if (p.Size() != q.Size()) return "identity: record " + std::to_string(k) + " has other groups";
    for (std::size_t i = 0; i < p.Size(); ++i) {
      if (p.Bytes(i, i + 1) == q.Bytes(i, i + 1)) continue;
      if (p.Type() == "SECTION" && IsExtent(p, i)) continue;
      if (IsDirectionComponent(p, q, i) || IsTurnedAngle(p, q, i)) continue;
      return "identity: record " + std::to_string(k) + " (" + std::string(p.Type()) + "), group " +
             std::to_string(i) + " changed";
    }
  }
  return {};
}

// A group the transform may add where the input had none: a scale
// factor (codes 41 to 43) of 1, a rotation (50 to 58) of 0, a component of
// the extrusion (210, 220, 230) of the default (0, 0, 1), or of a leader's
// hook direction (211, 221, 231) of the default (1, 0, 0), as `value`.
inline bool IsAddedDefault(int code, double value) {
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9; };
  if (code >= 41 && code <= 43) return near(value, 1.0);
  if (code >= 50 && code <= 58) return near(std::remainder(value, 360.0), 0.0);
  if (code == 210 || code == 220 || code == 221 || code == 231) return near(value, 0.0);
  if (code == 230 || code == 211) return near(value, 1.0);
  return false;
}

// A similarity and its inverse: every group back as it was, a number
// within a relative 1e-9 of the scale (an angle, codes 50 to 58, modulo a
// whole turn), and nothing more but groups that say what their absence
// said (IsAddedDefault).
inline std::string CheckRoundTrip(const std::string& input, const std::string& back, double scale) {
  const auto a = ReadRecords(input), b = ReadRecords(back);
  if (!a || !b) return "round trip: the input or the output does not read";
  if (HasTilted(*a)) return {};
  if (a->size() != b->size()) return "round trip: the number of records differs";
  for (std::size_t k = 0; k < a->size(); ++k) {
    const drawing::Record &p = (*a)[k], &q = (*b)[k];
    if (p.AllBytes() == q.AllBytes()) continue;
    const std::string which =
        "round trip: record " + std::to_string(k) + " (" + std::string(p.Type()) + ")";
    std::size_t j = 0;
    for (std::size_t i = 0; i < p.Size(); ++i, ++j) {
      while (j < q.Size() && q.Code(j) != p.Code(i) && q.Number(j) &&
             IsAddedDefault(q.Code(j), *q.Number(j)))
        ++j;
      if (j == q.Size()) return which + ": group " + std::to_string(i) + " is gone";
      if (p.Bytes(i, i + 1) == q.Bytes(j, j + 1)) continue;
      if (p.Code(i) != q.Code(j)) return which + ", group " + std::to_string(i) + ": other code";
      const std::optional<double> u = p.Number(i), v = q.Number(j);
      if (!u || !v) return which + ", group " + std::to_string(i) + " changed";
      if (p.Type() == "SECTION" && IsExtent(p, i)) continue;
      double d = std::fabs(*u - *v);
      if (p.Code(i) >= 50 && p.Code(i) <= 58) d = std::fabs(std::remainder(*u - *v, 360.0));
      const double size = std::max({scale, std::fabs(*u), std::fabs(*v)});
      if (!(d <= 1e-9 * size))
        return which + ", group " + std::to_string(i) + " (code " + std::to_string(p.Code(i)) +
               "): " + std::string(p.Value(i)) + " came back as " + std::string(q.Value(j));
    }
    for (; j < q.Size(); ++j)
      if (!q.Number(j) || !IsAddedDefault(q.Code(j), *q.Number(j)))
        return which + ": a group of code " + std::to_string(q.Code(j)) + " is new";
  }
  return {};
}

// Every invariant on one input; the first broken, or an empty text.
inline std::string CheckDrawing(std::string_view bytes, const std::string& folder) {
  if (bytes.empty()) return {};
  const auto which = static_cast<DrawingMap>(static_cast<unsigned char>(bytes[0]) % kDrawingMaps);
  const std::string input = folder + "/drawing.dxf", output = folder + "/image.dxf",
                    back = folder + "/back.dxf";
  {
    std::ofstream f(input, std::ios::binary | std::ios::trunc);
    f.write(bytes.data() + 1, static_cast<std::streamsize>(bytes.size() - 1));
    if (!f) return "cannot write the drawing";
  }
  const double scale = DrawingScale(input);
  const double tolerance = 1e-3 * scale;
  const pointfile::PlaneTransform t = DrawingTransform(which, scale);
  const std::unique_ptr<curves::PlaneMap> map = curves::ForwardMap(t);
  const DrawingRun run = RunDrawing(input, output, *map, tolerance);
  if (!run.finding.empty()) return run.finding;
  if (!run.written || run.spent) return {};
  if (which == DrawingMap::Identity) return CheckIdentity(input, output);
  if (which != DrawingMap::Similarity) return {};
  const std::unique_ptr<curves::PlaneMap> inverse = curves::InverseMap(t);
  const DrawingRun again = RunDrawing(output, back, *inverse, tolerance);
  if (!again.finding.empty()) return "inverse: " + again.finding;
  if (!again.written) return "inverse: the image of a drawing could not be taken back";
  if (again.spent) return {};
  return CheckRoundTrip(input, back, scale);
}

}  // namespace coordconv::fuzzing
