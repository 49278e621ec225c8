// The GIS outputs of the points command: 1,000,000 points (id x y and one
// more field) transformed into a GeoPackage through the exchange module,
// in transactions of kPointsPerTransaction features, from file to finished
// file. The goal is 3 s (docs/benchmarks.md).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <QTemporaryDir>

#include "exchange/Exchange.h"
#include "pointfile/PointFile.h"
#include "pointfile/PointRecords.h"

namespace coordconv {
namespace {

constexpr int kPoints = 1000000;

pointfile::PlaneTransform Similarity() {
  pointfile::PlaneTransform t;
  t.A = {479.00324111043261, 0.5897672767887433, 0.010438358881216695, 0};
  t.B = {3810.1132040020666, -0.010438358881216695, 0.5897672767887433, 0};
  return t;
}

void BM_PointsToGeoPackage(benchmark::State& state) {
  exchange::UseModuleFile(QStringLiteral(COORDCONV_BINARY_DIR "/libcoordconv2d-exchange.so"));
  QTemporaryDir dir;
  const std::string points = dir.filePath(QStringLiteral("points.txt")).toStdString();
  {
    std::FILE* f = std::fopen(points.c_str(), "wb");
    for (int k = 0; k < kPoints; ++k)
      std::fprintf(f, "%d %.3f %.3f %.2f\n", k + 1, 1000.0 + (k % 1000) * 0.731,
                   2000.0 + (k / 1000) * 0.417, 100.0 + (k % 97) * 0.25);
    std::fclose(f);
  }
  const QString output = dir.filePath(QStringLiteral("points.gpkg"));
  for (auto _ : state) {
    auto layer = exchange::OpenPointLayer(output, QStringLiteral("EPSG:2100"), 3);
    if (!layer) {
      state.SkipWithError(layer.error().reason.toStdString().c_str());
      return;
    }
    std::FILE* in = std::fopen(points.c_str(), "rb");
    const pointfile::Result r =
        pointfile::TransformToRecords(in, Similarity(), pointfile::Options{}, **layer);
    std::fclose(in);
    if (!r || !(*layer)->Commit()) {
      state.SkipWithError("the GeoPackage was not written");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointsToGeoPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace coordconv
