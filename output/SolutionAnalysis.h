// The analysis of the solution the program state holds.
#pragma once

#include <cstdint>

#include "adjust/Analysis.h"
#include "state/ProgramState.h"

namespace coordconv {

// Analyses the model TransformKind on the control points and new points of
// the point table (control point i known at entry i, measured at n + i; the
// new points at 2n + 1 .. 2n + NewPointCount). Status as AnalyseFit.
FitAnalysis AnalyseSolution(const ProgramState& s, std::int16_t& Status);

}  // namespace coordconv
