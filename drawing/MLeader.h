// A MULTILEADER (MLEADER) under the map: its context data (the content's
// base point, the text's location and direction, the block content, the
// plane), its leaders' landings and lines, and its sizes.
#pragma once

#include "drawing/Context.h"
#include "drawing/EntityMap.h"

namespace coordconv::drawing {

// The image of the MULTILEADER `in` appended to `out`: every point mapped,
// directions and angles turned, sizes along the text and the block scaled
// as the map scales them there (conformal: all by its scale). The text
// does not mirror; a mirrored block takes a negative y scale.
EntityOutcome TransformMLeader(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                               Record& out);

}  // namespace coordconv::drawing
