// The curve that a SPLINE given by fit points alone stands for: the
// B-spline of its degree (at most one less than the number of points)
// through every fit point, by global interpolation with the parameters
// spaced as the chords between the points and the knots their averages.
#pragma once

#include <optional>
#include <vector>

#include "curves/Curves.h"

namespace coordconv::drawing {

// The interpolating spline, the z of its control points (the chords are
// measured in space), and, for each fit point, the parameter at which the
// spline passes through it; none when there are fewer than two points, two
// consecutive points coincide or a value is not finite. `z`: one per point,
// or empty for all 0.
struct FittedSpline {
  curves::Spline spline;
  std::vector<double> controlZ;
  std::vector<double> at;  // the parameter of each fit point, 0 to 1
};
std::optional<FittedSpline> InterpolatingSpline(const std::vector<curves::Point2>& points,
                                                const std::vector<double>& z, int degree);

// The spline with the same degree, knots and weights over other control
// values (e.g. the z of each control point as x): an affine combination of
// them wherever it is evaluated.
curves::Spline WithControl(const curves::Spline& s, const std::vector<curves::Point2>& control);

}  // namespace coordconv::drawing
