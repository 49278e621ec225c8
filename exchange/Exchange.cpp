#include "exchange/Exchange.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exchange/ExchangeModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {
namespace {

struct Entries {
  CheckCrsEntry checkCrs = nullptr;
  WriteLayersEntry writeLayers = nullptr;
  OpenPointLayerEntry openPointLayer = nullptr;
};

// The module's three entries, looked up once (the loader loads the module
// once) and kept to the end of the process; ModuleMissing with the reason
// when the module cannot be loaded or lacks one of them.
Expected<const Entries*, Failure> LoadEntries() {
  static const Expected<Entries, ModuleFailure> entries = []() -> Expected<Entries, ModuleFailure> {
    auto checkCrs = LoadEntry<CheckCrsEntry>(kExchangeModuleName, kCheckCrsEntry);
    auto writeLayers = LoadEntry<WriteLayersEntry>(kExchangeModuleName, kWriteLayersEntry);
    auto openPointLayer = LoadEntry<OpenPointLayerEntry>(kExchangeModuleName, kOpenPointLayerEntry);
    if (!checkCrs) return Unexpected<ModuleFailure>{checkCrs.error()};
    if (!writeLayers) return Unexpected<ModuleFailure>{writeLayers.error()};
    if (!openPointLayer) return Unexpected<ModuleFailure>{openPointLayer.error()};
    return Entries{*checkCrs, *writeLayers, *openPointLayer};
  }();
  if (entries) return &*entries;
  const ModuleFailure& f = entries.error();
  const QString what = QStringLiteral("the exchange module");
  return Unexpected<Failure>{
      {Failure::Kind::ModuleMissing,
       f.kind == ModuleFailure::Kind::NoEntry
           ? QStringLiteral("the exchange module %1 lacks its entries").arg(f.file)
           : ModuleFailureText(f, what)}};
}

}  // namespace

std::optional<LayersFormat> LayersFormatOf(const QString& path) {
  const QString lower = path.toLower();
  if (lower.endsWith(QLatin1String(".gpkg"))) return LayersFormat::GeoPackage;
  if (lower.endsWith(QLatin1String(".dxf"))) return LayersFormat::Dxf;
  if (lower.endsWith(QLatin1String(".geojson"))) return LayersFormat::GeoJson;
  if (lower.endsWith(QLatin1String(".kml"))) return LayersFormat::Kml;
  if (lower.endsWith(QLatin1String(".shp"))) return LayersFormat::Shapefile;
  return std::nullopt;
}

std::optional<LayersFormat> PointFileFormatOf(const QString& path) {
  const std::optional<LayersFormat> format = LayersFormatOf(path);
  if (format == LayersFormat::Shapefile) return std::nullopt;
  return format;
}

bool Streams(LayersFormat format) {
  return format == LayersFormat::Dxf || format == LayersFormat::GeoJson ||
         format == LayersFormat::Kml;
}

QString FormatName(LayersFormat format) {
  switch (format) {
    case LayersFormat::GeoPackage:
      return QStringLiteral("GeoPackage");
    case LayersFormat::Dxf:
      return QStringLiteral("DXF");
    case LayersFormat::GeoJson:
      return QStringLiteral("GeoJSON");
    case LayersFormat::Kml:
      return QStringLiteral("KML");
    case LayersFormat::Shapefile:
      break;
  }
  return QStringLiteral("Shapefile");
}

QString WrittenPath(LayersFormat format, const QString& path) {
  return format == LayersFormat::Shapefile ? path.chopped(4) : path;
}

bool NeedsCrs(LayersFormat format) {
  return format == LayersFormat::GeoJson || format == LayersFormat::Kml;
}

double ResidualMagnification(const Solution& solution) {
  double vmax = 0.0;
  double lowX = std::numeric_limits<double>::infinity(), highX = -lowX;
  double lowY = lowX, highY = -lowX;
  for (const PointAnalysis& p : solution.points) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    lowX = std::min(lowX, p.X);
    highX = std::max(highX, p.X);
    lowY = std::min(lowY, p.Y);
    highY = std::max(highY, p.Y);
    if (std::isfinite(p.vx) && std::isfinite(p.vy)) vmax = std::max(vmax, std::hypot(p.vx, p.vy));
  }
  if (!(highX >= lowX)) return 1.0;
  const double width = highX - lowX, height = highY - lowY;
  const double side =
      std::min(width, height) > 0.0 ? std::min(width, height) : std::max(width, height);
  const double limit = 0.1 * side / vmax;
  if (!(vmax > 0.0) || !(limit > 0.0) || !std::isfinite(limit)) return 1.0;
  // The largest of 1, 2 and 5 times a power of ten that is not above it.
  const double base = std::pow(10.0, std::floor(std::log10(limit)));
  for (const double m : {5.0, 2.0, 1.0})
    if (m * base <= limit * (1.0 + 1e-9)) return m * base;
  return base;
}

