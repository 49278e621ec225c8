#include "output/WriteReport.h"

namespace coordconv {

ReportOutcome WriteReport(ProgramState& s, Windowing& w) {
  (void)s;
  (void)w;
  return ReportOutcome::NoOutputFile;
}

}  // namespace coordconv
