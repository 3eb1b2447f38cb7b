// The meters in the menu walk: with the meters registered the frame's
// commands all reach a handler, each meter opens from its Tools item, and
// every enabled item of its menus and every accelerator reaches one too.
#include <gmock/gmock.h>

#include "meters/ui/meters_register.h"
#include "meters/spl_history.h"
#include "res/sorv/sorv_ids.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using ::testing::IsEmpty;

// Sets up what the meters need around the frame's own set-up and takes it down in the opposite
// order. Each test then sends the frame a menu command and collects the commands that reach no
// handler from the window it opens.
struct MeterMenuWalk : FrameFixture {
    void SetUp() override {
        // Registration, history and default parameters come before the base SetUp, so they are in
        // place when it runs.
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        // The base goes first, so the history is freed only after the frame's tear-down and the
        // clearing of the analysis windows.
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SplHistoryFree();
    }
};

TEST_F(MeterMenuWalk, TheMeterOpensAndEachEnabledCommandReachesAHandler) {
    menuwalk::AddSorvMenuSources();
    // Only this test checks the frame's own commands; the octave tests check just their windows.
    EXPECT_THAT(testgui::DeadCommands(*frame, "frame", menuwalk::FrameCommands()), IsEmpty());
    int shown = 0;
    const auto dead = testgui::DeadCommandsInModals(
        [&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSplMeter));
            // ProcessEvent runs the handler before it returns; its result is ignored, so an
            // unhandled command shows up only in the count below.
            frame->GetEventHandler()->ProcessEvent(e);
        },
        "meter", &shown);
    // Without this count an unopened window would pass, since its list of dead commands would be
    // empty too.
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(dead, IsEmpty());
}

TEST_F(MeterMenuWalk, TheOctaveMeterOpensAndEachEnabledCommandReachesAHandler) {
    menuwalk::AddSorvMenuSources();
    int shown = 0;
    const auto dead = testgui::DeadCommandsInModals(
        [&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kOctaveSpl));
            frame->GetEventHandler()->ProcessEvent(e);
        },
        "octave meter", &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(dead, IsEmpty());
}

TEST_F(MeterMenuWalk, TheThirdOctaveMeterOpensAndEachEnabledCommandReachesAHandler) {
    // Repeated in each test, so that one picked by a filter can run alone.
    menuwalk::AddSorvMenuSources();
    int shown = 0;
    const auto dead = testgui::DeadCommandsInModals(
        [&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kThirdOctaveSpl));
            frame->GetEventHandler()->ProcessEvent(e);
        },
        "third-octave meter", &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(dead, IsEmpty());
}

}  // namespace
