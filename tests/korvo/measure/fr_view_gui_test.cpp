// Korvo's frequency-response view in the running frame: a .hsw opened from
// the File menu drawn in each plot type with its overlays in their colours;
// keys, wheel, the graph bar's spins and Fit, and the mouse; Graph Setup's
// Default, Update and OK; the overlay manager from Ctrl+M, whose deletions
// redraw the view. Pictures of the graph are saved.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_view_par_dlg.h"
#include "shell/ui/report_ctrl.h"
#include "tests/korvo/measure/korvo_view_fixture.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;

namespace {

using KorvoViewTest = korvotest::KorvoViewFrame;

TEST_F(KorvoViewTest, CurveAndOverlaysInTheirColoursInEachPlotType) {
    Load(2);
    // Opening fitted the top: 72 dB rounded up to the 5 dB division.
    EXPECT_FLOAT_EQ(view->model.top, 75.0f);
    const wxImage magnitude = Picture("korvo_view_magnitude");
    EXPECT_TRUE(Near(magnitude, 1000, 72, Word(KorvoColors::kPlot1)));
    EXPECT_TRUE(Near(magnitude, 1000, 62, Overlay(0)));
    EXPECT_TRUE(Near(magnitude, 1000, 52, Overlay(1)));
    EXPECT_NE(Overlay(0), Overlay(1));
    EXPECT_TRUE(testgui::ColourNear(magnitude, view->Plot().x + 3, view->Plot().y + 3, Word(KorvoColors::kGraphBkg), 0));
    // The cursor line at the cursor's point.
    const KorvoData& c = Doc().model.current;
    EXPECT_TRUE(Near(magnitude, c.freq[c.cursor], 42, Word(KorvoColors::kCursor)));

    // A hidden overlay is not drawn.
    Doc().model.overlays[1].SetShown(0);
    EXPECT_FALSE(Near(Picture("korvo_view_hidden"), 1000, 52, Overlay(1)));

    // Phase: the curve at 0 degrees, no overlays.
    Menu(CommandId(kViewPhase));
    EXPECT_EQ(KorvoViewSetupGet()->plotViewType, 1);
    const wxImage phase = Picture("korvo_view_phase");
    EXPECT_TRUE(Near(phase, 1000, 0, Word(KorvoColors::kPlot1)));
    int overlayPixels = 0;
    for (int y = view->Plot().y; y < view->Plot().GetBottom(); ++y)
        if (testgui::ColourNear(phase, X(1000), y, Overlay(0), 0)) ++overlayPixels;
    EXPECT_EQ(overlayPixels, 0);

    // Magnitude + phase: the phase in plot colour 2 on the right-hand axis (-180..720).
    Menu(CommandId(kViewMagnitudePhase));
    const wxImage both = Picture("korvo_view_magnitude_phase");
    EXPECT_TRUE(Near(both, 1000, 72, Word(KorvoColors::kPlot1)));
    EXPECT_TRUE(Near(both, 1000, 25 + 50 * 180.0 / 900.0, Word(KorvoColors::kPlot1 + 1)));

    // Magnitude + distortion: D2 and D3 in plot colours 2 and 3, THD in overlay colour 8.
    view->model.showThd = 1;
    Menu(CommandId(kViewMagnitudeDistortion));
    const wxImage dist = Picture("korvo_view_distortion");
    EXPECT_TRUE(Near(dist, 1000, 72, Word(KorvoColors::kPlot1)));
    EXPECT_TRUE(Near(dist, 1000, 40, Word(KorvoColors::kPlot1 + 1)));
    EXPECT_TRUE(Near(dist, 1000, 32, Word(KorvoColors::kPlot1 + 2)));
    EXPECT_TRUE(Near(dist, 300, 41, Overlay(7)));
    for (int t : {kViewMagnitude, kViewPhase, kViewMagnitudePhase})
        EXPECT_FALSE(frame->GetMenuBar()->IsChecked(CommandId(t))) << t;
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(CommandId(kViewMagnitudeDistortion)));

    // A unit with the microphone on the output moves the curve by its offset.
    Menu(CommandId(kViewMagnitude));
    Menu(CommandId(kSplRe1PaPerV));
    EXPECT_EQ(KorvoViewSetupGet()->plotSPLunits, 2);
    Doc().model.current.micMode = 2;
    Doc().model.current.micSensitivity = 0.1f;  // +20 dB re 1 Pa/V
    view->model.top = 100;
    EXPECT_TRUE(Near(Picture("korvo_view_unit"), 1000, 92, Word(KorvoColors::kPlot1)));

