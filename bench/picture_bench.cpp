// The picture of a fit of many control points: the labels placed alone
// (PlaceLabels), and the whole picture painted into an image of a large
// window's size (PaintAnalysis), the fit itself outside the timing. The
// points are clustered as a survey's are: most of them in a few dense
// patches, the rest spread thin.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "adjust/ControlBlock.h"
#include "adjust/Solve.h"
#include "plot/AnalysisPicture.h"
#include "plot/LabelPlacement.h"

namespace coordconv {
namespace {

// Positions in [0, 1000) x [0, 1000): three patches of normal spread and a
// thin background, the same for every run.
std::vector<QPointF> Clustered(int n) {
  std::mt19937 random(20000);
  std::normal_distribution<double> near(0.0, 40.0);
  std::uniform_real_distribution<double> anywhere(0.0, 1000.0);
  const QPointF patches[] = {{250.0, 300.0}, {700.0, 650.0}, {450.0, 800.0}};
  std::vector<QPointF> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i % 5 == 4) {
      out.emplace_back(anywhere(random), anywhere(random));
    } else {
      const QPointF& c = patches[i % 3];
      out.emplace_back(c.x() + near(random), c.y() + near(random));
    }
  }
  return out;
}

void BM_PlaceLabels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<QPointF> at = Clustered(n);
  const QRectF frame(0.0, 0.0, 1600.0, 1000.0);
  std::vector<LabelRequest> requests;
  std::vector<QRectF> symbols;
  for (int i = 0; i < n; ++i) {
    const QPointF c(at[static_cast<std::size_t>(i)].x() * 1.6, at[static_cast<std::size_t>(i)].y());
    // Labels of four or five digits, one in a hundred to stand.
    requests.push_back({c, QSizeF(i < 10000 ? 28.0 : 35.0, 14.0), i % 100 == 0});
    symbols.emplace_back(c.x() - 4.0, c.y() - 4.0, 8.0, 8.0);
  }
  std::size_t placed = 0;
  for (auto _ : state) {
    const auto places = PlaceLabels(requests, frame, 5.0, symbols);
    placed = 0;
    for (const auto& p : places) placed += p.has_value() ? 1 : 0;
    benchmark::DoNotOptimize(places.data());
  }
  state.counters["labelled"] = static_cast<double>(placed);
}
BENCHMARK(BM_PlaceLabels)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A similarity fit of n clustered points with centimetre noise.
Solution ClusteredFit(int n) {
  const std::vector<QPointF> at = Clustered(n);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.01);
  ControlBlock block;
  for (int i = 0; i < n; ++i) {
    const QPointF& p = at[static_cast<std::size_t>(i)];
    ControlPair c;
    c.id = i + 1;
    c.x = p.x();
    c.y = p.y();
    c.X = 481000.0 + 0.98 * p.x() - 0.17 * p.y() + noise(random);
    c.Y = 4203000.0 + 0.17 * p.x() + 0.98 * p.y() + noise(random);
    block.control.push_back(c);
  }
  return *Solve(*ModelOfKind(1), block);
}

void BM_PaintAnalysis(benchmark::State& state) {
  const Solution a = ClusteredFit(static_cast<int>(state.range(0)));
  QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    PaintAnalysis(painter, QRectF(0.0, 0.0, 1600.0, 1000.0), a, u',');
  }
}
BENCHMARK(BM_PaintAnalysis)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coordconv

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
