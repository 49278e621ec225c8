// The solution of a processing command: the chosen model fitted once, its
// analysis computed in stages by the analysis engine (AnalysisEngine.h), the
// comparison with the other models (ModelComparison.h) and the precision of
// the transformed new points.
//
// The coefficients are the model's fit's (TransformModel.h). The residuals
// shown are formed as the results window forms them, by the model's
// Evaluate minus the known coordinate (for the similarity, affine and
// rigid ApplyCommonForm(c, x, y) operation for operation, for the bilinear
// the same operations on its reduced form), so every figure belongs to the
// solution shown. The statistics (vtv, s0, tau, F) use the
// residuals of the fits formed in coordinates reduced to the centroid,
// which carry none of the 1e-9 m of rounding that national-grid coordinates
// put into the shown ones: that rounding, divided by s0 sqrt(r_i), would
// cost tau its sixth decimal, and the difference of two nearly equal sums
// in F more.
//
// Accuracy, against the exact analysis of the same doubles in 100-digit
// arithmetic (tests/adjust/analysis_test.cpp, general_analysis_test.cpp), for
// every model on the Greek grid (4.8e5, 4.2e6) and near 1e7, 5 to 40 points,
// the projective also under strong perspective: s0, vtv and every standard
// deviation within 5e-12 relative (the rounding of local measured
// coordinates reduced to their centroid in the seed's fit; 1e-14 where both
// systems are national-grid sized, but for the rigid's sd(A2) = |sin t|
// sd(t) and sd(B3), which carry t's absolute error of 1e-16 rad relative to
// a small t: 4e-13 at t = 2e-5); redundancy numbers within 1e-14 (5e-14 for
// the polynomial3); tau and tau_c within 3e-10; F within 2e-10 relative and
// p within 3e-11 (where a sum of the seed's fit carries the rounding of local
// coordinates; 1e-13 and 1e-14 otherwise); residuals, transformed points and
// leave-one-out residuals within 3e-9 m (of a point whose r_i is 3e-7, its
// leave-one-out residual of 12.6 m within 3e-8 m).
//
// With a-priori sigmas (the point's, else the block's) the fits are
// weighted, p_i = 1 / sigma_i^2: s0 = sqrt(vtpv / r), r_i = 1 - p_i h_ii,
// the F-tests on vtpv, the global test of vtpv against chi^2(r) (two-sided,
// 5 %), and Baarda's w test in place of tau. Without any sigma the
// unit-weight analysis is unchanged in every operation. A block in which
// some points in the fit have a sigma and others none, with no block sigma
// for these, is refused (SigmaMissing) rather than weighting them 1, which
// in the file's unit would be arbitrary.
//
// Domain: what the models fit. A fit whose s0 is at most 1e-12
// times the largest known coordinate is exact: its residuals are rounding
// noise, and it gets no tau, no test and no F.
#include "adjust/Solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>

#include "adjust/AnalysisEngine.h"
#include "adjust/ConvexHull.h"
#include "adjust/ModelComparison.h"
#include "adjust/ModelRegistry.h"

