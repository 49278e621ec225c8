#include "output/Results.h"

namespace coordconv {

void ShowResultsHeader(ProgramState& s, Windowing& w) {
  (void)s;
  (void)w;
}

void ComputeTransformation(ProgramState& s, Windowing& w, std::int16_t& Status) {
  (void)s;
  (void)w;
  Status = 1;
}

}  // namespace coordconv
