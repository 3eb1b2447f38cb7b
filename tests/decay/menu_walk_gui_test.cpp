// The decay windows, each opened from its menu item on a loaded response
// (through its setup), and the directivity window from Tools: every enabled
// item of their menus and every accelerator reaches a handler, and the
// frame's menus do too.
#include <gmock/gmock.h>

#include "decay/ui/decay_register.h"
#include "res/sorv/sorv_ids.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using ::testing::IsEmpty;

struct DecayMenuWalk : FrameFixture {
    void SetUp() override {
        DecayRegisterWindows();
        *SorvCsdParamsGet() = CsdParams{};
        *SorvBurstDecayParamsGet() = *SorvBurstDecayParamsDefaultsGet();
        FrameFixture::SetUp();
        menuwalk::LoadResponse(*this);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
};

TEST_F(DecayMenuWalk, BothWindowsOpenAndEachEnabledCommandReachesAHandler) {
    ASSERT_EQ(SorvAnalysisWindows().size(), 2u);
    EXPECT_THAT(testgui::DeadCommands(*frame, "frame", menuwalk::FrameCommands()), IsEmpty());
    EXPECT_THAT(menuwalk::DeadCommandsOfAnalysisWindows(*this), IsEmpty());
}

TEST_F(DecayMenuWalk, DirectivityWindowOpensFromToolsAndEachCommandReachesAHandler) {
    menuwalk::AddSorvMenuSources();
    int shown = 0;
    const auto dead = testgui::DeadCommandsInModals(
        [&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kDirectivity));
            frame->GetEventHandler()->ProcessEvent(e);
        },
        "directivity window", &shown);
    EXPECT_THAT(dead, IsEmpty());
    EXPECT_EQ(shown, 1);
}

}  // namespace
