#include "commands/ControlBlockOf.h"

#include <cstddef>
#include <span>

namespace coordconv {

Expected<ControlBlock, BlockRefusal> ControlBlockOf(const ProgramState& s) {
  // A CSV file, a GCP file or two lists: the block as read, with its roles.
  if (s.Block) return *s.Block;
  const int records = RecordCountOf(s);
  const int n = s.ControlCount;
  if (n < 0 || 2 * n > records) return Unexpected{BlockRefusal{}};
  // The records start at entry 1 of the table.
  const auto count = static_cast<std::size_t>(records);
  auto paired = PairControlBlock(std::span<const std::int32_t>(s.PointId).subspan(1, count),
                                 std::span<const double>(s.PointX).subspan(1, count),
                                 std::span<const double>(s.PointY).subspan(1, count), n);
  if (!paired) return Unexpected{BlockRefusal{BlockFault::Mismatch, paired.error()}};
  return std::move(*paired);
}

}  // namespace coordconv
