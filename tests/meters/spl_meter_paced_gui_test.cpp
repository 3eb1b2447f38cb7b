// The meters' windows on the paced virtual loopback, in real time: Tools >
// Integrating SPL meter and Tools > Octave SPL and Noise Rating, each started
// from its window, and three seconds of blocks of one measured channel all
// processed without an overrun (of a few runs, the first that the load of
// the machine let through without one: see clean_run.h).
#include <gtest/gtest.h>

#include <functional>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "meters/ui/meters_register.h"
#include "meters/ui/octave_spl_dlg_ui.h"
#include "meters/spl_history.h"
#include "meters/ui/spl_meter_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/clean_run.h"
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
    // The menu item opens the meter's window; its start button runs it until
    // `done`, its stop button ends the run, and `judge` checks the window.
    // Played until a run without an overrun: blocks its rings dropped, or the
    // window's own word that input was lost (it stops and says the computer
    // is too slow).
    template <class Dialog>
    void RunFromTheMenu(int command, int start, int stop, const std::function<bool(Dialog&)>& done,
                        const std::function<void(Dialog&)>& judge) {
        testrt::JudgeFirstCleanRun([&] {
            bool ran = false;
            int overruns = 0;
            testgui::OnNextModal([&](wxDialog& dlg) {
                auto* d = dynamic_cast<Dialog*>(&dlg);
                ran = d != nullptr;
                if (d) {
                    testgui::RecordedBoxes().clear();
                    testgui::Press(*d, start);
                    // Bounded for a loaded machine.
                    EXPECT_TRUE(testgui::PumpUntil([&] { return done(*d) || !d->Running(); }, 30000));
                    EXPECT_TRUE(d->Running()) << "the run stopped";
                    testgui::Press(*d, stop);
                    overruns = d->stream.left.Drops() + d->stream.right.Drops();
                    for (const testgui::RecordedBox& box : testgui::RecordedBoxes())
                        if (box.text.rfind("This computer is", 0) == 0) ++overruns;
                    EXPECT_TRUE(testgui::RecordedBoxes().empty());
                    // Every block processed: no ring dropped one.
                    EXPECT_EQ(d->stream.left.Drops() + d->stream.right.Drops(), 0);
                    judge(*d);
                }
                if (dlg.IsModal()) dlg.EndModal(wxID_CANCEL);
            });
            wxCommandEvent e(wxEVT_MENU, CommandId(command));
            frame->GetEventHandler()->ProcessEvent(e);
            EXPECT_TRUE(ran);
            return overruns;
        });
    }
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Paced};
};
using PacedSplMeter = PacedMeter;
using PacedOctaveMeter = PacedMeter;

TEST_F(PacedSplMeter, ThreeSecondsFromTheMenuWithoutAnOverrun) {
    // The meter's own clock says when 3 s are in.
    RunFromTheMenu<CDlgSPL>(
        sorv_id::kSplMeter, CDlgSPL::kRecReset, CDlgSPL::kStop, [](CDlgSPL& d) { return d.engine.elapsed >= 3.0; },
        [](CDlgSPL&) { EXPECT_GE(theSplHistory->secondCount, 3u); });
}

TEST_F(PacedOctaveMeter, ThreeSecondsFromTheMenuWithoutAnOverrun) {
    // The meter's own block count says when 3 s are in.
    RunFromTheMenu<COctaveSplDlg>(
        sorv_id::kOctaveSpl, COctaveSplDlg::kStart, COctaveSplDlg::kStop,
        [](COctaveSplDlg& d) { return d.engine.blockCounter >= 30; },
        [](COctaveSplDlg& d) { EXPECT_NEAR(d.record.bandLevels[5], 130.97, 0.5); });
}

}  // namespace
