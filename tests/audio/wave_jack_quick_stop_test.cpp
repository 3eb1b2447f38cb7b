// The wave device layer on a JACK server of the test's own, the server
// killed once the output has opened twice, while it is being opened and
// closed over and over (as a stepped measurement does at every step) and the
// input still runs: no open
// or close takes more than 2 s, the process goes on (the sound library's
// JACK host aborts when a stream's open meets its server's death, and when a
// dead server's stream is closed through it), the first open that fails
// names the device as stopped, the input then closes at once, and another
// device works. In CI a missing jackd is a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "jack_run.h"

using namespace audio;
using Clock = std::chrono::steady_clock;

namespace {

TEST(WaveJackQuickStop, OpeningAndClosingWhileTheServerDiesNeverBlocksOrAborts) {
    jackrun::Run run;
    jackrun::Start("sorv_qstop_", nullptr, run);
    if (HasFatalFailure() || IsSkipped()) return;
    WaveOutClose();

    // The server dies from another thread once the second open succeeded,
    // whatever the machine's speed, while the loop goes on opening and
    // closing (or when the loop gave up without two opens).
    std::atomic<bool> killed{false}, looping{true};
    std::atomic<int> opens{0};
    std::thread killer([&] {
        while (opens.load() < 2 && looping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        run.jack->Kill();
        killed.store(true);
    });
    int rc = 0;
    std::string refusal;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        const bool after = killed.load();
        auto step = Clock::now();
        rc = WaveOutOpen(2, 2, 48000, &counting::Fill, 0);
        EXPECT_LT(Clock::now() - step, std::chrono::seconds(2)) << "open " << opens.load();
        if (rc != 0) {
            refusal = WaveErrorText();
            if (after) break;
            continue;
        }
        ++opens;
        step = Clock::now();
        WaveOutClose();
        EXPECT_LT(Clock::now() - step, std::chrono::seconds(2)) << "close " << opens.load();
    }
    looping.store(false);
    killer.join();
    EXPECT_GT(opens.load(), 1) << "the output never opened before the server died";
    ASSERT_NE(rc, 0) << "opens still succeeded after the server died";
    EXPECT_EQ(refusal.find("memory"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("The sound device stopped: " + run.outName), std::string::npos) << refusal;

    const auto closing = Clock::now();
    WaveInClose();
    EXPECT_LT(Clock::now() - closing, std::chrono::seconds(2));
    EXPECT_FALSE(WaveIsInputOpen());
    EXPECT_FALSE(WaveIsOutputOpen());

    jackrun::ExpectTheLoopbackRecords();
}

}  // namespace
