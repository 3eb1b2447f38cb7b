// The analysis windows registered with the impulse-response view, each opened
// from its menu item on a loaded response: every enabled item of their menus
// and every accelerator reaches a handler, and the frame's menus, with these
// windows' commands no longer pending, do too.
#include <gmock/gmock.h>

#include "frwin/frwin_register.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using ::testing::IsEmpty;

struct AnalysisMenuWalk : FrameFixture {
    void SetUp() override {
        FrwinRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvFrViewParamsSetDefaults();
        FrameFixture::SetUp();
        menuwalk::LoadResponse(*this);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
};

TEST_F(AnalysisMenuWalk, EveryRegisteredWindowOpensAndEachEnabledCommandReachesAHandler) {
    ASSERT_FALSE(SorvAnalysisWindows().empty());
    EXPECT_THAT(testgui::DeadCommands(*frame, "frame", menuwalk::FrameCommands()), IsEmpty());
    EXPECT_THAT(menuwalk::DeadCommandsOfAnalysisWindows(*this), IsEmpty());
}

}  // namespace
