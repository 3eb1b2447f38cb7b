// The wave device layer playing and recording through PortAudio on a JACK
// server of the test's own (dummy back end), and the server killed: the
// layer says the device stopped within seconds, both sides close at once
// without the process aborting, an open on the dead server names the device
// instead of a lack of memory, and another device then works. In CI a
// missing jackd is a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "audio/driver_loopback.h"
#include "audio/driver_portaudio.h"
#include "audio/wave_device.h"
#include "counting_callbacks.h"
#include "tests/support/private_jack.h"

using namespace audio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kJackPrefix = "JACK Audio Connection Kit: ";

int FindJackDevice(WaveDir dir) {
    const int n = WaveDeviceList::Count(dir);
    for (int i = 0; i < n; ++i)
        if (WaveDeviceList::Name(dir, i).rfind(kJackPrefix, 0) == 0) return i;
    return -1;
}

std::atomic<int> gNotices{0};
void OnStopped(bool) { gNotices.fetch_add(1); }
TEST(WaveJackStop, AServerKilledMidRunIsReportedAndItsStreamsCloseAtOnce) {
    const std::string jackd = testjack::FindJackd();
    if (jackd.empty()) {
        if (testjack::InCi()) FAIL() << "jackd is not installed";
        GTEST_SKIP() << "jackd is not installed";
    }
    const std::string server = "sorv_stop_" + std::to_string(getpid());
    testjack::PrivateJack jack(jackd, server);
    jack_client_t* probe = jack.Connect(20000);
    ASSERT_NE(probe, nullptr) << "jackd " << server << " did not start";
    jack_client_close(probe);
    // PortAudio's JACK host finds this server (read when PortAudio starts).
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    WaveDeviceList::SetDrivers({&PortAudioDriver::Instance(), &LoopbackDriver::Instance()});
    const int out = FindJackDevice(WaveDir::Out), in = FindJackDevice(WaveDir::In);
    ASSERT_GE(out, 0) << "PortAudio lists no JACK output device";
    ASSERT_GE(in, 0) << "PortAudio lists no JACK input device";
    const std::string inName = WaveDeviceList::Name(WaveDir::In, in);
    const std::string outName = WaveDeviceList::Name(WaveDir::Out, out);
    WaveSetOutDevice(out);
    WaveSetInDevice(in);
    WaveSetStoppedProc(&OnStopped);

    ASSERT_EQ(WaveInOpen(2, 2, 48000, &counting::Consume, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveOutOpen(2, 2, 48000, &counting::Fill, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveOutStart(), 0) << WaveErrorText();
    ASSERT_EQ(WaveInStart(), 1) << WaveErrorText();
    ASSERT_TRUE(counting::WaitFor([] { return counting::consumed.load() >= 4; }, 30000)) << "the server never delivered";

    jack.Kill();
    const auto killedAt = Clock::now();
    ASSERT_TRUE(counting::WaitFor([] { return gNotices.load() >= 1; }, 5000)) << "no notice within 5 s";
    const std::string text = WaveStoppedText();
    EXPECT_TRUE(text == "The sound device stopped: " + inName || text == "The sound device stopped: " + outName)
        << text;
    EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(5));

    // Stop as the windows do: both sides, each at once.
    for (auto close : {&WaveInClose, &WaveOutClose}) {
        const auto closing = Clock::now();
        close();
        EXPECT_LT(Clock::now() - closing, std::chrono::seconds(2));
    }
    EXPECT_FALSE(WaveIsInputOpen());
    EXPECT_FALSE(WaveIsOutputOpen());

    // Opening the dead server again: the device named, no lack of memory.
    const auto opening = Clock::now();
    EXPECT_NE(WaveOutOpen(2, 2, 48000, &counting::Fill, 0), 0);
    const std::string openText = WaveErrorText();
    EXPECT_LT(Clock::now() - opening, std::chrono::seconds(2));
    EXPECT_EQ(openText.find("memory"), std::string::npos) << openText;
    EXPECT_EQ(openText.rfind("waveOut", 0), 0u) << openText;
    EXPECT_NE(openText.find("The sound device stopped: " + outName), std::string::npos) << openText;
    WaveOutClose();

    // Another device works.
    const int loopback = WaveDeviceList::Count(WaveDir::In) - 1;
    ASSERT_EQ(WaveDeviceList::Name(WaveDir::In, loopback), LoopbackDriver::kDeviceName);
    WaveSetInDevice(loopback);
    const int before = counting::consumed.load();
    ASSERT_EQ(WaveInOpen(2, 2, 48000, &counting::Consume, 0), 0) << WaveErrorText();
    ASSERT_EQ(WaveInStart(), 1) << WaveErrorText();
    EXPECT_TRUE(counting::WaitFor([&] { return counting::consumed.load() >= before + 2; }, 20000));
    WaveInClose();
    WaveSetStoppedProc(nullptr);
}

}  // namespace
