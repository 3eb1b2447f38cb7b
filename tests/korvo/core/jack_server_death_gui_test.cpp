// Korvo measuring through a JACK server of the test's own that dies in the
// middle of Record > Run: the message that the device stopped comes within
// 5 s, the run has ended keeping the steps measured, Stop and File > Exit
// each return within 2 s, and Record > Run works again on another device.
// Real time.
#include <gtest/gtest.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_records.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/korvo/core/korvo_frame_fixture.h"
#include "tests/support/jack_device.h"

using namespace korvo_id;

namespace {

constexpr int kRunWaitMs = 60000;
constexpr int kMessageMs = 5000;
constexpr long long kStopMs = 2000;

struct KorvoServerDeath : korvotest::KorvoFrame {
    void SetUp() override {
        KorvoFrame::SetUp();
        SORV_START_JACK_DEVICE(server);
        ASSERT_TRUE(Start());
        audio::WaveSetInDevice(server.in);
        audio::WaveSetOutDevice(server.out);
        KorvoRunSetup& run = *KorvoRunSetupGet();
        run.SampleRate = 48000;
        run.KorvoStartFr = 100;
        run.KorvoStopFr = 10000;
        run.KorvoIntgTime = 0.1f;
        run.KorvoIntraPause = 0.0f;
        frame->FillRunBar();
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        KorvoFrame::TearDown();
    }
    testjack::DeviceServer server;
};

TEST_F(KorvoServerDeath, RecordRunStopsWithTheMessageKeepingItsStepsAndRunsAgainOnTheLoopback) {
    Menu(CommandId(kRecordRun));
    ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
    ASSERT_TRUE(testgui::PumpUntil([&] { return Doc().model.current.count >= 2 || !KorvoIsMeasuring(); }, kRunWaitMs));
    ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
    const int points = Doc().model.current.count;
    // Stopped in a step, or refused at the next step's open: the device is named either way.
    testjack::KillAndExpectStoppedBox(server, kMessageMs);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_GE(Doc().model.current.count, points) << "the steps measured were lost";
    EXPECT_LE(testjack::MsOf([&] { Menu(CommandId(kRecordStop)); }), kStopMs);

    audio::WaveSetInDevice(audio::WaveInGetNumDevs() - 1);  // the virtual loopback
    audio::WaveSetOutDevice(audio::WaveOutGetNumDevs() - 1);
    testgui::RecordedBoxes().clear();
    Menu(CommandId(kRecordRun));
    EXPECT_EQ(KorvoIsMeasuring(), 1) << LastBox();
    EXPECT_TRUE(testgui::PumpUntil([&] { return Doc().model.current.count >= 1; }, kRunWaitMs)) << LastBox();
    EXPECT_LE(testjack::MsOf([&] { Menu(wxID_EXIT); }), kStopMs);
}

}  // namespace
