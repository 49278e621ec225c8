#include "state/ProgramState.h"

namespace coordconv {

int RecordCountOf(const ProgramState& s) {
  int k = 1;
  while (k <= kPointTableLast && s.PointId[k] != 0) ++k;
  return k - 1;
}

}  // namespace coordconv
