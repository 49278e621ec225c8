// LEADER and MLINE under a map that bends straight lines (bilinear,
// projective, polynomials): every vertex they name lands on its image, and
// their straight pieces become several, through images of points inside
// them, each within the tolerance of the image curve.
#pragma once

#include <optional>
#include <vector>

#include "drawing/Context.h"
#include "drawing/EntityMap.h"
#include "drawing/Tilted.h"

namespace coordconv::drawing {

// The image of a LEADER or MLINE under a map of the class General, written
// in place of `in` with its handle and every group it does not move; none
// for the other types and maps, and for an entity these cannot read (an
// MLINE in a tilted plane, a LEADER of fewer than two vertices), which
// move by the map's Jacobian at their first point.
//
// LEADER: its vertices (group 10, their count 76) the images of its own
// with the points inside each segment inserted; a spline path (72 = 1)
// through the image of the curve its vertices define (the interpolating
// spline of a SPLINE's fit points), densified the same way. The hook line's
// direction (211, written when absent and no longer along x), the offsets
// of the last vertex from the annotation (212, 213) and the text's sizes
// (40, 41) by the Jacobian at the last vertex, where the annotation is.
//
// MLINE: each segment between vertices (group 11) cut at points inside it,
// each a vertex with the direction of its image (12); at every vertex the
// miter (13) runs through the images of the elements' points there, and
// each element's first parameter (41) is the distance along it to the
// image of the element's line. A segment whose elements have breaks (any
// parameter after the first two, a start offset, fill parameters) is not
// cut; its lengths along the line are scaled as the image of the segment.
std::optional<EntityOutcome> BentLeader(const Record& in, EntityContext& c, bool extents,
                                        Record& out);

// The images of the points inside the straight segment a to b (z along
// it) that keep its image within the tolerance; false when a point has no
// image.
bool BentSegmentInterior(const EntityContext& c, const Point3& a, const Point3& b,
                         std::vector<Point3>& inside);

// The image of an MLINE under an affine map (`m`), exact: each element line
// (a straight line at an offset along each segment) becomes the straight
// line through the images of its points. At every vertex the miter (13)
// runs along the image of the miter, so that it passes through the images
// of the elements' points there, and each element's first parameter (41)
// is the distance along it to the image of the element's point; the
// direction (12) is the image's; the lengths along the elements (their
// further parameters and the fill's) are scaled as the map scales the
// segment's direction, the scale (40) by the square root of |det|. None
// for the other maps, and for an MLINE outside the plane of the drawing or
// one that cannot be read, which moves group by group.
std::optional<EntityOutcome> AffineMLine(const Record& in, const EntityMap& m, EntityContext& c,
                                         bool extents, Record& out);

// A LEADER without a group 211 has its hook line along x: the direction of
// its image appended to `out` (211, 221, 231) when it is another one.
void AppendLeaderHook(const Record& in, const EntityMap& m, Record& out);

}  // namespace coordconv::drawing
