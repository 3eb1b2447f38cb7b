// FftRealForward in single- and double-precision mode beside FFTW's r2c
// transform (FFTW_MEASURE, float and double) on the same data, n = 1024 …
// 262,144. Every iteration first copies the input into the work array (the
// transforms are in place); the copy alone is measured too, and the closing
// table gives the ratio of our time to FFTW's with and without it (the best of
// the repetitions when --benchmark_repetitions is given).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dsp/fft.h"

namespace {

// The fixed seed makes each call with the same n return the same samples, so both libraries and
// the copy baseline work on identical data.
std::vector<float> Input(int n) {
  std::mt19937 gen(1234);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = dist(gen);
  return v;
}

// Shared body of the two benchmarks of our transform. The precision mode is set outside the timed
// loop, so its cost stays out of the result, and it is set back to 0 afterwards because it
// outlives this function.
void Ours(benchmark::State& state, bool doubleMode) {
  const int n = int(state.range(0));
  const std::vector<float> in = Input(n);
  std::vector<float> work(in.size());
  FftSetDoublePrecision(doubleMode ? 1 : 0, n);
  for (auto _ : state) {
    // The transform overwrites its input, so without a fresh copy each pass would transform the
    // previous result.
    std::copy(in.begin(), in.end(), work.begin());
    FftRealForward(work.data(), n);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  FftSetDoublePrecision(0, 0);
}

void OursFloat(benchmark::State& state) { Ours(state, false); }
void OursDouble(benchmark::State& state) { Ours(state, true); }

void FftwFloat(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<float> in = Input(n);
  // An in-place r2c transform yields n/2 + 1 complex values, hence two extra reals: n = 1024 gives
  // 513 complex values, or 1026 floats.
  float* work = fftwf_alloc_real(size_t(n) + 2);
  // Planning with FFTW_MEASURE runs trial transforms that overwrite the array, so the input may
  // only be copied in after this call.
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, work, reinterpret_cast<fftwf_complex*>(work), FFTW_MEASURE);
  for (auto _ : state) {
    std::copy(in.begin(), in.end(), work);
    fftwf_execute(plan);
    benchmark::DoNotOptimize(work);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(work);
}

void FftwDouble(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<float> in = Input(n);
  double* work = fftw_alloc_real(size_t(n) + 2);
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, work, reinterpret_cast<fftw_complex*>(work), FFTW_MEASURE);
  for (auto _ : state) {
    // This copy also widens float to double; Copy<double> times the same conversion.
    std::copy(in.begin(), in.end(), work);
    fftw_execute(plan);
    benchmark::DoNotOptimize(work);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(work);
}

template <class T>
void Copy(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<float> in = Input(n);
  std::vector<T> work(size_t(n) + 2);
  for (auto _ : state) {
    std::copy(in.begin(), in.end(), work.begin());
    benchmark::DoNotOptimize(work.data());
    // Makes the compiler treat the copied values as read, so it can't drop the copy.
    benchmark::ClobberMemory();
  }
}

// The table loop in main steps through the same sizes; change both together, or rows go missing.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int n = 1024; n <= 262144; n *= 2) b->Arg(n);
}

// The registered names are the keys main looks up, such as "Copy<float>/1024".
BENCHMARK(OursFloat)->Apply(Sizes);
BENCHMARK(FftwFloat)->Apply(Sizes);
BENCHMARK(OursDouble)->Apply(Sizes);
BENCHMARK(FftwDouble)->Apply(Sizes);
BENCHMARK(Copy<float>)->Apply(Sizes);
BENCHMARK(Copy<double>)->Apply(Sizes);

// Console output as usual, keeping each run's time per iteration.
class Collect : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
      {
        const double t = r.GetAdjustedRealTime();
        // emplace leaves an existing entry alone, so a repeated name reaches the min below.
        // Aggregate rows such as mean and median were skipped above.
        auto [it, fresh] = ns.emplace(r.benchmark_name(), t);
        if (!fresh) it->second = std::min(it->second, t);  // best of the repetitions
      }
  }
  std::map<std::string, double> ns;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nRatio of our time to FFTW's r2c (with the input copy / without it)\n");
  std::printf("%8s  %16s  %16s\n", "n", "float", "double");
  for (int n = 1024; n <= 262144; n *= 2) {
    std::string s = "/";
    s += std::to_string(n);
    auto get = [&](const char* name) {
      auto it = reporter.ns.find(name + s);
      // A benchmark excluded by a filter counts as 0: without FFTW times the row is skipped,
      // without copy times both ratios come out equal.
      return it == reporter.ns.end() ? 0.0 : it->second;
    };
    const double of = get("OursFloat"), ff = get("FftwFloat"), od = get("OursDouble"),
                 fd = get("FftwDouble"), cf = get("Copy<float>"), cd = get("Copy<double>");
    if (ff <= 0 || fd <= 0) continue;
    // With times of 30 for ours, 20 for FFTW and 5 for the copy, this prints 1.50 / 1.67.
    std::printf("%8d  %7.2f / %6.2f  %7.2f / %6.2f\n", n, of / ff, (of - cf) / (ff - cf), od / fd,
                (od - cd) / (fd - cd));
  }
  return 0;
}
