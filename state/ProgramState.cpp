#include "state/ProgramState.h"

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

int RecordCountOf(const ProgramState& s) {
  int k = 1;
  while (k <= kPointTableLast && s.PointId[k] != 0) ++k;
  return k - 1;
}

}  // namespace coordconv
