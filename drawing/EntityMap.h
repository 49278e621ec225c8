// The fitted map as one entity sees it: in the entity's own coordinate
// system (an OCS whose extrusion is +Z or -Z), with its rotation and scale
// where the map is conformal or affine.
#pragma once

#include <optional>

#include "curves/PlaneMap.h"

namespace coordconv::drawing {

using curves::Point2;

class EntityMap {
 public:
  // `flipped`: the entity's OCS has the extrusion -Z, whose x axis is the
  // world's -x.
  EntityMap(const curves::PlaneMap& map, const Jacobian& linear, bool flipped);

  std::optional<Point2> Apply(Point2 p) const;
  // The image of a displacement (the Jacobian applied).
  Point2 Vector(Point2 v) const;
  // An angle in degrees: the direction of the image of its unit vector
  // (conformal: + the rotation, or its mirror).
  double AngleDegrees(double degrees) const;
  // The image of a unit direction, again of unit length.
  Point2 Direction(Point2 v) const;

  bool Conformal() const { return conformal_; }
  bool Mirrors() const { return determinant_ < 0.0; }
  // Conformal: the scale; otherwise the square root of |det|.
  double Scale() const { return scale_; }
  // The rotation of the image of the x axis, radians.
  double Rotation() const { return rotation_; }
  const Jacobian& Linear() const { return j_; }
  bool Flipped() const { return flipped_; }

 private:
  const curves::PlaneMap& map_;
  Jacobian j_;
  bool flipped_ = false;
  bool conformal_ = false;
  double determinant_ = 1.0, scale_ = 1.0, rotation_ = 0.0, rotationDegrees_ = 0.0;
};

// An angle in degrees brought into [0, 360).
double NormalDegrees(double degrees);

// An elliptical arc in the plane: centre, major axis (relative to the
// centre), ratio of minor to major, and the parameters of its ends, running
// counter-clockwise.
struct Ellipse {
  Point2 centre, major;
  double ratio = 1.0, start = 0.0, end = 0.0;
};

// The exact image of an ellipse under a linear map `j` (the centre's image
// given): its major axis the longer, its parameters moved so that each end
// lands on the image of the end, and swapped when j reverses orientation.
Ellipse LinearImageOfEllipse(const Ellipse& e, const Jacobian& j, Point2 centreImage);

}  // namespace coordconv::drawing
