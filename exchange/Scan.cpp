#include "exchange/Scan.h"

#include <cmath>

#include "exchange/ExchangeModule.h"
#include "exchange/ScanModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {

MeasuredPoint MeasuredOf(const ScanInfo& scan, double column, double row) {
  if (!scan.geotransform) return {column, -row};
  const Geotransform& g = *scan.geotransform;
  return {g[0] + column * g[1] + row * g[2], g[3] + column * g[4] + row * g[5]};
}

std::optional<ScanPlace> PlaceOf(const ScanInfo& scan, double x, double y) {
  if (!scan.geotransform) return ScanPlace{x, -y};
  const Geotransform& g = *scan.geotransform;
  const double det = g[1] * g[5] - g[2] * g[4];
  if (!(det != 0.0) || !std::isfinite(det)) return std::nullopt;
  const double dx = x - g[0], dy = y - g[3];
  return ScanPlace{(g[5] * dx - g[2] * dy) / det, (g[1] * dy - g[4] * dx) / det};
}

Expected<std::unique_ptr<ScanReader>, Failure> OpenScan(
    const QString& path, const QString& cacheFolder, const std::function<bool(double)>& progress) {
  static const Expected<OpenScanEntry, ModuleFailure> entry =
      LoadEntry<OpenScanEntry>(kExchangeModuleName, kOpenScanEntry);
  if (!entry)
    return Unexpected<Failure>{
        {Failure::Kind::ModuleMissing,
         ModuleFailureText(entry.error(), QStringLiteral("the exchange module"))}};
  return (*entry)(path, cacheFolder, progress);
}

}  // namespace coordconv::exchange
