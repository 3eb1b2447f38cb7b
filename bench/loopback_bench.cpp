// The virtual loopback's cost per block of 4096 stereo frames on a manual
// clock, the left channel through a simulated load (a resistor, an inductive
// load, a driver and the same driver mass-loaded, whose ring-down makes the
// longest filter) at 48 and 96 kHz; and the design of a load's filter when a
// stream opens.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "audio/driver_loopback.h"
#include "audio/loopback_network.h"
#include "tests/support/loopback_streams.h"

namespace {

const char* const kLoads[] = {"R 8", "RL 6 0.001", "TS 6 50 4 0.5 0.0003", "TS 6 36.2728 5.51378 0.689222 0.0003"};

LoopbackNetwork Load(int index) {
    LoopbackNetwork net;
    std::string error;
    LoopbackParseNetwork(kLoads[index], net, error);
    return net;
}

void LoopbackBlock(benchmark::State& state) {
    const int rate = int(state.range(1)), frames = 4096;
    audio::LoopbackDriver lb(audio::LoopbackDriver::Clock::Manual);
    audio::LoopbackSettings s;
    s.left.hasNetwork = true;
    s.left.network = Load(int(state.range(0)));
    lb.SetSettings(s);
    testloop::LoopbackStreams<float> io(lb, rate, 5, frames);
    std::fill(io.out.begin(), io.out.end(), 0.25f);
    for (auto _ : state) {
        io.Play();
        benchmark::DoNotOptimize(io.in[100]);
    }
    state.SetLabel(kLoads[state.range(0)]);
}
BENCHMARK(LoopbackBlock)->ArgsProduct({{0, 1, 2, 3}, {48000, 96000}})->Unit(benchmark::kMicrosecond);

void DividerDesign(benchmark::State& state) {
    const LoopbackNetwork net = Load(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LoopbackDividerFir(net, 100, int(state.range(1))).taps.size());
    state.SetLabel(kLoads[state.range(0)]);
}
BENCHMARK(DividerDesign)->ArgsProduct({{1, 3}, {48000, 96000}})->Unit(benchmark::kMillisecond);

}  // namespace
