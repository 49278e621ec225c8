#include "output/SolutionAnalysis.h"

#include <span>

#include "adjust/Cholesky.h"

namespace coordconv {

FitAnalysis AnalyseSolution(const ProgramState& s, std::int16_t& Status) {
  const int n = s.ControlCount;
  if (n < 0 || 2 * n > kPointTableLast) {
    Status = kSolveSingular;
    return FitAnalysis{};
  }
  // Control point i known at entry i and measured at n + i: the measured
  // spans start n entries on, so that position i reads entry n + i.
  const auto offset = static_cast<std::size_t>(n);
  const std::span<const double> x(s.PointX), y(s.PointY);
  AnalysisInput input;
  input.control = {n, x, y, x.subspan(offset), y.subspan(offset)};
  input.ids = s.PointId;
  const int newCount = s.NewPointCount;
  if (newCount > 0 && 2 * n + newCount <= kPointTableLast) {
    const auto first = static_cast<std::size_t>(2 * n);
    input.newCount = newCount;
    input.newIds = std::span<const std::int32_t>(s.PointId).subspan(first);
    input.newX = x.subspan(first);
    input.newY = y.subspan(first);
  }
  return AnalyseFit(s.TransformKind, input, Status);
}

}  // namespace coordconv
