// What the tests of the curves share: the fit of every model to the tied
// survey (tests/pointfile/ModelSamples.h) as a point-file transformation,
// and the distance of a point from a polyline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "adjust/ModelRegistry.h"
#include "curves/PlaneMap.h"
#include "pointfile/PlaneTransform.h"
#include "tests/pointfile/FitTransform.h"
#include "tests/pointfile/ModelSamples.h"

namespace coordconv::curves::testing {

// The fit of `model` to the tied survey, with its centroid as the inverse's
// start; for the common-form models A and B hold the four coefficients.
inline pointfile::PlaneTransform TiedFit(Model model) {
  const ControlBlock block = coordconv::testing::TiedBlock();
  const auto fit = ModelOf(model).Fit(block.control);
  return fit ? coordconv::testing::TransformOfFit(fit->t) : pointfile::PlaneTransform{};
}

// The same fit to the survey seen in a mirror: the measured y turned into
// 4000 - y, so that the map reverses orientation (det J < 0). The
// conformal models cannot mirror; their fit is not of use.
inline pointfile::PlaneTransform MirroredFit(Model model) {
  ControlBlock block = coordconv::testing::TiedBlock();
  for (ControlPair& c : block.control) c.y = 4000.0 - c.y;
  const auto fit = ModelOf(model).Fit(block.control);
  return fit ? coordconv::testing::TransformOfFit(fit->t) : pointfile::PlaneTransform{};
}

// The distance of p from the segment a b.
inline double SegmentDistance(Point2 p, Point2 a, Point2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  double s = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  s = std::clamp(s, 0.0, 1.0);
  return std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy);
}

// The distance of p from the polyline.
inline double PolylineDistance(Point2 p, const std::vector<Point2>& line) {
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k + 1 < line.size(); ++k)
    best = std::min(best, SegmentDistance(p, line[k], line[k + 1]));
  return best;
}

}  // namespace coordconv::curves::testing
