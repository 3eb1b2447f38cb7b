// Contour lines of the largest directivity grid (360 responses of 400
// frequencies) at the view's ten levels with the B-spline output: a smooth
// beam, and the same beam with ±1 dB of irregularity, which breaks the low
// levels into many small rings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "decay/contour.h"

namespace {

ContourGrid BeamGrid(double roughDb) {
    ContourGrid grid;
    std::vector<float> x(400), z(400);
    std::uint32_t seed = 12345;
    for (int i = 0; i < 360; ++i) {
        const double deg = -180.0 + i;
        for (int j = 0; j < 400; ++j) {
            x[std::size_t(j)] = static_cast<float>(j / 80.0);  // lg f over five decades
            seed = seed * 1664525u + 1013904223u;
            const double rough = roughDb * ((seed >> 8) / double(1u << 24) * 2 - 1);
            z[std::size_t(j)] = static_cast<float>(-40.0 * (deg / 180) * (deg / 180) * j / 400.0 + rough);
        }
        ContourAddGridRow(grid, static_cast<float>(deg), 400, x.data(), z.data());
    }
    return grid;
}

void ContourTenLevels(benchmark::State& state) {
    const ContourGrid grid = BeamGrid(static_cast<double>(state.range(0)));
    const double startAndStep[] = {0.0, -2.5};
    std::size_t lines = 0;
    for (auto _ : state) {
        const ContourLines l = ContourGenerate(grid, kContourBSpline, 10, kContourLevelsStep, startAndStep);
        lines = l.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(ContourTenLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
