#include "exchange/Exchange.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>

#include <QFile>

#include "exchange/ExchangeModule.h"

namespace coordconv::exchange {
namespace {

struct Entries {
  CheckCrsEntry checkCrs = nullptr;
  WriteLayersEntry writeLayers = nullptr;
  OpenPointLayerEntry openPointLayer = nullptr;
};

QString& ModuleFileOverride() {
  static QString file;
  return file;
}

// dlsym's answer as the entry's type.
template <class Entry>
Entry Symbol(void* module, const char* name) {
  return reinterpret_cast<Entry>(dlsym(module, name));
}

// The module: the one a test names, else beside the program in the build
// tree or in the program's library folder once installed. Loaded once, on
// the first call, and kept to the end of the process.
const Entries* LoadModule(QString& why) {
  static std::once_flag once;
  static Entries entries;
  static bool loaded = false;
  static QString failure;
  std::call_once(once, [] {
    std::vector<std::filesystem::path> candidates;
    if (!ModuleFileOverride().isEmpty()) {
      const QByteArray name = QFile::encodeName(ModuleFileOverride());
      candidates.emplace_back(std::string(name.constData(), static_cast<std::size_t>(name.size())));
    } else {
      std::error_code error;
      const std::filesystem::path folder =
          std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
      candidates = {folder / kExchangeModuleName,
                    folder / COORDCONV_EXCHANGE_MODULE_FOLDER / kExchangeModuleName};
    }
    failure = QStringLiteral("the exchange module %1 was not found")
                  .arg(QString::fromLatin1(kExchangeModuleName));
    for (const std::filesystem::path& candidate : candidates) {
      std::error_code error;
      if (!std::filesystem::exists(candidate, error)) continue;
      void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr) {
        failure = QStringLiteral("the exchange module cannot be loaded: %1")
                      .arg(QString::fromLocal8Bit(dlerror()));
        return;
      }
      entries.checkCrs = Symbol<CheckCrsEntry>(module, kCheckCrsEntry);
      entries.writeLayers = Symbol<WriteLayersEntry>(module, kWriteLayersEntry);
      entries.openPointLayer = Symbol<OpenPointLayerEntry>(module, kOpenPointLayerEntry);
      loaded = entries.checkCrs != nullptr && entries.writeLayers != nullptr &&
               entries.openPointLayer != nullptr;
      if (!loaded)
        failure = QStringLiteral("the exchange module %1 lacks its entries")
                      .arg(QString::fromStdString(candidate.string()));
      return;
    }
  });
  if (!loaded) {
    why = failure;
    return nullptr;
  }
  return &entries;
}

Failure FailureOf(int outcome, const QString& reason) {
  switch (static_cast<ModuleOutcome>(outcome)) {
    case ModuleOutcome::ModuleMissing:
      return {Failure::Kind::ModuleMissing, reason};
    case ModuleOutcome::BadCrs:
      return {Failure::Kind::BadCrs, reason};
    case ModuleOutcome::NeedsCrs:
      return {Failure::Kind::NeedsCrs, reason};
    case ModuleOutcome::Done:
    case ModuleOutcome::WriteFailed:
      break;
  }
  return {Failure::Kind::WriteFailed, reason};
}

Failure Missing(const QString& why) { return {Failure::Kind::ModuleMissing, why}; }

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

void UseModuleFile(const QString& file) { ModuleFileOverride() = file; }

std::optional<Failure> CheckCrs(const QString& crs) {
  QString why;
  const Entries* module = LoadModule(why);
  if (module == nullptr) return Missing(why);
  QString wkt;
  const int outcome = module->checkCrs(crs, wkt, why);
  if (outcome != static_cast<int>(ModuleOutcome::Done)) return FailureOf(outcome, why);
  return std::nullopt;
}

Expected<QString, Failure> CrsWkt(const QString& crs) {
  QString why;
  const Entries* module = LoadModule(why);
  if (module == nullptr) return Unexpected<Failure>{Missing(why)};
  QString wkt;
  const int outcome = module->checkCrs(crs, wkt, why);
  if (outcome != static_cast<int>(ModuleOutcome::Done))
    return Unexpected<Failure>{FailureOf(outcome, why)};
  return wkt;
}

std::optional<Failure> WriteLayers(const Solution& solution, const QString& path,
                                   const QString& crs) {
  const std::optional<LayersFormat> format = LayersFormatOf(path);
  if (!format)
    return Failure{Failure::Kind::WriteFailed,
                   QStringLiteral("the name does not end in .gpkg, .dxf, .geojson, .kml or .shp")};
  if (NeedsCrs(*format) && crs.isEmpty())
    return Failure{Failure::Kind::NeedsCrs,
                   QStringLiteral("GeoJSON and KML are in WGS84: the reference system's CRS is "
                                  "needed (--crs)")};
  QString why;
  const Entries* module = LoadModule(why);
  if (module == nullptr) return Missing(why);
  const int outcome = module->writeLayers(solution, path, crs, why);
  if (outcome != static_cast<int>(ModuleOutcome::Done)) return FailureOf(outcome, why);
  return std::nullopt;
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

std::optional<Failure> PointLayerWriter::Commit() {
  if (impl_->layer->Commit()) return std::nullopt;
  impl_->failure = {Failure::Kind::WriteFailed, impl_->layer->Reason()};
  return impl_->failure;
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
  QString why;
  const Entries* module = LoadModule(why);
  if (module == nullptr) return Unexpected<Failure>{Missing(why)};
  int outcome = 0;
  std::unique_ptr<PointLayerModule> layer(
      module->openPointLayer(path, crs, decimals, outcome, why));
  if (!layer) return Unexpected<Failure>{FailureOf(outcome, why)};
  auto impl = std::make_unique<PointLayerWriter::Impl>();
  impl->layer = std::move(layer);
  return std::unique_ptr<PointLayerWriter>(new PointLayerWriter(std::move(impl)));
}

}  // namespace coordconv::exchange
