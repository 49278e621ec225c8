// The program-wide record: every value that lives longer than one command.
//
// One instance exists for the whole run; main() owns it and hands it to the
// windows (or to the batch command), and every procedure of the program works
// on it by reference. It is a plain aggregate: fixed-size arrays held by value,
// indexed from 1 (position 0 exists and is not used), and two variable-length
// texts for the file paths.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QString>
#include <QStringView>

namespace coordconv {

struct Solution;
struct ControlBlock;

inline constexpr int kPointTableLast = 300;  // entries 0..300
inline constexpr int kMaxRecords = 299;      // records before the terminator
inline constexpr int kTitleLength = 80;      // characters of Title

struct ProgramState {
  // The point table, in file order: entries 1..n the control points with their
  // known (reference) coordinates, n+1..2n the same points measured, then the
  // new points, then the terminating record.
  std::array<std::int32_t, kPointTableLast + 1> PointId{};
  std::array<double, kPointTableLast + 1> PointX{};
  std::array<double, kPointTableLast + 1> PointY{};

  // The input file's title, fitted to exactly 80 characters (Unicode code
  // points; always 80 UTF-16 units for text read from a Windows-1253 file).
  QString Title;

  std::int16_t ControlCount = 0;   // pairs of records with equal identifiers
  std::int32_t NewPointCount = 0;  // records read minus 2 * ControlCount
  std::int16_t TransformKind = 0;  // 1 similarity, 2 affine, 3 bilinear

  // A1..A4 and B1..B4 of X = A1 + A2 x + A3 y + A4 x y, Y = B1 + ... .
  std::array<double, 5> CoefA{};
  std::array<double, 5> CoefB{};

  // Residual[i][1] = vx, Residual[i][2] = vy of control point i.
  std::array<std::array<double, 4>, kPointTableLast + 1> Residual{};
  double SumVx2 = 0.0;
  double SumVy2 = 0.0;

  QString InputFileName;
  QString OutputFileName;
  std::array<bool, 3> FileChosen{};  // [1] input chosen, [2] output chosen
  bool OutputStarted = false;        // the report file was created this run
  bool SolutionAccepted = false;     // the user accepted the last solution

  // True while coefficients, residuals and sums belong to the title, point
  // table and model now held: set by a successful computation, cleared when a
  // new file is read or a computation is refused. The report writer refuses to
  // write without it rather than mix one file's title with another's results.
  bool SolutionCurrent = false;
  // The last computation's solution, which the results, the report, the
  // analysis and the points command read; it belongs to the file now held
  // only while SolutionCurrent is true.
  std::shared_ptr<const Solution> Solved;

  // The control block read from a CSV file, a GCP file or a pair of lists,
  // which stands in place of the point table (with the points' roles and
  // standard deviations); none for the program's own files. Where its
  // records fit, the point table holds them too, in the order of an own
  // file; otherwise the table is empty.
  std::shared_ptr<const ControlBlock> Block;
};

// A title fitted to exactly 80 characters (code points, so that a character
// outside the Basic Multilingual Plane is never split): cut after the 80th,
// or padded with spaces.
QString FitTitle(QStringView title);

// The first identifier, in file order, that occurs more than twice among
// entries 1..records of `ids`; 0 when there is none (0 never stands among the
// records, since it ends them).
std::int32_t FirstTripledIdentifier(const std::array<std::int32_t, kPointTableLast + 1>& ids,
                                    int records);

// Number of records before the terminating record, as the last read left the
// table: every record before the terminator has a nonzero identifier.
int RecordCountOf(const ProgramState& s);

}  // namespace coordconv
