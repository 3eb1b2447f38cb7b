// The wave device layer playing and recording through PortAudio on a JACK
// server of the test's own (dummy back end), and the server killed: the
// layer says the device stopped within seconds, both sides close at once
// without the process aborting, an open on the dead server names the device
// instead of a lack of memory, and another device then works. In CI a
// missing jackd is a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "jack_run.h"

using namespace audio;
using Clock = std::chrono::steady_clock;

namespace {

std::atomic<int> gNotices{0};
void OnStopped(bool) { gNotices.fetch_add(1); }
TEST(WaveJackStop, AServerKilledMidRunIsReportedAndItsStreamsCloseAtOnce) {
    jackrun::Run run;
    jackrun::Start("sorv_stop_", &OnStopped, run);
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string& inName = run.inName;
    const std::string& outName = run.outName;

    run.jack->Kill();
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
    jackrun::ExpectTheLoopbackRecords();
    WaveSetStoppedProc(nullptr);
}

}  // namespace
