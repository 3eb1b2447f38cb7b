// One FFT-mode frame of Tumo's impedance estimator at its longest length
// (131,072 points): the calibration of the right spectrum, the cross and power
// averages, |Z| and phase per bin, and the projection onto the curve's grid.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tumo/tumo_fft.h"
#include "tumo/tumo_impedance.h"

namespace {

void EstimatorFrame(benchmark::State& state) {
    const int n = int(state.range(0)), rate = 48000;
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> left(n), right(n), spectrum(n, 1.0f);
    for (int i = 0; i < n; ++i) {
        right[i] = u(gen);
        left[i] = 0.07f * right[i] + 0.001f * u(gen);
    }
    TumoRealFftForward(left.data(), n);
    TumoRealFftForward(right.data(), n);
    const TumoCalibration cal{spectrum.data(), 1.0f, rate, n};
    TumoImpedanceEstimator estimator;
    TumoCurve curve;
    const TumoImpedanceEstimator::Frame frame{left.data(), right.data(), n, rate, 1, 100.0f, 1, 20.0f, 20000.0f};
    for (auto _ : state) {
        estimator.Process(frame, cal, curve);
        benchmark::DoNotOptimize(curve.magnitude[100]);
    }
}
BENCHMARK(EstimatorFrame)->Arg(32768)->Arg(131072)->Unit(benchmark::kMillisecond);

}  // namespace
