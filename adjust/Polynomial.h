// The polynomial models of the second and third degree in the measured
// coordinates reduced and scaled, u = (x - x0) / s, v = (y - y0) / s:
//   X = A1 + A2 u + A3 v + A4 u^2 + A5 v^2 + A6 u v
//         [+ A7 u^3 + A8 v^3 + A9 u^2 v + A10 u v^2],   Y likewise with B,
// A1 holding the centroid of the known points. What the two share;
// Polynomial2Model.cpp and Polynomial3Model.cpp name them.
#pragma once

#include "adjust/TransformModel.h"

namespace coordconv {

// The polynomial terms 1, u, v, u^2, v^2, u v, u^3, v^3, u^2 v, u v^2 (the
// first count of them) into terms[0..count), each product rounded as
// written; the fit and Evaluate form them here alike.
inline void PolynomialTerms(int count, double u, double v, double* terms) {
  const double uu = u * u, vv = v * v;
  terms[0] = 1.0;
  terms[1] = u;
  terms[2] = v;
  terms[3] = uu;
  terms[4] = vv;
  terms[5] = u * v;
  if (count <= 6) return;
  terms[6] = uu * u;
  terms[7] = vv * v;
  terms[8] = uu * v;
  terms[9] = u * vv;
}

class PolynomialModel : public TransformModel {
 public:
  // terms: 6 or 10.
  explicit PolynomialModel(int terms) : terms_(terms) {}
  int Unknowns() const override { return 2 * terms_; }
  std::vector<std::string> UnknownNames() const override;
  int LeastPoints() const override { return terms_; }
  MapClass Class() const override { return MapClass::General; }
  // PROJ's horner holds a polynomial of the second or third degree.
  bool CanExportAs(ExportTarget target) const override {
    return target == ExportTarget::ProjAffine;
  }
  bool HasCommonForm() const override { return false; }
  CoefficientLayout Layout() const override {
    const auto n = static_cast<std::size_t>(terms_);
    return {n, n, false, true};
  }
  int ReducedUnknowns() const override { return terms_; }
  bool Separable() const override { return true; }
  // The terms at (u, v).
  void DesignRows(const Transformation& t, double x, double y, std::span<double> rowX,
                  std::span<double> rowY) const override;
  // A1 + (((A2 u + A3 v) + A4 u^2) + ...), the terms added in their order
  // and A1 (which holds the centroid of the known points) last.
  TransformedPoint Evaluate(const Transformation& t, double x, double y) const override;
  Jacobian JacobianAt(const Transformation& t, double x, double y) const override;
  PreparedInverse PrepareInverse(const Transformation& t, double startX,
                                 double startY) const override;
  InverseOutcome Invert(const Transformation& t, const PreparedInverse& prepared, double X,
                        double Y, double& x, double& y) const override;
  // The coefficients are the reduced unknowns (A1 but for the centroid it
  // holds): the one matrix for A and B, uncorrelated with each other.
  CoefficientCofactors CofactorsOf(const ModelEstimate& fit,
                                   std::span<const double> q) const override;

 protected:
  Expected<ModelEstimate, FitFailure> FitPoints(std::span<const ControlPair> pts) const override;

 private:
  int terms_;
};

}  // namespace coordconv
