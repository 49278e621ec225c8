// The analysis of a solution as one JSON object: what
// `coordconv2d-batch --json` prints.
#pragma once

#include <QByteArray>

#include "adjust/Snooping.h"
#include "adjust/Solution.h"
#include "output/JsonWriter.h"
#include "state/ProgramState.h"

namespace coordconv {

// The object for the analysis `a` of the solution held by `s` (whose title
// it gives, without the padding to 80 characters), UTF-8, indented, ending
// with a line end. Numbers are written as the shortest decimal that reads
// back as the same double; a figure that does not exist is null.
// With `snooping`, the steps of the data snooping that gave `a`. Each
// point in the fit tells whether its sigma is its own and whether its MDB
// is unbounded; each test its p beside the p adjusted by Holm's step-down
// and the verdict; each transformed point whether it is a new point, a
// check point or a point left out, and whether it has an image.
// Written piece by piece into `sink`, so that a large analysis is never
// held whole as text; true when the sink took every byte.
bool WriteAnalysisJson(const JsonWriter::Sink& sink, const ProgramState& s, const Solution& a,
                       const Snooping* snooping = nullptr);

// The same object whole.
QByteArray AnalysisJson(const ProgramState& s, const Solution& a,
                        const Snooping* snooping = nullptr);

}  // namespace coordconv
