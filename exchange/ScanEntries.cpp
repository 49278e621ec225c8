// The exchange module's entries for scans (ScanModule.h).
#include "exchange/ScanModule.h"
#include "exchange/Warp.h"

namespace coordconv::exchange {
namespace {

Expected<ScanInfo, ScanFailure> ReadScanThroughGdal(const QString& scan) {
  Expected<Dataset, ScanFailure> opened = OpenScan(scan, 1);
  if (!opened) return Unexpected<ScanFailure>{opened.error()};
  return InfoOf(**opened);
}

}  // namespace
}  // namespace coordconv::exchange

extern "C" __attribute__((visibility("default")))
coordconv::Expected<coordconv::exchange::ScanInfo, coordconv::exchange::ScanFailure>
coordconv2d_exchange_read_scan(const QString& scan) {
  return coordconv::exchange::ReadScanThroughGdal(scan);
}

extern "C" __attribute__((visibility("default")))
coordconv::Expected<coordconv::exchange::WarpWritten, coordconv::exchange::ScanFailure>
coordconv2d_exchange_warp_scan(const coordconv::exchange::WarpRequest& request) {
  return coordconv::exchange::WarpThroughGdal(request);
}

extern "C" __attribute__((visibility("default")))
coordconv::Expected<coordconv::exchange::WorldFileWritten, coordconv::exchange::ScanFailure>
coordconv2d_exchange_world_file(const QString& scan,
                                const coordconv::pointfile::PlaneTransform& fit,
                                const QString& crs) {
  return coordconv::exchange::WorldFileThroughGdal(scan, fit, crs);
}

static_assert(
    std::is_same_v<decltype(&coordconv2d_exchange_read_scan), coordconv::exchange::ReadScanEntry>);
static_assert(
    std::is_same_v<decltype(&coordconv2d_exchange_warp_scan), coordconv::exchange::WarpScanEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_world_file),
                             coordconv::exchange::WorldFileEntry>);
