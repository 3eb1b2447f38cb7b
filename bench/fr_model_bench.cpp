// One block of the dual-channel frequency-response model on the octave-
// smoothing axis with phase and coherence (the heaviest layout): the
// cross-spectral estimate, |H|², the unwrapped phase, the band levels and the
// smoothed phase and coherence. Spectra of noise through a short FIR with
// some noise on the measured channel; argument: FFT length.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analyzer/ctf_model.h"
#include "dsp/fft.h"

namespace {

void DualBlockSmoothing(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) x[i] = u(rng);
    for (int i = 0; i < n; ++i) y[i] = 0.5f * x[i] - 0.25f * x[(i + n - 1) % n] + 0.01f * u(rng);
    FftRealForward(x.data(), n);
    FftRealForward(y.data(), n);

    AnalyzerSetup setup;
    setup.fftLength = n;
    setup.averagingType = 1;
    setup.channelMode = 3;
    AcqInfo acq;
    acq.sampleRate = 48000;
    acq.inFullScaleV = acq.in2FullScaleV = 1.0f;
    GenParams gen;
    gen.tfGenType = kGenPinkNoise;
    FrViewParams p;
    p.axisType = 2;
    p.smoothing = 3;
    p.freqLow = 20;
    p.freqHigh = 20000;
    p.magnRange = 100;
    CtfModel model(p, nullptr);
    for (auto _ : state) {
        model.ProcessBlock(setup, acq, gen, y.data(), x.data(), true);
        benchmark::DoNotOptimize(model.smoothedCoherence.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DualBlockSmoothing)->Arg(4096)->Arg(131072)->Unit(benchmark::kMicrosecond);

}  // namespace
