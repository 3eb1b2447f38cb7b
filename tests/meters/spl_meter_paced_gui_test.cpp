// The meters' windows on the paced virtual loopback, in real time: Tools >
// Integrating SPL meter and Tools > Octave SPL and Noise Rating, each started
// from its window, and three seconds of blocks of one measured channel all
// processed without an overrun.
#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "meters/meters_register.h"
#include "meters/octave_spl_dlg_ui.h"
#include "meters/spl_history.h"
#include "meters/spl_meter_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_pump.h"

namespace {

struct PacedMeter : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        *SorvOctSplParamsGet() = OctSplParams{};
        FrameFixture::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        lb.InjectSine(0, 1000, 0.5);
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SplHistoryFree();
        audio::WaveDeviceList::SetDrivers({});
    }
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Paced};
};
using PacedSplMeter = PacedMeter;
using PacedOctaveMeter = PacedMeter;

TEST_F(PacedSplMeter, ThreeSecondsFromTheMenuWithoutAnOverrun) {
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& dlg) {
        auto* d = dynamic_cast<CDlgSPL*>(&dlg);
        ran = d != nullptr;
        if (d) {
            testgui::RecordedBoxes().clear();
            testgui::Press(*d, CDlgSPL::kRecReset);
            // Bounded for a loaded machine; the meter's own clock says when 3 s are in.
            EXPECT_TRUE(testgui::PumpUntil([&] { return d->engine.elapsed >= 3.0 || !d->Running(); }, 30000));
            EXPECT_TRUE(d->Running()) << "the run stopped";
            testgui::Press(*d, CDlgSPL::kStop);
            EXPECT_TRUE(testgui::RecordedBoxes().empty());
            // Every block processed: no ring dropped one.
            EXPECT_EQ(d->stream.left.Drops() + d->stream.right.Drops(), 0);
            EXPECT_GE(theSplHistory->secondCount, 3u);
        }
        if (dlg.IsModal()) dlg.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSplMeter));
    frame->GetEventHandler()->ProcessEvent(e);
    ASSERT_TRUE(ran);
}

TEST_F(PacedOctaveMeter, ThreeSecondsFromTheMenuWithoutAnOverrun) {
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& dlg) {
        auto* d = dynamic_cast<COctaveSplDlg*>(&dlg);
        ran = d != nullptr;
        if (d) {
            testgui::RecordedBoxes().clear();
            testgui::Press(*d, COctaveSplDlg::kStart);
            // Bounded for a loaded machine; the meter's own block count says when 3 s are in.
            EXPECT_TRUE(testgui::PumpUntil([&] { return d->engine.blockCounter >= 30 || !d->Running(); }, 30000));
            EXPECT_TRUE(d->Running()) << "the run stopped";
            testgui::Press(*d, COctaveSplDlg::kStop);
            EXPECT_TRUE(testgui::RecordedBoxes().empty());
            EXPECT_EQ(d->stream.left.Drops() + d->stream.right.Drops(), 0);
            EXPECT_NEAR(d->record.bandLevels[5], 130.97, 0.5);
        }
        if (dlg.IsModal()) dlg.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kOctaveSpl));
    frame->GetEventHandler()->ProcessEvent(e);
    ASSERT_TRUE(ran);
}

}  // namespace
