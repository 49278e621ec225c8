// Transforming a points file with the current solution: the procedure behind
// the windows' "Μετατροπή αρχείου σημείων" and the batch command's
// --transform.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"
#include "state/ProgramState.h"

namespace coordconv {

struct PointsRequest {
  QString pointsFile;
  QString outputFile;  // empty: standard output
  bool inverse = false;
  int decimals = 3;
  int xColumn = 0;  // 1-based; 0, 0: from the first data line
  int yColumn = 0;
  // The CRS of the transformed points, for an output of a GIS format (its
  // extension .gpkg, .dxf, .geojson or .kml), which is written through the
  // exchange module (exchange/Exchange.h), a .dxf by the program's own
  // streaming writer (commands/PointsDrawing.h), which holds no CRS; empty:
  // none given. GeoJSON and KML need it.
  QString crs;
};

// Why a points file was not transformed.
enum class PointsFault {
  NoSolution,   // no current accepted solution
  SameFile,     // the output names the points file
  CannotRead,   // the points file cannot be opened or read
  BadLine,      // a line was refused
  CannotWrite,  // the output cannot be written
  Cancelled,
};
struct PointsRefusal {
  PointsFault fault = PointsFault::NoSolution;
  QString message;  // the Greek text that tells the user why
};

// A points file transformed: the points written and the Greek text that
// tells the user so.
struct PointsWritten {
  std::uint64_t points = 0;
  QString message;
};

// Called now and then with the bytes read and the file's size (0 when not
// known); returning false cancels the run, leaving no output.
using PointsProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct Solution;

// The fitted transformation of a solution: its coefficients (the common
// form, zero for the projective and the polynomials), its Transformation of
// any model, through which the points are transformed, and the centroid of
// the measured control points, where the bilinear inverse starts.
pointfile::PlaneTransform TransformOf(const Solution& solution);

// Transforms the points file with the current accepted solution. The output
// is replaced only when every line is transformed; otherwise nothing is
// created or changed (standard output, "/dev/stdout", a device or a FIFO,
// which are written directly, keep what was written before a refused line).
// The message of a written file names the model of the solution.
//
// An output of a GIS format (PointFileFormatOf) is one point layer with the
// lines' fields instead (PointLayerWriter, Exchange.h), with the same
// outcomes and messages; it is never written directly, and a write that
// fails, a CRS that is missing (GeoJSON, KML) or unknown, or a module that
// cannot be loaded is CannotWrite.
Expected<PointsWritten, PointsRefusal> TransformPointsFile(const ProgramState& s,
                                                           const PointsRequest& request,
                                                           const PointsProgress& progress = {});

}  // namespace coordconv
