// The integrating level meter's window on the paced virtual loopback, in real
// time: Tools > Integrating SPL meter, Rec/Reset, and three seconds of blocks
// all processed without an overrun.
#include <gtest/gtest.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "meters/meters_register.h"
#include "meters/spl_history.h"
#include "meters/spl_meter_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_pump.h"

namespace {

struct PacedSplMeter : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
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

}  // namespace
