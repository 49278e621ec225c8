// The reader of the input file of points.
#pragma once

#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// Reads InputFileName afresh into the point table, fits the title to 80
// characters and counts the control points and new points. Returns false,
// with one message box and ProgramState unchanged, when no input file has
// been chosen or the file is refused.
bool ReadControlFile(ProgramState& s, Windowing& w);

}  // namespace coordconv
