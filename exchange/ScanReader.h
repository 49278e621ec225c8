// A scanned map read by tiles for a window that shows it: its size, the
// measured system of its pixels, and any region of it at any size, read
// through its overviews (GDAL picks the level that suits the size asked
// for). GDAL stays in the exchange module, loaded on the first OpenScan.
//
// The measured system of a scan is the one rule of every user of scans
// (MeasuredSystem, Scan.h): the file's geotransform, or pixel coordinates
// x = column, y = -row.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "exchange/Failure.h"
#include "exchange/Scan.h"
#include "outcome/Expected.h"

namespace coordconv::exchange {

struct ScanLayout {
  int width = 0, height = 0;  // pixels
  int bands = 0;
  std::optional<GeoTransform> geotransform;  // the file's; none: pixel coordinates
  int overviews = 0;                         // levels of the first band, in the file or beside it
  bool tiled = false;                        // read by blocks smaller than a whole row band
};

// The measured point of a place on the scan, column and row counted from the
// upper-left corner of the upper-left pixel (fractions within a pixel).
struct MeasuredPoint {
  double x = 0.0, y = 0.0;
};
MeasuredPoint MeasuredOf(const ScanLayout& scan, double column, double row);
// A place on the scan: column and row, fractions within a pixel.
struct ScanPlace {
  double column = 0.0, row = 0.0;
};
// The place on the scan of a measured point; none when the geotransform
// cannot be inverted.
std::optional<ScanPlace> PlaceOf(const ScanLayout& scan, double x, double y);

// An open scan. Not for two threads at once: one thread reads it.
class ScanReader {
 public:
  virtual ~ScanReader() = default;
  virtual const ScanLayout& Info() const = 0;
  // The pixels of columns [column, column + width) and rows [row, row +
  // height) resampled to outWidth x outHeight, as 32-bit ARGB in native byte
  // order (QImage::Format_ARGB32), row after row: grey, paletted, RGB and
  // RGBA scans alike, transparent where the scan has its nodata or alpha 0.
  virtual Expected<QByteArray, Failure> Read(int column, int row, int width, int height,
                                             int outWidth, int outHeight) = 0;
};

// Opens `path`, through the overviews that MakeOverviews made for it in
// `cacheFolder` when there are some for the file as it is now. Failure
// WriteFailed with the reason when the file is not a raster GDAL reads.
Expected<std::unique_ptr<ScanReader>, Failure> OpenScan(const QString& path,
                                                        const QString& cacheFolder);

// Whether a scan is better read through overviews that it lacks: larger
// than 4096 pixels on a side, without overviews of its own.
bool NeedsOverviews(const ScanLayout& scan);

// Makes the overviews of the scan at `path` (averaged; nearest for a
// paletted scan) in `cacheFolder`, never beside the scan, under temporary
// names renamed into place at the end, so that a stopped or failed run
// leaves nothing; `progress` is called with the fraction done (from the
// calling thread) and stops the work when it returns false (Failure
// WriteFailed, reason "stopped").
Expected<void, Failure> MakeOverviews(const QString& path, const QString& cacheFolder,
                                      const std::function<bool(double)>& progress);

}  // namespace coordconv::exchange
