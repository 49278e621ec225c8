// The reader of the input file of points.
#pragma once

#include <optional>
#include <vector>

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "adjust/ControlBlock.h"
#include "input/RepeatedPoint.h"
#include "state/ProgramState.h"
#include "state/Windowing.h"

namespace coordconv {

// How a read of the input file ended. It converts to true only for a file
// read into the state, so that `if (!ReadControlFile(s, w))` stops at any
// refusal; `kind` tells a file that could not be opened at all, a choice the
// user has to make again, from a file whose content was refused.
struct ReadOutcome {
  enum Kind {
    Read,         // the file is in the state
    NoInputFile,  // no input file has been chosen
    CannotOpen,   // the chosen path cannot be opened or read
    Refused,      // the file was read and its content refused
  };
  Kind kind = Read;
  // The reference system that a GCP file names on its #CRS: line; empty for
  // every other file.
  QString crs = QString();
  explicit operator bool() const { return kind == Read; }
};

// How many points a read may hold: as many as the point table, the limit of
// the main window's processing commands, or any number (the batch command,
// the control-points window).
enum class RecordLimit { PointTable, Unlimited };

// Reads InputFileName afresh, in whichever of its formats it is written:
//   - a GCP file (.points, or a first line "#CRS: ..." or "mapX,mapY,...");
//   - a CSV control file (.csv, or a first line naming the columns id, X, Y,
//     x and y);
//   - otherwise the program's own file, into the point table: the title
//     fitted to 80 characters, the control points and new points counted,
//     and Block none.
// For a CSV or GCP file (ControlTables.h) Block holds the control block and
// the title is the file's name; with PointTable its records also go into the
// point table in the order of an own file, and a file whose records do not
// fit is refused (telling to open it in the control-points window); with
// Unlimited the point table is left empty. Every outcome but Read comes with
// one message box and leaves ProgramState unchanged.
ReadOutcome ReadControlFile(ProgramState& s, Windowing& w,
                            RecordLimit limit = RecordLimit::PointTable);

// Reads a reference list and a measured list matched by identifier
// (ControlTables.h) into Block, as ReadControlFile reads a CSV file; the
// title is "<reference> + <measured>" of the files' names. The identifiers of
// the reference list alone come in one message box, and the read still
// succeeds. Every other outcome but Read comes with one message box and
// leaves ProgramState unchanged; InputFileName and FileChosen are not used.
ReadOutcome ReadControlLists(ProgramState& s, Windowing& w, const QString& reference,
                             const QString& measured, RecordLimit limit = RecordLimit::PointTable);

// Reads a list of known points, for the points picked on a scan: a CSV
// control file or a GCP file (their points' known coordinates, the
// measured ones left aside), or a list `id X Y [more]` a line, as the
// reference list of two lists. Each returned pair holds an identifier and
// its known X, Y. A refusal comes with one message box.
std::optional<std::vector<ControlPair>> ReadKnownPoints(const QString& path, Windowing& w);

// The content of an input file of the program's own format, already read, as
// ReadControlFile reads it: Read, or Refused with one message box and
// ProgramState unchanged.
ReadOutcome ReadControlBytes(ProgramState& s, Windowing& w, const QByteArray& bytes);

// The message of a CSV, GCP or pair of lists whose points do not fit the
// point table: `records` is 2n plus the new points.
QString BeyondPointTableMessage(int records);

// The block's records in the point table as an own file holds them: the
// known, the same points measured, the new points and the terminating
// record, with the counts; when they do not fit the table (more than
// kMaxRecords records), an empty table, as for a file that only a window
// of any size shows.
void PutPointTable(const ControlBlock& b, ProgramState& s);

}  // namespace coordconv
