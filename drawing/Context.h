// What a pass over a drawing keeps from one record to the next, and what
// becomes of an entity under the map.
#pragma once

#include <cstdint>
#include <optional>

#include "curves/PlaneMap.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {

using curves::Point2;

// The box of the images, in world coordinates.
struct Extents {
  bool any = false;
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  void Add(double x, double y);
};

// How a dimension's text shows its measurement, from its style and
// overrides: the rounding step (none when 0), the decimals (-1: as the
// text has them), whether trailing zeros are dropped, and for an angle
// whether it is in degrees, minutes and seconds.
struct MeasurementFormat {
  double rounding = 0.0;
  int decimals = -1;
  bool dropZeros = false;
  bool sexagesimal = false;
};

// A dimension's measurement before and after the map, in the units its
// text shows it in, for the text of its block.
struct DimensionText {
  double before = 0.0, after = 0.0;
  MeasurementFormat format;
};

// What one pass over a drawing keeps between records.
struct EntityContext {
  const curves::PlaneMap* map = nullptr;
  Jacobian linear;           // the map's Jacobian (conformal and affine: everywhere)
  bool r12 = false;          // AC1009: no ELLIPSE, no LWPOLYLINE
  double tolerance = 0.001;  // for the curves that become polylines
  Extents extents;
  // The handles given to new entities, from $HANDSEED on.
  std::uint64_t nextHandle = 0;
  std::uint64_t handlesMade = 0;
  // Inside the block of a dimension that shows its measurement: the
  // measurement, which its texts are made to show.
  const DimensionText* dimensionText = nullptr;
  // The measurements of the last DIMENSION transformed.
  std::optional<DimensionText> dimensionMeasured;
  // The POLYLINE whose VERTEX records follow: its flags and OCS.
  bool inPolyline = false;
  long long polylineFlags = 0;
  bool polylineFlipped = false;
  // Under a map that is not conformal, a bulged segment of a POLYLINE
  // becomes vertices inside it: the vertex it starts at (already
  // transformed), its point and bulge in the OCS, and the polyline's first
  // vertex, where a closed one ends.
  Record pendingVertex;
  double pendingBulge = 0.0;
  bool pendingSegment = false;  // a segment from pendingFrom waits for its end
  Point2 pendingFrom, pendingTo, firstVertex;
  double pendingZ = 0.0, pendingZTo = 0.0, firstZ = 0.0;  // a 3-D polyline's
  bool haveFirst = false;
  // A 2-D POLYLINE in a tilted plane, its VERTEX records written as those
  // of a 3-D one: its extrusion, elevation and whether it is closed (and
  // the segment from the last vertex as above).
  bool tiltedPolyline = false, tiltedClosed = false;
  double tiltX = 0.0, tiltY = 0.0, tiltZ = 1.0, tiltElevation = 0.0;
};

enum class EntityOutcome {
  Done,
  NotTransformed,  // a type outside the list, or in a plane it cannot be mapped in
  NoImage,         // a point of it has no image under the map
};

}  // namespace coordconv::drawing
