// Entities under a map that bends straight lines (bilinear, projective,
// polynomials): lines and curves become polylines through images of their
// points, every named vertex exact and every chord within the tolerance of
// the image curve.
#pragma once

#include <optional>
#include <vector>

#include "curves/Curves.h"
#include "drawing/Context.h"

namespace coordconv::drawing {

// The densified image of a LINE, LWPOLYLINE, CIRCLE, ARC, ELLIPSE or SPLINE
// as a LWPOLYLINE (in R12 a POLYLINE with new handles on its vertices) that
// keeps the entity's handle and properties; none for the other types, which
// move by the map's Jacobian at their points, and for a LINE whose image
// needs no more than its ends. LEADER and MLINE as BentLeader (Leaders.h).
std::optional<EntityOutcome> BentEntity(const Record& in, EntityContext& c, bool extents,
                                        Record& out);

// The images inside the segment of a POLYLINE from `a` to `b` (a bulge, or
// 0 for a straight one), in the entity's OCS (`flipped`: -Z); false when a
// point has no image.
bool BentInterior(const EntityContext& c, bool flipped, Point2 a, Point2 b, double bulge,
                  std::vector<Point2>& images);

// The image of an elliptical arc in the entity's OCS as a polyline, its
// ends exact; false when a point has no image.
bool BentArc(const EntityContext& c, bool flipped, const curves::EllipseArc& arc,
             std::vector<Point2>& images);

// The image of a spline in the entity's OCS as a polyline, knot span by
// knot span, each span cut again at `through` (the parameters of its fit
// points, which become vertices); false when a point has no image.
bool BentSpline(const EntityContext& c, bool flipped, const curves::Spline& spline,
                const std::vector<double>& through, std::vector<Point2>& images);

}  // namespace coordconv::drawing
