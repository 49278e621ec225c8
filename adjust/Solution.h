// The solution of a processing command: one model fitted to the control
// block once, with everything that the results, the report, the JSON, the
// picture, the panel and the points command show of it, the analysis of the
// fit among it. Beyond the fit it is computed in stages (Stages), each when
// a view or an option asks for it and kept with the solution; a complete
// solution is a value that any thread may read and copy.
//
// Unit weights unless a-priori sigmas are given (then p_i = 1 / sigma_i^2
// in A^T P A, vtpv and r_i = 1 - p_i h_ii). For a model with u unknowns fitted to n control
// points (2n observations) the redundancy is r = 2n - u, the a-posteriori
// standard deviation of unit weight s0 = sqrt(vtv / r), the cofactor matrix
// of the unknowns Qxx = (A^T A)^-1, and the redundancy number of observation
// i is r_i = 1 - h_ii, h_ii = a_i Qxx a_i^T (the r_i sum to r). For the
// rigid and the projective, which are not linear, A is the Jacobian of the
// transformed coordinates by the unknowns at the solution.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adjust/CommonForm.h"
#include "adjust/ControlBlock.h"
#include "adjust/Model.h"
#include "adjust/Transformation.h"
#include "outcome/Expected.h"

namespace coordconv {

// The family-wise significance level of the outlier test.
inline constexpr double kOutlierAlpha = 0.05;
// Observations with a redundancy number below this are weakly controlled:
// a blunder on them shows little in their own residual.
inline constexpr double kWeakRedundancy = 0.05;
// Studentized residuals are given only for observations with at least this
// redundancy number.
inline constexpr double kTauMinRedundancy = 0.001;
// A fit whose s0 is at most this times the largest |known coordinate| is
// exact: its residuals are rounding noise.
inline constexpr double kExactFitRelative = 1e-12;

struct PointAnalysis {
  std::size_t index = 0;  // in the control block's points, file order
  std::int32_t id = 0;
  double X = 0.0, Y = 0.0;    // known (reference) coordinates
  double x = 0.0, y = 0.0;    // measured coordinates
  double vx = 0.0, vy = 0.0;  // residuals, as the results window shows them
  double redundancyX = 0.0, redundancyY = 0.0;
  std::optional<double> tauX, tauY;  // studentized residuals
  // The leave-one-out residuals: what the point's residual is when the model
  // is fitted without it; none where that fit is impossible.
  std::optional<double> looX, looY;
  // With a-priori precision: the point's sigma (its own or the uniform
  // one), Baarda's w = v / (sigma sqrt(r_i)) (none without a-priori sigma
  // or for r_i < 0.001); always: the estimated blunder -v / r_i (none for
  // r_i < 0.001) and the minimal detectable bias delta0 sigma / sqrt(r_i),
  // sigma the a-priori one or s0 (none for r_i < 0.001 or without s0).
  std::optional<double> sigma;
  // Whether that sigma is the point's own (else the uniform one).
  bool sigmaOwn = false;
  std::optional<double> wX, wY;
  std::optional<double> blunderX, blunderY;
  std::optional<double> mdbX, mdbY;
  bool suspect = false;
  bool Weak() const { return redundancyX < kWeakRedundancy || redundancyY < kWeakRedundancy; }
  // A point with an observation whose redundancy number is so small (below
  // kTauMinRedundancy) that no blunder on it can be found: its MDB is
  // unbounded (none, or not finite).
  bool MdbUnbounded() const {
    const auto unbounded = [](double r, const std::optional<double>& mdb) {
      return r < kTauMinRedundancy || (mdb && !std::isfinite(*mdb));
    };
    return unbounded(redundancyX, mdbX) || unbounded(redundancyY, mdbY);
  }
  bool operator==(const PointAnalysis&) const = default;
};

// One model fitted to the same points, for the comparison.
struct ModelSummary {
  Model model = kDefaultModel;
  int unknowns = 0;
  int redundancy = 0;
  double vtv = 0.0;
  std::optional<double> sigma0;  // none when r = 0
  // r = 0, or s0 <= kExactFitRelative * the largest |known coordinate|, or
  // a smaller model that this one contains fits exactly.
  bool exact = false;
  // The identifier of the suspect point of this model's own outlier test,
  // when it has one: a test against a smaller model with a suspect compares
  // a fit that a blunder distorts.
  std::optional<std::int32_t> suspect;
  bool operator==(const ModelSummary&) const = default;
};

// The F-test of the larger model against the smaller one it contains (a
// pair of NestedPairs()): F = ((vtv_from - vtv_to) / df1) / (vtv_to / df2).
// For the projective, which is not linear, the test is approximate.
struct ModelTest {
  Model from = kDefaultModel;
  Model to = kDefaultModel;
  int df1 = 2;               // the unknowns the larger model adds
  int df2 = 0;               // the redundancy of the larger model
  std::optional<double> F;   // none when the larger model fits exactly
  std::optional<double> p;   // P(F(df1, df2) > F)
  bool largerExact = false;  // the larger model fits exactly
  // Several pairs are tested on the same points: p adjusted by Holm's
  // step-down over the tests that have a p, and whether the larger model
  // improves significantly at the family-wise level (HolmStepDown,
  // ModelComparison.h); none and false without p.
  std::optional<double> pHolm;
  bool significant = false;
  bool operator==(const ModelTest&) const = default;
};

struct NewPointAnalysis {
  // A new point of the file, or a control point out of the fit transformed
  // as a new point.
  enum class Kind { New, Check, Excluded };
  Kind kind = Kind::New;
  // Whether the model gives the point an image: none when the transformed
  // coordinates leave the range of doubles (OutOfRange), or for a
  // projective's point on or beyond its horizon (BeyondHorizon). Such a
  // point has no figures: X and Y are NaN, and none of the precision.
  enum class Status { Transformed, OutOfRange, BeyondHorizon };
  Status status = Status::Transformed;
  bool Transformed() const { return status == Status::Transformed; }
  std::int32_t id = 0;
  double x = 0.0, y = 0.0;         // measured
  double X = 0.0, Y = 0.0;         // transformed, as the report writes them
  std::optional<double> sdX, sdY;  // none when r = 0
  bool inside = false;             // within the convex hull of the measured control points
  // The standard error ellipse from s0^2 A_k Qxx A_k^T: semi-axes a >= b,
  // the major axis's direction from +X towards +Y in gon within [0, 200)
  // (0 when a = b to 1e-9 relative); none when r = 0.
  struct Ellipse {
    double a = 0.0, b = 0.0, thetaGon = 0.0;
    bool operator==(const Ellipse&) const = default;
  };
  std::optional<Ellipse> ellipse;
  // The largest shift of the point that an undetected blunder of the size
  // of an observation's MDB causes, over all observations; none without MDB.
  std::optional<double> externalReliability;
  bool operator==(const NewPointAnalysis&) const = default;
};

// A check point: in the control block, not in the fit.
struct CheckPointResult {
  std::size_t index = 0;  // in the control block's points
  std::int32_t id = 0;
  double X = 0.0, Y = 0.0;    // known
  double x = 0.0, y = 0.0;    // measured
  double dX = 0.0, dY = 0.0;  // discrepancy: transformed minus known
  bool operator==(const CheckPointResult&) const = default;
};

// The stages of a solution after the fit, each computed when asked: the
// point analysis (redundancy numbers, the outlier test, leave-one-out
// residuals, internal reliability), the comparison with the other models,
// and the new points (with the control area). The comparison and the new
// points need the point analysis, which they compute first.
struct Stages {
  bool points = true;
  bool comparison = true;
  bool newPoints = true;
  bool operator==(const Stages&) const = default;
};
inline constexpr Stages kEveryStage{};
inline constexpr Stages kFitOnly{false, false, false};
inline constexpr Stages kFitAndPoints{true, false, false};

// What the stages after the fit read (AnalysisEngine.h).
struct SolutionState;

// Similarity only: scale m = sqrt(A2^2 + B2^2), rotation atan2(B2, A2).
struct SimilarityParameters {
  double scale = 0.0;
  std::optional<double> scaleSd;
  double rotationGon = 0.0;  // in [0, 400)
  std::optional<double> rotationGonSd;
  double rotationDeg = 0.0;  // in [0, 360)
  bool operator==(const SimilarityParameters&) const = default;
};

// Rigid only: the rotation t of A2 = B3 = cos t, B2 = -A3 = sin t; its
// standard deviation in degrees is rotationGonSd * 0.9.
struct RigidParameters {
  double rotationGon = 0.0;  // in [0, 400)
  std::optional<double> rotationGonSd;
  double rotationDeg = 0.0;  // in [0, 360)
  bool operator==(const RigidParameters&) const = default;
};

struct Solution {
  Model model = kDefaultModel;
  int n = 0;
  int unknowns = 0;
  int redundancy = 0;
  // The coefficients of every model, with their standard deviations, and
  // the one function that evaluates them (Transformation.h): what the
  // JSON, the report, the picture, the exports and the point-file
  // transform read.
  Transformation transformation;
  // The common form, for the similarity, affine, bilinear and rigid models
  // (the rigid laid out as the similarity): A1..A4 and B1..B4 at indices
  // 0..3, the same numbers as transformation.A and .B. Zero, with no
  // standard deviations, for the projective and the polynomials, which
  // have no common form.
  CommonForm A{}, B{};
  // Standard deviations of A1..A4 and B1..B4: none for a coefficient the
  // model does not estimate, and none at all when r = 0.
  std::array<std::optional<double>, 4> sdA{}, sdB{};
  // vtv and s0 of the residuals formed in reduced coordinates, free of the
  // rounding that national-grid coordinates put into the shown ones (whose
  // sum of squares may differ by some 1e-7 relative).
  double vtv = 0.0;
  std::optional<double> sigma0;  // none when r = 0
  // The figures of the results window and the report: the sums of squares
  // of the shown residuals, and from them sigma x and sigma y (divided by
  // n - 1) and the RMS (by 2n).
  double sumVx2 = 0.0, sumVy2 = 0.0;
  double sigmaX = 0.0, sigmaY = 0.0, rms = 0.0;
  bool exact = false;
  std::optional<SimilarityParameters> similarity;
  std::optional<RigidParameters> rigid;
  // The centroid of the measured control points, where the bilinear
  // inverse starts.
  double xc = 0.0, yc = 0.0;

