// The analysis of a solution as one JSON object: what
// `coordconv2d-batch --json` prints.
#pragma once

#include <QByteArray>

#include "adjust/Analysis.h"
#include "state/ProgramState.h"

namespace coordconv {

// The model's name in the JSON: "similarity", "affine" or "bilinear"; empty
// for a kind outside 1..3.
const char* ModelKey(int kind);

// The object for the analysis `a` of the solution held by `s` (whose title
// it gives, without the padding to 80 characters), UTF-8, indented, ending
// with a line end. Numbers are written as the shortest decimal that reads
// back as the same double; a figure that does not exist is null.
QByteArray AnalysisJson(const ProgramState& s, const FitAnalysis& a);

}  // namespace coordconv
