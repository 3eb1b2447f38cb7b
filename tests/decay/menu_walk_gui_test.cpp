// The decay windows, each opened from its menu item on a loaded response
// (through its setup): every enabled item of their menus and every
// accelerator reaches a handler, and the frame's menus do too.
#include <gmock/gmock.h>

#include "decay/decay_register.h"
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

}  // namespace
