// The report file writer.
#pragma once

#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

enum class ReportOutcome {
  Written,       // the report is in the file
  NoOutputFile,  // no output file has been chosen; nothing written
  NoSolution,    // the state holds no current solution; nothing written
  WriteFailed,   // the file could not be written; its content is as before
};

ReportOutcome WriteReport(ProgramState& s, Windowing& w);

}  // namespace coordconv
