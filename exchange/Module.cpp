// The exchange module's entries (ExchangeModule.h); everything else in it
// is hidden.
#include <cpl_conv.h>

#include "exchange/ExchangeModule.h"
#include "exchange/Gdal.h"
#include "exchange/LayersWriter.h"

namespace coordconv::exchange {
namespace {

int CheckCrs(const QString& crs, QString& wkt, QString& reason) {
  RegisterDrivers();
  auto srs = SpatialReference(crs);
  if (!srs) {
    reason = srs.error();
    return static_cast<int>(ModuleOutcome::BadCrs);
  }
  GdalErrors errors;
  char* text = nullptr;
  const char* const options[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
  if ((*srs)->exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
    CPLFree(text);
    reason = errors.Reason(QStringLiteral("PROJ cannot write the CRS %1 as WKT").arg(crs));
    return static_cast<int>(ModuleOutcome::BadCrs);
  }
  wkt = QString::fromUtf8(text);
  CPLFree(text);
  return static_cast<int>(ModuleOutcome::Done);
}

}  // namespace
}  // namespace coordconv::exchange

extern "C" __attribute__((visibility("default"))) int coordconv2d_exchange_check_crs(
    const QString& crs, QString& wkt, QString& reason) {
  return coordconv::exchange::CheckCrs(crs, wkt, reason);
}

extern "C" __attribute__((visibility("default"))) int coordconv2d_exchange_write_layers(
    const coordconv::Solution& solution, const QString& path, const QString& crs, QString& reason) {
  return coordconv::exchange::WriteLayersThroughGdal(solution, path, crs, reason);
}

extern "C" __attribute__((visibility("default"))) coordconv::exchange::PointLayerModule*
coordconv2d_exchange_open_point_layer(const QString& path, const QString& crs, int decimals,
                                      int& outcome, QString& reason) {
  return coordconv::exchange::OpenPointLayerThroughGdal(path, crs, decimals, outcome, reason);
}

// The entries' types are the ones the loader calls them by.
static_assert(
    std::is_same_v<decltype(&coordconv2d_exchange_check_crs), coordconv::exchange::CheckCrsEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_write_layers),
                             coordconv::exchange::WriteLayersEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_open_point_layer),
                             coordconv::exchange::OpenPointLayerEntry>);
