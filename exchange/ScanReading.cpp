// Scans read through GDAL for the window that shows them (Scan.h): the
// module's side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cpl_conv.h>
#include <gdal_priv.h>

#include "exchange/Gdal.h"
#include "exchange/Scan.h"
#include "exchange/ScanReader.h"
#include "exchange/ScanReaderModule.h"

namespace coordconv::exchange {
namespace {

// GDAL's block cache for scans: what the window keeps of a scan's tiles
// besides its own cache of what it has drawn.
constexpr GIntBig kCacheBytes = 64ll * 1024 * 1024;
// Overviews are made down to a level smaller than this on its longer side.
constexpr int kSmallestLevel = 512;

void SetCache() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr) GDALSetCacheMax64(kCacheBytes);
  });
}

Failure ReadFailure(const GdalErrors& errors, const QString& fallback) {
  return {Failure::Kind::WriteFailed, errors.Reason(fallback)};
}

ScanLayout InfoOf(GDALDataset& ds) {
  ScanLayout info;
  info.width = ds.GetRasterXSize();
  info.height = ds.GetRasterYSize();
  info.bands = ds.GetRasterCount();
  // Georeferenced as the warp takes a scan: a geotransform of the file's
  // own that can be inverted.
  GeoTransform g{};
  if (ds.GetGeoTransform(g.data()) == CE_None && InvertGeoTransform(g)) info.geotransform = g;
  if (info.bands > 0) {
    GDALRasterBand* band = ds.GetRasterBand(1);
    info.overviews = band->GetOverviewCount();
    int bx = 0, by = 0;
    band->GetBlockSize(&bx, &by);
    info.tiled = bx < info.width;
  }
  return info;
}

bool Paletted(GDALDataset& ds) {
  return ds.GetRasterCount() >= 1 &&
         ds.GetRasterBand(1)->GetColorInterpretation() == GCI_PaletteIndex &&
         ds.GetRasterBand(1)->GetColorTable() != nullptr;
}

