#include "exchange/FitTransformer.h"

#include <cstring>
#include <memory>
#include <optional>

#include <cpl_minixml.h>
#include <gdal_alg.h>

namespace coordconv::exchange {
namespace {

struct Maps {
  pointfile::PlaneTransform fit;
  pointfile::InverseTransform inverse;
  GeoTransform scan{}, scanInverse{};
  GeoTransform output{}, outputInverse{};
};

// What GDAL holds: its header first, as GDAL reads it, then the maps.
struct Transformer {
  GDALTransformerInfo info;
  Maps* maps;
};

void Cleanup(void* arg) {
  auto* t = static_cast<Transformer*>(arg);
  delete t->maps;
  delete t;
}

void* Similar(void* arg, double ratioX, double ratioY);

void* Make(std::unique_ptr<Maps> maps) {
  auto* t = new Transformer{};
  std::memcpy(t->info.abySignature, GDAL_GTI2_SIGNATURE, sizeof(t->info.abySignature));
  t->info.pszClassName = "CoordconvFitTransformer";
  t->info.pfnTransform = FitTransform;
  t->info.pfnCleanup = Cleanup;
  t->info.pfnSerialize = nullptr;
  t->info.pfnCreateSimilar = Similar;
  t->maps = maps.release();
  return t;
}

// A copy for another thread; the source's pixels scaled by the ratios, as
// GDAL asks when it warps from an overview of the scan.
void* Similar(void* arg, double ratioX, double ratioY) {
  const Maps& m = *static_cast<Transformer*>(arg)->maps;
  auto copy = std::make_unique<Maps>(m);
  if (ratioX != 1.0 || ratioY != 1.0) {
    GeoTransform& g = copy->scan;
    g = {g[0], g[1] * ratioX, g[2] * ratioY, g[3], g[4] * ratioX, g[5] * ratioY};
    const std::optional<GeoTransform> back = InvertGeoTransform(g);
    if (!back) return nullptr;
    copy->scanInverse = *back;
  }
  return Make(std::move(copy));
}

}  // namespace

void* CreateFitTransformer(const pointfile::PlaneTransform& fit, const GeoTransform& scan,
                           const GeoTransform& output) {
  const std::optional<GeoTransform> scanInverse = InvertGeoTransform(scan);
  const std::optional<GeoTransform> outputInverse = InvertGeoTransform(output);
  if (!scanInverse || !outputInverse) return nullptr;
  auto maps = std::make_unique<Maps>();
  maps->fit = fit;
  maps->inverse = pointfile::MakeInverse(fit);
  maps->scan = scan;
  maps->scanInverse = *scanInverse;
  maps->output = output;
  maps->outputInverse = *outputInverse;
  return Make(std::move(maps));
}

int FitTransform(void* arg, int destinationToSource, int count, double* x, double* y, double*,
                 int* success) {
  const Maps& m = *static_cast<Transformer*>(arg)->maps;
  for (int k = 0; k < count; ++k) {
    double px = 0.0, py = 0.0, qx = 0.0, qy = 0.0;
    bool found = false;
    if (destinationToSource) {
      ApplyGeoTransform(m.output, x[k], y[k], px, py);
      found = m.inverse.valid &&
              pointfile::ApplyInverse(m.inverse, px, py, qx, qy) == pointfile::InverseStatus::Found;
      if (found) ApplyGeoTransform(m.scanInverse, qx, qy, x[k], y[k]);
    } else {
      ApplyGeoTransform(m.scan, x[k], y[k], px, py);
      found = pointfile::Forward(m.fit, px, py, qx, qy);
      if (found) ApplyGeoTransform(m.outputInverse, qx, qy, x[k], y[k]);
    }
    success[k] = found ? TRUE : FALSE;
  }
  return TRUE;
}

}  // namespace coordconv::exchange
