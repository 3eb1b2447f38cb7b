// The meters' stream on a virtual loopback, for the meters' headless tests:
// the bridge's buffers, the messages the bridge posts collected on the
// driver's threads and handed to the test's thread, and a pump that runs the
// manual clock. Header-only.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "meters/meter_stream.h"
#include "platform/message_box.h"
#include "tests/support/loopback_step.h"

namespace testmeters {

inline constexpr plat::WindowHandle kMeterWindow = 4711;

// Messages the bridge posted to the meter's window, in order.
struct PostedMessages {
    std::mutex mutex;
    std::deque<unsigned> queue;
    std::atomic<int> overruns{0};

    static PostedMessages& Instance() {
        static PostedMessages m;
        return m;
    }
    static void Post(plat::WindowHandle w, unsigned msg) {
        if (w != kMeterWindow) return;
        auto& m = Instance();
        if (msg == UM_INPUT_OVERRUN) ++m.overruns;
        std::lock_guard lock(m.mutex);
        m.queue.push_back(msg);
    }
    bool Take(unsigned& msg) {
        std::lock_guard lock(mutex);
        if (queue.empty()) return false;
        msg = queue.front();
        queue.pop_front();
        return true;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        queue.clear();
        overruns = 0;
    }
};

class MeterLoopbackTest : public ::testing::Test {
protected:
    explicit MeterLoopbackTest(audio::LoopbackDriver::Clock clock = audio::LoopbackDriver::Clock::Manual)
        : lb(clock) {}
    void SetUp() override {
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        audio::LoopbackSettings s;
        s.latency = 0;
        lb.SetSettings(s);
        ASSERT_TRUE(AudioBridgeSetBuffers(left.data(), right.data(), signal.data()));
        PostedMessages::Instance().Clear();
        AudioSetPostProc(&PostedMessages::Post);
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            boxes.push_back(text);
            return plat::kBoxOk;
        });
    }
    void TearDown() override {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        AudioSetPostProc(nullptr);
        plat::SetMessageBoxHook({});
        audio::WaveDeviceList::SetDrivers({});
    }
    // Hands every collected message to `handle` on this thread.
    void Deliver() {
        unsigned msg;
        while (PostedMessages::Instance().Take(msg))
            if (handle) handle(msg);
    }
    // Runs the manual clock for `frames`, delivering the messages as they come
    // (or leaving them queued when deliver is false).
    void Run(std::int64_t frames, bool deliver = true) {
        testloop::StepRules rules;
        if (deliver) rules.idle = [this] { Deliver(); };
        while (frames > 0) {
            const std::int64_t n = std::min<std::int64_t>(frames, 1024);
            if (!testloop::LoopbackStep(lb, n, rules)) return;
            if (deliver) Deliver();  // the workers may have been done before the step waited
            frames -= n;
        }
    }

    // A band meter's engine handles every block message; blocks counts the
    // processed blocks, repaints those after which the graph repaints.
    template <class Engine, class Record>
    void BandMeter(Engine& e, MeterStream& s, const MeterInput& in, Record& r) {
        handle = [this, engine = &e, stream = &s, input = &in, record = &r](unsigned msg) {
            if (msg != UM_INPUT_BLOCK_READY) return;
            bool repaint = false;
            if (engine->OnBlockMessage(*stream, *input, AudioPeakLeft(), AudioPeakRight(), *record, &repaint))
                ++blocks;
            if (repaint) ++repaints;
        };
    }

    audio::LoopbackDriver lb;
    int blocks = 0, repaints = 0;
    std::vector<float> left = std::vector<float>(524288), right = std::vector<float>(524288);
    std::vector<float> signal = std::vector<float>(524288);
    std::vector<std::string> boxes;
    std::function<void(unsigned)> handle;
};

}  // namespace testmeters
