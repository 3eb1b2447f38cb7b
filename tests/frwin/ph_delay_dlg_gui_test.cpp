// The "Delay for phase estimation" dialog driven as a user would: the spin and
// Update store at once and repaint the graph, Cancel keeps what they stored,
// a delay out of range is refused with the dialog left open.
#include <string>

#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "frwin/ph_delay_dlg.h"
#include "shell/core/sorv_records.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

// A window that counts the repaints asked of it.
struct CountingGraph : wxWindow {
    explicit CountingGraph(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    // Counts the request and then passes it on, so the window still behaves as usual.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
        ++refreshes;
        wxWindow::Refresh(eraseBackground, rect);
    }
    int refreshes = 0;
};

struct PhDelayDialog : ::testing::Test {
    void SetUp() override {
        // The record of message boxes is shared between tests and must start empty for the count
        // in the range test.
        testgui::RecordedBoxes().clear();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("host"));
        graph = new CountingGraph(frame);
    }
    // The graph is a child of the frame and is destroyed with it, so it is not deleted separately.
    void TearDown() override { frame->Destroy(); }
    // Sends the spin event straight to the control's handler, so no mouse input or visible arrow
    // is needed.
    static void Spin(wxWindow& d, bool up) {
        wxSpinEvent ev(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, CDlgPhDelay::kDelaySpin);
        ev.SetEventObject(d.FindWindow(CDlgPhDelay::kDelaySpin));
        d.FindWindow(CDlgPhDelay::kDelaySpin)->GetEventHandler()->ProcessEvent(ev);
    }
    static wxTextCtrl* Edit(wxWindow& d) { return static_cast<wxTextCtrl*>(d.FindWindow(CDlgPhDelay::kDelayEdit)); }

    // Test-owned parameters that the dialog writes through a pointer. A new fixture object is
    // built for each test, so the delay starts from its default.
    PirAnalysisParams params;
    wxFrame* frame = nullptr;
    CountingGraph* graph = nullptr;
};

TEST_F(PhDelayDialog, SpinStoresEachStepAndRepaints) {
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        ran = true;
        EXPECT_EQ(d.GetTitle(), wxS("Delay for phase estimation"));
        EXPECT_EQ(Edit(d)->GetValue(), wxS("0"));
        // Each step is 0.01 ms, so three of them give 0.03, with one store and one repaint per
        // step.
        for (int i = 0; i < 3; ++i) Spin(d, true);
        EXPECT_EQ(Edit(d)->GetValue(), wxS("0.03"));
        EXPECT_NEAR(params.phaseDelayMs, 0.03f, 1e-6f) << "stored at each step";
        EXPECT_EQ(graph->refreshes, 3);
        d.EndModal(wxID_CANCEL);
    });
    // The handler is queued first because ShowModal blocks until something ends the dialog.
    CDlgPhDelay dlg(frame, graph, &params);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(ran);
    EXPECT_NEAR(params.phaseDelayMs, 0.03f, 1e-6f);
}

TEST_F(PhDelayDialog, CancelAfterUpdateKeepsTheUpdatedDelay) {
    params.phaseDelayMs = 1.5f;
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(Edit(d)->GetValue(), wxS("1.5"));
        // ChangeValue sends no text event, so the new delay can reach the parameters only through
        // the Update press.
        Edit(d)->ChangeValue(wxS("2.25"));
        Press(d, CDlgPhDelay::kUpdate);
        EXPECT_EQ(params.phaseDelayMs, 2.25f);
        EXPECT_EQ(graph->refreshes, 1);
        // Typed but never stored: Cancel discards the 4 and leaves the 2.25 from Update.
        Edit(d)->ChangeValue(wxS("4"));
        d.EndModal(wxID_CANCEL);
    });
    CDlgPhDelay dlg(frame, graph, &params);
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(params.phaseDelayMs, 2.25f);
}

TEST_F(PhDelayDialog, OutOfRangeIsRefusedAndTheDialogStays) {
    params.phaseDelayMs = 1.0f;
    bool stillOpen = false;
    testgui::OnNextModal([&](wxDialog& d) {
        Edit(d)->ChangeValue(wxS("10000.5"));
        Press(d, wxID_OK);
        // Sampled right after the refused OK, because the dialog has closed by the time the outer
        // checks run.
        stillOpen = d.IsModal();
        // Update applies the same range check as OK, which accounts for the second message box.
        Press(d, CDlgPhDelay::kUpdate);
        EXPECT_EQ(params.phaseDelayMs, 1.0f);
        // The limit itself is accepted, so this OK closes the dialog and stores -10000.
        Edit(d)->ChangeValue(wxS("-10000"));
        Press(d, wxID_OK);
    });
    CDlgPhDelay dlg(frame, graph, &params);
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please enter a number between -10000 and 10000.");
    EXPECT_EQ(params.phaseDelayMs, -10000.0f);
    EXPECT_EQ(graph->refreshes, 0) << "OK leaves the repaint to the calling window";
}

}  // namespace
