// The measurement pages' finishing steps at their largest lengths: MLS
// 262,143, periodic noise 262,144 (single and dual channel with the low-pass),
// sweep 2L = 524,288.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/generator.h"
#include "shell/pir_measure_calc.h"

namespace {

// The fixed seed gives the same samples on each run, so timings can be compared. Callers use a
// different seed per channel to make the two inputs unrelated.
std::vector<float> Noise(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> dist(0.0f, 0.1f);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = dist(gen);
  return v;
}

void MlsFinish(benchmark::State& state) {
  const int l = 262143;
  // Inputs and buffers are made before the timed loop, so neither noise generation nor allocation
  // counts in the result.
  const std::vector<float> y = Noise(l, 1), other = Noise(l, 2);
  // scratch holds one float more than the sequence: 262,143 + 1 = 262,144 = 2^18.
  std::vector<float> result(l), second(l), scratch(l + 1);
  for (auto _ : state) {
    PirMlsFinish({y.data(), other.data(), l, 2, false, false, 0.5f}, result.data(), second.data(), scratch.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(MlsFinish)->Unit(benchmark::kMillisecond);

void NoiseFinish(benchmark::State& state) {
  const int n = 262144;
  // Argument 0 runs single channel and 1 dual channel; the flag fills two fields of the input.
  const bool dual = state.range(0) != 0;
  const std::vector<float> y = Noise(n, 3), other = Noise(n, 4);
  std::vector<float> result(n), x(n), yy(n);
  for (auto _ : state) {
    PirNoiseFinish({y.data(), other.data(), n, 2, dual, dual, false, 48000, 0.5f}, result.data(), x.data(), yy.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(NoiseFinish)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SweepFinish(benchmark::State& state) {
  // Both channels and all three outputs have the full 2L samples.
  const int m = 524288;
  const std::vector<float> y = Noise(m, 5), other = Noise(m, 6);
  std::vector<float> result(m), x(m), yy(m);
  for (auto _ : state) {
    PirSweepFinish({y.data(), other.data(), m, 2, false, false, false, 48000, 0.5f}, false, result.data(), x.data(),
                   yy.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(SweepFinish)->Unit(benchmark::kMillisecond);

}  // namespace
