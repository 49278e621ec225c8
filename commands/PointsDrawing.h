// The points of a points file written as a DXF drawing by the program's own
// streaming writer (drawing/PointDrawing.h): a POINT and a label per point.
#pragma once

#include <QString>

#include "pointfile/PointFile.h"

namespace coordconv {

// Transforms the lines of the points file `points` ("-": standard input)
// into the drawing `output`, which is replaced only when every line is
// transformed.
pointfile::Result TransformIntoDrawing(const QString& points, const QString& output,
                                       const pointfile::PlaneTransform& t,
                                       const pointfile::Options& options,
                                       const pointfile::Progress& progress);

}  // namespace coordconv
