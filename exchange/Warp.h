// The scans through GDAL (module side): opened, read, warped, placed by a
// world file.
#pragma once

#include <QString>

#include "exchange/Ogr.h"
#include "exchange/Scan.h"
#include "outcome/Expected.h"

namespace coordconv::exchange {

// The scan opened for reading, with `threads` threads to decode it (0: every
// processor); NotRaster when GDAL cannot read it as a raster.
Expected<Dataset, ScanFailure> OpenScan(const QString& path, int threads);

// Its size and measured system (MeasuredSystem, Scan.h).
ScanInfo InfoOf(GDALDataset& scan);

Expected<WarpWritten, ScanFailure> WarpThroughGdal(const WarpRequest& request);

Expected<WorldFileWritten, ScanFailure> WorldFileThroughGdal(const QString& scan,
                                                             const pointfile::PlaneTransform& fit,
                                                             const QString& crs);

}  // namespace coordconv::exchange
