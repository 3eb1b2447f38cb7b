// The level meters' processing of one 100 ms block: the integrating meter
// (high-pass, A and C weighting, five averagers, six levels) at 48 and 96 kHz,
// the octave-band meter (high-pass, ten band-pass filters with their
// averagers, a weighting filter, four averagers, the ratings) at 44.1, 48 and
// 96 kHz, and the third-octave meter (high-pass, 30 band-pass filters at the
// full rate with their averagers, a weighting filter, one averager, the
// loudness and its 240 specific values) at 44.1, 48 and 96 kHz. The share of
// one core a meter takes is the time per block / 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "meters/ch_levels_meter.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/spl_meter.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"

namespace {

// n samples of Gaussian noise, 0.1 rms.
std::vector<float> Noise(int n) {
    std::mt19937 gen(5);
    std::normal_distribution<float> dist(0.0f, 0.1f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) v = dist(gen);
    return x;
}

void SplMeterBlock(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const int n = fs / 10;
    const std::vector<float> x = Noise(n);
    SplMeterEngine e;
    e.fs = fs;
    e.SetCoefficients(fs);
    e.DesignWeightingFilters(fs);
    e.ResetMeasurement();
    for (auto _ : state) {
        e.ProcessBlock(x.data(), n, 140.0f);
        benchmark::DoNotOptimize(e.leq);
    }
}
BENCHMARK(SplMeterBlock)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

// The two-channel meter: both inputs, each with a weighting filter, an
// averager, the half-band decimator and 30 third-octave bands.
void ChLevelsBlock(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const int n = fs / 10;
    const std::vector<float> x = Noise(n);
    std::vector<float> y(x.rbegin(), x.rend());
    ChLevelsEngine e;
    e.Setup(fs);
    CThirdOct2ChData record;
    for (auto _ : state) {
        e.ProcessBlock(x.data(), y.data(), n, 0.0f, 0.0f, record);
        benchmark::DoNotOptimize(record.leftLevels[17]);
    }
}
BENCHMARK(ChLevelsBlock)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

void OctaveSplBlock(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const int n = fs / 10;
    const std::vector<float> x = Noise(n);
    OctaveSplEngine e;
    e.fs = fs;
    e.SetCoefficients(fs);
    e.DesignFilters(fs);
    e.ResetMeasurement();
    COctaveSplData record;
    for (auto _ : state) {
        e.ProcessBlock(x.data(), n, 140.0f, record);
        benchmark::DoNotOptimize(record.bandLevels[5]);
    }
}
BENCHMARK(OctaveSplBlock)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

void ThirdOctSplBlock(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const int n = fs / 10;
    const std::vector<float> x = Noise(n);
    ThirdOctSplEngine e;
    e.fs = fs;
    e.SetupAveragers(fs);
    e.DesignFilters(fs);
    e.ResetProcessing();
    CThirdOctSplData record;
    for (auto _ : state) {
        e.ProcessBlock(x.data(), n, 140.0f, record);
        benchmark::DoNotOptimize(record.loudness);
    }
}
BENCHMARK(ThirdOctSplBlock)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

}  // namespace
