#include "state/ReadControlFile.h"

namespace coordconv {

bool ReadControlFile(ProgramState& s, Windowing& w) {
  (void)s;
  (void)w;
  return false;
}

}  // namespace coordconv
