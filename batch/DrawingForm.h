// The points form's --transform given a DXF drawing in place of a points
// file: the whole drawing into the other system, written as DXF.
#pragma once

#include <optional>

#include <QString>

#include "pointfile/PlaneTransform.h"

namespace coordconv {

// Whether the file given to --transform is a DXF drawing (told by its group
// codes, not its name).
bool IsDrawingFile(const QString& path);

struct DrawingOptions {
  QString drawing;
  QString output;
  bool inverse = false;
  bool decimals = false;  // --decimals given
  bool columns = false;   // --xy-columns given
  std::optional<QString> tolerance;
};

// The options that do not go with a drawing, or a tolerance that is not a
// positive number, said; the exit status (2), or none when all is well.
std::optional<int> CheckDrawingOptions(const DrawingOptions& o);

// A --tolerance given without a drawing, said; the exit status.
int ToleranceWithoutDrawing();

// Transforms the drawing with the fit `t`; returns the exit status (0; 3
// when the drawing cannot be read or holds what cannot be transformed,
// nothing written; 4 when the output cannot be written).
int RunDrawingForm(const DrawingOptions& o, const pointfile::PlaneTransform& t);

}  // namespace coordconv
