// A fitted transformation in the forms other tools take: a PROJ pipeline
// step (affine, or horner for the bilinear and the polynomials), PDAL's 4x4
// matrix, and a world file (the linear models alone).
#pragma once

#include <string>

#include "pointfile/PlaneTransform.h"

namespace coordconv::pointfile {

enum class ExportFormat { Proj, Pdal, WorldFile };

// The text of the export, ending with a line end. Every coefficient is
// written with 17 significant digits (std::to_chars, general form: plain
// decimals, or an exponent for very small or large values), enough to give
// back the very double that the fit computed. Of a linear fit only the
// linear part (A1..A3, B1..B3) is exported, the rigid in the similarity's
// layout; the caller refuses a projective fit, which has no form in these,
// and a bilinear or polynomial one but to PROJ.
//  - Proj: "+proj=affine +xoff=A1 +yoff=B1 +s11=A2 +s12=A3 +s21=B2 +s22=B3",
//    for cct, cs2cs, QGIS and gdalwarp -ct; the bilinear and the
//    polynomials as PROJ's horner operation about the centroid x0, y0,
//    "+proj=horner +deg=D +fwd_origin=x0,y0 +range=R +fwd_u=... +fwd_v=...",
//    the coefficients of dx^i dy^j (dx = x - x0, dy = y - y0; for the
//    polynomials those of u^i v^j over scale^(i + j)), the bilinear of
//    degree 2 without the squares; PROJ inverts it by iteration (cct needs
//    -z 0 -t 0 for two columns);
//  - Pdal: the matrix of filters.transformation, row by row:
//    "A2 A3 0 A1 B2 B3 0 B1 0 0 1 0 0 0 0 1";
//  - WorldFile: the six lines A2, B2, A3, B3, A1 + A2/2 + A3/2,
//    B1 + B2/2 + B3/2: a world file places the centre of the first pixel,
//    half a pixel in from the corner where the fit's origin lies.
std::string ExportTransformation(const PlaneTransform& t, ExportFormat format);

// A value with 17 significant digits, as the exports write it.
std::string SeventeenDigits(double value);

}  // namespace coordconv::pointfile