void UseModuleFile(const QString& file) { coordconv::UseModuleFile(kExchangeModuleName, file); }

Expected<void, Failure> CheckCrs(const QString& crs) {
  const Expected<QString, Failure> wkt = CrsWkt(crs);
  if (!wkt) return Unexpected<Failure>{wkt.error()};
  return {};
}

Expected<QString, Failure> CrsWkt(const QString& crs) {
  const Expected<const Entries*, Failure> module = LoadEntries();
  if (!module) return Unexpected<Failure>{module.error()};
  return (*module)->checkCrs(crs);
}

Expected<void, Failure> WriteLayers(const Solution& solution, const QString& path,
                                    const QString& crs) {
  const std::optional<LayersFormat> format = LayersFormatOf(path);
  if (!format)
    return Unexpected<Failure>{
        {Failure::Kind::WriteFailed,
         QStringLiteral("the name does not end in .gpkg, .dxf, .geojson, .kml or .shp")}};
  if (NeedsCrs(*format) && crs.isEmpty())
    return Unexpected<Failure>{
        {Failure::Kind::NeedsCrs, QStringLiteral("GeoJSON and KML are in WGS84: the reference "
                                                 "system's CRS is needed (--crs)")}};
  const Expected<const Entries*, Failure> module = LoadEntries();
  if (!module) return Unexpected<Failure>{module.error()};
  return (*module)->writeLayers(solution, path, crs);
}

struct PointLayerWriter::Impl {
  std::unique_ptr<PointLayerModule> layer;
  exchange::Failure failure;
};

PointLayerWriter::PointLayerWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PointLayerWriter::~PointLayerWriter() = default;

bool PointLayerWriter::Begin(const pointfile::RecordLayout& layout) {
  if (impl_->layer->Begin(layout)) return true;
  impl_->failure = {Failure::Kind::WriteFailed, impl_->layer->Reason()};
  return false;
}

bool PointLayerWriter::Records(std::span<const pointfile::PointRecord> records) {
  if (impl_->layer->Records(records)) return true;
  impl_->failure = {Failure::Kind::WriteFailed, impl_->layer->Reason()};
  return false;
}

Expected<void, Failure> PointLayerWriter::Commit() {
  const Expected<void, QString> committed = impl_->layer->Commit();
  if (committed) return {};
  impl_->failure = {Failure::Kind::WriteFailed, committed.error()};
  return Unexpected<Failure>{impl_->failure};
}

Failure PointLayerWriter::LastFailure() const { return impl_->failure; }

Expected<std::unique_ptr<PointLayerWriter>, Failure> OpenPointLayer(const QString& path,
                                                                    const QString& crs,
                                                                    int decimals) {
  const std::optional<LayersFormat> format = PointFileFormatOf(path);
  if (!format)
    return Unexpected<Failure>{
        {Failure::Kind::WriteFailed,
         QStringLiteral("the name does not end in .gpkg, .dxf, .geojson or .kml")}};
  if (NeedsCrs(*format) && crs.isEmpty())
    return Unexpected<Failure>{
        {Failure::Kind::NeedsCrs,
         QStringLiteral("GeoJSON and KML are in WGS84: the CRS of the points is needed (--crs)")}};
  const Expected<const Entries*, Failure> module = LoadEntries();
  if (!module) return Unexpected<Failure>{module.error()};
  Expected<std::unique_ptr<PointLayerModule>, Failure> layer =
      (*module)->openPointLayer(path, crs, decimals);
  if (!layer) return Unexpected<Failure>{layer.error()};
  auto impl = std::make_unique<PointLayerWriter::Impl>();
  impl->layer = std::move(*layer);
  return std::unique_ptr<PointLayerWriter>(new PointLayerWriter(std::move(impl)));
}

}  // namespace coordconv::exchange