    // B/W: a white plot.
    Menu(CommandId(kBwBackground));
    EXPECT_TRUE(view->IsBlackWhite());
    EXPECT_EQ(KorvoIsBlackWhite(), 1);
    const wxImage bw = Picture("korvo_view_bw");
    EXPECT_TRUE(testgui::ColourNear(bw, view->Plot().x + 3, view->Plot().y + 3, Word(KorvoColors::kGraphBkg), 0));
    EXPECT_EQ(Word(KorvoColors::kGraphBkg), ColorRefToWx(KorvoColorsBW()->words[KorvoColors::kGraphBkg]));
}

TEST_F(KorvoViewTest, AnEmptyDocumentDrawsTheAxesAndTheOverlaysOnly) {
    Load(1);
    Menu(wxID_NEW);
    ASSERT_TRUE(Doc().model.current.IsEmpty());
    view->model.top = 75;
    const wxImage img = Picture("korvo_view_empty");
    EXPECT_TRUE(Near(img, 1000, 62, Overlay(0)));
    EXPECT_FALSE(Near(img, 1000, 72, Word(KorvoColors::kPlot1)));
    EXPECT_FALSE(Enabled(CommandId(kFitGraphTop)));
    // The grid at the 1 kHz decade.
    EXPECT_TRUE(testgui::ColourNear(img, X(1000), Y(30), Word(KorvoColors::kGrid), 0));
}

