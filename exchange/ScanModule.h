// The exchange module's entries for scans (ScanData.h, Scan.h), as the face calls them
// and the module defines them (ScanEntries.cpp).
#pragma once

#include <QString>

#include "exchange/ScanData.h"
#include "outcome/Expected.h"
#include "pointfile/PlaneTransform.h"

namespace coordconv::exchange {

inline constexpr char kReadScanEntry[] = "coordconv2d_exchange_read_scan";
using ReadScanEntry = Expected<ScanInfo, ScanFailure> (*)(const QString& scan);

inline constexpr char kWarpScanEntry[] = "coordconv2d_exchange_warp_scan";
using WarpScanEntry = Expected<WarpWritten, ScanFailure> (*)(const WarpRequest& request);

inline constexpr char kWorldFileEntry[] = "coordconv2d_exchange_world_file";
using WorldFileEntry = Expected<WorldFileWritten, ScanFailure> (*)(
    const QString& scan, const pointfile::PlaneTransform& fit, const QString& crs);

}  // namespace coordconv::exchange
