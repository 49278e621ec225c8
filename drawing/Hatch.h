// A HATCH under a conformal or affine map: its boundary paths (polylines
// and edges of every type), seed points, pattern lines and gradient.
#pragma once

#include "drawing/Context.h"
#include "drawing/EntityMap.h"

namespace coordconv::drawing {

// The image of the HATCH `in` (in the OCS that `m` sees) appended to `out`.
// NotTransformed for what DXF's hatch cannot hold exactly: arcs and bulges
// under a map that is not conformal.
EntityOutcome TransformHatch(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                             Record& out);

}  // namespace coordconv::drawing
