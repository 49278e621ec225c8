// The fit's layers as data, before any format: their names, fields and
// features in the reference system. What WriteLayers writes in each format
// (Exchange.h); no GDAL.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "adjust/Solution.h"

namespace coordconv::exchange {

enum class FieldType { Integer, Real, String, Boolean };

struct Field {
  std::string name;  // lower case, at most 10 characters (a shapefile's limit)
  FieldType type = FieldType::Real;
};

// None where the figure does not exist (written as a null).
using Value = std::variant<std::monostate, std::int64_t, double, std::string, bool>;

enum class GeometryKind { Point, Line, Polygon };

struct Feature {
  // A point: one vertex; a line: its vertices; a polygon: its ring, not
  // closed (the writer closes it).
  std::vector<std::array<double, 2>> vertices;
  std::vector<Value> values;  // one per field of the layer
  std::string label;          // DXF: the text written beside a point; empty: none
};

struct Layer {
  std::string name;     // control_points, residuals, check_points, new_points, control_area
  std::string dxfName;  // CONTROL, RESIDUALS, CHECK, NEW_POINTS, AREA
  GeometryKind kind = GeometryKind::Point;
  std::vector<Field> fields;
  std::vector<Feature> features;
};

// The five layers of a solution, always all of them (some may be empty), in
// that order. Points whose coordinates are not finite are left out of them.
//
// control_points: id, ref_x, ref_y, meas_x, meas_y, vx, vy, r_x, r_y,
//   tau_x, tau_y, role ("control", "check", "excluded"), suspect; the points
//   in the fit in file order, then the check points, then those left out;
//   null where a figure does not exist. At the known (X, Y).
// residuals: id, vx, vy, magnify; from the known (X, Y) of each point in the
//   fit to (X + magnify vx, Y + magnify vy), magnify from
//   ResidualMagnification().
// check_points: id, ref_x, ref_y, dx, dy (transformed minus known), at (X, Y).
// new_points: id, meas_x, meas_y, sd_x, sd_y, inside, ell_a, ell_b,
//   ell_theta (gon, from +X towards +Y); the file's new points at their
//   transformed (X, Y).
// control_area: points (how many are in the fit), area; the control area
//   (the convex hull of the measured control points) as the polygon through
//   the known (X, Y) of its corners; no feature when it has fewer than three.
std::vector<Layer> LayersOf(const Solution& solution);

}  // namespace coordconv::exchange
