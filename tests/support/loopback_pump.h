// The virtual loopback in a GUI test: made the only device (output and input
// 0, no latency, plain wires), and one step of its pumped clock, which
// advances the clock and waits (bounded) until the open sides' workers have
// requeued all their buffers, letting the toolkit deliver events meanwhile.
// Header-only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/profile.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_step.h"

namespace testgui {

inline void UseLoopback(audio::LoopbackDriver& lb) {
    audio::WaveDeviceList::SetDrivers({&lb});
    audio::WaveSetOutDevice(0);
    audio::WaveSetInDevice(0);
    audio::LoopbackSettings ls;
    ls.latency = 0;
    lb.SetSettings(ls);
}

// The loopback reads its settings at every open from the [Loopback] section
// of `profile`'s file, as the program's loopback does from its settings
// file; Write replaces the file with that section holding `lines`.
class LoopbackKeys {
public:
    LoopbackKeys(audio::LoopbackDriver& lb, plat::Profile& profile) : profile_(profile) {
        lb.ReadSettingsOnOpen([&profile]() -> plat::Profile& { return profile; });
    }
    void Write(const std::string& lines) const {
        std::filesystem::create_directories(profile_.FilePath().parent_path());
        std::ofstream(profile_.FilePath(), std::ios::binary | std::ios::trunc) << "[Loopback]\n" << lines;
    }

private:
    plat::Profile& profile_;
};

inline void PumpLoopback(audio::LoopbackDriver& lb, std::int64_t frames) {
    testloop::StepRules rules;
    rules.idle = [] { Pump(); };
    rules.seconds = 5;
    testloop::LoopbackStep(lb, frames, rules);
    Pump();
}

}  // namespace testgui
