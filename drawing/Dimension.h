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

// What a dimension style says of how its texts show measurements.
struct DimensionStyle {
  double linearScale = 1.0;  // DIMLFAC (144)
  double rounding = 0.0;     // DIMRND (45), lengths only
  int decimals = -1;         // DIMDEC (271); -1 when the style does not say
  int angleDecimals = -1;    // DIMADEC (179)
  int zeros = 0;             // DIMZIN (78): 8 drops trailing zeros
  int angleZeros = 0;        // DIMAZIN (79): 2 drops trailing zeros
  int angleUnit = 0;         // DIMAUNIT (275): degrees, d/m/s, grads, radians, surveyor's
};
using DimensionStyles = std::map<std::string, DimensionStyle>;

// The DIMSTYLE table entry `r` noted by its name in `styles`.
void NoteDimensionStyle(const Record& r, DimensionStyles& styles);

// The measurements of the DIMENSION `in` as its text shows them, by its own
// overrides (extended data of ACAD, DSTYLE), else by its style: a length
// times its linear scale, an angle in degrees, grads or radians.
DimensionText ShownMeasurement(const Record& in, const DimensionStyles& styles,
                               const DimensionText& measured);

// `text` with its first measurement that shows `shown.before` written
// again as `shown.after`: rounded to the style's step, in degrees,
// minutes and seconds where the text has them, trailing zeros dropped
// where the style drops them; none when nothing in it shows `before`.
std::optional<std::string> Remeasured(std::string_view text, const DimensionText& shown);

// The new values of the groups of `in` that show a measurement: a
// DIMENSION's own (42; its measurements noted in `c`; in the OCS of -Z its
// definition points of the world, 10 and 13 to 15), and the text (1) of
// a TEXT or MTEXT in the block of a dimension that shows its measurement
// (c.dimensionText).
std::vector<std::pair<int, std::string>> DimensionEdits(const Record& in, std::size_t body,
                                                        const EntityMap& m, EntityContext& c);

}  // namespace coordconv::drawing
