// The room-acoustics windows registered with the impulse-response view, each
// opened from its menu item on a loaded response: every enabled item of their
// menus and every accelerator reaches a handler.
#include <gmock/gmock.h>

#include "room/ui/room_register.h"
#include "shell/vam_doc.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using ::testing::IsEmpty;

struct RoomMenuWalk : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        FrameFixture::SetUp();
        menuwalk::LoadResponse(*this);
        // With an overlay (the response itself) the spatial parameters open
        // their table; without one the measurement, which has no menus.
        wxCommandEvent overlay(wxEVT_MENU, CommandId(kIdOverlaySet));
        frame->GetEventHandler()->ProcessEvent(overlay);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
};

TEST_F(RoomMenuWalk, EveryRegisteredWindowOpensAndEachEnabledCommandReachesAHandler) {
    ASSERT_FALSE(SorvAnalysisWindows().empty());
    EXPECT_THAT(menuwalk::DeadCommandsOfAnalysisWindows(*this), IsEmpty());
}

}  // namespace
