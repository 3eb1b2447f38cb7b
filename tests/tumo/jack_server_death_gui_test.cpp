// Tumo measuring through a JACK server of the test's own that dies in the
// middle of Record > Start (pink noise, FFT): the message that the device
// stopped comes within 5 s, the measurement has ended as Record > Stop ends
// it, Stop and File > Exit each return within 2 s, and Record > Start works
// again on another device. Real time.
#include <gtest/gtest.h>

#include "audio/wave_device.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "tests/support/jack_device.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_records.h"

using namespace tumo_id;

namespace {

constexpr int kMessageMs = 5000;
constexpr long long kStopMs = 2000;

struct TumoServerDeath : tumotest::TumoFrame {
    void SetUp() override {
        TumoFrame::SetUp();
        SORV_START_JACK_DEVICE(server);
        ASSERT_TRUE(Start());
        audio::WaveSetInDevice(server.in);
        audio::WaveSetOutDevice(server.out);
        TumoMeasureSetup& s = *TumoMeasureSetupGet();
        s.SampleRate = 48000;
        s.AvgType = 0;  // runs until stopped
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        TumoFrame::TearDown();
    }
    testjack::DeviceServer server;
};

TEST_F(TumoServerDeath, RecordStartStopsWithTheMessageAndStartsAgainOnTheLoopback) {
    ASSERT_EQ(TumoMeasureSetupGet()->SteppedSineMode, 0);
    Menu(CommandId(kRecordStart));
    ASSERT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    // The generator on the reference (right) input, the load input silent: a
    // short, which measures; the dummy back end alone records silence, which
    // ends the run at once.
    ASSERT_TRUE(server.LoopOutputsTo(1));
    testgui::Pump(2000);
    ASSERT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    testjack::KillAndExpectStoppedBox(server, kMessageMs);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_TRUE(Enabled(CommandId(kRecordStart)));
    EXPECT_LE(testjack::MsOf([&] { Menu(CommandId(kRecordStop)); }), kStopMs);

    audio::WaveSetInDevice(audio::WaveInGetNumDevs() - 1);  // the virtual loopback
    audio::WaveSetOutDevice(audio::WaveOutGetNumDevs() - 1);
    testgui::RecordedBoxes().clear();
    Menu(CommandId(kRecordStart));
    EXPECT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    testgui::Pump(500);
    EXPECT_TRUE(testgui::RecordedBoxes().empty()) << testgui::LastBox();
    Doc().Modify(false);  // no question about saving the measurement
    EXPECT_LE(testjack::MsOf([&] { Menu(wxID_EXIT); }), kStopMs);
}

}  // namespace
