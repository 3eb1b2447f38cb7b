// Every window and dialog of Tumo a user opens from the main frame's menus
// keeps its controls whole and apart at its default, minimum and a larger
// size; the main frame at the size it opens with.
#include <gtest/gtest.h>

#include "tests/tumo/tumo_frame_fixture.h"
#include "tests/windows/window_walk.h"

namespace {

using TumoLayout = tumotest::TumoFrame;

TEST_F(TumoLayout, EveryWindowKeepsItsControlsWholeAndApart) {
    ASSERT_TRUE(Start());
    windowwalk::Walk walk;
    walk.CheckAsShown(*frame, "main frame");
    walk.RunCommands(*frame);
    walk.Report();
}

}  // namespace
