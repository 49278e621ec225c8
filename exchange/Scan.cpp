#include "exchange/Scan.h"

#include <cmath>

#include "exchange/ExchangeModule.h"
#include "exchange/ScanModule.h"
#include "loader/ModuleLoader.h"

namespace coordconv::exchange {
namespace {

template <class Entry>
Expected<Entry, ScanFailure> Entry_(const char* name) {
  const Expected<Entry, ModuleFailure> entry = LoadEntry<Entry>(kExchangeModuleName, name);
  if (entry) return *entry;
  const ModuleFailure& f = entry.error();
  return Unexpected<ScanFailure>{
      {ScanFailure::Kind::ModuleMissing,
       f.kind == ModuleFailure::Kind::NoEntry
           ? QStringLiteral("the exchange module %1 lacks its entries").arg(f.file)
           : ModuleFailureText(f, QStringLiteral("the exchange module"))}};
}

}  // namespace

GeoTransform MeasuredSystem(const std::optional<GeoTransform>& geotransform) {
  if (geotransform) return *geotransform;
  return {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};
}

void ApplyGeoTransform(const GeoTransform& g, double column, double row, double& x, double& y) {
  x = g[0] + g[1] * column + g[2] * row;
  y = g[3] + g[4] * column + g[5] * row;
}

std::optional<GeoTransform> InvertGeoTransform(const GeoTransform& g) {
  const double det = g[1] * g[5] - g[2] * g[4];
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return std::nullopt;
  // column = i1 (x - g0) + i2 (y - g3), row = i4 (x - g0) + i5 (y - g3)
  const double i1 = g[5] / det, i2 = -g[2] / det;
  const double i4 = -g[4] / det, i5 = g[1] / det;
  return GeoTransform{-(i1 * g[0] + i2 * g[3]), i1, i2, -(i4 * g[0] + i5 * g[3]), i4, i5};
}

GeoTransform WorldFileTransform(const pointfile::PlaneTransform& fit, const GeoTransform& m) {
  const std::array<double, 4>& A = fit.A;
  const std::array<double, 4>& B = fit.B;
  return {A[0] + A[1] * m[0] + A[2] * m[3], A[1] * m[1] + A[2] * m[4], A[1] * m[2] + A[2] * m[5],
          B[0] + B[1] * m[0] + B[2] * m[3], B[1] * m[1] + B[2] * m[4], B[1] * m[2] + B[2] * m[5]};
}

std::array<double, 6> WorldFileLines(const GeoTransform& g) {
  return {g[1], g[4], g[2], g[5], g[0] + g[1] / 2.0 + g[2] / 2.0, g[3] + g[4] / 2.0 + g[5] / 2.0};
}

QString WorldFileName(const QString& scan) {
  const qsizetype slash = scan.lastIndexOf(u'/');
  const qsizetype dot = scan.lastIndexOf(u'.');
  if (dot <= slash + 1 || scan.size() - dot - 1 < 2) return scan + QStringLiteral(".wld");
  const QString extension = scan.mid(dot + 1);
  return scan.left(dot + 1) + extension.front() + extension.back() +
         (extension.back().isUpper() ? QStringLiteral("W") : QStringLiteral("w"));
}

Expected<ScanInfo, ScanFailure> ReadScan(const QString& scan) {
  const Expected<ReadScanEntry, ScanFailure> entry = Entry_<ReadScanEntry>(kReadScanEntry);
  if (!entry) return Unexpected<ScanFailure>{entry.error()};
  return (*entry)(scan);
}

Expected<WarpWritten, ScanFailure> WarpScan(const WarpRequest& request) {
  const Expected<WarpScanEntry, ScanFailure> entry = Entry_<WarpScanEntry>(kWarpScanEntry);
  if (!entry) return Unexpected<ScanFailure>{entry.error()};
  return (*entry)(request);
}

Expected<WorldFileWritten, ScanFailure> WriteWorldFile(const QString& scan,
                                                       const pointfile::PlaneTransform& fit,
                                                       const QString& crs) {
  const Expected<WorldFileEntry, ScanFailure> entry = Entry_<WorldFileEntry>(kWorldFileEntry);
  if (!entry) return Unexpected<ScanFailure>{entry.error()};
  return (*entry)(scan, fit, crs);
}

}  // namespace coordconv::exchange
