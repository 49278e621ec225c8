// The numbers of an entity's own groups (those before `end`, its first of
// extended data), read where they are needed.
#pragma once

#include <cstddef>

#include "drawing/GroupStream.h"

namespace coordconv::drawing {

// The value of the first group of `code` when it lies before `end` and
// reads as a number; else `otherwise`.
double NumberAt(const Record& r, int code, double otherwise, std::size_t end);

// `v` without its fraction, as a conversion gives it; 0 where the
// conversion would be undefined (not finite, beyond long long's range).
long long WholeOf(double v);
// The same within an int's range, 0 beyond it.
int SmallWholeOf(double v);
// WholeOf the first group of `code` before `end` (a group of flags); 0 when
// there is none or it is not a number.
long long FlagsAt(const Record& r, int code, std::size_t end);

// The sense of the extrusion (210, 220, 230): +1 for +Z, -1 for -Z, 0 for a
// tilted plane.
int ExtrusionSense(const Record& r, std::size_t end);

}  // namespace coordconv::drawing
