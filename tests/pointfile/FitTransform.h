// The point transformation of a model's fit, made as the program makes it
// from a solution: the fit itself, its centroid as the inverse's start,
// and for the common-form models the four coefficients of A and B.
#pragma once

#include <algorithm>

#include "adjust/Transformation.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::testing {

inline pointfile::PlaneTransform TransformOfFit(const Transformation& fit) {
  pointfile::PlaneTransform t;
  t.general = fit;
  t.startX = fit.x0;
  t.startY = fit.y0;
  if (fit.A.size() == 4 && fit.B.size() == 4) {
    std::copy(fit.A.begin(), fit.A.end(), t.A.begin());
    std::copy(fit.B.begin(), fit.B.end(), t.B.begin());
  }
  return t;
}

}  // namespace coordconv::testing
