// One record of a drawing under the map: an entity of model space (or of a
// dimension's block) turned into its image, and the views and coordinate
// systems of the tables made to follow.
#pragma once

#include <string_view>

#include "drawing/Context.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {

// Whether entities of `type` are among those transformed.
bool IsTransformedType(std::string_view type);

// The image of the entity `in` appended to `out` (one or more records'
// groups). `extents`: whether its images count towards the drawing's box.
EntityOutcome TransformEntity(const Record& in, EntityContext& context, bool extents, Record& out);

// A paper-space VIEWPORT, a VPORT, VIEW or UCS table entry made to follow
// the map; anything else copied.
void FollowView(const Record& in, const EntityContext& context, Record& out);

// The record's handle (group 5, or 105 for DIMSTYLE); empty when none.
std::string_view HandleOf(const Record& r);

}  // namespace coordconv::drawing
