// The virtual loopback in a GUI test: made the only device (output and input
// 0, no latency, plain wires), and one step of its pumped clock, which
// advances the clock and waits (bounded) until the open sides' workers have
// requeued all their buffers, letting the toolkit deliver events meanwhile.
// Header-only.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "tests/support/gui_harness.h"

namespace testgui {

inline void UseLoopback(audio::LoopbackDriver& lb) {
    audio::WaveDeviceList::SetDrivers({&lb});
    audio::WaveSetOutDevice(0);
    audio::WaveSetInDevice(0);
    audio::LoopbackSettings ls;
    ls.latency = 0;
    lb.SetSettings(ls);
}

inline void PumpLoopback(audio::LoopbackDriver& lb, std::int64_t frames) {
    lb.Pump(frames);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((audio::WaveIsOutputOpen() && lb.QueuedHeaders(audio::WaveDir::Out) < audio::kWaveBuffers) ||
           (audio::WaveIsInputOpen() && lb.QueuedHeaders(audio::WaveDir::In) < audio::kWaveBuffers)) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the worker did not keep up";
        Pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Pump();
}

}  // namespace testgui
