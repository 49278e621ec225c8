// What a DIMENSION measures in the image, and the text of its block made
// to show it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drawing/Context.h"

#include "drawing/EntityMap.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {

// What the DIMENSION `in` shows (group 42, or else what its definition
// points give) and what it shows in the image: under a conformal map a
// length times the scale and an angle as it was; under the others what the
// images of the definition points give, as a CAD program regenerating it
// would find (an ordinate: times the square root of the map's |det|).
// Lengths in the drawing's units, angles in radians; none when a point has
// no image.
// `m` sees the dimension's OCS, `world` the world's coordinates.
std::optional<DimensionText> Measurements(const Record& in, std::size_t body, const EntityMap& m,
                                          const EntityMap& world);

// `text` with its first number that shows `before` replaced by `after`,
// written with as many decimals and the same decimal separator; none when
// no number in it shows `before`. Formatting codes (\H2.5; and the like)
// are passed over.
std::optional<std::string> Remeasured(std::string_view text, double before, double after);

// The linear scale (DIMLFAC, 144) of the DIMSTYLE table entry `r` noted
// by its name in `factors`.
void NoteDimensionStyle(const Record& r, std::map<std::string, double>& factors);

// What the measurement of the DIMENSION `in` is multiplied by in its text:
// for a length the DIMLFAC of its own overrides (extended data of ACAD,
// DSTYLE), else of its style; an angle is shown in degrees.
double LengthFactor(const Record& in, const std::map<std::string, double>& factors);

// The new values of the groups of `in` that show a measurement: a
// DIMENSION's own (42; its measurements noted in `c`; in the OCS of -Z its
// definition points of the world, 10 and 13 to 15), and the text (1) of
// a TEXT or MTEXT in the block of a dimension that shows its measurement
// (c.dimensionText).
std::vector<std::pair<int, std::string>> DimensionEdits(const Record& in, std::size_t body,
                                                        const EntityMap& m, EntityContext& c);

}  // namespace coordconv::drawing
