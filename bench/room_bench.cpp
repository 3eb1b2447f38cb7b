// One ISO 3382 evaluation of a 262,144-sample response (5.5 s at 48 kHz) in
// the 23 extended third-octave bands: band filtering, noise-tail estimates,
// Schroeder curves and fits, the time-reversed pass where it applies. And the
// STI report of the same response (seven octave bands), the wait a user sees.
// And the spatial parameters of a pair of such responses: IACC (three
// windows, 24 correlations) and LF/LFC.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "room/rev_est.h"
#include "room/spatial.h"
#include "room/sti.h"

namespace {

void Estimate23Bands(benchmark::State& state) {
    const int fs = 48000, n = 262144;
    std::mt19937 gen(1);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(g(gen) * (std::pow(10.0, -3.0 * i / fs / 1.2) + 1e-3));
    PirParams header;
    header.sampleRate = fs;
    header.sampleRateKhz = 48.0f;
    header.sampleCount = n;
    const int method = int(state.range(0));
    for (auto _ : state) {
        CRevEstData d;
        d.noiseMethod = method;
        d.SetBands(3, 1);
        d.Estimate(x.data(), header);
        benchmark::DoNotOptimize(d.t30[5]);
    }
}
BENCHMARK(Estimate23Bands)->Arg(kDecayTruncation)->Arg(kDecaySubtraction)->Unit(benchmark::kMillisecond);

void StiReport7Bands(benchmark::State& state) {
    const int fs = 48000, n = 262144;
    std::mt19937 gen(1);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(g(gen) * std::pow(10.0, -3.0 * i / fs / 1.2));
    PirParams header;
    header.sampleRate = fs;
    header.sampleRateKhz = 48.0f;
    header.sampleCount = n;
    for (auto _ : state) benchmark::DoNotOptimize(StiReportText(header, x.data()));
}
BENCHMARK(StiReport7Bands)->Unit(benchmark::kMillisecond);

// range(0): 1 IACC, 0 LF.
void SpatialPair(benchmark::State& state) {
    const int fs = 48000, n = 262144;
    std::mt19937 gen(2);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i) {
        const double envelope = std::pow(10.0, -3.0 * i / fs / 1.2) + 1e-3;
        left[i] = float(g(gen) * envelope);
        right[i] = float(g(gen) * envelope);
    }
    PirParams header;
    header.sampleRate = fs;
    header.sampleRateKhz = 48.0f;
    header.sampleCount = n;
    CIaccData iacc;
    CLFData lf;
    CSpatialParameters& est = state.range(0) ? static_cast<CSpatialParameters&>(iacc) : lf;
    est.first = left.data();
    est.second = right.data();
    est.firstHeader = est.secondHeader = &header;
    for (auto _ : state) benchmark::DoNotOptimize(est.Estimate());
}
BENCHMARK(SpatialPair)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