struct DatasetCloser {
  void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

DatasetPtr OpenRaster(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  return DatasetPtr(static_cast<GDALDataset*>(
      GDALOpenEx(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
}

// The name in the cache folder of the overviews of the file at `path` as it
// is now (its path, size and time of change).
QString CacheName(const QFileInfo& file) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(file.absoluteFilePath().toUtf8());
  hash.addData(QByteArray::number(file.size()));
  hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
  return QString::fromLatin1(hash.result().toHex().left(24)) + QStringLiteral(".vrt");
}

struct ProgressData {
  const std::function<bool(double)>* progress = nullptr;
  bool* stopped = nullptr;
};

int ProgressOf(double done, const char*, void* data) {
  const auto* p = static_cast<ProgressData*>(data);
  if (p->progress == nullptr || !*p->progress || (*p->progress)(done)) return TRUE;
  *p->stopped = true;
  return FALSE;
}

// The cached overviews of the file, when they are there: the VRT's path.
std::optional<QString> CachedVrt(const QFileInfo& file, const QString& cacheFolder) {
  if (cacheFolder.isEmpty()) return std::nullopt;
  const QString target = QDir(cacheFolder).filePath(CacheName(file));
  if (QFileInfo::exists(target) && QFileInfo::exists(target + QStringLiteral(".ovr")))
    return target;
  return std::nullopt;
}

// A VRT of the scan in the cache folder with its overviews beside it, made
// under temporary names and renamed into place.
Expected<void, Failure> BuildOverviews(const QString& path, const QString& cacheFolder,
                                       const std::function<bool(double)>& progress) {
  RegisterDrivers();
  SetCache();
  GdalErrors errors;
  const QFileInfo file(path);
  if (CachedVrt(file, cacheFolder)) return {};
  if (cacheFolder.isEmpty() || !QDir().mkpath(cacheFolder))
    return Unexpected<Failure>{
        {Failure::Kind::WriteFailed, QStringLiteral("cannot make the folder %1").arg(cacheFolder)}};
  DatasetPtr source = OpenRaster(path);
  if (!source || source->GetRasterCount() < 1)
    return Unexpected<Failure>{
        ReadFailure(errors, QStringLiteral("GDAL does not read %1 as a raster").arg(path))};
  const QString target = QDir(cacheFolder).filePath(CacheName(file));
  // A name of this run's own, so that two runs never write one file.
  const QString temporary =
      target + QStringLiteral(".%1.part.vrt").arg(QCoreApplication::applicationPid());
  const QString temporaryOverviews = temporary + QStringLiteral(".ovr");
  auto removeTemporaries = [&] {
    QFile::remove(temporary);
    QFile::remove(temporaryOverviews);
  };
  GDALDriver* vrt = GetGDALDriverManager()->GetDriverByName("VRT");
  if (vrt == nullptr)
    return Unexpected<Failure>{{Failure::Kind::WriteFailed, QStringLiteral("GDAL has no VRT")}};
  bool stopped = false;
  {
    DatasetPtr copy(vrt->CreateCopy(QFile::encodeName(temporary).constData(), source.get(), FALSE,
                                    nullptr, nullptr, nullptr));
    if (!copy) {
      removeTemporaries();
      return Unexpected<Failure>{
          ReadFailure(errors, QStringLiteral("cannot write %1").arg(temporary))};
    }
    std::vector<int> levels;
    for (int f = 2;
         std::max(source->GetRasterXSize(), source->GetRasterYSize()) / f >= kSmallestLevel; f *= 2)
      levels.push_back(f);
    if (levels.empty()) levels.push_back(2);
    ProgressData data{&progress, &stopped};
    CPLSetThreadLocalConfigOption("COMPRESS_OVERVIEW", "DEFLATE");
    CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", "ALL_CPUS");
    const CPLErr built = copy->BuildOverviews(Paletted(*source) ? "NEAREST" : "AVERAGE",
                                              static_cast<int>(levels.size()), levels.data(), 0,
                                              nullptr, ProgressOf, &data, nullptr);
    CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", nullptr);
    CPLSetThreadLocalConfigOption("COMPRESS_OVERVIEW", nullptr);
    if (built != CE_None || stopped) {
      copy.reset();
      removeTemporaries();
      return Unexpected<Failure>{
          stopped
              ? Failure{Failure::Kind::WriteFailed, QStringLiteral("stopped")}
              : ReadFailure(errors, QStringLiteral("cannot make the overviews of %1").arg(path))};
    }
  }
  // The overviews first: a VRT in place always has its overviews beside it.
  QFile::remove(target + QStringLiteral(".ovr"));
  QFile::remove(target);
  if (!QFile::rename(temporaryOverviews, target + QStringLiteral(".ovr")) ||
      !QFile::rename(temporary, target)) {
    removeTemporaries();
    QFile::remove(target + QStringLiteral(".ovr"));
    return Unexpected<Failure>{
        {Failure::Kind::WriteFailed, QStringLiteral("cannot rename into %1").arg(target)}};
  }
  return {};
}

class GdalScan final : public ScanReader {
 public:
  explicit GdalScan(DatasetPtr ds) : ds_(std::move(ds)), info_(InfoOf(*ds_)) {
    paletted_ = Paletted(*ds_);
    if (paletted_) {
      const GDALColorTable* table = ds_->GetRasterBand(1)->GetColorTable();
      palette_.assign(256, 0xff000000u);
      for (int i = 0; i < std::min(256, table->GetColorEntryCount()); ++i) {
        const GDALColorEntry* e = table->GetColorEntry(i);
        palette_[i] = (std::uint32_t(std::clamp<short>(e->c4, 0, 255)) << 24) |
                      (std::uint32_t(std::clamp<short>(e->c1, 0, 255)) << 16) |
                      (std::uint32_t(std::clamp<short>(e->c2, 0, 255)) << 8) |
                      std::uint32_t(std::clamp<short>(e->c3, 0, 255));
      }
    }
    const int bands = info_.bands;
    GDALRasterBand* first = ds_->GetRasterBand(1);
    // Which bands give red, green and blue (grey: the first three times).
    colour_ = {1, 1, 1};
    if (!paletted_ && bands >= 3) colour_ = {1, 2, 3};
    for (int b = 1; b <= bands; ++b) {
      switch (ds_->GetRasterBand(b)->GetColorInterpretation()) {
        case GCI_RedBand:
          colour_[0] = b;
          break;
        case GCI_GreenBand:
          colour_[1] = b;
          break;
        case GCI_BlueBand:
          colour_[2] = b;
          break;
        default:
          break;
      }
    }
    mask_ = (first->GetMaskFlags() & GMF_ALL_VALID) == 0;
  }

  const ScanLayout& Info() const override { return info_; }

  Expected<QByteArray, Failure> Read(int column, int row, int width, int height, int outWidth,
                                     int outHeight) override {
    GdalErrors errors;
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || column < 0 || row < 0 ||
        column + width > info_.width || row + height > info_.height)
      return Unexpected<Failure>{{Failure::Kind::WriteFailed, QStringLiteral("outside the scan")}};
    const std::size_t n = std::size_t(outWidth) * std::size_t(outHeight);
    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = paletted_ ? GRIORA_NearestNeighbour : GRIORA_Bilinear;
    QByteArray out(static_cast<qsizetype>(n * 4), Qt::Uninitialized);
    auto* pixels = reinterpret_cast<std::uint32_t*>(out.data());
    std::vector<std::uint8_t> samples(n * 3);
    const int bandsRead = paletted_ ? 1 : 3;
    if (ds_->RasterIO(GF_Read, column, row, width, height, samples.data(), outWidth, outHeight,
                      GDT_Byte, bandsRead, colour_.data(), 1, outWidth, GSpacing(n),
                      &extra) != CE_None)
      return Unexpected<Failure>{ReadFailure(errors, QStringLiteral("GDAL cannot read the scan"))};
    std::vector<std::uint8_t> alpha;
    if (mask_) {
      alpha.resize(n);
      GDALRasterIOExtraArg nearest;
      INIT_RASTERIO_EXTRA_ARG(nearest);
      if (ds_->GetRasterBand(1)->GetMaskBand()->RasterIO(
              GF_Read, column, row, width, height, alpha.data(), outWidth, outHeight, GDT_Byte, 1,
              outWidth, &nearest) != CE_None)
        alpha.clear();
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t argb;
      if (paletted_) {
        argb = palette_[samples[i]];
      } else {
        argb = 0xff000000u | (std::uint32_t(samples[i]) << 16) |
               (std::uint32_t(samples[n + i]) << 8) | std::uint32_t(samples[2 * n + i]);
      }
      if (!alpha.empty() && alpha[i] == 0) argb &= 0x00ffffffu;
      pixels[i] = argb;
    }
    return out;
  }

 private:
  DatasetPtr ds_;
  ScanLayout info_;
  bool paletted_ = false;
  bool mask_ = false;
  std::vector<std::uint32_t> palette_;
  std::array<int, 3> colour_{1, 1, 1};
};

Expected<std::unique_ptr<ScanReader>, Failure> Open(const QString& path,
                                                    const QString& cacheFolder) {
  RegisterDrivers();
  SetCache();
  GdalErrors errors;
  DatasetPtr ds = OpenRaster(path);
  if (!ds || ds->GetRasterCount() < 1)
    return Unexpected<Failure>{
        ReadFailure(errors, QStringLiteral("GDAL does not read %1 as a raster").arg(path))};
  const ScanLayout info = InfoOf(*ds);
  if (NeedsOverviews(info)) {
    if (const auto vrt = CachedVrt(QFileInfo(path), cacheFolder)) {
      DatasetPtr viaCache = OpenRaster(*vrt);
      if (viaCache && viaCache->GetRasterXSize() == info.width &&
          viaCache->GetRasterYSize() == info.height)
        ds = std::move(viaCache);
    }
  }
  return std::unique_ptr<ScanReader>(std::make_unique<GdalScan>(std::move(ds)));
}

}  // namespace
}  // namespace coordconv::exchange

extern "C" __attribute__((visibility("default")))
coordconv::Expected<std::unique_ptr<coordconv::exchange::ScanReader>, coordconv::exchange::Failure>
coordconv2d_exchange_open_scan(const QString& path, const QString& cacheFolder) {
  return coordconv::exchange::Open(path, cacheFolder);
}

extern "C" __attribute__((visibility("default")))
coordconv::Expected<void, coordconv::exchange::Failure>
coordconv2d_exchange_make_overviews(const QString& path, const QString& cacheFolder,
                                    const std::function<bool(double)>& progress) {
  return coordconv::exchange::BuildOverviews(path, cacheFolder, progress);
}

static_assert(
    std::is_same_v<decltype(&coordconv2d_exchange_open_scan), coordconv::exchange::OpenScanEntry>);