  std::vector<PointAnalysis> points;  // the points in the fit, in file order
  // sqrt(sum (lX^2 + lY^2) / 2m) over the m points with leave-one-out
  // residuals; none without any.
  std::optional<double> looRms;
  // The control points not in the fit, in file order: the check points with
  // their discrepancies, and the identifiers of the points left out.
  std::vector<CheckPointResult> checkPoints;
  std::optional<double> checkRms;  // sqrt(sum (dX^2 + dY^2) / 2m); none without check points
  std::vector<std::int32_t> excluded;
  // The same points left out, with their known and measured coordinates
  // (the layers, the GCP file and the PDF list them among the control
  // points).
  std::vector<ControlPair> excludedPairs;

  // A-priori precision: none with unit weights; per_point when some point
  // has a sigma of its own, and the uniform sigma when one is given.
  struct Apriori {
    bool perPoint = false;
    std::optional<double> sigma;
    bool operator==(const Apriori&) const = default;
  };
  std::optional<Apriori> apriori;
  // sum p_i (vx^2 + vy^2); vtv with unit weights.
  double vtpv = 0.0;
  // The global test of vtpv against chi^2(r), two-sided at 5 %, with
  // a-priori precision only.
  struct GlobalTest {
    double vtpv = 0.0;
    int df = 0;
    double lower = 0.0, upper = 0.0;
    bool passed = false;
    bool operator==(const GlobalTest&) const = default;
  };
  std::optional<GlobalTest> globalTest;
  // The outlier test in force: Pope's tau without a-priori precision,
  // Baarda's w with it (alpha then 0.001 per observation, criticalW its
  // two-sided normal quantile, criticalTau none).
  enum class OutlierMethod { Tau, W };
  OutlierMethod outlierMethod = OutlierMethod::Tau;
  std::optional<double> criticalW;
  // The 95 % confidence ellipse is the standard one times this,
  // sqrt(2 F_0.95(2, r)); none when r = 0.
  std::optional<double> ellipseConfidenceScale;
  // The correlations of the model's unknowns, rho_jk = Q_jk /
  // sqrt(Q_jj Q_kk), unknowns named as: rigid A1 B1 rotation; similarity
  // A1 B1 A2 B2; affine A1 A2 A3 B1 B2 B3; bilinear A1..A4 B1..B4;
  // projective A1 A2 A3 B1 B2 B3 C1 C2; polynomials A1.. B1..
  struct Correlation {
    std::vector<std::string> unknowns;
    std::vector<std::vector<double>> matrix;
    bool operator==(const Correlation&) const = default;
  };
  Correlation correlation;

