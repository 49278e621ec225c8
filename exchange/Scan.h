// Scanned maps: the measured system of a scan, the scan warped into the
// reference system through the fit, and a world file beside it. The work is
// done by the exchange module (GDAL), loaded when one of these is asked for;
// nothing here links GDAL.
#pragma once

#include <array>
#include <optional>

#include <QString>

#include "exchange/ScanData.h"
#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

// The measured system of a scan, the one rule of every user of scans: a scan
// whose file gives it a geotransform (in the file, a world file or an
// .aux.xml) is measured in those coordinates; any other scan, one with GCPs
// alone included, in pixel coordinates as a GIS georeferencer writes them for
// a raster without georeferencing: x = column, y = -row, with (0, 0) the
// upper-left corner of the upper-left pixel (so the centre of the first pixel
// is (0.5, -0.5)).
GeoTransform MeasuredSystem(const std::optional<GeoTransform>& geotransform);

// A point through a geotransform, and back (none when it is singular).
void ApplyGeoTransform(const GeoTransform& g, double column, double row, double& x, double& y);
std::optional<GeoTransform> InvertGeoTransform(const GeoTransform& g);

// The scan's size and measured system.
Expected<ScanInfo, ScanFailure> ReadScan(const QString& scan);

// The output is a north-up GeoTIFF: tiled, DEFLATE with a predictor,
// BigTIFF when it needs it, every band of the scan kept and an alpha band
// outside the sheet (the scan's own alpha band, when it has one, is kept as
// that band), internal overviews (averaged; nearest for a palette). Its
// grid is aligned to multiples of the resolution and covers the image of the
// sheet's outline where the inverse of the fit exists (short of the
// projective's horizon and the bilinear's fold). A paletted scan keeps its
// palette with nearest resampling and is expanded to RGB (RGBA for a
// palette with transparent entries) with any other.
Expected<WarpWritten, ScanFailure> WarpScan(const WarpRequest& request);

// The world file that places the scan by a rigid, similarity or affine fit,
// in GDAL's conventions: the six lines A, D, B, E, C, F of
//   X = A column + B row + C,  Y = D column + E row + F
// for the centre of the pixel (column, row) counted from 0. The scan's
// measured system is composed with the fit.
GeoTransform WorldFileTransform(const pointfile::PlaneTransform& fit, const GeoTransform& measured);
std::array<double, 6> WorldFileLines(const GeoTransform& placed);

// The world file's name beside the scan: its extension's first and last
// letters followed by "w" (map.tif: map.tfw, map.png: map.pgw), or
// SCAN.wld when the name has no extension of at least two letters.
QString WorldFileName(const QString& scan);

// Writes the world file and, with a CRS, a .prj (ESRI's WKT) beside the
// scan. A scan whose own file holds a geotransform, which GDAL prefers to a
// world file, is refused (WriteFailed, saying so).
Expected<WorldFileWritten, ScanFailure> WriteWorldFile(const QString& scan,
                                                       const pointfile::PlaneTransform& fit,
                                                       const QString& crs);

}  // namespace coordconv::exchange
