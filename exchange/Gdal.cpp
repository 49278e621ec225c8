#include "exchange/Gdal.h"

#include <mutex>

#include <cpl_error.h>
#include <gdal.h>

namespace coordconv::exchange {

void RegisterDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

GdalErrors::GdalErrors() {
  CPLPushErrorHandlerEx(
      [](CPLErr kind, CPLErrorNum number, const char* message) {
        Handler(static_cast<int>(kind), number, message);
      },
      this);
  CPLErrorReset();
}

GdalErrors::~GdalErrors() { CPLPopErrorHandler(); }

void GdalErrors::Handler(int kind, int, const char* message) {
  auto* self = static_cast<GdalErrors*>(CPLGetErrorHandlerUserData());
  if (self == nullptr || kind < CE_Failure || self->failed_) return;
  self->failed_ = true;
  self->first_ = message != nullptr ? message : "";
}

QString GdalErrors::Reason(const QString& fallback) const {
  if (!first_.empty()) return QString::fromUtf8(first_.c_str());
  const char* last = CPLGetLastErrorMsg();
  if (last != nullptr && *last != '\0' && CPLGetLastErrorType() >= CE_Failure)
    return QString::fromUtf8(last);
  return fallback;
}

Expected<std::unique_ptr<OGRSpatialReference>, QString> SpatialReference(const QString& crs) {
  auto srs = std::make_unique<OGRSpatialReference>();
  GdalErrors errors;
  const std::string text = Utf8(crs.trimmed());
  if (text.empty() ||
      srs->SetFromUserInput(
          text.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) != OGRERR_NONE)
    return Unexpected<QString>{
        errors.Reason(QStringLiteral("PROJ does not know the CRS %1").arg(crs))};
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

std::unique_ptr<OGRSpatialReference> Wgs84() {
  auto srs = std::make_unique<OGRSpatialReference>();
  srs->importFromEPSG(4326);
  srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace coordconv::exchange
