// The decay analyses at their sizes in use: the burst decay with the default
// settings on a 65,536-sample gate at 48 kHz, and the cumulative spectral
// decay with 200 blocks of 2048 points (both analysis kinds, both axes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "decay/burst_decay.h"
#include "bench/decay_response.h"
#include "decay/csd_slices.h"
#include "shell/core/sorv_records.h"

namespace {


void BurstDecayDefaults(benchmark::State& state) {
    const std::vector<float> x = DecayBenchResponse(65536);
    const BurstDecayParams p;  // the program's defaults
    BurstDecayData data;
    for (auto _ : state) {
        const int k = BurstDecayCompute(data, x.data(), 65536, 48000.0f, p.frLow, p.frHigh, p.numPeriods,
                                        p.stepCountPerPeriod, p.tfResolution, p.frAxisRes, 0, nullptr);
        benchmark::DoNotOptimize(k);
        benchmark::DoNotOptimize(data.levels.data());
    }
    state.counters["frequencies"] = data.frequencyCount;
}
BENCHMARK(BurstDecayDefaults)->Unit(benchmark::kMillisecond);

void CsdSlices200x2048(benchmark::State& state) {
    const std::vector<float> x = DecayBenchResponse(2048 + 200 * 16);
    CsdParams p;
    p.sampleRate = 48000.0f;
    p.firstSample = x.data();
    p.gatedLength = static_cast<int>(x.size());
    p.maxSlices = 200;
    p.fftLength = 2048;
    p.shift = 16;
    p.analysisMode = static_cast<int>(state.range(0));
    p.logFrAxis = static_cast<int>(state.range(1));
    p.smooth = p.logFrAxis;
    CsdSlices csd(p);
    for (auto _ : state) {
        csd.Compute();
        benchmark::DoNotOptimize(csd.Slice(0));
    }
}
BENCHMARK(CsdSlices200x2048)
    ->ArgNames({"stf", "log"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
