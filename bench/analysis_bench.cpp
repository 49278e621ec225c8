// The analysis of a fit on the most control points a file holds: 149 (298
// records), with the one new point left room for, on the Greek grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "adjust/Analysis.h"

namespace coordconv {
namespace {

struct Sample {
  std::vector<double> KX{0.0}, KY{0.0}, MX{0.0}, MY{0.0}, NX{0.0, 1520.0}, NY{0.0, 2310.0};
  std::vector<std::int32_t> ids{0}, newIds{0, 9001};
};

// Known points scattered over 5 km of the Greek grid, measured in a local
// system turned by 0.3 rad, with millimetres of noise.
const Sample& TheSample() {
  static const Sample sample = [] {
    Sample d;
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (int i = 1; i <= 149; ++i) {
      const double dx = std::fmod(i * 733.0, 5000.0) - 2500.0;
      const double dy = std::fmod(i * 1229.0, 5000.0) - 2500.0;
      d.KX.push_back(476000.0 + dx);
      d.KY.push_back(4201000.0 + dy);
      d.MX.push_back(std::round((1500.0 + c * dx - s * dy + (i % 7) * 0.002) * 1000.0) / 1000.0);
      d.MY.push_back(std::round((2300.0 + s * dx + c * dy - (i % 5) * 0.002) * 1000.0) / 1000.0);
      d.ids.push_back(i);
    }
    return d;
  }();
  return sample;
}

void BM_AnalyseFit(benchmark::State& state) {
  const Sample& d = TheSample();
  AnalysisInput input;
  input.control = {149, d.KX, d.KY, d.MX, d.MY};
  input.ids = d.ids;
  input.newCount = 1;
  input.newIds = d.newIds;
  input.newX = d.NX;
  input.newY = d.NY;
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::int16_t status = 1;
    const FitAnalysis a = AnalyseFit(kind, input, status);
    if (status != 0) {
      state.SkipWithError("no analysis");
      break;
    }
    benchmark::DoNotOptimize(a.sigma0);
  }
}
BENCHMARK(BM_AnalyseFit)->ArgName("model")->DenseRange(1, 3);

}  // namespace
}  // namespace coordconv
