// Scanned maps: the measured system of a scan, the scan warped into the
// reference system through the fit, and a world file beside it. The work is
// done by the exchange module (GDAL), loaded when one of these is asked for;
// nothing here links GDAL.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

// An affine map from a raster's pixel coordinates (column, row; (0, 0) the
// upper-left corner of the upper-left pixel, the centre of that pixel at
// (0.5, 0.5)) to plane coordinates, in GDAL's order:
//   x = g[0] + g[1] column + g[2] row,   y = g[3] + g[4] column + g[5] row.
using GeoTransform = std::array<double, 6>;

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

// A scan as the module reads it.
struct ScanInfo {
  int width = 0, height = 0, bands = 0;
  bool georeferenced = false;  // the file gives a geotransform
  GeoTransform measured{};     // MeasuredSystem of the file's geotransform
};

struct ScanFailure {
  enum class Kind {
    ModuleMissing,  // the exchange module cannot be loaded
    NotRaster,      // the scan cannot be opened as a raster
    BadCrs,         // PROJ does not know the CRS
    NoImage,        // the fit gives the sheet no image, or one too large to write
    NotLinear,      // a world file needs a rigid, similarity or affine fit
    Cancelled,      // the progress function asked to stop
    WriteFailed,    // the output was not written
  };
  Kind kind = Kind::WriteFailed;
  QString reason;  // English, for the batch command's messages (GDAL's or the system's reason)
};

// The scan's size and measured system.
Expected<ScanInfo, ScanFailure> ReadScan(const QString& scan);

enum class Resampling { Nearest, Bilinear, Cubic, Lanczos };

// Bilinear: smooth, without the overshoot of the cubic and Lanczos kernels
// along black ink.
inline constexpr Resampling kDefaultResampling = Resampling::Bilinear;

// The scan warped into the reference system: every output pixel is sampled
// from the scan at the inverse of the fit (ApplyInverse, PlaneTransform.h)
// of its centre, through GDAL's approximating transformer (at most
// `approximation` scan pixels off; 0: every pixel through the inverse
// itself).
struct WarpRequest {
  QString scan;
  QString output;  // a GeoTIFF, written beside its target and renamed over it
  pointfile::PlaneTransform fit;
  // The output's pixel size in reference units; 0: the geometric mean of the
  // ground sizes of a scan pixel at the centroid of the control points
  // (startX, startY of the fit), to three significant digits.
  double resolution = 0.0;
  Resampling resampling = kDefaultResampling;
  QString crs;  // the reference system, as PROJ knows it; empty: none
  double approximation = 0.125;
  int threads = 0;  // 0: every processor
  // GDAL's block cache and the warper's working memory (two chunks of it at
  // once): the warp of a 280 Mpx scan stays well under 300 MB with them.
  int cacheMegabytes = 32;
  int warpMegabytes = 32;
  // Called now and then with the part done (0 to 1); returning false stops
  // the warp, leaving nothing.
  std::function<bool(double)> progress;
};

struct WarpWritten {
  int width = 0, height = 0;
  double resolution = 0.0;
  GeoTransform grid{};         // the output's geotransform
  bool expandedToRgb = false;  // a paletted scan resampled otherwise than by the nearest pixel
  bool keptPalette = false;
  int overviews = 0;  // the internal overview levels
};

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

struct WorldFileWritten {
  QString worldFile;
  QString prj;  // empty when no CRS is given
};

// Writes the world file and, with a CRS, a .prj (ESRI's WKT) beside the
// scan. A scan whose own file holds a geotransform, which GDAL prefers to a
// world file, is refused (WriteFailed, saying so).
Expected<WorldFileWritten, ScanFailure> WriteWorldFile(const QString& scan,
                                                       const pointfile::PlaneTransform& fit,
                                                       const QString& crs);

}  // namespace coordconv::exchange
