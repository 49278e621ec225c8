// The world file and the .prj beside a scan (module side).
#include <cerrno>
#include <cstdio>
#include <string>

#include <cpl_conv.h>

#include "adjust/ModelRegistry.h"
#include "exchange/Gdal.h"
#include "exchange/Staging.h"
#include "exchange/Warp.h"
#include "pointfile/Export.h"

namespace coordconv::exchange {
namespace {

Unexpected<ScanFailure> Failed(ScanFailure::Kind kind, const QString& reason) {
  return Unexpected<ScanFailure>{{kind, reason}};
}

// The text written beside its target and renamed over it.
Expected<void, QString> WriteText(const QString& path, const std::string& text) {
  Expected<StagedTarget, QString> staged = StagedTarget::Prepare(Utf8(path).c_str(), false, true);
  if (!staged) return Unexpected<QString>{staged.error()};
  std::FILE* f = std::fopen(staged->WritePath().c_str(), "wb");
  if (f == nullptr) return Unexpected<QString>{SystemReason(errno)};
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int error = errno;
  if (std::fclose(f) != 0 || !wrote)
    return Unexpected<QString>{SystemReason(wrote ? errno : error)};
  return staged->Commit();
}

bool SamePath(const std::string& a, const QString& b) {
  return QString::fromUtf8(a.c_str()).compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

Expected<WorldFileWritten, ScanFailure> WorldFileThroughGdal(const QString& scanPath,
                                                             const pointfile::PlaneTransform& fit,
                                                             const QString& crs) {
  const bool linear =
      fit.A[3] == 0.0 && fit.B[3] == 0.0 &&
      (!fit.general || ModelOf(fit.general->model).CanExportAs(ExportTarget::WorldFile));
  if (!linear)
    return Failed(ScanFailure::Kind::NotLinear,
                  QStringLiteral("a world file holds a rigid, similarity or affine fit alone"));
  std::string esri;
  if (!crs.isEmpty()) {
    auto srs = SpatialReference(crs);
    if (!srs) return Failed(ScanFailure::Kind::BadCrs, srs.error());
    char* text = nullptr;
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    if ((*srs)->exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
      CPLFree(text);
      return Failed(ScanFailure::Kind::BadCrs,
                    QStringLiteral("PROJ cannot write the CRS %1 as ESRI's WKT").arg(crs));
    }
    esri = text;
    CPLFree(text);
  }
  Expected<Dataset, ScanFailure> opened = OpenScan(scanPath, 1);
  if (!opened) return Unexpected<ScanFailure>{opened.error()};
  const ScanInfo info = InfoOf(**opened);
  WorldFileWritten written;
  written.worldFile = WorldFileName(scanPath);
  // A geotransform that does not come from the world file stays in the
  // file and wins over any world file GDAL finds beside it.
  if (info.georeferenced) {
    bool fromWorldFile = false;
    char** files = (*opened)->GetFileList();
    for (char** f = files; f != nullptr && *f != nullptr; ++f)
      fromWorldFile = fromWorldFile || SamePath(*f, written.worldFile) ||
                      QString::fromUtf8(*f).endsWith(QStringLiteral(".wld"), Qt::CaseInsensitive);
    CSLDestroy(files);
    if (!fromWorldFile)
      return Failed(ScanFailure::Kind::WriteFailed,
                    QStringLiteral("the scan holds its own georeferencing, which GDAL prefers to "
                                   "a world file"));
  }
  opened->reset();
  const std::array<double, 6> lines = WorldFileLines(WorldFileTransform(fit, info.measured));
  std::string text;
  for (const double v : lines) text += pointfile::SeventeenDigits(v) + "\n";
  if (const Expected<void, QString> w = WriteText(written.worldFile, text); !w)
    return Failed(ScanFailure::Kind::WriteFailed, w.error());
  if (!esri.empty()) {
    const qsizetype slash = scanPath.lastIndexOf(u'/');
    const qsizetype dot = scanPath.lastIndexOf(u'.');
    written.prj = (dot > slash + 1 ? scanPath.left(dot) : scanPath) + QStringLiteral(".prj");
    if (const Expected<void, QString> w = WriteText(written.prj, esri + "\n"); !w)
      return Failed(ScanFailure::Kind::WriteFailed, w.error());
  }
  return written;
}

}  // namespace coordconv::exchange
