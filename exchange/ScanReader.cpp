#include "exchange/ScanReader.h"

#include <algorithm>
#include <cmath>

#include "exchange/ExchangeModule.h"
#include "exchange/ScanReaderModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {

MeasuredPoint MeasuredOf(const ScanLayout& scan, double column, double row) {
  if (!scan.geotransform) return {column, -row};
  const GeoTransform& g = *scan.geotransform;
  return {g[0] + column * g[1] + row * g[2], g[3] + column * g[4] + row * g[5]};
}

std::optional<ScanPlace> PlaceOf(const ScanLayout& scan, double x, double y) {
  if (!scan.geotransform) return ScanPlace{x, -y};
  const GeoTransform& g = *scan.geotransform;
  const double det = g[1] * g[5] - g[2] * g[4];
  if (!(det != 0.0) || !std::isfinite(det)) return std::nullopt;
  const double dx = x - g[0], dy = y - g[3];
  return ScanPlace{(g[5] * dx - g[2] * dy) / det, (g[1] * dy - g[4] * dx) / det};
}

namespace {

template <class Entry>
Expected<Entry, Failure> ScanEntry(const char* name) {
  const Expected<Entry, ModuleFailure> entry = LoadEntry<Entry>(kExchangeModuleName, name);
  if (!entry)
    return Unexpected<Failure>{
        {Failure::Kind::ModuleMissing,
         ModuleFailureText(entry.error(), QStringLiteral("the exchange module"))}};
  return *entry;
}

}  // namespace

Expected<std::unique_ptr<ScanReader>, Failure> OpenScan(const QString& path,
                                                        const QString& cacheFolder) {
  static const Expected<OpenScanEntry, Failure> entry = ScanEntry<OpenScanEntry>(kOpenScanEntry);
  if (!entry) return Unexpected<Failure>{entry.error()};
  return (*entry)(path, cacheFolder);
}

bool NeedsOverviews(const ScanLayout& scan) {
  return std::max(scan.width, scan.height) > 4096 && scan.overviews == 0;
}

Expected<void, Failure> MakeOverviews(const QString& path, const QString& cacheFolder,
                                      const std::function<bool(double)>& progress) {
  static const Expected<MakeOverviewsEntry, Failure> entry =
      ScanEntry<MakeOverviewsEntry>(kMakeOverviewsEntry);
  if (!entry) return Unexpected<Failure>{entry.error()};
  return (*entry)(path, cacheFolder, progress);
}

}  // namespace coordconv::exchange
