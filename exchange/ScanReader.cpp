#include "exchange/ScanReader.h"

#include <algorithm>
#include <cmath>

#include "exchange/ExchangeModule.h"
#include "exchange/ScanReaderModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {

MeasuredPoint MeasuredOf(const ScanLayout& scan, double column, double row) {
  MeasuredPoint m;
  ApplyGeoTransform(MeasuredSystem(scan.geotransform), column, row, m.x, m.y);
  return m;
}

std::optional<ScanPlace> PlaceOf(const ScanLayout& scan, double x, double y) {
  const std::optional<GeoTransform> back = InvertGeoTransform(MeasuredSystem(scan.geotransform));
  if (!back) return std::nullopt;
  ScanPlace p;
  ApplyGeoTransform(*back, x, y, p.column, p.row);
  return p;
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
