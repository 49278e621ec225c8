// A HATCH under the map: its boundary paths (polylines and edges of every
// type), seed points, pattern lines and gradient; under a map that bends
// lines, its boundaries as polylines within the tolerance.
#pragma once

#include "drawing/Context.h"
#include "drawing/EntityMap.h"

namespace coordconv::drawing {

// The image of the HATCH `in` (in the OCS that `m` sees) appended to `out`.
// Each boundary loop's edges run end to start in its order, a mirror's too.
// What the affine image cannot hold exactly (a bulge) becomes polylines
// within the tolerance, spline edges among them.
EntityOutcome TransformHatch(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                             Record& out);

}  // namespace coordconv::drawing
