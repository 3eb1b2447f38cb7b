// A test fixture over the virtual loopback device on a manual clock: output
// and input device 0, no latency, the right channel inverted (so the channels
// tell apart), message boxes recorded instead of shown. The toolkit is
// initialised for the test program without a display and its message delivery
// installed, so the callbacks' posted messages reach wx receivers (a test
// program using this links `platform`). Header-only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/init.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/messages.h"
#include "platform/ui.h"
#include "tests/support/loopback_step.h"

namespace testaudio {

struct WxEnvironment : ::testing::Environment {
    void SetUp() override {
        ASSERT_TRUE(wxInitialize());
        plat::InstallPostedMessageDelivery();
    }
    void TearDown() override { wxUninitialize(); }
};
inline const auto* const kWxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        audio::LoopbackSettings s;
        s.latency = 0;
        s.right.invert = true;
        lb.SetSettings(s);
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            boxes.push_back(text);
            return wxOK;
        });
    }
    void TearDown() override {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        plat::SetMessageBoxHook({});
        audio::WaveDeviceList::SetDrivers({});
    }
    // Advances the clock in steps of 1024 frames, letting the open sides'
    // workers requeue all their buffers after each, and delivers the posted
    // messages, also while waiting (a receiver may close a device that
    // stopped itself).
    void Run(std::int64_t frames) {
        while (frames > 0) {
            const std::int64_t n = std::min<std::int64_t>(frames, 1024);
            testloop::StepRules rules;
            rules.idle = [] { plat::DispatchPostedMessages(); };
            rules.seconds = 5;
            if (!testloop::LoopbackStep(lb, n, rules)) return;
            frames -= n;
        }
        plat::DispatchPostedMessages();
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    std::vector<std::string> boxes;
};

}  // namespace testaudio
