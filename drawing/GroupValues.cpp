/*
 * Looks up numbers among a record's groups before `end`, with a default for a missing or
 * unreadable one, and narrows them to integers or a direction sign.
 */
#include "drawing/GroupValues.h"

#include <cmath>

namespace coordconv::drawing {

double NumberAt(const Record& r, int code, double otherwise, std::size_t end) {
  const std::size_t i = r.Find(code);
  // Find gives Size() when there is no such group, so this also covers absence.
  if (i >= end) return otherwise;
  return r.Number(i).value_or(otherwise);
}

// NaN fails both comparisons and gives 0.
long long WholeOf(double v) { return v > -0x1p63 && v < 0x1p63 ? static_cast<long long>(v) : 0; }

int SmallWholeOf(double v) { return v > -0x1p31 && v < 0x1p31 ? static_cast<int>(v) : 0; }

long long FlagsAt(const Record& r, int code, std::size_t end) {
  return WholeOf(NumberAt(r, code, 0.0, end));
}

int ExtrusionSense(const Record& r, std::size_t end) {
  // The first group of each of the three codes, in one scan.
  std::size_t at[3] = {end, end, end};
  for (std::size_t i = 0; i < end; ++i) {
    const int code = r.Code(i);
    if (code != 210 && code != 220 && code != 230) continue;
    // 210, 220 and 230 map to slots 0, 1 and 2.
    std::size_t& first = at[(code - 210) / 10];
    if (first == end) first = i;
  }
  const auto number = [&](std::size_t i, double otherwise) {
    return i < end ? r.Number(i).value_or(otherwise) : otherwise;
  };
  const double x = number(at[0], 0.0), y = number(at[1], 0.0), z = number(at[2], 1.0);
  // With all three zero the relative tests pass, hence the separate test of z.
  if (std::abs(x) > 1e-10 * std::abs(z) || std::abs(y) > 1e-10 * std::abs(z) || z == 0.0) return 0;
  return z > 0.0 ? 1 : -1;
}

}  // namespace coordconv::drawing
