// Sorv asked to end from outside (SIGTERM, as at logout) while a window opened
// from its menus is up: a meter, the impulse-response measurement sheet, a
// setup dialog. The window ends as its Cancel would, and only then does the
// main frame close the ordinary way (its OnClose, which saves its placement).
#include <csignal>

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "meters/ui/meters_register.h"
#include "meters/spl_history.h"
#include "platform/skeleton.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/frame_commands.h"
#include "tests/support/loopback_pump.h"

namespace {

struct WindowCase {
    const char* what;
    int command;
};

// One window per case: the frame is gone after it.
struct TerminateWithWindow : FrameFixture, ::testing::WithParamInterface<WindowCase> {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        SorvGenParamsAttachBuffer();
        testgui::UseLoopback(lb);
        MetersRegisterWindows();
        SplHistoryCreate();
        FrameFixture::SetUp();
        frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            frameClosing = true;
            modalAtClose = testgui::InnermostModal() != nullptr;
            e.Skip();
        });
        watcher = std::make_unique<plat::TerminateWatcher>();
    }
    void TearDown() override {
        watcher.reset();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (frameClosing) {
            // The frame went the ordinary way; the rest of the fixture's work.
            manager->CloseDocuments(true);
            testgui::Pump(20);
            wxTheApp->SetTopWindow(previousTop);
            delete manager;
        } else {
            FrameFixture::TearDown();
        }
        SorvClearAnalysisWindows();
        SplHistoryFree();
        audio::WaveDeviceList::SetDrivers({});
    }
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    std::unique_ptr<plat::TerminateWatcher> watcher;
    bool frameClosing = false;
    bool modalAtClose = false;
};

TEST_P(TerminateWithWindow, TheWindowEndsAsItsCancelWouldThenTheFrameCloses) {
    bool opened = false, ended = false;
    int result = 0;
    testgui::OnNextModal([&](wxDialog& dlg) {
        opened = true;
        std::raise(SIGTERM);
        // The watcher looks every 200 ms; generous for a loaded machine.
        ended = testgui::PumpUntil([&] { return !dlg.IsModal(); }, 20000);
        result = dlg.GetReturnCode();
        // The ended window lives on a while before its loop unwinds (a
        // loaded machine; its caller's work): more than a look of the watcher.
        testgui::Pump(700);
        EXPECT_FALSE(frameClosing) << "the frame closed under the window";
        if (dlg.IsModal()) dlg.EndModal(wxID_OK);
    });
    testgui::SendMenu(frame, CommandId(GetParam().command));
    ASSERT_TRUE(opened) << GetParam().what << " did not open";
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(testgui::PumpUntil([&] { return frameClosing; }, 20000)) << "the frame did not close";
    EXPECT_FALSE(modalAtClose);
}

INSTANTIATE_TEST_SUITE_P(Windows, TerminateWithWindow,
                         ::testing::Values(WindowCase{"Tools > Integrating SPL meter", sorv_id::kSplMeter},
                                           WindowCase{"the impulse-response measurement sheet", sorv_id::kMeasureIr},
                                           WindowCase{"Setup > Audio devices", sorv_id::kAudioDevices}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) {
                             return std::string(i.param.command == sorv_id::kSplMeter    ? "Meter"
                                                : i.param.command == sorv_id::kMeasureIr ? "MeasurementSheet"
                                                                                         : "SetupDialog");
                         });

}  // namespace
