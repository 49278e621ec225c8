// A fitted plane map as the images of lines and curves see it: a point
// function that may have no image at a point (beyond the projective's
// horizon, beyond the bilinear's fold, not finite), its Jacobian, and what
// it preserves. Built from a point-file transformation, forward (measured to
// reference) or inverse (reference to measured).
#pragma once

#include <memory>
#include <optional>

#include "adjust/TransformModel.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::curves {

struct Point2 {
  double x = 0.0, y = 0.0;
};

class PlaneMap {
 public:
  virtual ~PlaneMap() = default;
  // The image of p; none where the map has none.
  virtual std::optional<Point2> Apply(Point2 p) const = 0;
  // d(image) / d(p) at p; none where the map has no image.
  virtual std::optional<Jacobian> JacobianAt(Point2 p) const = 0;
  // Conformal and affine maps have one Jacobian everywhere.
  virtual MapClass Class() const = 0;
  // The sign of det J (+1 or -1) on the control points' side of the fold,
  // where the fit holds: a point where det J has the other sign, or is 0,
  // lies on or beyond the fold (bilinear, polynomials). 0 when the map is
  // singular everywhere.
  virtual int Orientation() const = 0;
};

// The forward map of `t` (its general fit's model, or the common form).
std::unique_ptr<PlaneMap> ForwardMap(const pointfile::PlaneTransform& t);
// The inverse map of `t`: each point through ApplyInverse, the Jacobian the
// inverse of the forward one at the measured point; of the same class.
std::unique_ptr<PlaneMap> InverseMap(const pointfile::PlaneTransform& t);

}  // namespace coordconv::curves
