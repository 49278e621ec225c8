// The readers of the input formats beside the program's own, inside the
// reader of the input file: a CSV control file, a georeferencer's GCP file
// (.points) and two lists of points matched by identifier. Each reads the
// decoded text whole into a control block of any size, or refuses it by the
// number of the line at fault (fields as in TableFields.h).
//
// A CSV control file: a header line names the columns, in any order: id, X,
// Y, x, y and optionally role and sigma; capitals are the reference (known)
// coordinates, small letters the measured ones, so X, Y, x, y are told apart
// by case, while id, role and sigma may be written in any case. Other
// columns are ignored. Without a header (a first line whose first field is
// an identifier) the columns are id, X, Y, x, y. A row with X and Y empty is
// a new point. A decimal comma is read with the semicolon or the tab as
// separator, never with the comma. Identifiers are nonzero integers, each
// once in the file.
//
// A GCP file, as the georeferencers write it: an optional first line
// "#CRS: ...", the header "mapX,mapY,sourceX,sourceY,enable[,dX,dY,residual]"
// (absent: the columns in that order), then one point a line. map is the
// reference system, source the measured one; enable 0 leaves the point out.
// The points are numbered 1..n in file order.
//
// Two lists: `id X Y [more]` lines in each (as a point file: an optional
// header line of words, "#" comments, blank lines). The identifiers in both
// are the control points, in the order of the measured list; those of the
// measured list alone are new points; those of the reference list alone are
// named in a note and not used. An identifier twice in one list is refused.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

#include "adjust/ControlBlock.h"
#include "input/ControlGrammar.h"
#include "outcome/Expected.h"

namespace coordconv::detail {

enum class InputFormat {
  Own,  // the program's own: a title line, then records
  Csv,
  Gcp,
};

// The format of a file from its path's extension and its first line that is
// not blank (`firstLine`, the UTF-8 byte-order mark left out): ".points", a
// line that starts with "#CRS:" or a header that starts with mapX, mapY is a
// GCP file; ".csv", or a line that names the columns id, X, Y, x and y (each
// a whole field), a CSV file; anything else the program's own, whose title
// line never names those five columns.
InputFormat DetectInputFormat(const QString& path, QStringView firstLine);

struct TableRead {
  ControlBlock block;
  QString crs;   // a GCP file's reference system, the text of its #CRS: line
  QString note;  // the identifiers of the reference list alone; empty: none
};

// The text of a CSV control file; the refusals name "το αρχείο εισόδου".
Expected<TableRead, Refusal> ReadCsvControl(QStringView text);

// The text of a GCP file; the refusals name "το αρχείο εισόδου".
Expected<TableRead, Refusal> ReadGcpPoints(QStringView text);

// The texts of the reference list and of the measured list; the names are
// the files' names, which the refusals and the note give.
Expected<TableRead, Refusal> ReadPointLists(QStringView reference, const QString& referenceName,
                                            QStringView measured, const QString& measuredName);

// A list of known points alone, `id X Y [more]` a line as each of the two
// lists: the control pairs' identifiers and known coordinates, in order.
Expected<std::vector<ControlPair>, Refusal> ReadKnownList(QStringView text, const QString& name);

}  // namespace coordconv::detail
