// A vector dataset transformed layer by layer through OGR (module side),
// and the module's entries for it.
#include "exchange/Dataset.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QFile>

#include <cpl_conv.h>

#include "curves/PlaneMap.h"
#include "exchange/DatasetGeometry.h"
#include "exchange/DatasetProperties.h"
#include "exchange/Ogr.h"

namespace coordconv::exchange {
namespace {

namespace fs = std::filesystem;

// Features written between two commits of a GeoPackage's transaction.
constexpr int kFeaturesPerTransaction = 100000;
// How often the progress is told.
constexpr std::uint64_t kFeaturesPerProgress = 1024;

using Failed = Unexpected<DatasetFailure>;

// The result converts to an Expected of either value type, so Layer (void) and TransformThroughOgr
// (DatasetWritten) both return it directly.
Failed Failure(DatasetFailure::Kind kind, const QString& reason) { return Failed{{kind, reason}}; }

// The name goes through Qt's file-name encoding, the same as in OpenForReading, so both reach the
// same file when it has non-ASCII letters.
fs::path PathOf(const QString& name) {
  const QByteArray bytes = QFile::encodeName(name);
  return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Tests false when GDAL cannot open the path as vector data; callers check that before using it.
// Drivers must be registered first.
Dataset OpenForReading(const QString& path) {
  return Dataset(
      GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// OGR's readers of text tables and drawings: the point files and the
// drawings have readers of their own.
bool ReadElsewhere(const GDALDataset& ds) {
  // GetDriver and GetDescription are not const in GDAL's interface, hence the casts; nothing is
  // changed through them.
  const GDALDriver* driver = const_cast<GDALDataset&>(ds).GetDriver();
  if (driver == nullptr) return false;
  const char* name = const_cast<GDALDriver*>(driver)->GetDescription();
  return std::strcmp(name, "CSV") == 0 || std::strcmp(name, "DXF") == 0;
}

QString LayerName(OGRLayer& layer) { return QString::fromUtf8(layer.GetName()); }

// Copies one open dataset into another, mapping every geometry on the way. It keeps references to
// the request and the source, which must outlive it, and is meant for one call of Into: total_ is
// added to and not set back.
class DatasetCopy {
 public:
  DatasetCopy(const DatasetRequest& request, LayersFormat format, GDALDataset& source,
              const curves::PlaneMap& map, OGRSpatialReference* crs)
      : request_(request),
        format_(format),
        source_(source),
        mapper_(map, request.tolerance),
        crs_(crs) {}

  // Domains and dataset metadata go first, then the layers one by one, then the relationships. The
  // first layer that fails ends the copy, and the caller then leaves the output uncommitted.
  Expected<DatasetWritten, DatasetFailure> Into(GDALDataset& target) {
    DatasetWritten written;
    // The domains first: the fields name them.
    CopyFieldDomains(source_, target);
    CopyMetadataAndStyles(source_, target);
    // With FALSE a driver may answer -1 rather than count slowly. Clamping to 0 keeps the cast to
    // unsigned from turning that into a huge total, so the total can be lower than the number of
    // features written.
    for (int k = 0; k < source_.GetLayerCount(); ++k)
      if (OGRLayer* layer = source_.GetLayer(k); layer != nullptr)
        total_ += static_cast<std::uint64_t>(std::max<GIntBig>(layer->GetFeatureCount(FALSE), 0));
    for (int k = 0; k < source_.GetLayerCount(); ++k) {
      OGRLayer* layer = source_.GetLayer(k);
      if (layer == nullptr) continue;
      // The error is wrapped anew because Layer's Expected holds no value while this one holds a
      // DatasetWritten.
      if (const auto copied = Layer(*layer, target, written); !copied)
        return Failed{copied.error()};
      ++written.layers;
    }
    // A relationship names the tables it joins, so the layers have to exist in the target by now.
    CopyRelationships(source_, target);
    return written;
  }

 private:
  // Creates the output layer with its fields, then streams the features through one reused output
  // feature. Counts go into `written`, which runs on across layers.
  Expected<void, DatasetFailure> Layer(OGRLayer& from, GDALDataset& target,
                                       DatasetWritten& written) {
    GdalErrors errors;
    const auto failed = [&](const QString& fallback) {
      return Failure(DatasetFailure::Kind::WriteFailed,
                     QStringLiteral("layer %1: %2").arg(LayerName(from), errors.Reason(fallback)));
    };
    OGRFeatureDefn* defn = from.GetLayerDefn();
    const int geometries = defn->GetGeomFieldCount();
    // The layer is created with the type its first geometry field has after mapping; a table
    // without geometry gets wkbNone, and the options below skip its geometry name.
    const OGRwkbGeometryType type =
        geometries > 0 ? mapper_.OutputType(defn->GetGeomFieldDefn(0)->GetType()) : wkbNone;
    CPLStringList options;
    if (format_ == LayersFormat::GeoPackage) {
      // A source without a named FID column or geometry column sets no option here, which leaves
      // the name to the driver.
      if (const char* fid = from.GetFIDColumn(); fid != nullptr && *fid != '\0')
        options.SetNameValue("FID", fid);
      if (geometries > 0 && *defn->GetGeomFieldDefn(0)->GetNameRef() != '\0')
        options.SetNameValue("GEOMETRY_NAME", defn->GetGeomFieldDefn(0)->GetNameRef());
    }
    // In RFC 7946 mode the driver would convert the coordinates to WGS 84 longitude and latitude;
    // here the mapped coordinates must be written as they are.
    if (format_ == LayersFormat::GeoJson) options.SetNameValue("RFC7946", "NO");
    AddDescriptionOptions(from, format_, options);
    // Greek names and texts: the .cpg says UTF-8.
    if (format_ == LayersFormat::Shapefile) options.SetNameValue("ENCODING", "UTF-8");
    std::string name = from.GetName();
    // A lone shapefile layer takes the name of the output file, not of the source layer:
    // out/roads.shp gives "roads". With several layers each keeps its own name inside the folder.
    if (format_ == LayersFormat::Shapefile && source_.GetLayerCount() == 1)
      name = PathOf(request_.output).stem().string();
    OGRLayer* to = target.CreateLayer(name.c_str(), crs_, type, options.List());
    if (to == nullptr) return failed(QStringLiteral("GDAL cannot create the layer"));
    // The fields in their order; the output's index of each.
    std::vector<int> fieldMap(static_cast<std::size_t>(defn->GetFieldCount()), -1);
    for (int f = 0; f < defn->GetFieldCount(); ++f) {
      // A copy of the definition, so that KeepHeldDomain can alter it without touching the source
      // layer.
      OGRFieldDefn field(defn->GetFieldDefn(f));
      KeepHeldDomain(field, target);
      if (to->CreateField(&field, TRUE) != OGRERR_NONE)
        return failed(QStringLiteral("GDAL cannot create the field %1")
                          .arg(QString::fromUtf8(field.GetNameRef())));
      // A new field is appended last, so its index is the count less one. Mapping by index still
      // works where the driver changes a name, as with the ten-character limit of .dbf fields.
      fieldMap[static_cast<std::size_t>(f)] = to->GetLayerDefn()->GetFieldCount() - 1;
    }
    // Starts at 1 because CreateLayer has already made geometry field 0. A format with a single
    // geometry per feature refuses here, before any feature is written.
    for (int g = 1; g < geometries; ++g) {
      OGRGeomFieldDefn field(defn->GetGeomFieldDefn(g));
      field.SetType(mapper_.OutputType(field.GetType()));
      field.SetSpatialRef(crs_);
      if (to->CreateGeomField(&field, TRUE) != OGRERR_NONE)
        return failed(QStringLiteral("the output holds one geometry per feature; the layer has %1")
                          .arg(geometries));
    }
    CopyMetadataAndStyles(from, *to);
    // A GeoPackage keeps every FID. GeoJSON has an "id" only where the FID
    // is not the feature's place (OGR numbers features without one so).
    const bool keepFids = format_ == LayersFormat::GeoPackage;
    const bool placedFids = format_ == LayersFormat::GeoJson;
    GIntBig place = 0;
    const bool transactions = format_ == LayersFormat::GeoPackage;
    bool inTransaction = false;
    int inThisTransaction = 0;
    OGRFeature out(to->GetLayerDefn());
    from.ResetReading();
    while (OGRFeatureUniquePtr feature{from.GetNextFeature()}) {
      // A transaction opens only when there is a feature to put in it, so an empty layer opens
      // none. With 250000 features, commits fall after 100000 and 200000, and the one after the
      // loop writes the last 50000.
      if (transactions && !inTransaction) {
        if (to->StartTransaction() != OGRERR_NONE)
          return failed(QStringLiteral("GDAL cannot start a transaction"));
        inTransaction = true;
        inThisTransaction = 0;
      }
      std::vector<std::unique_ptr<OGRGeometry>> images;
      for (int g = 0; g < geometries; ++g) {
        // StealGeometry takes the geometry out of the feature and hands over its ownership, so the
        // SetFrom below has no unmapped geometry left to copy.
        Expected<std::unique_ptr<OGRGeometry>, QString> image =
            mapper_.Map(std::unique_ptr<OGRGeometry>(feature->StealGeometry(g)));
        if (!image)
          return Failure(DatasetFailure::Kind::NoImage, QStringLiteral("layer %1, feature %2: %3")
                                                            .arg(LayerName(from))
                                                            .arg(feature->GetFID())
                                                            .arg(image.error()));
        images.push_back(std::move(*image));
      }
      // Must come before the geometries and the FID are set: SetFrom overwrites both in the reused
      // feature.
      if (out.SetFrom(feature.get(), fieldMap.data(), TRUE) != OGRERR_NONE)
        return failed(QStringLiteral("GDAL cannot copy the feature %1").arg(feature->GetFID()));
      // SetGeomFieldDirectly takes ownership of the image, hence the release().
      for (int g = 0; g < geometries; ++g)
        out.SetGeomFieldDirectly(g, images[static_cast<std::size_t>(g)].release());
      const GIntBig fid = feature->GetFID();
      // For GeoJSON, source FIDs 0, 1, 5 stand at places 0, 1, 2: the first two are left unset and
      // only 5 is written. The FID is set on every pass, so none carries over from the feature
      // before.
      out.SetFID(keepFids || (placedFids && fid != place) ? fid : OGRNullFID);
      ++place;
      if (to->CreateFeature(&out) != OGRERR_NONE)
        return failed(QStringLiteral("GDAL cannot write the feature %1").arg(feature->GetFID()));
      ++written.features;
      // The count spans all layers, so the callback comes at every 1024th feature of the whole
      // dataset. When it returns false the copy stops as Cancelled.
      if (request_.progress && written.features % kFeaturesPerProgress == 0 &&
          !request_.progress(written.features, total_))
        return Failure(DatasetFailure::Kind::Cancelled, QStringLiteral("cancelled"));
      if (inTransaction && ++inThisTransaction >= kFeaturesPerTransaction) {
        if (to->CommitTransaction() != OGRERR_NONE)
          return failed(QStringLiteral("GDAL cannot write the layer"));
        inTransaction = false;
      }
    }
    // Commits the last, partly filled transaction; none is open when the count was an exact
    // multiple of the limit.
    if (inTransaction && to->CommitTransaction() != OGRERR_NONE)
      return failed(QStringLiteral("GDAL cannot write the layer"));
    return {};
  }

  const DatasetRequest& request_;
  LayersFormat format_;
  GDALDataset& source_;
  GeometryMapper mapper_;
  OGRSpatialReference* crs_;
  std::uint64_t total_ = 0;  // the features of every layer, as OGR counts them quickly
};

// A single shapefile is several files: the others beside the .shp are
// renamed first, then the .shp by the staging itself.
Expected<void, QString> CommitShapefile(StagedTarget& staged) {
  const fs::path shp = staged.WritePath();
  // The temporary folder lies beside the target.
  const fs::path temporary = shp.parent_path();
  // For a target out/roads.shp the files were written to a folder inside out/, so two steps up
  // from the .shp is where they belong. Being on the same file system, they can be moved by
  // rename, which replaces older files of the same name.
  const fs::path into = temporary.parent_path();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(temporary, error)) {
    const fs::path file = entry.path();
    if (file.filename() == shp.filename()) continue;
    if (::rename(file.c_str(), (into / file.filename()).c_str()) != 0)
      return Unexpected<QString>{SystemReason(errno)};
  }
  if (error) return Unexpected<QString>{QString::fromStdString(error.message())};
  // A table without geometry is a .dbf alone.
  if (!fs::exists(shp, error)) return {};
  // Moved last, so that a newly placed .shp already has its .shx and .dbf beside it.
  return staged.Commit();
}

// Checks the request and the source before anything is staged, writes to the staged path, closes
// the output, and only then commits it. Each earlier return leaves the commit undone.
Expected<DatasetWritten, DatasetFailure> TransformThroughOgr(const DatasetRequest& request) {
  RegisterDrivers();
  // SQLite's page cache (GeoPackage) of 8 MB rather than its 2: the
  // spatial index's pages stay in memory while the features go in, a fifth
  // less time for 15 MB more (bench/dataset_compare.sh). A setting of the
  // user's own stands.
  if (CPLGetConfigOption("OGR_SQLITE_CACHE", nullptr) == nullptr)
    CPLSetConfigOption("OGR_SQLITE_CACHE", "8");
  const std::optional<LayersFormat> format = DatasetFormatOf(request.output);
  if (!format)
    return Failure(
        DatasetFailure::Kind::BadName,
        QStringLiteral("%1: a dataset is written as .gpkg, .geojson or .shp").arg(request.output));
  std::unique_ptr<OGRSpatialReference> crs;
  // A blank CRS leaves `crs` null; the layers are then created without one.
  if (!request.crs.trimmed().isEmpty()) {
    auto srs = SpatialReference(request.crs);
    if (!srs) return Failure(DatasetFailure::Kind::BadCrs, srs.error());
    crs = std::move(*srs);
  }
  GdalErrors errors;
  Dataset source = OpenForReading(request.dataset);
  if (!source || ReadElsewhere(*source))
    return Failure(DatasetFailure::Kind::NotDataset,
                   errors.Reason(QStringLiteral("OGR does not read %1").arg(request.dataset)));
  const int layers = source->GetLayerCount();
  if (*format == LayersFormat::GeoJson && layers > 1)
    return Failure(DatasetFailure::Kind::WriteFailed,
                   QStringLiteral("GeoJSON holds one layer and %1 has %2: write a .gpkg, or a "
                                  ".shp folder")
                       .arg(request.dataset)
                       .arg(layers));
  // Several layers into FOLDER.shp: the folder FOLDER.
  const bool folder = *format == LayersFormat::Shapefile && layers > 1;
  QString target = request.output;
  // Takes off ".shp": out/roads.shp becomes the folder out/roads. A bare ".shp" leaves an empty
  // name and "out/.shp" leaves "out/", both refused below.
  if (folder) target.chop(4);
  if (target.isEmpty() || target.endsWith(u'/'))
    return Failure(DatasetFailure::Kind::WriteFailed,
                   QStringLiteral("%1 names no file").arg(request.output));
  auto staged = StagedTarget::Prepare(PathOf(target), folder, Streams(*format));
  if (!staged) return Failure(DatasetFailure::Kind::WriteFailed, staged.error());
  const std::unique_ptr<curves::PlaneMap> map = request.inverse
                                                    ? curves::InverseMap(request.transform)
                                                    : curves::ForwardMap(request.transform);
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(DriverName(*format));
  if (driver == nullptr)
    return Failure(
        DatasetFailure::Kind::WriteFailed,
        QStringLiteral("GDAL has no %1 driver").arg(QString::fromLatin1(DriverName(*format))));
  // No size, no bands and an unknown pixel type are how GDAL's Create is asked for a vector
  // dataset.
  Dataset out(driver->Create(staged->WritePath().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!out)
    return Failure(DatasetFailure::Kind::WriteFailed,
                   errors.Reason(QStringLiteral("GDAL cannot create the file")));
  DatasetCopy copy(request, *format, *source, *map, crs.get());
  Expected<DatasetWritten, DatasetFailure> written = copy.Into(*out);
  // The output is closed under its own error scope, and the failure returned is the one Into gave,
  // not one raised by closing a half-written file.
  if (!written) {
    GdalErrors quiet;
    out.reset();
    return written;
  }
  // Without a CRS a GeoPackage declares its layers in the "undefined
  // geographic" system, which GIS programs read as latitude and longitude;
  // these coordinates are plane ones: the "undefined Cartesian" system.
  if (!crs && *format == LayersFormat::GeoPackage) {
    // Both tables record the system of a layer and have to agree, so both are updated, while the
    // dataset is still open.
    for (const char* table : {"gpkg_geometry_columns", "gpkg_contents"}) {
      const std::string sql = std::string("UPDATE ") + table + " SET srs_id = -1 WHERE srs_id = 0";
      out->ReleaseResultSet(out->ExecuteSQL(sql.c_str(), nullptr, nullptr));
    }
  }
  // Closing flushes what GDAL still holds and reports trouble only as errors. Clearing the earlier
  // ones first means that Failed() speaks of the close alone.
  errors.Reset();
  out.reset();
  if (errors.Failed())
    return Failure(DatasetFailure::Kind::WriteFailed,
                   errors.Reason(QStringLiteral("GDAL cannot write the file")));
  // The files are complete only after the close above, so the commit cannot come earlier.
  const Expected<void, QString> committed =
      *format == LayersFormat::Shapefile && !folder ? CommitShapefile(*staged) : staged->Commit();
  if (!committed) return Failure(DatasetFailure::Kind::WriteFailed, committed.error());
  return written;
}

}  // namespace
}  // namespace coordconv::exchange

// Tries a real open rather than judging by the extension. CSV and DXF answer false although OGR
// can open them.
extern "C" __attribute__((visibility("default"))) bool coordconv2d_exchange_is_dataset(
    const QString& path) {
  using namespace coordconv::exchange;
  RegisterDrivers();
  GdalErrors quiet;
  const Dataset ds = OpenForReading(path);
  return ds && !ReadElsewhere(*ds);
}

// C linkage gives the entry a plain, fixed symbol name, and default visibility keeps it exported
// even when the module is built with hidden symbols.
extern "C" __attribute__((visibility("default")))
coordconv::Expected<coordconv::exchange::DatasetWritten, coordconv::exchange::DatasetFailure>
coordconv2d_exchange_transform_dataset(const coordconv::exchange::DatasetRequest& request) {
  return coordconv::exchange::TransformThroughOgr(request);
}

// A C symbol carries no parameter types, so a mismatch with the declared entry types would not
// show at link time; these checks stop the build instead.
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_is_dataset),
                             coordconv::exchange::IsDatasetEntry>);
static_assert(std::is_same_v<decltype(&coordconv2d_exchange_transform_dataset),
                             coordconv::exchange::TransformDatasetEntry>);
