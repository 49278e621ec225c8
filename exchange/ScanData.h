// The scans' data, as the face (Scan.h) and the module (ScanModule.h) pass
// them: a raster's geotransform, a scan as the module reads it, why a scan
// gives nothing, and the warp's request and result.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

// An affine map from a raster's pixel coordinates (column, row; (0, 0) the
// upper-left corner of the upper-left pixel, the centre of that pixel at
// (0.5, 0.5)) to plane coordinates, in GDAL's order:
//   x = g[0] + g[1] column + g[2] row,   y = g[3] + g[4] column + g[5] row.
using GeoTransform = std::array<double, 6>;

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

struct WorldFileWritten {
  QString worldFile;
  QString prj;  // empty when no CRS is given
};

}  // namespace coordconv::exchange
