// What a user sees first: every status pane holds the widest text it can
// show, the time-record window's controls lie whole side by side, and the
// impulse-response view has the keyboard focus at start and after a mode
// switch back to it.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>

#include "shell/trace/acq_view.h"
#include "shell/core/frame_modes.h"
#include "shell/ui/arrow_spin.h"
#include "tests/shell/frame_fixture.h"

namespace {

using FrameLayout = FrameFixture;

TEST_F(FrameLayout, EachStatusPaneHoldsItsWidestText) {
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    for (int pane = 1; pane <= 3; ++pane) {
        int widest = 0;
        std::string text;
        for (const std::string& t : StatusPaneTexts(pane)) {
            const int w = status->GetTextExtent(wxString::FromUTF8(t)).x;
            if (w > widest) widest = w, text = t;
        }
        wxRect field;
        ASSERT_TRUE(status->GetFieldRect(pane, field));
        // The generic status bar draws text inside a margin on each side.
        EXPECT_GE(field.width, widest + 10) << "pane " << pane << " \"" << text << "\"";
    }
    // The texts include the ones seen after a measurement and every mode's name.
    const auto levels = StatusPaneTexts(1);
    EXPECT_NE(std::find(levels.begin(), levels.end(), InputLevelText('L', 0.25f)), levels.end());
    for (int mode : kModes) {
        const auto names = StatusPaneTexts(3);
        EXPECT_NE(std::find(names.begin(), names.end(), std::string(ModeLayoutOf(mode)->paneText)), names.end());
    }
}

TEST_F(FrameLayout, TheViewHasTheFocusAtStartAndAfterAModeSwitchBack) {
    frame->Raise();
    frame->FocusView();  // as start-up does once the frame is shown
    auto viewHasFocus = [this] {
        wxWindow* canvas = frame->PirView() ? frame->PirView()->GetFrame() : nullptr;
        wxWindow* focus = wxWindow::FindFocus();
        return canvas && (focus == canvas || (focus && focus->GetParent() == canvas));
    };
    // The display is shared with other tests' windows: the focus may take a moment.
    EXPECT_TRUE(testgui::PumpUntil(viewHasFocus, 3000));
    frame->SwitchMode(kModeSpectrum);
    frame->SwitchMode(kModeImpulseResponse);
    EXPECT_TRUE(testgui::PumpUntil(viewHasFocus, 3000));
}

// No two controls of the time-record window's column overlap, and each lies
// inside the window, at the creation (minimum) size and when enlarged.
TEST(TimeRecordLayout, ControlsAreWholeAndApart) {
    AcqInfo acq;
    acq.blockLength = 4096;
    acq.sampleRate = 48000;
    auto* dlg = new CAcqViewDlg(nullptr, acq, 0);
    dlg->Show();
    testgui::Pump(30);
    for (wxSize grow : {wxSize(0, 0), wxSize(200, 150)}) {
        if (grow.x) dlg->SetSize(dlg->GetSize() + grow);
        testgui::Pump(30);
        std::vector<wxWindow*> column;
        for (wxWindow* w : dlg->GetChildren())
            if ((dynamic_cast<wxButton*>(w) || dynamic_cast<ArrowSpin*>(w)) && w->IsShown() &&
                w->GetPosition().x > dlg->GetClientSize().x / 2)
                column.push_back(w);
        ASSERT_GE(column.size(), 9u);  // four arrow pairs, five buttons
        const wxRect client(wxPoint(0, 0), dlg->GetClientSize());
        for (std::size_t i = 0; i < column.size(); ++i) {
            const wxRect a = column[i]->GetRect();
            EXPECT_TRUE(client.Contains(a)) << column[i]->GetId() << " " << a.x << "," << a.y;
            for (std::size_t j = i + 1; j < column.size(); ++j)
                EXPECT_FALSE(a.Intersects(column[j]->GetRect()))
                    << column[i]->GetId() << " overlaps " << column[j]->GetId();
        }
    }
    dlg->Destroy();
    testgui::Pump(10);
}

}  // namespace
