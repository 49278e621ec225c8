// A scan as the digitizing window reads it (ScanReader.h): its layout, and
// its pixels region by region from whichever thread reads it.
#pragma once

#include <optional>

#include <QByteArray>

#include "exchange/Failure.h"
#include "exchange/ScanData.h"
#include "outcome/Expected.h"

namespace coordconv::exchange {

struct ScanLayout {
  int width = 0, height = 0;  // pixels
  int bands = 0;
  std::optional<GeoTransform> geotransform;  // the file's; none: pixel coordinates
  int overviews = 0;                         // levels of the first band, in the file or beside it
  bool tiled = false;                        // read by blocks narrower than the scan, not by rows
};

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

}  // namespace coordconv::exchange
