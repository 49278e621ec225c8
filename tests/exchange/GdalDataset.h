// A GDAL dataset held by a test and closed when it goes: one read as
// vectors, or one made by a driver of GDAL's.
#pragma once

#include <memory>

#include <QString>

#include <gdal_priv.h>

namespace coordconv::testing {

struct GdalCloser {
  void operator()(GDALDataset* ds) const { GDALClose(ds); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalCloser>;

inline GdalDataset OpenVectors(const QString& path) {
  GDALAllRegister();
  return GdalDataset(GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR));
}

inline GdalDataset CreateDataset(const char* driver, const QString& path) {
  GDALAllRegister();
  return GdalDataset(GetGDALDriverManager()->GetDriverByName(driver)->Create(
      path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
}

}  // namespace coordconv::testing
