// The analysis of a fitted transformation: what a student judges the fit by.
//
// Unit weights throughout. For a model with u unknowns fitted to n control
// points (2n observations) the redundancy is r = 2n - u, the a-posteriori
// standard deviation of unit weight s0 = sqrt(vtv / r), the cofactor matrix
// of the unknowns Qxx = (A^T A)^-1, and the redundancy number of observation
// i is r_i = 1 - h_ii, h_ii = a_i Qxx a_i^T (the r_i sum to r).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "adjust/Models.h"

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

// Unknowns of each model: 4, 6, 8.
int UnknownsOf(int kind);

struct PointAnalysis {
  int position = 0;           // 1..n, the position in the control block
  std::int32_t id = 0;        // the identifier of the known record
  double X = 0.0, Y = 0.0;    // known (reference) coordinates
  double x = 0.0, y = 0.0;    // measured coordinates
  double vx = 0.0, vy = 0.0;  // residuals, as the results window shows them
  double redundancyX = 0.0, redundancyY = 0.0;
  std::optional<double> tauX, tauY;  // studentized residuals
  bool suspect = false;
  bool Weak() const { return redundancyX < kWeakRedundancy || redundancyY < kWeakRedundancy; }
};

// One model fitted to the same points, for the comparison.
struct ModelSummary {
  int kind = 0;
  int unknowns = 0;
  int redundancy = 0;
  double vtv = 0.0;
  std::optional<double> sigma0;  // none when r = 0
  // r = 0, or s0 <= kExactFitRelative * the largest |known coordinate|, or
  // a smaller model that this one contains fits exactly.
  bool exact = false;
};

// The F-test of the larger model against the smaller one it contains.
struct ModelTest {
  int fromKind = 0;
  int toKind = 0;
  int df1 = 2;
  int df2 = 0;               // the redundancy of the larger model
  std::optional<double> F;   // none when the larger model fits exactly
  std::optional<double> p;   // P(F(df1, df2) > F)
  bool largerExact = false;  // the larger model fits exactly
};

struct NewPointAnalysis {
  std::int32_t id = 0;
  double x = 0.0, y = 0.0;         // measured
  double X = 0.0, Y = 0.0;         // transformed, as the report writes them
  std::optional<double> sdX, sdY;  // none when r = 0
  bool inside = false;             // within the convex hull of the measured control points
};

// Similarity only: scale m = sqrt(A2^2 + B2^2), rotation atan2(B2, A2).
struct SimilarityParameters {
  double scale = 0.0;
  std::optional<double> scaleSd;
  double rotationGon = 0.0;  // in [0, 400)
  std::optional<double> rotationGonSd;
  double rotationDeg = 0.0;  // in [0, 360)
  std::optional<double> rotationDegSd;
};

struct FitAnalysis {
  int kind = 0;
  int n = 0;
  int unknowns = 0;
  int redundancy = 0;
  Coefficients coefficients;  // as FitModel gives them
  // Standard deviations of A1..A4 and B1..B4 at positions 1..4: none for a
  // coefficient the model does not estimate, and none at all when r = 0.
  std::array<std::optional<double>, 5> sdA{}, sdB{};
  // Qxx = (A^T A)^-1 of the raw coordinates over the model's own unknowns,
  // u x u of it used, in the order: similarity A1, B1, a = A2 = B3,
  // b = B2 = -A3; affine A1, A2, A3, B1, B2, B3; bilinear A1..A4, B1..B4.
  std::array<std::array<double, 8>, 8> qxx{};
  // vtv and s0 of the residuals formed in reduced coordinates, free of the
  // rounding that national-grid coordinates put into the shown ones (whose
  // sum of squares may differ by some 1e-7 relative).
  double vtv = 0.0;
  std::optional<double> sigma0;  // none when r = 0
  // The figures of the results window and the report: divided by n - 1 and
  // by 2n.
  double sigmaX = 0.0, sigmaY = 0.0, rms = 0.0;
  bool exact = false;
  std::optional<SimilarityParameters> similarity;

  std::vector<PointAnalysis> points;  // in the order of the control block

  // The outlier test (r >= 2 and not exact).
  double alpha = kOutlierAlpha;
  std::optional<double> criticalTau;
  // Index into points of the largest |tau|, whenever there is a tau (r >= 1,
  // not exact), also without a test.
  std::optional<std::size_t> largestTau;
  std::optional<std::size_t> suspect;  // index into points

  std::vector<ModelSummary> models;  // every model the points can fit
  std::vector<ModelTest> tests;      // similarity -> affine, affine -> bilinear
  // The corners of the control area (the convex hull of the measured
  // control points), counterclockwise, as indices into points.
  std::vector<std::size_t> controlHull;
  std::vector<NewPointAnalysis> newPoints;
  int newPointsOutside = 0;
};

// The points to analyse. Each span is read at positions 1..count (position 0
// unused), as the point table holds them.
struct AnalysisInput {
  ControlPoints control;              // as FitModel takes them
  std::span<const std::int32_t> ids;  // identifiers of the control points
  int newCount = 0;
  std::span<const std::int32_t> newIds;
  std::span<const double> newX, newY;  // measured coordinates of new points
};

// Fits `kind` and analyses it. Status as FitModel: 0 analysed; 130 the
// model cannot be fitted; 1 kind outside 1..3.
FitAnalysis AnalyseFit(int kind, const AnalysisInput& input, std::int16_t& Status);

}  // namespace coordconv
