// Filled faces and wipeouts under a map that bends straight lines
// (bilinear, projective, polynomials): their corners land on their images
// and their straight edges follow the image within the tolerance.
//
// A SOLID, TRACE or 3DFACE becomes a grid of faces of its type, cut along
// the lines of its bilinear parametrisation by its corners: along each
// direction the parameters are those of the adaptive densification of the
// two opposite edges together (an interval is halved while the image of
// either edge strays from its chord by more than the tolerance at a
// quarter, a half or three quarters of it), so that every outer edge of the
// image is a chain of chords within the tolerance, neighbouring pieces
// share their corners, and a triangle's pieces at its repeated corner are
// triangles again. The first piece keeps the entity's handle and groups;
// the others are copies with new handles (and without its reactors and
// extension dictionary). A 3DFACE's z at every corner of the grid is the
// face's own there (bilinear in the parameters: exact for a plane face),
// the map moving x and y only; its interior edges are invisible, its outer
// ones as the original edge was. A SOLID or TRACE keeps its elevation and
// thickness.
//
// A WIPEOUT gets a new frame along the images of its pixel vectors (the
// Jacobian at the frame's centre), just large enough to hold the image of
// its boundary, and a polygonal boundary (closed, its first vertex repeated)
// through the images of its corners and the densified points of its edges,
// in the new frame's pixels, with clipping on (one whose clipping was off
// showed its whole frame: that frame's outline is the boundary).
#pragma once

#include <optional>

#include "drawing/Context.h"
#include "drawing/EntityMap.h"
#include "drawing/GroupStream.h"

namespace coordconv::drawing {

// The image of a SOLID, TRACE (extrusion +Z or -Z), 3DFACE or WIPEOUT (in
// the plane of the drawing) under a map that bends straight lines; none for
// the other entities and maps, and for a face whose image needs no more
// than its corners, which moves as before.
std::optional<EntityOutcome> BentFace(const Record& in, EntityContext& c, bool extents,
                                      Record& out);

// The images under `m` (a conformal or affine map) of a WIPEOUT's boundary
// as it shows it (its clipping boundary, or with clipping off its whole
// frame) added to `box`; false for one in a plane of its own or without a
// frame, which counts by its insertion point.
bool AddWipeoutExtents(const Record& in, const EntityMap& m, Extents& box);

}  // namespace coordconv::drawing
