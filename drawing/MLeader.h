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
// does not mirror; a mirrored block takes a negative y scale. Under a
// mirror the text's lines come in the other order across its direction:
// its attachment point (171) takes the other row, and the attachments of
// its leaders name the line at the other end (173, 95, 174, 175; the top
// and bottom ones, 272 and 273, swap). Under a map that bends lines, the
// segments of straight leader lines (and from each line's last vertex to
// its leader's last point) are cut at points inside them; a line with
// breaks, which name its segments by index, keeps its vertices.
EntityOutcome TransformMLeader(const Record& in, const EntityMap& m, EntityContext& c, bool extents,
                               Record& out);

}  // namespace coordconv::drawing
