// An arrow button held down with the real mouse whose window goes before the
// button comes up (its dialog closed by a key or by the end of the program):
// it gives the mouse back first, with no assertion of the toolkit and no
// window left holding the mouse.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include "shell/ui/arrow_spin.h"
#include "tests/support/gui_harness.h"

namespace {

TEST(ArrowSpin, HeldDownWhenItsDialogIsDestroyedGivesTheMouseBack) {
    testgui::NotedAssertions noted;
    auto* dialog = new wxDialog(nullptr, wxID_ANY, wxS("arrows"), wxPoint(60, 60), wxSize(200, 150));
    auto* spin = new ArrowSpin(dialog, wxID_ANY, wxPoint(20, 20), wxDefaultSize, wxSP_VERTICAL);
    int steps = 0;
    dialog->Bind(wxEVT_SPIN_UP, [&steps](wxSpinEvent&) { ++steps; });
    dialog->Show();
    ASSERT_TRUE(testgui::PumpUntil([&] { return spin->IsShownOnScreen(); }));
    testgui::Pump(100);

    // The upper arrow, pressed and held: it steps and keeps stepping.
    wxUIActionSimulator mouse;
    const wxSize size = spin->GetClientSize();
    const wxPoint at = spin->ClientToScreen(wxPoint(size.x / 2, size.y / 4));
    mouse.MouseMove(at);
    testgui::Pump(50);
    mouse.MouseDown();
    EXPECT_TRUE(testgui::PumpUntil([&] { return spin->HasCapture() && steps > 1; }));
    dialog->Destroy();
    testgui::Pump(100);
    mouse.MouseUp();
    testgui::Pump(50);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_TRUE(noted.Failed().empty()) << noted.Failed().front();
}

}  // namespace
