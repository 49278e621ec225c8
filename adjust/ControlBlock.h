// The control block of an input file as pairs: each control point once, with
// its known (reference) and measured coordinates, and the new points.
//
// Records come in file order: the n control points with known coordinates,
// the same n points with measured coordinates in the same order, then the
// new points. PairControlBlock is the one place where record i is paired
// with record n + i; it checks that the two carry the same identifier, so
// that a point missing from one group, or the groups in different orders,
// is refused instead of fitting one point's known coordinates to another's
// measurement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "outcome/Expected.h"

namespace coordconv {

// What a control point is to the fit.
enum class Role {
  Control,   // in the fit
  Check,     // a check point: not in the fit, its discrepancy reported
  Excluded,  // left out
};

struct ControlPair {
  std::int32_t id = 0;
  double X = 0.0, Y = 0.0;  // known (reference)
  double x = 0.0, y = 0.0;  // measured
  Role role = Role::Control;
  // The a-priori standard deviation of each known coordinate of the point,
  // in the file's units; none: the block's uniform one, or unit weight.
  std::optional<double> sigma = std::nullopt;
  // The line of the input file the point was read from, for the messages
  // that name it; 0: not known (only the CSV reader gives it).
  int line = 0;
};

struct NewPoint {
  std::int32_t id = 0;
  double x = 0.0, y = 0.0;  // measured
};

struct ControlBlock {
  std::vector<ControlPair> control;  // in file order, each with its role
  std::vector<NewPoint> newPoints;
  // The a-priori standard deviation of the points without one of their
  // own; with none anywhere the fit has unit weights.
  std::optional<double> sigma = std::nullopt;
};

// The index in `control` of the point with this identifier; none when no
// control point has it.
std::optional<std::size_t> FindControlPoint(const ControlBlock& block, std::int32_t id);

struct PairingMismatch {
  // 0-based index among the records of the first measured record whose
  // identifier differs from that of its known record (index - n).
  int measuredRecord = 0;
  std::int32_t knownId = 0;
  std::int32_t measuredId = 0;
};

// The block of `n` control points, all in the fit, from the records (identifiers and the two
// coordinates, 0-based, the terminating record left out); the records past
// 2n are the new points. Contract: 0 <= 2n <= ids.size(), and x and y are
// at least as long as ids.
Expected<ControlBlock, PairingMismatch> PairControlBlock(std::span<const std::int32_t> ids,
                                                         std::span<const double> x,
                                                         std::span<const double> y, int n);

}  // namespace coordconv
