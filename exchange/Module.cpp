// The exchange module's entries (ExchangeModule.h); everything else in it
// is hidden.
#include <cpl_conv.h>

#include "exchange/ExchangeModule.h"
#include "exchange/Gdal.h"
#include "exchange/LayersWriter.h"

namespace coordconv::exchange {
namespace {

Expected<QString, Failure> CrsAsWkt(const QString& crs) {
  RegisterDrivers();
  auto srs = SpatialReference(crs);
  if (!srs) return Unexpected<Failure>{{Failure::Kind::BadCrs, srs.error()}};
  GdalErrors errors;
  char* text = nullptr;
  const char* const options[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
  if ((*srs)->exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
    CPLFree(text);
    return Unexpected<Failure>{
        {Failure::Kind::BadCrs,
         errors.Reason(QStringLiteral("PROJ cannot write the CRS %1 as WKT").arg(crs))}};
  }
  QString wkt = QString::fromUtf8(text);
  CPLFree(text);
  // One line whatever the names in it hold: a control character there (a
  // new line, a tab) or a line or paragraph separator becomes a blank.
  for (QChar& c : wkt)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = u' ';
  return wkt;
}

}  // namespace
}  // namespace coordconv::exchange

extern "C" __attribute__((visibility("default")))
coordconv::Expected<QString, coordconv::exchange::Failure>
coordconv2d_exchange_check_crs(const QString& crs) {
  return coordconv::exchange::CrsAsWkt(crs);
}

extern "C" __attribute__((visibility("default")))
coordconv::Expected<void, coordconv::exchange::Failure>
coordconv2d_exchange_write_layers(const coordconv::Solution& solution, const QString& path,
                                  const QString& crs) {
  return coordconv::exchange::WriteLayersThroughGdal(solution, path, crs);
}

extern "C" __attribute__((visibility("default")))
coordconv::Expected<std::unique_ptr<coordconv::exchange::PointLayerModule>,
                    coordconv::exchange::Failure>
coordconv2d_exchange_open_point_layer(const QString& path, const QString& crs, int decimals) {
  return coordconv::exchange::OpenPointLayerThroughGdal(path, crs, decimals);
}

// The entries' types are the ones the loader calls them by.
static_assert(
    std::is_same_v<decltype(&coordconv2d_exchange_check_crs), coordconv::exchange::CheckCrsEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_write_layers),
                             coordconv::exchange::WriteLayersEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_open_point_layer),
                             coordconv::exchange::OpenPointLayerEntry>);
