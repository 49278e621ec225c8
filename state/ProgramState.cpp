#include "state/ProgramState.h"

#include <algorithm>

namespace coordconv {

QString FitTitle(QStringView title) {
  QString fitted;
  fitted.reserve(kTitleLength);
  int count = 0;
  for (qsizetype i = 0; i < title.size() && count < kTitleLength; ++i, ++count) {
    fitted += title[i];
    if (title[i].isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate())
      fitted += title[++i];
  }
  for (; count < kTitleLength; ++count) fitted += u' ';
  return fitted;
}

std::int32_t FirstTripledIdentifier(const std::array<std::int32_t, kPointTableLast + 1>& ids,
                                    int records) {
  // A sorted copy finds the identifiers of runs of three or more; the records
  // are then searched for the first of them in file order.
  std::array<std::int32_t, kPointTableLast + 1> sorted{};
  std::copy(ids.begin() + 1, ids.begin() + 1 + records, sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + records);
  std::array<std::int32_t, kPointTableLast / 3 + 1> tripled{};
  int count = 0;
  for (int i = 2; i < records; ++i) {
    const std::int32_t id = sorted[static_cast<std::size_t>(i)];
    if (id == sorted[static_cast<std::size_t>(i - 2)] &&
        (count == 0 || tripled[static_cast<std::size_t>(count - 1)] != id))
      tripled[static_cast<std::size_t>(count++)] = id;
  }
  if (count == 0) return 0;
  for (int i = 1; i <= records; ++i) {
    const std::int32_t id = ids[static_cast<std::size_t>(i)];
    if (std::binary_search(tripled.begin(), tripled.begin() + count, id)) return id;
  }
  return 0;
}

int RecordCountOf(const ProgramState& s) {
  int k = 1;
  while (k <= kPointTableLast && s.PointId[k] != 0) ++k;
  return k - 1;
}

}  // namespace coordconv
