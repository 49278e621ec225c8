// The exchange module's entries for the scans of the digitizing window
// (ScanReader.h), as the loader calls them.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "exchange/ScanPixels.h"

namespace coordconv::exchange {

inline constexpr char kOpenScanEntry[] = "coordconv2d_exchange_open_scan";
using OpenScanEntry = Expected<std::unique_ptr<ScanReader>, Failure> (*)(
    const QString& path, const QString& cacheFolder);
inline constexpr char kMakeOverviewsEntry[] = "coordconv2d_exchange_make_overviews";
using MakeOverviewsEntry = Expected<void, Failure> (*)(const QString& path,
                                                       const QString& cacheFolder,
                                                       const std::function<bool(double)>& progress);

}  // namespace coordconv::exchange
