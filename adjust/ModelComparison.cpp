// The model comparison (ModelComparison.h).
//
// For each pair of NestedPairs() that both fit, F = ((vtv_s - vtv_l) / df1) /
// (vtv_l / r_l) with p = P(F(df1, r_l) > F) (approximate for the projective,
// which is not linear), on vtpv with a-priori sigmas. Each other model gets
// the outlier test of the chosen one, on its own fit. The F distribution is
// Boost.Math's, which errs by a few units of the last digit. Several pairs
// are tested at once, so that the verdicts come from Holm's step-down at a
// family-wise level.
#include "adjust/ModelComparison.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <boost/math/distributions/fisher_f.hpp>

#include "adjust/ModelRegistry.h"

namespace coordconv {
namespace {

// The suspect of another model's own outlier test on the same points.
std::optional<std::int32_t> OwnSuspect(const FittedModel& g, const Solution& a) {
  Solution other;
  other.n = a.n;
  other.points.reserve(a.points.size());
  for (const PointAnalysis& p : a.points) {
    PointAnalysis fresh;
    fresh.index = p.index;
    fresh.id = p.id;
    fresh.X = p.X;
    fresh.Y = p.Y;
    fresh.x = p.x;
    fresh.y = p.y;
    other.points.push_back(fresh);
  }
  RedundancyAndTests(g, other);
  if (!other.suspect) return std::nullopt;
  return other.points[*other.suspect].id;
}

}  // namespace

void HolmStepDown(std::vector<ModelTest>& tests, double alpha) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < tests.size(); ++k)
    if (tests[k].p) order.push_back(k);
  std::stable_sort(order.begin(), order.end(),
                   [&tests](std::size_t i, std::size_t j) { return *tests[i].p < *tests[j].p; });
  const std::size_t m = order.size();
  double running = 0.0;
  for (std::size_t j = 0; j < m; ++j) {
    ModelTest& t = tests[order[j]];
    running = std::max(running, std::min(1.0, static_cast<double>(m - j) * *t.p));
    t.pHolm = running;
    t.significant = running < alpha;
  }
}

// A smaller model fitting exactly makes every larger one that contains it
// exact, whatever its s0 (which divides by a smaller r); the pairs lead from
// earlier models in the order to later ones, so that this carries through
// chains of them. Each other model's fit is summed up as soon as it is made
// and let go, so that no more than one of them is held beside the chosen
// one, whatever the number of points.
void CompareWithOtherModels(const FittedModel& chosen, std::span<const ControlPair> pts,
                            double largestKnown, Solution& a) {
  a.models.clear();
  a.tests.clear();
  // What the tests read of each fit.
  struct Fitted {
    double vtpv = 0.0;
    int r = 0;
    bool exact = false;
  };
  std::vector<std::optional<Fitted>> fits;
  for (const TransformModel* model : Models()) {
    const bool isChosen = model->Id() == chosen.Id();
    std::optional<FittedModel> other;
    if (!isChosen && static_cast<int>(pts.size()) >= model->LeastPoints())
      other = FitAndFactorise(*model, pts, largestKnown);
    if (!isChosen && !other) {
      fits.emplace_back();
      continue;
    }
    const FittedModel& g = isChosen ? chosen : *other;
    bool exact = g.exact;
    for (const NestedModels& pair : NestedPairs())
      if (pair.larger == model->Id()) {
        const std::optional<Fitted>& smaller = fits[OrderOf(pair.smaller)];
        if (smaller && smaller->exact) exact = true;
      }
    ModelSummary summary{g.Id(), model->Unknowns(), g.r, g.vtv, g.sigma0, exact, std::nullopt};
    if (isChosen) {
      if (a.suspect) summary.suspect = a.points[*a.suspect].id;
    } else {
      other->exact = exact;
      summary.suspect = OwnSuspect(*other, a);
    }
    a.models.push_back(summary);
    fits.push_back(Fitted{g.vtpv, g.r, exact});
  }
  for (const NestedModels& pair : NestedPairs()) {
    const std::optional<Fitted>& smallFit = fits[OrderOf(pair.smaller)];
    const std::optional<Fitted>& largeFit = fits[OrderOf(pair.larger)];
    if (!smallFit || !largeFit || largeFit->r < 1) continue;
    const Fitted& small = *smallFit;
    const Fitted& large = *largeFit;
    ModelTest test;
    test.from = pair.smaller;
    test.to = pair.larger;
    test.df1 = pair.df1;
    test.df2 = large.r;
    test.largerExact = large.exact;
    if (!large.exact) {
      // Rounding can leave the nested models' sums a hair out of order (and
      // Gauss-Newton a projective short of the affine's).
      const double df1 = pair.df1;
      const double F = std::max(0.0, ((small.vtpv - large.vtpv) / df1) / (large.vtpv / large.r));
      const boost::math::fisher_f_distribution<double, Quiet> fisher(df1, large.r);
      test.F = F;
      test.p = boost::math::cdf(boost::math::complement(fisher, F));
    }
    a.tests.push_back(test);
  }
  HolmStepDown(a.tests, kComparisonAlpha);
}

}  // namespace coordconv
