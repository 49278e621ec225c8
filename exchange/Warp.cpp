// The scan warped into the reference system through the fit (module side).
#include "exchange/Warp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <gdal_utils.h>
#include <gdalwarper.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "exchange/FitTransformer.h"
#include "exchange/Gdal.h"
#include "exchange/Staging.h"

namespace coordconv::exchange {
namespace {

Unexpected<ScanFailure> Failed(ScanFailure::Kind kind, const QString& reason) {
  return Unexpected<ScanFailure>{{kind, reason}};
}

// Sets GDAL's configuration options for the warp, and puts back what they
// were when it ends.
class ConfigScope {
 public:
  ConfigScope() = default;
  ConfigScope(const ConfigScope&) = delete;
  ConfigScope& operator=(const ConfigScope&) = delete;
  ~ConfigScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      CPLSetConfigOption(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    if (cache_ >= 0) GDALSetCacheMax64(cache_);
  }
  void Set(const char* key, const std::string& value) {
    const char* before = CPLGetConfigOption(key, nullptr);
    saved_.emplace_back(key, before ? std::optional<std::string>(before) : std::nullopt);
    CPLSetConfigOption(key, value.c_str());
  }
  void SetCache(GIntBig bytes) {
    if (cache_ < 0) cache_ = GDALGetCacheMax64();
    GDALSetCacheMax64(bytes);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  GIntBig cache_ = -1;
};

// The image of a scan pixel's two sides at the pixel (column, row): their
// lengths in the reference system; none where the fit gives no image.
std::optional<std::pair<double, double>> PixelSides(const pointfile::PlaneTransform& fit,
                                                    const GeoTransform& scan, double column,
                                                    double row) {
  double X[4], Y[4];
  const double offsets[4][2] = {{-0.5, 0.0}, {0.5, 0.0}, {0.0, -0.5}, {0.0, 0.5}};
  for (int k = 0; k < 4; ++k) {
    double x = 0.0, y = 0.0;
    ApplyGeoTransform(scan, column + offsets[k][0], row + offsets[k][1], x, y);
    if (!pointfile::Forward(fit, x, y, X[k], Y[k])) return std::nullopt;
  }
  const double along = std::hypot(X[1] - X[0], Y[1] - Y[0]);
  const double down = std::hypot(X[3] - X[2], Y[3] - Y[2]);
  if (!(along > 0.0) || !(down > 0.0) || !std::isfinite(along) || !std::isfinite(down))
    return std::nullopt;
  return std::pair(along, down);
}

// A value rounded to three significant digits.
double ThreeDigits(double v) {
  const double scale = std::pow(10.0, std::floor(std::log10(v)) - 2.0);
  return std::round(v / scale) * scale;
}

struct Box {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  void Add(double X, double Y) {
    minX = std::min(minX, X);
    maxX = std::max(maxX, X);
    minY = std::min(minY, Y);
    maxY = std::max(maxY, Y);
  }
  bool Empty() const { return !(maxX >= minX) || !(maxY >= minY); }
};

// How far a scan pixel's image may grow beside the one at the centroid
// before the outline stops there: near the projective's horizon it grows
// without bound.
constexpr double kLargestGrowth = 16.0;

// The image of the sheet's outline, where the inverse of the fit gives the
// outline's point back: not beyond the bilinear's fold, nor beyond or near
// the projective's horizon.
Box OutlineImage(const pointfile::PlaneTransform& fit, const pointfile::InverseTransform& inverse,
                 const GeoTransform& scan, int width, int height, double centroidSide) {
  Box box;
  const int steps = std::clamp(std::max(width, height) / 8, 64, 4096);
  const double scanPixel = std::sqrt(std::fabs(scan[1] * scan[5] - scan[2] * scan[4]));
  const auto visit = [&](double column, double row) {
    double x = 0.0, y = 0.0, X = 0.0, Y = 0.0, bx = 0.0, by = 0.0;
    ApplyGeoTransform(scan, column, row, x, y);
    if (!pointfile::Forward(fit, x, y, X, Y)) return;
    if (pointfile::ApplyInverse(inverse, X, Y, bx, by) != pointfile::InverseStatus::Found) return;
    if (!(std::hypot(bx - x, by - y) <= 1e-3 * scanPixel)) return;
    // The sides half a pixel inside the sheet, where the differences exist.
    const double c = std::clamp(column, 0.5, width - 0.5);
    const double r = std::clamp(row, 0.5, height - 0.5);
    const std::optional<std::pair<double, double>> sides = PixelSides(fit, scan, c, r);
    if (!sides || std::max(sides->first, sides->second) > kLargestGrowth * centroidSide) return;
    box.Add(X, Y);
  };
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    visit(t * width, 0.0);
    visit(t * width, height);
    visit(0.0, t * height);
    visit(width, t * height);
  }
  return box;
}

GDALResampleAlg GdalResampling(Resampling r) {
  switch (r) {
    case Resampling::Nearest:
      return GRA_NearestNeighbour;
    case Resampling::Bilinear:
      return GRA_Bilinear;
    case Resampling::Cubic:
      return GRA_Cubic;
    case Resampling::Lanczos:
      return GRA_Lanczos;
  }
  return GRA_Bilinear;
}

// The reductions of the overviews, as gdaladdo chooses them: 2, 4, 8, ...
// until both sides are at most 256 pixels.
std::vector<int> OverviewLevels(int width, int height) {
  std::vector<int> levels;
  for (int level = 2; (width + level - 1) / level > 256 || (height + level - 1) / level > 256;
       level *= 2)
    levels.push_back(level);
  return levels;
}

// The progress of the two stages, the warp and the overviews, as one.
struct Progress {
  const std::function<bool(double)>* report = nullptr;
  double from = 0.0, span = 1.0;
  bool cancelled = false;
};

int CPL_STDCALL OnProgress(double done, const char*, void* arg) {
  auto* p = static_cast<Progress*>(arg);
  if (p->report == nullptr || !*p->report) return TRUE;
  if ((*p->report)(p->from + p->span * std::clamp(done, 0.0, 1.0))) return TRUE;
  p->cancelled = true;
  return FALSE;
}

struct WarpOptionsDeleter {
  void operator()(GDALWarpOptions* o) const { GDALDestroyWarpOptions(o); }
};

struct TransformerDeleter {
  void operator()(void* t) const { GDALDestroyTransformer(t); }
};

bool HasTransparentEntry(const GDALColorTable& palette) {
  for (int k = 0; k < palette.GetColorEntryCount(); ++k)
    if (palette.GetColorEntry(k)->c4 < 255) return true;
  return false;
}

// The scan's palette expanded to RGB or RGBA, as a virtual dataset.
Expected<Dataset, QString> Expanded(GDALDataset& scan, bool alpha, const GdalErrors& errors) {
  char* args[] = {const_cast<char*>("-of"), const_cast<char*>("VRT"), const_cast<char*>("-expand"),
                  const_cast<char*>(alpha ? "rgba" : "rgb"), nullptr};
  GDALTranslateOptions* options = GDALTranslateOptionsNew(args, nullptr);
  int usageError = FALSE;
  GDALDatasetH out = GDALTranslate("", GDALDataset::ToHandle(&scan), options, &usageError);
  GDALTranslateOptionsFree(options);
  if (out == nullptr)
    return Unexpected<QString>{errors.Reason(QStringLiteral("its palette cannot be expanded"))};
  return Dataset(GDALDataset::FromHandle(out));
}

}  // namespace

Expected<Dataset, ScanFailure> OpenScan(const QString& path, int threads) {
  RegisterDrivers();
  GdalErrors errors;
  const std::string threadOption =
      "NUM_THREADS=" + (threads > 0 ? std::to_string(threads) : std::string("ALL_CPUS"));
  const char* const options[] = {threadOption.c_str(), nullptr};
  GDALDataset* ds = GDALDataset::Open(Utf8(path).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                      nullptr, options, nullptr);
  if (ds == nullptr)
    return Failed(ScanFailure::Kind::NotRaster,
                  errors.Reason(QStringLiteral("it is not a raster that GDAL reads")));
  Dataset scan(ds);
  if (scan->GetRasterCount() == 0 || scan->GetRasterXSize() <= 0 || scan->GetRasterYSize() <= 0)
    return Failed(ScanFailure::Kind::NotRaster, QStringLiteral("it holds no raster band"));
  return scan;
}

ScanInfo InfoOf(GDALDataset& scan) {
  ScanInfo info;
  info.width = scan.GetRasterXSize();
  info.height = scan.GetRasterYSize();
  info.bands = scan.GetRasterCount();
  GeoTransform g{};
  GdalErrors quiet;
  info.georeferenced = scan.GetGeoTransform(g.data()) == CE_None && InvertGeoTransform(g);
  info.measured = MeasuredSystem(info.georeferenced ? std::optional(g) : std::nullopt);
  return info;
}

Expected<WarpWritten, ScanFailure> WarpThroughGdal(const WarpRequest& request) {
  const int threads = request.threads > 0
                          ? request.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const std::string threadCount = std::to_string(threads);
  ConfigScope config;
  config.SetCache(static_cast<GIntBig>(request.cacheMegabytes) << 20);
#ifdef __GLIBC__
  // The warper's threads allocate their chunks and free them in turn: with
  // an arena of its own for each thread, glibc keeps every thread's freed
  // chunks resident, a third more memory for nothing faster.
  mallopt(M_ARENA_MAX, 2);
#endif
  Expected<Dataset, ScanFailure> opened = OpenScan(request.scan, threads);
  if (!opened) return Unexpected<ScanFailure>{opened.error()};
  Dataset scan = std::move(*opened);
  const ScanInfo info = InfoOf(*scan);
  GdalErrors errors;

  // The output's CRS, checked before anything is computed.
  std::string wkt;
  if (!request.crs.isEmpty()) {
    auto srs = SpatialReference(request.crs);
    if (!srs) return Failed(ScanFailure::Kind::BadCrs, srs.error());
    char* text = nullptr;
    if ((*srs)->exportToWkt(&text) != OGRERR_NONE || text == nullptr) {
      CPLFree(text);
      return Failed(ScanFailure::Kind::BadCrs,
                    QStringLiteral("PROJ cannot write the CRS %1").arg(request.crs));
    }
    wkt = text;
    CPLFree(text);
  }

  // The grid: the resolution, and the image of the sheet aligned to it.
  const pointfile::InverseTransform inverse = pointfile::MakeInverse(request.fit);
  if (!inverse.valid)
    return Failed(ScanFailure::Kind::NoImage, QStringLiteral("the fit has no inverse"));
  const std::optional<GeoTransform> toPixels = InvertGeoTransform(info.measured);
  double centroidColumn = 0.0, centroidRow = 0.0;
  ApplyGeoTransform(*toPixels, request.fit.startX, request.fit.startY, centroidColumn, centroidRow);
  const std::optional<std::pair<double, double>> sides =
      PixelSides(request.fit, info.measured, centroidColumn, centroidRow);
  if (!sides)
    return Failed(ScanFailure::Kind::NoImage,
                  QStringLiteral("the fit gives the centroid of the control points no image"));
  const double centroidSide = std::sqrt(sides->first * sides->second);
  const double resolution =
      request.resolution > 0.0 ? request.resolution : ThreeDigits(centroidSide);
  const Box box = OutlineImage(request.fit, inverse, info.measured, info.width, info.height,
                               std::max(sides->first, sides->second));
  if (box.Empty())
    return Failed(ScanFailure::Kind::NoImage,
                  QStringLiteral("the fit gives the outline of the sheet no image"));
  // An edge within a thousandth of a pixel of a grid line stays on it, so
  // that the digits of the fit do not add a column or a row.
  constexpr double kSnap = 1e-3;
  const double left = std::floor(box.minX / resolution + kSnap) * resolution;
  const double right = std::ceil(box.maxX / resolution - kSnap) * resolution;
  const double bottom = std::floor(box.minY / resolution + kSnap) * resolution;
  const double top = std::ceil(box.maxY / resolution - kSnap) * resolution;
  const double columns = std::max(1.0, std::round((right - left) / resolution));
  const double rows = std::max(1.0, std::round((top - bottom) / resolution));
  // A sheet stretched beyond reason (an outline that runs far along a
  // projective's horizon) is no map to write: at most 64 times the scan's
  // pixels at the scan's own resolution.
  constexpr double kMostSide = 1 << 30;
  constexpr double kMostStretch = 64.0;
  const double scanPixels = static_cast<double>(info.width) * info.height;
  const double atScanResolution =
      columns * rows * (resolution / centroidSide) * (resolution / centroidSide);
  if (!(columns <= kMostSide) || !(rows <= kMostSide) ||
      !(atScanResolution <= kMostStretch * scanPixels))
    return Failed(ScanFailure::Kind::NoImage,
                  QStringLiteral("the output would be %1 x %2 pixels at the resolution %3")
                      .arg(columns, 0, 'f', 0)
                      .arg(rows, 0, 'f', 0)
                      .arg(resolution));
  WarpWritten written;
  written.width = static_cast<int>(columns);
  written.height = static_cast<int>(rows);
  written.resolution = resolution;
  written.grid = {left, resolution, 0.0, top, 0.0, -resolution};

  // The bands: a palette kept with the nearest pixel, else expanded.
  GDALDataset* source = scan.get();
  Dataset expanded;
  GDALColorTable* palette =
      scan->GetRasterCount() == 1 ? scan->GetRasterBand(1)->GetColorTable() : nullptr;
  if (palette != nullptr && request.resampling != Resampling::Nearest) {
    Expected<Dataset, QString> e = Expanded(*scan, HasTransparentEntry(*palette), errors);
    if (!e) return Failed(ScanFailure::Kind::NotRaster, e.error());
    expanded = std::move(*e);
    source = expanded.get();
    written.expandedToRgb = true;
    palette = nullptr;
  }
  written.keptPalette = palette != nullptr;
  const int count = source->GetRasterCount();
  const int sourceAlpha =
      count > 1 && source->GetRasterBand(count)->GetColorInterpretation() == GCI_AlphaBand ? count
                                                                                           : 0;
  const int colours = sourceAlpha != 0 ? count - 1 : count;
  const GDALDataType type = source->GetRasterBand(1)->GetRasterDataType();
  const bool floating = GDALDataTypeIsFloating(type) || GDALDataTypeIsComplex(type);

  // The output, in a temporary file beside its target.
  Expected<StagedTarget, QString> staged =
      StagedTarget::Prepare(Utf8(request.output).c_str(), false, false);
  if (!staged) return Failed(ScanFailure::Kind::WriteFailed, staged.error());
  GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (gtiff == nullptr)
    return Failed(ScanFailure::Kind::WriteFailed, QStringLiteral("GDAL has no GeoTIFF driver"));
  CPLStringList create;
  create.SetNameValue("TILED", "YES");
  create.SetNameValue("BLOCKXSIZE", "512");
  create.SetNameValue("BLOCKYSIZE", "512");
  create.SetNameValue("COMPRESS", "DEFLATE");
  const char* predictor = palette != nullptr ? "1" : floating ? "3" : "2";
  create.SetNameValue("PREDICTOR", predictor);
  create.SetNameValue("BIGTIFF", "IF_SAFER");
  create.SetNameValue("NUM_THREADS", threadCount.c_str());
  create.SetNameValue("ALPHA", "YES");
  create.SetNameValue("PHOTOMETRIC", palette != nullptr                 ? "PALETTE"
                                     : colours == 3 && type == GDT_Byte ? "RGB"
                                                                        : "MINISBLACK");
  Dataset out(gtiff->Create(staged->WritePath().c_str(), written.width, written.height, colours + 1,
                            type, create.List()));
  if (!out)
    return Failed(ScanFailure::Kind::WriteFailed,
                  errors.Reason(QStringLiteral("GDAL cannot create the file")));
  out->SetGeoTransform(written.grid.data());
  if (!wkt.empty()) out->SetProjection(wkt.c_str());
  for (int b = 1; b <= colours; ++b) {
    GDALRasterBand* from = source->GetRasterBand(b);
    GDALRasterBand* to = out->GetRasterBand(b);
    if (palette != nullptr) to->SetColorTable(palette);
    to->SetColorInterpretation(from->GetColorInterpretation());
  }
  out->GetRasterBand(colours + 1)->SetColorInterpretation(GCI_AlphaBand);

  // The warp.
  void* fitTransformer = CreateFitTransformer(request.fit, info.measured, written.grid);
  if (fitTransformer == nullptr)
    return Failed(ScanFailure::Kind::NoImage,
                  QStringLiteral("the scan's geotransform is singular"));
  std::unique_ptr<void, TransformerDeleter> transformer(fitTransformer);
  GDALTransformerFunc transform = FitTransform;
  if (request.approximation > 0.0) {
    void* approx = GDALCreateApproxTransformer(FitTransform, fitTransformer, request.approximation);
    if (approx == nullptr)
      return Failed(ScanFailure::Kind::WriteFailed, errors.Reason(QStringLiteral("GDAL failed")));
    GDALApproxTransformerOwnsSubtransformer(approx, TRUE);
    transformer.release();
    transformer.reset(approx);
    transform = GDALApproxTransform;
  }
  Progress progress{&request.progress, 0.0, 0.85, false};
  std::unique_ptr<GDALWarpOptions, WarpOptionsDeleter> wo(GDALCreateWarpOptions());
  wo->hSrcDS = GDALDataset::ToHandle(source);
  wo->hDstDS = GDALDataset::ToHandle(out.get());
  wo->nBandCount = colours;
  wo->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int) * colours));
  wo->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int) * colours));
  for (int b = 0; b < colours; ++b) wo->panSrcBands[b] = wo->panDstBands[b] = b + 1;
  wo->nSrcAlphaBand = sourceAlpha;
  wo->nDstAlphaBand = colours + 1;
  int hasNoData = FALSE;
  const double noData = source->GetRasterBand(1)->GetNoDataValue(&hasNoData);
  if (hasNoData && sourceAlpha == 0) {
    wo->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * colours));
    for (int b = 0; b < colours; ++b) wo->padfSrcNoDataReal[b] = noData;
  }
  wo->eResampleAlg = GdalResampling(request.resampling);
  wo->dfWarpMemoryLimit = static_cast<double>(request.warpMegabytes) * 1024.0 * 1024.0;
  wo->papszWarpOptions = CSLSetNameValue(wo->papszWarpOptions, "NUM_THREADS", threadCount.c_str());
  wo->papszWarpOptions = CSLSetNameValue(wo->papszWarpOptions, "INIT_DEST", "0");
  if (type == GDT_UInt16)
    wo->papszWarpOptions = CSLSetNameValue(wo->papszWarpOptions, "DST_ALPHA_MAX", "65535");
  wo->pfnTransformer = transform;
  wo->pTransformerArg = transformer.get();
  wo->pfnProgress = OnProgress;
  wo->pProgressArg = &progress;
  {
    GDALWarpOperation operation;
    if (operation.Initialize(wo.get()) != CE_None)
      return Failed(ScanFailure::Kind::WriteFailed,
                    errors.Reason(QStringLiteral("GDAL's warper refused the warp")));
    const CPLErr warped = operation.ChunkAndWarpMulti(0, 0, written.width, written.height);
    if (progress.cancelled)
      return Failed(ScanFailure::Kind::Cancelled, QStringLiteral("the warp was cancelled"));
    if (warped != CE_None || errors.Failed())
      return Failed(ScanFailure::Kind::WriteFailed,
                    errors.Reason(QStringLiteral("the warp failed")));
  }
  wo.reset();
  transformer.reset();

  // The internal overviews.
  const std::vector<int> levels = OverviewLevels(written.width, written.height);
  if (!levels.empty()) {
    config.Set("COMPRESS_OVERVIEW", "DEFLATE");
    config.Set("PREDICTOR_OVERVIEW", predictor);
    config.Set("GDAL_NUM_THREADS", threadCount);
    progress.from = 0.85;
    progress.span = 0.15;
    const CPLErr built = out->BuildOverviews(palette != nullptr ? "NEAREST" : "AVERAGE",
                                             static_cast<int>(levels.size()), levels.data(), 0,
                                             nullptr, OnProgress, &progress, nullptr);
    if (progress.cancelled)
      return Failed(ScanFailure::Kind::Cancelled, QStringLiteral("the warp was cancelled"));
    if (built != CE_None || errors.Failed())
      return Failed(ScanFailure::Kind::WriteFailed,
                    errors.Reason(QStringLiteral("the overviews were not written")));
    written.overviews = static_cast<int>(levels.size());
  }
  out.reset();
  if (errors.Failed())
    return Failed(ScanFailure::Kind::WriteFailed,
                  errors.Reason(QStringLiteral("the file was not written")));
  if (const Expected<void, QString> committed = staged->Commit(); !committed)
    return Failed(ScanFailure::Kind::WriteFailed, committed.error());
  return written;
}

}  // namespace coordconv::exchange
