// One block of the spectrum analyser, as the real-time loop and the view do
// it, without a display: the copy and peaks of both channels, the window,
// the two transforms, the model's averaging, levels and read-outs, and the
// drawing preparation of the curve (the bins mapped to an 800-pixel plot on
// the default logarithmic axis and reduced to their columns). A 1 kHz sine
// with some noise in both channels; arguments: sample rate, FFT length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "analyzer/vam_curve.h"
#include "analyzer/vam_model.h"
#include "dsp/fft.h"
#include "dsp/window.h"

namespace {

void AnalyserBlock(benchmark::State& state) {
    const int rate = int(state.range(0)), n = int(state.range(1));
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 1e-4f);
    std::vector<float> inLeft(n), inRight(n), left(n), right(n), window(n);
    for (int i = 0; i < n; ++i) {
        inLeft[i] = float(0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * i / rate)) + noise(rng);
        inRight[i] = -inLeft[i];
    }
    const int windowType = 1;
    WinMake(windowType, window.data(), n);

    AnalyzerSetup setup;
    setup.fftLength = n;
    setup.sampleRate = rate;
    setup.windowType = windowType;
    AcqInfo acq;
    acq.sampleRate = rate;
    acq.inFullScaleV = acq.in2FullScaleV = 1.0f;
    acq.extLeftGain = acq.extRightGain = 1.0f;
    GenParams gen;
    gen.spectrumGenType = kGenSine;
    VamModel model(VamViewParams{}, nullptr);
    VamCurvePoints curve;
    // The plot of a 900 × 650 window: 800 × 450 pixels.
    PixelMapping map;
    map.left = 40;
    map.bottom = 500;

    for (auto _ : state) {
        std::memcpy(left.data(), inLeft.data(), sizeof(float) * n);
        std::memcpy(right.data(), inRight.data(), sizeof(float) * n);
        float peak = 0;
        for (int i = 0; i < n; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        benchmark::DoNotOptimize(peak);
        for (int i = 0; i < n; ++i) {
            left[i] *= window[i];
            right[i] *= window[i];
        }
        FftRealForward(left.data(), n);
        FftRealForward(right.data(), n);
        model.ProcessBlock(setup, acq, gen, left.data(), right.data(), true);
        model.UpdateDivisions();
        model.AutoFitTop();
        const double x0 = std::log10(double(model.params.freqLow)), x1 = std::log10(double(model.params.freqHigh));
        map.x0 = x0;
        map.sx = 800.0 / (x1 - x0);
        map.y0 = model.levelBottom;
        map.sy = -450.0 / model.params.levelRange;
        const auto& points = curve.Build(model, map, true, model.levels.data(), n, float(rate), nullptr);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(AnalyserBlock)
    ->ArgNames({"rate", "fft"})
    ->ArgsProduct({{48000, 192000}, {4096, 32768, 131072}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
