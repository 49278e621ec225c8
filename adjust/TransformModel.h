// One plane transformation model: everything the program needs to know of
// it besides its names in the faces, which their catalogues hold under its
// catalogue key. Each model is one class in a file of its own
// (RigidModel.cpp, SimilarityModel.cpp, ...); the registry
// (ModelRegistry.h) lists them.
//
// Coordinates: x, y measured, X, Y reference; a fit reduces the measured
// coordinates to their centroid (xr = x - x0, yr = y - y0, t.x0 and t.y0)
// and, for the projective and the polynomials, scales them
// (u = xr / s, v = yr / s, s = t.scale).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Transformation.h"
#include "outcome/Expected.h"

namespace coordconv {

// What the map preserves: angles and the ratio of lengths at a point
// (conformal: rigid, similarity), straight lines and parallels (affine),
// or neither in general. Drawings and world files need the first two.
enum class MapClass { Conformal, Affine, General };

// Where a fitted map can go outside the program.
enum class ExportTarget {
  ProjAffine,  // a PROJ step: affine, or horner for the bilinear and the polynomials
  PdalMatrix,  // PDAL's filters.transformation matrix
  WorldFile,   // the six lines of a world file
};

// d(X, Y) / d(x, y) at a measured point.
struct Jacobian {
  double dXdx = 0.0, dXdy = 0.0, dYdx = 0.0, dYdy = 0.0;
};

// The map near a point, read from its Jacobian: the image of the measured
// x axis makes the angle rotation (radians, counter-clockwise from the X
// axis, in (-pi, pi]) and a length along x (along y) is multiplied by
// scaleX (scaleY). For a conformal map scaleX = scaleY, and the y axis
// turns by the same angle.
struct LocalDistortion {
  double rotation = 0.0, scaleX = 0.0, scaleY = 0.0;
};
LocalDistortion DistortionOf(const Jacobian& j);

// The coefficients of a model's Transformation (Transformation.h), as the
// results, the report and the JSON list them.
struct CoefficientLayout {
  std::size_t a = 0, b = 0;  // A1..Aa and B1..Bb
  bool denominator = false;  // C1 and C2 follow
  bool reduction = false;    // x0, y0 and the scale belong to the coefficients
};

enum class FitFailure {
  Singular,       // too few points, or points in a position that leaves the model undetermined
  NoConvergence,  // projective: Gauss-Newton did not converge in kMaxIterations
  Horizon,        // projective: the control points lie on both sides of its horizon line
};

// The Gauss-Newton steps the projective may take.
inline constexpr int kMaxIterations = 50;
// The projective has converged when its step moves the fitted points by at
// most this much relative to the spread of the known points.
inline constexpr double kConvergedStep = 1e-14;

// The coefficients and residuals of a fit, whatever its method.
struct ModelEstimate {
  Transformation t;
  // Computed minus known, formed in the reduced coordinates: one per
  // control point, in order.
  std::vector<double> vx, vy;
  int iterations = 0;  // Gauss-Newton steps; 0 for a closed form
  // The QR factor of the weighted design at the solution, when the fit made
  // one (by QR, or through the Jacobian at the solution): R, m x m
  // column-major (column k holds R(0..k, k)), and Qxx = R^-1 R^-T, m x m
  // row-major, m = ReducedUnknowns(). Empty when the fit made none: the
  // analysis then factorises DesignRows() itself.
  std::vector<double> r, q;
  // A conformal fit's rotation t, radians in (-pi, pi], as the fit found
  // it; 0 for the others.
  double rotation = 0.0;
};

// What the standard deviations of a fit's coefficients follow from: their
// cofactors, formed from the cofactors Qxx of the reduced unknowns.
struct CoefficientCofactors {
  // q_kk in the layout of t.A and t.B; none for a coefficient the model
  // does not estimate (A4, B4 of a common form without the x y term).
  std::vector<std::optional<double>> a, b;
  std::optional<double> c1, c2;  // the denominator's, when the layout has one
  // The cofactor matrix of the UnknownNames() unknowns, row-major, from
  // which their correlations follow.
  std::vector<double> unknowns;
  // A conformal map's rotation (radians, in (-pi, pi]) and its cofactor,
  // and for one with a free scale the scale and its cofactor.
  std::optional<double> rotation, rotationCofactor;
  std::optional<double> scale, scaleCofactor;
};

// What the inverse prepares once for many points.
struct PreparedInverse {
  bool valid = false;   // false when the map has no inverse at all
  bool newton = false;  // the common form with an x y term: Newton's method
  // The inverse of the linear part, row by row (for the polynomials that of
  // their affine part in u, v): the answer, or where Newton's method starts.
  double i11 = 0.0, i12 = 0.0, i21 = 0.0, i22 = 0.0;
  // Where Newton's method starts the common form's inverse, and det J there
  // (for the polynomials at the centroid), whose sign a root must have.
  double startX = 0.0, startY = 0.0;
  double startDeterminant = 0.0;
};

enum class InverseOutcome {
  Found,
  NotFound,       // no inverse, a vanishing Jacobian, a value not finite, no convergence
  BeyondFold,     // the root found lies where det J has the other sign than at the start
  BeyondHorizon,  // projective: the measured point lies on or beyond the horizon
};

class TransformModel {
 public:
  virtual ~TransformModel() = default;

