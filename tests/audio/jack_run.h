// A run of the wave device layer through PortAudio on a JACK server of the
// test's own (dummy back end): the server started, PortAudio pointed at it,
// both sides opened on its devices and delivering. PortAudio reads the
// server once, when it starts, so each test program holds one such run.
// Header-only; the test links libjack and PortAudio.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "audio/driver_loopback.h"
#include "audio/driver_portaudio.h"
#include "audio/wave_device.h"
#include "counting_callbacks.h"
#include "tests/support/private_jack.h"

namespace jackrun {

inline int FindJackDevice(audio::WaveDir dir) {
    constexpr const char* kJackPrefix = "JACK Audio Connection Kit: ";
    const int n = audio::WaveDeviceList::Count(dir);
    for (int i = 0; i < n; ++i)
        if (audio::WaveDeviceList::Name(dir, i).rfind(kJackPrefix, 0) == 0) return i;
    return -1;
}

struct Run {
    std::unique_ptr<testjack::PrivateJack> jack;
    std::string inName, outName;
};

// Starts the server named <prefix><pid> and a two-channel 48 kHz run on it
// (the consumer counts in counting::consumed; stops go to `stopped`). Fatal
// failures end the calling test; in CI a missing jackd is one.
inline void Start(const std::string& prefix, audio::WaveStoppedProc stopped, Run& run) {
    using namespace audio;
    const std::string jackd = testjack::FindJackd();
    if (jackd.empty()) {
        if (testjack::InCi()) FAIL() << "jackd is not installed";
        GTEST_SKIP() << "jackd is not installed";
    }
    const std::string server = prefix + std::to_string(getpid());
    run.jack = std::make_unique<testjack::PrivateJack>(jackd, server);
    jack_client_t* probe = run.jack->Connect(20000);
    ASSERT_NE(probe, nullptr) << "jackd " << server << " did not start";
    jack_client_close(probe);
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    WaveDeviceList::SetDrivers({&PortAudioDriver::Instance(), &LoopbackDriver::Instance()});
    const int out = FindJackDevice(WaveDir::Out), in = FindJackDevice(WaveDir::In);
    ASSERT_GE(out, 0) << "PortAudio lists no JACK output device";
    ASSERT_GE(in, 0) << "PortAudio lists no JACK input device";
    run.inName = WaveDeviceList::Name(WaveDir::In, in);
    run.outName = WaveDeviceList::Name(WaveDir::Out, out);
    WaveSetOutDevice(out);
    WaveSetInDevice(in);
    WaveSetStoppedProc(stopped);

    ASSERT_EQ(WaveInOpen(2, 2, 48000, &counting::Consume, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveOutOpen(2, 2, 48000, &counting::Fill, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveOutStart(), 0) << WaveErrorText();
    ASSERT_EQ(WaveInStart(), 1) << WaveErrorText();
    ASSERT_TRUE(counting::WaitFor([] { return counting::consumed.load() >= 4; }, 30000))
        << "the server never delivered";
}

// Another device works after the server died: the loopback's input records.
inline void ExpectTheLoopbackRecords() {
    using namespace audio;
    const int loopback = WaveDeviceList::Count(WaveDir::In) - 1;
    ASSERT_EQ(WaveDeviceList::Name(WaveDir::In, loopback), LoopbackDriver::kDeviceName);
    WaveSetInDevice(loopback);
    const int before = counting::consumed.load();
    ASSERT_EQ(WaveInOpen(2, 2, 48000, &counting::Consume, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveInStart(), 1) << WaveErrorText();
    EXPECT_TRUE(counting::WaitFor([&] { return counting::consumed.load() >= before + 2; }, 20000));
    WaveInClose();
}

}  // namespace jackrun
