#include "exchange/Ogr.h"

#include <charconv>
#include <cmath>

#include <QFile>

namespace coordconv::exchange {

const char* DriverName(LayersFormat format) {
  switch (format) {
    case LayersFormat::GeoPackage:
      return "GPKG";
    case LayersFormat::Dxf:
      return "DXF";
    case LayersFormat::GeoJson:
      return "GeoJSON";
    case LayersFormat::Kml:
      return "KML";
    case LayersFormat::Shapefile:
      break;
  }
  return "ESRI Shapefile";
}

namespace {

std::filesystem::path PathOf(const QString& name) {
  const QByteArray bytes = QFile::encodeName(name);
  return std::filesystem::path(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

Expected<Prepared, Failure> Prepare(LayersFormat format, const QString& path, const QString& crs) {
  const auto failed = [](Failure::Kind kind, const QString& reason) {
    return Unexpected<Failure>{{kind, reason}};
  };
  RegisterDrivers();
  Prepared p;
  p.format = format;
  if (!crs.trimmed().isEmpty()) {
    auto srs = SpatialReference(crs);
    if (!srs) return failed(Failure::Kind::BadCrs, srs.error());
    p.crs = std::move(*srs);
  }
  if (NeedsCrs(format)) {
    if (!p.crs)
      return failed(Failure::Kind::NeedsCrs,
                    QStringLiteral("GeoJSON and KML are in WGS84: the CRS is needed"));
    p.output = Wgs84();
    GdalErrors errors;
    p.toWgs84.reset(OGRCreateCoordinateTransformation(p.crs.get(), p.output.get()));
    if (!p.toWgs84)
      return failed(
          Failure::Kind::BadCrs,
          errors.Reason(QStringLiteral("PROJ has no transformation of %1 to WGS84").arg(crs)));
  } else if (p.crs) {
    p.output.reset(p.crs->Clone());
  }
  const QString target = WrittenPath(format, path);  // FOLDER.shp: the folder FOLDER
  const bool folder = format == LayersFormat::Shapefile;
  if (target.isEmpty() || target.endsWith(u'/'))
    return failed(Failure::Kind::WriteFailed, QStringLiteral("%1 names no file").arg(path));
  auto staged = StagedTarget::Prepare(PathOf(target), folder, Streams(format));
  if (!staged) return failed(Failure::Kind::WriteFailed, staged.error());
  p.staged.emplace(std::move(*staged));
  return p;
}

Expected<Dataset, QString> CreateDataset(const Prepared& p, const GdalErrors& errors) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(DriverName(p.format));
  if (driver == nullptr)
    return Unexpected<QString>{
        QStringLiteral("GDAL has no %1 driver").arg(QString::fromLatin1(DriverName(p.format)))};
  CPLStringList options;
  // KML: the placemarks are named by the id.
  if (p.format == LayersFormat::Kml) options.SetNameValue("NameField", "id");
  Dataset ds(driver->Create(p.staged->WritePath().c_str(), 0, 0, 0, GDT_Unknown, options.List()));
  if (!ds) return Unexpected<QString>{errors.Reason(QStringLiteral("GDAL cannot create the file"))};
  return ds;
}

std::string LabelStyle(const std::string& text, double size) {
  std::string shown;
  for (const char c : text) shown += c == '"' ? '\'' : c == '\\' ? '/' : c;
  char number[32];
  const auto end = std::to_chars(number, number + sizeof number, size).ptr;
  return "LABEL(f:\"Arial\",t:\"" + shown + "\",s:" + std::string(number, end) + "g,p:1)";
}

double RoundDown125(double limit) {
  if (!(limit > 0.0) || !std::isfinite(limit)) return 1.0;
  const double base = std::pow(10.0, std::floor(std::log10(limit)));
  for (const double m : {5.0, 2.0, 1.0})
    if (m * base <= limit * (1.0 + 1e-9)) return m * base;
  return base;
}

}  // namespace coordconv::exchange
