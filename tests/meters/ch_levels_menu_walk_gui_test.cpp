// The two-channel meter in the menu walk: it opens from its Tools item, and
// every enabled item of its menus and every accelerator reaches a handler.
#include <gmock/gmock.h>

#include "meters/ui/meters_register.h"
#include "res/sorv/sorv_ids.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using ::testing::IsEmpty;

struct ChLevelsMenuWalk : FrameFixture {
    void SetUp() override {
        MetersRegisterWindows();
        *SorvChLevelsParamsGet() = ChLevelsParams{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
};

TEST_F(ChLevelsMenuWalk, TheMeterOpensAndEachEnabledCommandReachesAHandler) {
    menuwalk::AddSorvMenuSources();
    int shown = 0;
    const auto dead = testgui::DeadCommandsInModals(
        [&] {
            wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kChannelLevels));
            frame->GetEventHandler()->ProcessEvent(e);
        },
        "two-channel meter", &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(dead, IsEmpty());
}

}  // namespace
