// A HATCH under the map: its boundary paths (polylines and edges of every
// type), seed points, pattern lines and gradient; under a map that bends
// lines, its boundaries as polylines within the tolerance.
#pragma once

#include "drawing/Context.h"
#include "drawing/EntityMap.h"

namespace coordconv::drawing {

// The image of the HATCH `in` (in the OCS that `m` sees) appended to `out`.
// NotTransformed for what DXF's hatch cannot hold: bulges under an affine
// map, clockwise arcs under one that is not conformal, spline edges under
// one that bends lines.
EntityOutcome TransformHatch(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                             Record& out);

}  // namespace coordconv::drawing
