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
#include "exchange/ScanPixels.h"
#include "outcome/Expected.h"

namespace coordconv::exchange {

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