  // Identity.
  virtual Model Id() const = 0;
  // The value of the batch command's --model and the key of the JSON.
  virtual std::string_view BatchName() const = 0;
  // The key of its names in the catalogues of the faces.
  virtual std::string_view CatalogueKey() const = 0;
  // The program state's TransformKind, the processing button's number; 0
  // for a model without one.
  virtual int TransformKind() const { return 0; }

  // The unknowns: u, and their names as the correlation matrix gives them.
  virtual int Unknowns() const = 0;
  virtual std::vector<std::string> UnknownNames() const = 0;
  // The fewest control points that can fix it.
  virtual int LeastPoints() const = 0;

  virtual MapClass Class() const = 0;
  // Whether it is the common form X = A1 + A2 x + A3 y + A4 x y (CommonForm.h).
  virtual bool HasCommonForm() const = 0;
  // Whether the unknowns enter the equations linearly (the F test of the
  // comparison is exact only then).
  virtual bool LinearInUnknowns() const { return true; }
  virtual CoefficientLayout Layout() const = 0;
  // A linear map goes to the three targets; the bilinear and the
  // polynomials go to PROJ alone, as its horner operation (its own).
  virtual bool CanExportAs(ExportTarget) const { return Class() != MapClass::General; }

  // The fit by the model's own method (closed form, the seed's normal
  // equations, QR or Gauss-Newton: each model's file states it); refused
  // with fewer than LeastPoints() points.
  Expected<ModelEstimate, FitFailure> Fit(std::span<const ControlPair> points) const;

  // The design rows at measured (x, y) of fit t: the derivatives of X and Y
  // by the ReducedUnknowns() unknowns of the reduced form, each row of that
  // length. A separable model has one row for X and Y over separate but
  // equal unknowns: it is written to rowX, and rowY is left as it is.
  virtual int ReducedUnknowns() const = 0;
  virtual bool Separable() const = 0;
  virtual void DesignRows(const Transformation& t, double x, double y, std::span<double> rowX,
                          std::span<double> rowY) const = 0;
  // The cofactors of the coefficients of fit `fit` from the cofactors q of
  // its reduced unknowns (m x m row-major, m = ReducedUnknowns()).
  virtual CoefficientCofactors CofactorsOf(const ModelEstimate& fit,
                                           std::span<const double> q) const = 0;

  // The transformed point of measured (x, y); each model states the order
  // of its operations. Contract: t holds this model's coefficients.
  virtual TransformedPoint Evaluate(const Transformation& t, double x, double y) const = 0;
  // Whether (x, y) has no image (projective: on or beyond the horizon).
  virtual bool BeyondHorizon(const Transformation&, double, double) const { return false; }
  virtual Jacobian JacobianAt(const Transformation& t, double x, double y) const = 0;
  LocalDistortion DistortionAt(const Transformation& t, double x, double y) const {
    return DistortionOf(JacobianAt(t, x, y));
  }

  // The inverse, prepared once from t and, for Newton's method, a start
  // point inside the fitted area (the centroid of the control points).
  virtual PreparedInverse PrepareInverse(const Transformation& t, double startX,
                                         double startY) const = 0;
  // The measured point (x, y) of reference point (X, Y); x and y hold an
  // answer only when Found.
  virtual InverseOutcome Invert(const Transformation& t, const PreparedInverse& prepared, double X,
                                double Y, double& x, double& y) const = 0;

 protected:
  // Fit() with at least LeastPoints() points.
  virtual Expected<ModelEstimate, FitFailure> FitPoints(
      std::span<const ControlPair> points) const = 0;
};

}  // namespace coordconv