  // The outlier test (r >= 2 and not exact).
  double alpha = kOutlierAlpha;
  std::optional<double> criticalTau;
  // Index into points of the largest |tau|, whenever there is a tau (r >= 1,
  // not exact), also without a test.
  std::optional<std::size_t> largestTau;
  std::optional<std::size_t> suspect;  // index into points

  // Every model the points can fit, in the order of AllModels(); a
  // projective whose horizon crosses the points in the fit, or which does
  // not converge, is not among them.
  std::vector<ModelSummary> models;
  // The nested pairs of NestedPairs() of which both models fit and the
  // larger has r >= 1, in that order.
  std::vector<ModelTest> tests;
  // The corners of the control area (the convex hull of the measured
  // control points), counterclockwise, as indices into points.
  std::vector<std::size_t> controlHull;
  // The file's new points, then the check points and the points left out,
  // each group in file order, transformed.
  std::vector<NewPointAnalysis> newPoints;
  // The file's new points (Kind::New) outside the control area.
  int newPointsOutside = 0;

  // The stages computed so far, beyond the fit.
  Stages computed = kFitOnly;
  // The fit as the later stages need it: made with the solution, shared by
  // its copies, never changed.
  std::shared_ptr<const SolutionState> state;
};

enum class SolveFailure {
  Singular,         // the normal matrix is singular: coincident or collinear points
  NotFinite,        // the coefficients or the standard errors overflow (absurd coordinates)
  NoConvergence,    // projective: Gauss-Newton did not converge in kMaxIterations steps
  Horizon,          // projective: a control, check or left-out point lies across the horizon line
  NoControlPoints,  // no point in the fit at all
  TooFewPoints,     // fewer points in the fit than the model's LeastPoints()
  // Some points in the fit have a standard deviation of their own, others
  // none, and the block gives no common one for them.
  SigmaMissing,
  // A standard deviation whose weight 1 / sigma^2 is no normal double
  // (sigma below some 1e-154 or above some 1e154).
  WeightsOverflow,
};

}  // namespace coordconv
