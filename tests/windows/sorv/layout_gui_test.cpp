// Every window and dialog of Sorv a user opens from the main frame's menus, in
// each mode, and from the menus of the analysis windows, keeps its controls
// whole and apart at its default, minimum and a larger size; the main frame,
// whose fixed smallest size is narrower than its bars, at the size it opens
// with; and the spectrum window of a time record.
#include <gtest/gtest.h>

#include "shell/core/frame_modes.h"
#include "shell/ui/graph_dialog.h"
#include "tests/windows/sorv/sorv_windows_fixture.h"
#include "tests/windows/window_walk.h"

namespace {

using SorvLayout = SorvWindows;

TEST_F(SorvLayout, EveryWindowKeepsItsControlsWholeAndApart) {
    windowwalk::Walk walk;
    // The dialogs an analysis window opens from its own menus (its setup,
    // overlay managers, colours) are walked while the window is up.
    menuwalk::AddSorvMenuSources();
    walk.more = [&walk](wxDialog& d) {
        if (dynamic_cast<GraphDialog*>(&d)) walk.RunCommands(d);
    };
    for (int mode : kModes) {
        frame->SwitchMode(mode);
        testgui::Pump(20);
        walk.CheckAsShown(*frame, std::string("main frame, ") + ModeLayoutOf(mode)->name);
        walk.RunCommands(*frame, [&] {
            if (frame->Mode() != mode) frame->SwitchMode(mode);
        });
    }
    // The distortion analyses open on a response centred in 64k samples.
    frame->SwitchMode(kModeImpulseResponse);
    menuwalk::LoadResponse(*this, 65536, 32768);
    walk.RunCommands(*frame);
    // A time record's spectrum has a window of its own.
    frame->SwitchMode(kModeImpulseResponse);
    menuwalk::LoadResponse(*this, 16384, 300, 0);
    walk.RunCommand(*frame, "Analysis > Single-gated smoothed Frequency response / Spectrum");
    walk.Report();
}

}  // namespace
