// The comparison of the chosen model with every other model that the same
// points can fit.
#pragma once

#include <span>
#include <vector>

#include "adjust/AnalysisEngine.h"
#include "adjust/ControlBlock.h"
#include "adjust/Solution.h"

namespace coordconv {

// Every model the points can fit, the chosen one as already fitted (its
// point analysis in `a`), each other with its own outlier test, and the
// F-test of each nested pair of which both fit: a.models and a.tests.
// The family-wise significance level of the F-tests of the comparison.
inline constexpr double kComparisonAlpha = 0.05;

void CompareWithOtherModels(const FittedModel& chosen, std::span<const ControlPair> pts,
                            double largestKnown, Solution& a);

// Holm's step-down over the tests that have a p: with the m of them in
// ascending order of p, the j-th (from 0) adjusted to the largest
// min(1, (m - i) p_i) for i <= j; a test is significant when its adjusted p
// is below `alpha`, which then bounds the chance of any false "significant"
// among them all.
void HolmStepDown(std::vector<ModelTest>& tests, double alpha);

}  // namespace coordconv