TEST_F(KorvoViewTest, KeysWheelBarAndMouseMoveAxesAndCursor) {
    Load();
    wxWindow* canvas = view->Canvas();
    KorvoData& c = Doc().model.current;
    c.cursor = 10;
    // The held Right key accelerates; a release starts again at one.
    for (int expected : {11, 13, 16}) {
        testgui::KeyDown(canvas, WXK_RIGHT);
        EXPECT_EQ(c.cursor, expected);
    }
    testgui::KeyUp(canvas, WXK_RIGHT);
    testgui::KeyDown(canvas, WXK_LEFT);
    EXPECT_EQ(c.cursor, 15);
    c.cursor = 57;
    testgui::KeyUp(canvas, WXK_LEFT);
    for (int k = 0; k < 4; ++k) testgui::KeyDown(canvas, WXK_RIGHT);
    EXPECT_EQ(c.cursor, 59) << "the cursor stops at the last point";

    testgui::KeyDown(canvas, WXK_UP);
    EXPECT_FLOAT_EQ(view->model.top, 80.0f);
    testgui::KeyDown(canvas, WXK_DOWN);
    EXPECT_FLOAT_EQ(view->model.top, 75.0f);
    testgui::KeyDown(canvas, WXK_UP, wxMOD_CONTROL);
    EXPECT_FLOAT_EQ(view->model.range, 60.0f);
    testgui::KeyDown(canvas, WXK_DOWN, wxMOD_CONTROL);
    EXPECT_FLOAT_EQ(view->model.range, 50.0f);
    testgui::KeyDown(canvas, WXK_LEFT, wxMOD_CONTROL);
    EXPECT_FLOAT_EQ(view->model.fMin, 10.0f);
    testgui::KeyDown(canvas, WXK_LEFT, wxMOD_SHIFT);
    EXPECT_FLOAT_EQ(view->model.fMin, 20.0f);
    testgui::KeyDown(canvas, WXK_RIGHT, wxMOD_CONTROL);
    EXPECT_FLOAT_EQ(view->model.fMax, 10000.0f);
    testgui::KeyDown(canvas, WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_FLOAT_EQ(view->model.fMax, 20000.0f);
    EXPECT_FLOAT_EQ(KorvoViewSetupGet()->frHigh, 20000.0f);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    canvas->ProcessWindowEvent(wheel);
    EXPECT_FLOAT_EQ(view->model.top, 80.0f);

    // The graph bar: Top and Range up, FrHigh up, FrLow down; Fit back to the curve.
    wxPanel* bar = frame->Bar(kGraphBar);
    auto spin = [&](int id, bool up) {
        wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        e.SetEventObject(bar->FindWindow(id));
        bar->FindWindow(id)->ProcessWindowEvent(e);
    };
    spin(kTopSpin, true);
    EXPECT_FLOAT_EQ(view->model.top, 85.0f);
    spin(kRangeSpin, true);
    EXPECT_FLOAT_EQ(view->model.range, 60.0f);
    spin(kFrHighSpin, true);
    EXPECT_FLOAT_EQ(view->model.fMax, 30000.0f);
    spin(kFrLowSpin, false);
    EXPECT_FLOAT_EQ(view->model.fMin, 10.0f);
    testgui::Press(*bar, CommandId(kFitGraphTop));
    EXPECT_FLOAT_EQ(view->model.top, 75.0f);  // 72 rounded up on the 5 dB grain of 6 dB divisions

    // The mouse puts the cursor on the first point at or above the frequency under it.
    Picture("korvo_view_keys");
    testgui::Click(canvas, wxPoint(X(1000), view->Plot().y + view->Plot().height / 2));
    EXPECT_GE(c.freq[c.cursor], 1000.0f * 0.97f);
    EXPECT_LT(c.freq[c.cursor - 1], 1000.0f);
}

TEST_F(KorvoViewTest, GraphSetupDefaultUpdateAndOk) {
    Load();
    bool stayedOpen = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CKorvoViewPar&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Graph Setup"));
        testgui::SavePng(testgui::CaptureClient(&dlg), "korvo_graph_setup");
        EXPECT_EQ(dlg.Edit(korvoid::kParTop)->GetValue(), wxS("75"));
        EXPECT_EQ(dlg.Edit(korvoid::kParLow)->GetValue(), wxS("20"));
        // Fit to graph top, then Default from the default copy.
        dlg.Edit(korvoid::kParTop)->ChangeValue(wxS("0"));
        testgui::Press(dlg, korvoid::kParFit);
        EXPECT_EQ(dlg.Edit(korvoid::kParTop)->GetValue(), wxS("75"));
        testgui::Press(dlg, korvoid::kParDefault);
        EXPECT_EQ(dlg.Edit(korvoid::kParTop)->GetValue(), wxS("20"));
        EXPECT_TRUE(dlg.Check(korvoid::kParD2)->GetValue());
        EXPECT_FALSE(dlg.Check(korvoid::kParThd)->GetValue());
        // Update draws at once.
        dlg.Edit(korvoid::kParTop)->ChangeValue(wxS("60"));
        dlg.Edit(korvoid::kParRange)->ChangeValue(wxS("35"));
        dlg.Choice(korvoid::kParPlotType)->SetSelection(3);
        dlg.Check(korvoid::kParThd)->SetValue(true);
        testgui::Press(dlg, korvoid::kParUpdate);
        EXPECT_FLOAT_EQ(view->model.top, 60.0f);
        EXPECT_FLOAT_EQ(view->model.range, 35.0f);
        EXPECT_EQ(view->model.plotType, 3);
        EXPECT_EQ(view->model.showThd, 1);
        EXPECT_EQ(view->model.Divisions(), 7);
        // A value out of range keeps the dialog open.
        testgui::RecordedBoxes().clear();
        dlg.Edit(korvoid::kParRange)->ChangeValue(wxS("500"));
        testgui::Press(dlg, wxID_OK);
        stayedOpen = dlg.IsModal();
        EXPECT_FALSE(LastBox().empty());
        // OK: crossed limits are not taken, the rest is.
        dlg.Edit(korvoid::kParRange)->ChangeValue(wxS("40"));
        dlg.Edit(korvoid::kParLow)->ChangeValue(wxS("5000"));
        dlg.Edit(korvoid::kParHigh)->ChangeValue(wxS("400"));
        dlg.Choice(korvoid::kParUnits)->SetSelection(1);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kGraphSetup));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FLOAT_EQ(view->model.range, 40.0f);
    EXPECT_EQ(view->model.splUnits, 1);
    EXPECT_FLOAT_EQ(view->model.fMin, 20.0f);
    EXPECT_FLOAT_EQ(view->model.fMax, 20000.0f);
    EXPECT_FLOAT_EQ(KorvoViewSetupGet()->magRange, 40.0f);
    EXPECT_EQ(KorvoViewSetupGet()->plotSPLunits, 1);

    // Cancel changes nothing.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CKorvoViewPar&>(d);
        dlg.Edit(korvoid::kParRange)->ChangeValue(wxS("100"));
        testgui::Press(dlg, wxID_CANCEL);
    });
    testgui::Press(*frame->Bar(kGraphBar), CommandId(kGraphSetup));
    EXPECT_FLOAT_EQ(view->model.range, 40.0f);

    // The right click opens it too.
    bool opened = false;
    testgui::OnNextModal([&](wxDialog& d) {
        opened = dynamic_cast<CKorvoViewPar*>(&d) != nullptr;
        testgui::Press(d, wxID_CANCEL);
    });
    wxContextMenuEvent right(wxEVT_CONTEXT_MENU, view->Canvas()->GetId());
    right.SetEventObject(view->Canvas());
    view->Canvas()->ProcessWindowEvent(right);
    EXPECT_TRUE(opened);
}

