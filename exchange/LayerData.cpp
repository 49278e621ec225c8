#include "exchange/LayerData.h"

#include <cmath>
#include <optional>

#include "exchange/Exchange.h"

namespace coordconv::exchange {
namespace {

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

Value Real(double v) { return std::isfinite(v) ? Value(v) : Value(); }
Value Real(const std::optional<double>& v) { return v ? Real(*v) : Value(); }
Value Integer(std::int64_t v) { return Value(v); }
Value Text(const char* s) { return Value(std::string(s)); }
Value None() { return Value(); }

std::vector<Field> Fields(std::initializer_list<std::pair<const char*, FieldType>> list) {
  std::vector<Field> fields;
  for (const auto& [name, type] : list) fields.push_back({name, type});
  return fields;
}

std::string Label(std::int32_t id) { return std::to_string(id); }

Layer ControlPoints(const Solution& a) {
  Layer layer;
  layer.name = "control_points";
  layer.dxfName = "CONTROL";
  layer.fields = Fields({{"id", FieldType::Integer},
                         {"ref_x", FieldType::Real},
                         {"ref_y", FieldType::Real},
                         {"meas_x", FieldType::Real},
                         {"meas_y", FieldType::Real},
                         {"vx", FieldType::Real},
                         {"vy", FieldType::Real},
                         {"r_x", FieldType::Real},
                         {"r_y", FieldType::Real},
                         {"tau_x", FieldType::Real},
                         {"tau_y", FieldType::Real},
                         {"role", FieldType::String},
                         {"suspect", FieldType::Boolean}});
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    const PointAnalysis& p = a.points[k];
    if (!Finite(p.X, p.Y)) continue;
    layer.features.push_back({{{p.X, p.Y}},
                              {Integer(p.id), Real(p.X), Real(p.Y), Real(p.x), Real(p.y),
                               Real(p.vx), Real(p.vy), Real(p.redundancyX), Real(p.redundancyY),
                               Real(p.tauX), Real(p.tauY), Text("control"), Value(a.suspect == k)},
                              Label(p.id)});
  }
  for (const CheckPointResult& c : a.checkPoints) {
    if (!Finite(c.X, c.Y)) continue;
    layer.features.push_back({{{c.X, c.Y}},
                              {Integer(c.id), Real(c.X), Real(c.Y), Real(c.x), Real(c.y), None(),
                               None(), None(), None(), None(), None(), Text("check"), None()},
                              Label(c.id)});
  }
  for (const ControlPair& e : a.excludedPairs) {
    if (!Finite(e.X, e.Y)) continue;
    layer.features.push_back({{{e.X, e.Y}},
                              {Integer(e.id), Real(e.X), Real(e.Y), Real(e.x), Real(e.y), None(),
                               None(), None(), None(), None(), None(), Text("excluded"), None()},
                              Label(e.id)});
  }
  return layer;
}

Layer Residuals(const Solution& a) {
  Layer layer;
  layer.name = "residuals";
  layer.dxfName = "RESIDUALS";
  layer.kind = GeometryKind::Line;
  layer.fields = Fields({{"id", FieldType::Integer},
                         {"vx", FieldType::Real},
                         {"vy", FieldType::Real},
                         {"magnify", FieldType::Real}});
  const double m = ResidualMagnification(a);
  for (const PointAnalysis& p : a.points) {
    if (!Finite(p.X, p.Y) || !Finite(p.vx, p.vy)) continue;
    layer.features.push_back({{{p.X, p.Y}, {p.X + m * p.vx, p.Y + m * p.vy}},
                              {Integer(p.id), Real(p.vx), Real(p.vy), Real(m)},
                              {}});
  }
  return layer;
}

Layer CheckPoints(const Solution& a) {
  Layer layer;
  layer.name = "check_points";
  layer.dxfName = "CHECK";
  layer.fields = Fields({{"id", FieldType::Integer},
                         {"ref_x", FieldType::Real},
                         {"ref_y", FieldType::Real},
                         {"dx", FieldType::Real},
                         {"dy", FieldType::Real}});
  for (const CheckPointResult& c : a.checkPoints) {
    if (!Finite(c.X, c.Y)) continue;
    layer.features.push_back(
        {{{c.X, c.Y}}, {Integer(c.id), Real(c.X), Real(c.Y), Real(c.dX), Real(c.dY)}, Label(c.id)});
  }
  return layer;
}

Layer NewPoints(const Solution& a) {
  Layer layer;
  layer.name = "new_points";
  layer.dxfName = "NEW_POINTS";
  layer.fields = Fields({{"id", FieldType::Integer},
                         {"meas_x", FieldType::Real},
                         {"meas_y", FieldType::Real},
                         {"sd_x", FieldType::Real},
                         {"sd_y", FieldType::Real},
                         {"inside", FieldType::Boolean},
                         {"ell_a", FieldType::Real},
                         {"ell_b", FieldType::Real},
                         {"ell_theta", FieldType::Real}});
  for (const NewPointAnalysis& np : a.newPoints) {
    if (np.kind != NewPointAnalysis::Kind::New || !Finite(np.X, np.Y)) continue;
    const auto& e = np.ellipse;
    layer.features.push_back(
        {{{np.X, np.Y}},
         {Integer(np.id), Real(np.x), Real(np.y), Real(np.sdX), Real(np.sdY), Value(np.inside),
          e ? Real(e->a) : None(), e ? Real(e->b) : None(), e ? Real(e->thetaGon) : None()},
         Label(np.id)});
  }
  return layer;
}

Layer ControlArea(const Solution& a) {
  Layer layer;
  layer.name = "control_area";
  layer.dxfName = "AREA";
  layer.kind = GeometryKind::Polygon;
  layer.fields = Fields({{"points", FieldType::Integer}, {"area", FieldType::Real}});
  Feature f;
  for (const std::size_t k : a.controlHull) {
    if (k >= a.points.size() || !Finite(a.points[k].X, a.points[k].Y)) return layer;
    f.vertices.push_back({a.points[k].X, a.points[k].Y});
  }
  if (f.vertices.size() < 3) return layer;
  // The shoelace formula about the first corner, which keeps national-grid
  // coordinates from cancelling.
  double twice = 0.0;
  const auto& o = f.vertices.front();
  for (std::size_t k = 1; k + 1 < f.vertices.size(); ++k) {
    const double x1 = f.vertices[k][0] - o[0], y1 = f.vertices[k][1] - o[1];
    const double x2 = f.vertices[k + 1][0] - o[0], y2 = f.vertices[k + 1][1] - o[1];
    twice += x1 * y2 - x2 * y1;
  }
  f.values = {Integer(static_cast<std::int64_t>(a.points.size())), Real(std::abs(twice) / 2.0)};
  layer.features.push_back(std::move(f));
  return layer;
}

}  // namespace

std::vector<Layer> LayersOf(const Solution& solution) {
  std::vector<Layer> layers;
  layers.push_back(ControlPoints(solution));
  layers.push_back(Residuals(solution));
  layers.push_back(CheckPoints(solution));
  layers.push_back(NewPoints(solution));
  layers.push_back(ControlArea(solution));
  return layers;
}

}  // namespace coordconv::exchange
