// The three models of the processing commands (similarity, affine,
// bilinear): the common form fitted by the seed's own method, packed normal
// equations of the rows below solved by CholeskySolve (SeedFit.cpp), so that
// their coefficients are the seed's to the last bit.
#pragma once

#include <array>

#include "adjust/CommonFormModel.h"
#include "adjust/NormalEquations.h"

namespace coordconv {

class SeedModel : public CommonFormModel {
 public:
  // The rows of reduced point (xr, yr), positions 0..m-1 of rowX (and of
  // rowY unless Separable()).
  void DesignRows(const Transformation& t, double x, double y, std::span<double> rowX,
                  std::span<double> rowY) const override;
  virtual void ReducedRows(double xr, double yr, double* rowX, double* rowY) const = 0;
  // The coefficients a (of X) and b (of Y) of the common form in reduced
  // coordinates, positions 1..4, from the solution u (positions 1..m) and,
  // for a separable model, v of the second right-hand side.
  virtual void ToCommonForm(const Rhs& u, const Rhs& v, Rhs& a, Rhs& b) const = 0;
  // Whether its fit keeps the reduced form beside A1..B4 for Evaluate
  // (Transformation.h, reducedForm): the bilinear's. The other three are
  // evaluated by A1..B4 alone, which lose nothing without the x y term.
  virtual bool KeepsReducedForm() const { return false; }

  // A separable model's: the cofactors of A1..Am (and alike of B1..Bm) are
  // J Q J^T, J the Jacobian of the common-form unknowns by the reduced ones
  // (ReductionJacobian); the correlations of A1..Am, B1..Bm, the one
  // matrix for each, uncorrelated with the other.
  CoefficientCofactors CofactorsOf(const ModelEstimate& fit,
                                   std::span<const double> q) const override;

 protected:
  // The fit by the normal equations (SeedFit.cpp).
  Expected<ModelEstimate, FitFailure> FitPoints(std::span<const ControlPair> points) const override;

  using Square4 = std::array<std::array<double, 4>, 4>;
  // The Jacobian of the common-form unknowns by the reduced ones at the
  // centroid (xc, yc) of the measured points, m x m of a Square4.
  virtual Square4 ReductionJacobian(double xc, double yc) const = 0;
  // J Q J^T of the reduction at fit t, from the reduced cofactors q (m x m
  // row-major).
  Square4 CommonFormCofactors(const Transformation& t, std::span<const double> q) const;
};

}  // namespace coordconv
