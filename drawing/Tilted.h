// Curves in space under the map: x and y of every point mapped, z kept.
// An entity in a tilted plane (its extrusion neither +Z nor -Z) and a line
// or spline that rises become a 3-D POLYLINE through images of their
// points, within the tolerance in space.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "curves/PlaneMap.h"
#include "drawing/Context.h"

namespace coordconv::drawing {

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A curve in space: its point at t.
using SpaceCurve = std::function<Point3(double)>;

// The image of the curve from t0 to t1 as points appended to `images` (its
// first point left out when `images` already ends there): the images of
// the ends exact, each chord within `tolerance` (in space) of the image at
// a quarter, a half and three quarters of its piece, pieces halved until
// they pass. `pieces`: how many pieces to begin with (a curve that turns
// more than a quarter turn needs one per quarter). False when a point has
// no image, lies on or beyond the map's fold, or the tolerance needs too
// many points.
bool ImageInSpace(const curves::PlaneMap& map, const SpaceCurve& curve, double t0, double t1,
                  int pieces, double tolerance, std::vector<Point3>& images);

// The 3-D POLYLINE written in place of `in`: its handle, layer and look on
// the POLYLINE (with its extended data), new handles on its VERTEX and
// SEQEND records, which carry its layer and look.
void Write3dPolyline(const Record& in, const std::vector<Point3>& points, bool closed,
                     EntityContext& c, bool extents, Record& out);

// The image of a CIRCLE, ARC, ELLIPSE, LWPOLYLINE or 2-D POLYLINE (with
// its VERTEX records and SEQEND, which follow while the context says so)
// whose extrusion is tilted, as a 3-D POLYLINE; none for the other types,
// which cannot be mapped in a tilted plane.
std::optional<EntityOutcome> TiltedEntity(const Record& in, EntityContext& c, bool extents,
                                          Record& out);

}  // namespace coordconv::drawing
