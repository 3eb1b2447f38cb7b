// One step of the virtual loopback's pumped clock, for tests: the clock
// advances by `frames`, then the step waits (bounded) until every live side's
// worker has requeued all its buffers, calling `idle` while it waits (to
// deliver posted messages or toolkit events). A side is live while it is
// open unless the rules say otherwise. Returns false, with a test failure,
// when the workers did not keep up. Header-only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"

namespace testloop {

struct StepRules {
    std::function<bool()> outLive = [] { return audio::WaveIsOutputOpen() != 0; };
    std::function<bool()> inLive = [] { return audio::WaveIsInputOpen() != 0; };
    std::function<void()> idle;
    int seconds = 10;
};

inline bool LoopbackStep(audio::LoopbackDriver& lb, std::int64_t frames, const StepRules& rules = {}) {
    lb.Pump(frames);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(rules.seconds);
    while ((rules.outLive() && lb.QueuedHeaders(audio::WaveDir::Out) < audio::kWaveBuffers) ||
           (rules.inLive() && lb.QueuedHeaders(audio::WaveDir::In) < audio::kWaveBuffers)) {
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "the loopback's workers did not keep up";
            return false;
        }
        if (rules.idle) rules.idle();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Pumps the loopback in steps of 4096 frames while a device is open, calling
// `pump` (the toolkit's events) while the workers catch up and after each
// step, until done() or `limit` frames have passed.
inline void RunUntil(audio::LoopbackDriver& lb, const std::function<bool()>& done, const std::function<void()>& pump,
                     std::int64_t limit = 4000000) {
    StepRules rules;
    rules.idle = pump;
    for (std::int64_t t = 0; t < limit && !done(); t += 4096) {
        if (audio::WaveIsInputOpen() || audio::WaveIsOutputOpen()) {
            if (!LoopbackStep(lb, 4096, rules)) return;
        }
        pump();
    }
}

}  // namespace testloop
