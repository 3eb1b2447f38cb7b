// Sorv measuring through a JACK server of the test's own that dies in the
// middle: the spectrum analyser (Recorder > Run) and Tools > Integrating SPL
// meter, each started from the menus. The message that the device stopped
// comes within 5 s, the run has ended as Stop ends it and kept what it had,
// Stop and File > Exit each return within 2 s, and the program can measure
// again on another device. Real time.
#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "meters/ui/meters_register.h"
#include "meters/spl_history.h"
#include "meters/ui/spl_meter_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/frame_modes.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/frame_commands.h"
#include "tests/support/jack_device.h"

namespace {

// Generous bounds where the issue allows: the machine may be loaded.
constexpr int kRunWaitMs = 60000;
constexpr int kMessageMs = 5000;
constexpr long long kStopMs = 2000;

struct ServerDeath : FrameFixture {
    void SetUp() override {
        // A server that died before, in a case run earlier in this process,
        // leaves none for this case here: it runs in a process of its own.
        if (testjack::DeviceServer::DiedInThisProcess()) {
            ranAlone = true;
            testjack::ExpectPassesInAProcessOfItsOwn();
            return;
        }
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        SorvGenParamsAttachBuffer();
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        SorvSplMeterParamsGet()->sampleRate = 48000;  // the server's rate
        SORV_START_JACK_DEVICE(server);
        FrameFixture::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        for (AnalyzerSetup* s : {SorvSpectrumSetupGet(), SorvTfSetupGet()}) s->sampleRate = 48000;
    }
    void TearDown() override {
        if (ranAlone) return;
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (frame) FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SplHistoryFree();
        audio::WaveDeviceList::SetDrivers({});
    }
    void Command(int command) { testgui::SendMenu(frame, CommandId(command)); }
    // File > Exit closes the frame at once.
    void ExitWithinTwoSeconds() {
        EXPECT_LE(testjack::MsOf([&] { testgui::SendMenu(frame, wxID_EXIT); }), kStopMs);
    }
    testjack::DeviceServer server;
    bool ranAlone = false;  // the case ran in a process of its own
};

TEST_F(ServerDeath, TheAnalyserStopsWithTheMessageAndMeasuresAgainOnTheLoopback) {
    if (ranAlone) return;
    Command(kModeSpectrum);
    Command(sorv_id::kRecorderRun);
    ASSERT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    testgui::Pump(2000);
    ASSERT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    testjack::KillAndExpectStoppedBox(server, kMessageMs);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_TRUE(ItemEnabled(sorv_id::kRecorderRun));
    EXPECT_LE(testjack::MsOf([&] { Command(sorv_id::kRecorderStop); }), kStopMs);

    // Another device: the virtual loopback measures.
    const int loopback = audio::WaveInGetNumDevs() - 1;
    audio::WaveSetInDevice(loopback);
    audio::WaveSetOutDevice(audio::WaveOutGetNumDevs() - 1);
    testgui::RecordedBoxes().clear();
    Command(sorv_id::kRecorderRun);
    EXPECT_TRUE(audio::WaveIsInputOpen()) << testgui::LastBox();
    testgui::Pump(500);
    EXPECT_TRUE(testgui::RecordedBoxes().empty()) << testgui::LastBox();
    ExitWithinTwoSeconds();
    EXPECT_FALSE(audio::WaveIsInputOpen());
}

TEST_F(ServerDeath, TheIntegratingMeterStopsWithTheMessageKeepingItsSeconds) {
    if (ranAlone) return;
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& dlg) {
        auto* d = dynamic_cast<CDlgSPL*>(&dlg);
        ran = d != nullptr;
        if (d) {
            // A loaded machine may make the server overrun, which stops the
            // meter with its own message: started again then.
            bool running = false;
            for (int attempt = 0; attempt < 5 && !running; ++attempt) {
                testgui::RecordedBoxes().clear();
                testgui::Press(*d, CDlgSPL::kRecReset);
                testgui::PumpUntil([&] { return d->engine.elapsed >= 1.0 || !d->Running(); }, kRunWaitMs);
                running = d->Running();
            }
            EXPECT_TRUE(running) << testgui::LastBox();
            const std::size_t seconds = theSplHistory->secondCount;
            EXPECT_GE(seconds, 1u);
            if (running) testjack::KillAndExpectStoppedBox(server, kMessageMs);
            EXPECT_FALSE(d->Running());
            EXPECT_FALSE(audio::WaveIsInputOpen());
            EXPECT_GE(theSplHistory->secondCount, seconds) << "the seconds measured were lost";
            EXPECT_LE(testjack::MsOf([&] { testgui::Press(*d, CDlgSPL::kStop); }), kStopMs);
        }
        if (dlg.IsModal()) dlg.EndModal(wxID_CANCEL);
    });
    Command(sorv_id::kSplMeter);
    ASSERT_TRUE(ran);
    ExitWithinTwoSeconds();
}

}  // namespace