TEST_F(KorvoViewTest, OverlayManagerFromCtrlMDeletesAndRedrawsTheView) {
    Load(3);
    EXPECT_TRUE(Enabled(CommandId(kManageOverlays)));
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<korvo::CFrOvrMngDlg&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Overlay manager"));
        EXPECT_EQ(dlg.GetParent(), view->Canvas());
        CReportCtrl* list = dlg.List();
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(0, 0), "ovr0.hsw");
        // Out of the view's way, so its repaints can be read on screen.
        dlg.Move(frame->GetScreenPosition() + wxPoint(frame->GetSize().x, 0));
        testgui::Pump(30);

        // Two rows selected: Replace and Change colour refuse, each in its words.
        list->SetItemStates(0, RC_ITEM_SELECTED);
        list->SetItemStates(2, RC_ITEM_SELECTED);
        testgui::RecordedBoxes().clear();
        testgui::Press(dlg, korvo::CFrOvrMngDlg::kReplace);
        EXPECT_EQ(LastBox(), "Please, select only one item!");
        testgui::Press(dlg, korvo::CFrOvrMngDlg::kColor);
        EXPECT_EQ(LastBox(), "Please select only one item!");

        // Delete selection: exactly rows 1 and 3; the view is drawn without them.
        testgui::Press(dlg, korvo::CFrOvrMngDlg::kDeleteSelection);
        ASSERT_EQ(Doc().model.overlays.size(), 1u);
        EXPECT_EQ(Doc().model.overlays[0].GetFileName(), "ovr1.hsw");
        EXPECT_EQ(list->GetItemCount(), 1);
        testgui::PumpUntil([&] { return !Near(Picture("korvo_view_manager_deleted"), 1000, 62, Overlay(0)); }, 2000);
        const wxImage after = Picture("korvo_view_manager_deleted");
        EXPECT_FALSE(Near(after, 1000, 62, Overlay(0)));
        EXPECT_TRUE(Near(after, 1000, 52, Overlay(1)));

        // Add the current curve; Check All shows a hidden one again.
        testgui::Press(dlg, korvo::CFrOvrMngDlg::kAdd);
        EXPECT_EQ(list->GetItemCount(), 2);
        Doc().model.overlays[0].SetShown(0);
        testgui::Press(dlg, korvo::CFrOvrMngDlg::kCheckAll);
        EXPECT_EQ(Doc().model.CountShownOverlays(), 2);

        // The right-click menu in Korvo's words.
        std::unique_ptr<wxMenu> menu(dlg.BuildPopupMenu());
        EXPECT_EQ(menu->GetLabelText(korvo::CFrOvrMngDlg::kReplace), wxS("Replace selected overlay"));
        EXPECT_EQ(menu->FindItem(1249), nullptr) << "no cursor adds";
        testgui::Press(dlg, wxID_CANCEL);
    });
    Menu(CommandId(kManageOverlays));
    EXPECT_EQ(Doc().model.CountShownOverlays(), 2) << "Cancel keeps what was done";
    // Not while a measurement runs, nor on the phase plot.
    KorvoSetMeasuring(1);
    EXPECT_FALSE(Enabled(CommandId(kManageOverlays)));
    KorvoSetMeasuring(0);
    Menu(CommandId(kViewPhase));
    EXPECT_FALSE(Enabled(CommandId(kManageOverlays)));
}

// With the view's windows registered, every enabled item, toolbar button and
// accelerator of the frame reaches a handler.
TEST_F(KorvoViewTest, EveryEnabledCommandReachesAHandler) {
    Load(1);
    EXPECT_EQ(testgui::DeadCommands(*frame, "Korvo"), std::vector<std::string>{});
}

}  // namespace