namespace coordconv {
namespace {

// The residuals as the results window shows them (the transformation at
// the measured point minus the known point; for the first three models the
// common form), and the figures made of them.
void ShownResiduals(const TransformModel& model, const ControlBlock& block,
                    std::span<const ControlPair> pts, std::span<const std::size_t> indices,
                    Solution& a) {
  a.points.reserve(pts.size());
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const ControlPair& c = pts[k];
    PointAnalysis p;
    p.index = indices[k];
    p.id = c.id;
    p.X = c.X;
    p.Y = c.Y;
    p.x = c.x;
    p.y = c.y;
    p.sigmaOwn = block.control[indices[k]].sigma.has_value();
    const TransformedPoint t = model.Evaluate(a.transformation, c.x, c.y);
    p.vx = t.X - c.X;
    p.vy = t.Y - c.Y;
    a.sumVx2 = a.sumVx2 + p.vx * p.vx;
    a.sumVy2 = a.sumVy2 + p.vy * p.vy;
    a.points.push_back(p);
  }
  const int n = a.n;
  a.sigmaX = std::sqrt(a.sumVx2 / (n - 1));
  a.sigmaY = std::sqrt(a.sumVy2 / (n - 1));
  a.rms = std::sqrt((a.sumVx2 + a.sumVy2) / static_cast<double>(2 * n));
}

// The check points' discrepancies and the points left out.
void PointsOutOfTheFit(const TransformModel& model, const ControlBlock& block, Solution& a) {
  double sum = 0.0;
  for (std::size_t i = 0; i < block.control.size(); ++i) {
    const ControlPair& c = block.control[i];
    if (c.role == Role::Excluded) {
      a.excluded.push_back(c.id);
      a.excludedPairs.push_back(c);
    }
    if (c.role != Role::Check) continue;
    CheckPointResult r{i, c.id, c.X, c.Y, c.x, c.y, 0.0, 0.0};
    const TransformedPoint t = model.Evaluate(a.transformation, c.x, c.y);
    r.dX = t.X - c.X;
    r.dY = t.Y - c.Y;
    sum = sum + (r.dX * r.dX + r.dY * r.dY);
    a.checkPoints.push_back(r);
  }
  if (!a.checkPoints.empty())
    a.checkRms = std::sqrt(sum / static_cast<double>(2 * a.checkPoints.size()));
}

// The global test of vtpv against chi^2(r), two-sided at 5 %.
std::optional<Solution::GlobalTest> GlobalTestOf(const FittedModel& f) {
  if (!f.Weighted() || f.r < 1) return std::nullopt;
  const boost::math::chi_squared_distribution<double, Quiet> chi2(f.r);
  Solution::GlobalTest t;
  t.vtpv = f.vtpv;
  t.df = f.r;
  t.lower = boost::math::quantile(chi2, 0.025);
  t.upper = boost::math::quantile(chi2, 0.975);
  t.passed = t.lower <= f.vtpv && f.vtpv <= t.upper;
  return t;
}

bool AllFinite(const std::vector<double>& c) {
  return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

SolveFailure FailureOf(FitFailure f) {
  switch (f) {
    case FitFailure::Singular:
      return SolveFailure::Singular;
    case FitFailure::NoConvergence:
      return SolveFailure::NoConvergence;
    case FitFailure::Horizon:
      return SolveFailure::Horizon;
  }
  return SolveFailure::Singular;
}

// Whether a control point (in the fit or not) has no image: a projective's
// beyond its horizon. A new point there does not reject the fit; it alone
// is marked (AnalyseNewPoints).
bool AnyBeyondHorizon(const TransformModel& model, const Transformation& t,
                      const ControlBlock& block) {
  for (const ControlPair& c : block.control)
    if (model.BeyondHorizon(t, c.x, c.y)) return true;
  return false;
}

// Why the points' standard deviations give no weights: some points have
// one and others none (the block's common one already given to these), or
// a weight 1 / sigma^2 is not a normal double. A point without one weighs 1
// only when no point has one.
std::optional<SolveFailure> WeightsFailure(std::span<const ControlPair> pts) {
  bool with = false, without = false;
  for (const ControlPair& p : pts) {
    (p.sigma ? with : without) = true;
    if (!p.sigma) continue;
    const double s = *p.sigma;
    const double variance = s * s;
    if (!std::isnormal(variance) || !std::isnormal(1.0 / variance))
      return SolveFailure::WeightsOverflow;
  }
  if (with && without) return SolveFailure::SigmaMissing;
  return std::nullopt;
}

// The fit and what belongs to it: coefficients, residuals, s0, the
// coefficients' precision, the check points, the correlations.
Expected<Solution, SolveFailure> FitStage(const TransformModel& model, const ControlBlock& block) {
  auto state = std::make_shared<SolutionState>();
  state->block = block;
  // The points in the fit, and where each stands in the block.
  std::vector<ControlPair>& fitted = state->fitted;
  std::vector<std::size_t> indices;
  fitted.reserve(block.control.size());
  indices.reserve(block.control.size());
  for (std::size_t i = 0; i < block.control.size(); ++i)
    if (block.control[i].role == Role::Control) {
      fitted.push_back(block.control[i]);
      if (!fitted.back().sigma) fitted.back().sigma = block.sigma;
      indices.push_back(i);
    }
  const std::span<const ControlPair> pts = fitted;
  const int n = static_cast<int>(pts.size());
  if (n == 0) return Unexpected{SolveFailure::NoControlPoints};
  if (n < model.LeastPoints()) return Unexpected{SolveFailure::TooFewPoints};
  if (const std::optional<SolveFailure> weights = WeightsFailure(pts)) return Unexpected{*weights};
  state->largestKnown = LargestKnown(pts);
  FitFailure failure = FitFailure::Singular;
  std::optional<FittedModel> measured = FitAndFactorise(model, pts, state->largestKnown, &failure);
  if (!measured) return Unexpected{FailureOf(failure)};
  if (AnyBeyondHorizon(model, measured->fit.t, block)) return Unexpected{SolveFailure::Horizon};
  state->chosen = std::move(*measured);
  const FittedModel& f = state->chosen;

  Solution a;
  a.model = model.Id();
  a.n = n;
  a.unknowns = model.Unknowns();
  a.redundancy = f.r;
  a.transformation = f.fit.t;
  if (model.HasCommonForm())
    for (std::size_t k = 0; k < 4; ++k) {
      a.A[k] = a.transformation.A[k];
      a.B[k] = a.transformation.B[k];
    }
  a.xc = a.transformation.x0;
  a.yc = a.transformation.y0;
  a.vtv = f.vtv;
  a.sigma0 = f.sigma0;
  a.exact = f.exact;
  ShownResiduals(model, block, pts, indices, a);
  // Absurd coordinates can overflow a solution that the pivot test let
  // through.
  const Transformation& t = a.transformation;
  if (!AllFinite(t.A) || !AllFinite(t.B) || !std::isfinite(t.C1) || !std::isfinite(t.C2) ||
      !std::isfinite(a.sigmaX) || !std::isfinite(a.sigmaY))
    return Unexpected{SolveFailure::NotFinite};

  CoefficientPrecision(f, a);
  a.vtpv = f.vtpv;
  a.globalTest = GlobalTestOf(f);
  if (f.Weighted()) {
    Solution::Apriori apriori;
    for (const ControlPair& c : block.control) apriori.perPoint = apriori.perPoint || c.sigma;
    apriori.sigma = block.sigma;
    a.apriori = apriori;
  }
  if (a.sigma0) {
    const boost::math::fisher_f_distribution<double, Quiet> fisher(2.0, f.r);
    a.ellipseConfidenceScale = std::sqrt(2.0 * boost::math::quantile(fisher, 0.95));
  }
  PointsOutOfTheFit(model, block, a);
  a.state = std::move(state);
  return a;
}

}  // namespace

void AnalysePoints(Solution& a) {
  if (a.computed.points || !a.state) return;
  const FittedModel& f = a.state->chosen;
  RedundancyAndTests(f, a);
  LeaveOneOut(f, a);
  InternalReliability(f, a);
  a.computed.points = true;
}

void CompareModels(Solution& a) {
  if (a.computed.comparison || !a.state) return;
  AnalysePoints(a);
  const SolutionState& s = *a.state;
  CompareWithOtherModels(s.chosen, s.fitted, s.largestKnown, a);
  a.computed.comparison = true;
}

// The new points transformed, their precision, and whether they lie in the
// control area (the convex hull of the measured points in the fit); then
// the check points and the points left out, as new points. Only the file's
// new points count among those outside.
void AnalyseNewPoints(Solution& a) {
  if (a.computed.newPoints || !a.state) return;
  AnalysePoints(a);
  const SolutionState& s = *a.state;
  const FittedModel& f = s.chosen;
  std::vector<double> mx, my;
  mx.reserve(s.fitted.size());
  my.reserve(s.fitted.size());
  for (const ControlPair& p : s.fitted) {
    mx.push_back(p.x);
    my.push_back(p.y);
  }
  a.controlHull = ConvexHull(mx, my);
  a.newPoints.clear();
  a.newPointsOutside = 0;
  a.newPoints.reserve(s.block.newPoints.size() + s.block.control.size() - s.fitted.size());
  const ReliabilityTable table = ReliabilityTableOf(f, a);
  std::vector<double> scratch;
  const auto add = [&](std::int32_t id, double x, double y, NewPointAnalysis::Kind kind) {
    NewPointAnalysis np = NewPointOf(f, a, table, scratch, id, x, y);
    np.kind = kind;
    np.inside = InsideHull(a.controlHull, mx, my, np.x, np.y);
    if (!np.inside && kind == NewPointAnalysis::Kind::New) ++a.newPointsOutside;
    a.newPoints.push_back(std::move(np));
  };
  for (const NewPoint& in : s.block.newPoints) add(in.id, in.x, in.y, NewPointAnalysis::Kind::New);
  for (const Role role : {Role::Check, Role::Excluded})
    for (const ControlPair& c : s.block.control)
      if (c.role == role)
        add(c.id, c.x, c.y,
            role == Role::Check ? NewPointAnalysis::Kind::Check : NewPointAnalysis::Kind::Excluded);
  a.computed.newPoints = true;
}

void Complete(Solution& a, Stages stages) {
  if (stages.points) AnalysePoints(a);
  if (stages.comparison) CompareModels(a);
  if (stages.newPoints) AnalyseNewPoints(a);
}

Expected<Solution, SolveFailure> Solve(Model model, const ControlBlock& block, Stages stages) {
  auto a = FitStage(ModelOf(model), block);
  if (a) Complete(*a, stages);
  return a;
}

Expected<Solution, SolveFailure> Solve(Model model, const ControlBlock& block) {
  return Solve(model, block, kEveryStage);
}

}  // namespace coordconv
