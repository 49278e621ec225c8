// The computation behind the processing commands, and the results window's
// lines.
#pragma once

#include <cstdint>

#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// Shows the results window, clears it and prints title and model.
void ShowResultsHeader(ProgramState& s, Windowing& w);

// Fits the model TransformKind to the control points, shows the results,
// asks for acceptance. Status: 0 solved, 130 singular, 1 nothing computed.
void ComputeTransformation(ProgramState& s, Windowing& w, std::int16_t& Status);

}  // namespace coordconv
