// Overlays and targets in the smoothed frequency-response window opened from
// the view: freezing with Ctrl+A's command, the overlay on screen and in the
// copy's footer, the overlay manager, targets from the filter dialog and from
// a file, and saving and loading sets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "frwin/fr_overlays.h"
#include "frwin/fr_ovr_mng_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/filt_resp_dlg.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/report_ctrl.h"
#include "tests/frwin/fr_window_fixture.h"

namespace {

using testgui::ColourNear;

// The overlay and target arrays are globals that outlive a window, so records left by one test
// would be counted by the next.
void ClearArrays() {
    for (FrOverlayArray* a : {&theMagOverlays, &thePhaseOverlays, &theGroupDelayOverlays}) a->clear();
    theFrTargetsMag.clear();
    theFrTargetsPhase.clear();
}

struct FrOverlaysTest : FrWindowTest {
    void SetUp() override {
        // The filter parameters are shared state too. Resetting them here is what lets the targets
        // test press OK in the filter dialog and rely on its default low-pass.
        ClearArrays();
        *SorvFiltRespParamsGet() = FiltRespParams{};
        FrWindowTest::SetUp();
    }
    void TearDown() override {
        // The base fixture is torn down before the arrays are emptied. The box answer goes back to
        // OK because one test below sets it to Yes.
        FrWindowTest::TearDown();
        ClearArrays();
        testgui::SetBoxAnswer(wxOK);
    }
    // ProcessEvent runs the handler before it returns, so a test can check the outcome of a
    // command on its next line without pumping events.
    static void Command(CFrDlg& dlg, int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        e.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(e);
    }
    // Whether the graph shows colour c at (f, v) of its main axes: on screen,
    // or drawn off screen at its size while a dialog stands in front of it.
    static bool Shows(CFrDlg& dlg, double f, double v, ColorRef c, const char* png = nullptr, bool covered = false) {
        // Tests edit the overlay records directly, which by itself repaints nothing. The redraw
        // brings the picture up to date before a pixel is looked up.
        dlg.graph.Redraw();
        const wxBitmap shot =
            covered ? dlg.graph.RenderCopy("", 0, false, wxDateTime::Now()) : testgui::CaptureClient(&dlg.graph);
        if (png) testgui::SavePng(shot, png);
        const CPlotMapper& map = dlg.graph.Mapper();
        // The x axis is in decades, so the frequency goes through log10 first: 1000 Hz is looked
        // up at x = 3. The level v is passed in the plot's own unit.
        return ColourNear(shot.ConvertToImage(), map.WorldToPixelX(std::log10(f)), map.WorldToPixelY(v),
                          ColorRefToWx(c), 2);
    }
    // The event goes straight to the list's body, so the point must be in the body's coordinates.
    static void Click(CReportCtrl* list, wxEventType type, const wxPoint& at) {
        wxMouseEvent ev(type);
        ev.SetPosition(at);
        ev.SetEventObject(list->GetBody());
        list->GetBody()->GetEventHandler()->ProcessEvent(ev);
    }
    // Installs a chooser that records the request and hands back the answer. It reads the member
    // when it is called, not when it is installed, so a test may change the answer after this
    // call. It captures the fixture and must not be called once that is gone.
    std::filesystem::path Chosen() {
        SetFileChooser([this](const FileChoice& c, wxWindow*) {
            choices.push_back(c);
            return std::optional<std::filesystem::path>(answer);
        });
        return answer;
    }
    std::filesystem::path answer;
    // The requests in the order they came; back() is the latest one.
    std::vector<FileChoice> choices;
};

TEST_F(FrOverlaysTest, FrozenCurveDrawsInItsColourAndIsNamedInTheCopy) {
    const GraphColors& c = *SorvGraphColorsGet();
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        Command(dlg, CFrDlg::kSetAsOverlay);  // Ctrl+A
        ASSERT_EQ(theMagOverlays.size(), 1u);
        CSavedFr& o = *theMagOverlays[0];
        EXPECT_EQ(o.count, dlg.graph.model.pointCount);
        EXPECT_EQ(o.name, Doc().GetUserReadableName().utf8_string());
        // Moved off the live curve, the overlay shows in overlay colour 0.
        for (int i = 0; i < o.count; ++i) o.value[std::size_t(i)] -= 10.0f;
        // The overlay's own frequency and value at this index are used below, so the point looked
        // up is a vertex of the drawn curve and needs no interpolation.
        const double at = dlg.graph.model.FirstPointAtOrAbove(1000);
        const double v = o.value[std::size_t(at)], f = o.freq[std::size_t(at)];
        // The window may need several turns of the event loop before it is painted, so the check
        // is repeated, with a new redraw and capture at each try.
        EXPECT_TRUE(testgui::PumpUntil([&] { return Shows(dlg, f, v, c.overlay[0], "fr_overlay"); }));
        // The copy lists it: one footer line more than without it.
        const wxDateTime now = wxDateTime::Now();
        // Both copies are rendered with the same time and differ in the overlay's visibility
        // alone, so a difference in height comes from its footer line.
        const int with = dlg.graph.RenderCopy("", 0, true, now).GetHeight();
        ASSERT_EQ(dlg.graph.FooterOverlays().size(), 1u);
        EXPECT_EQ(dlg.graph.FooterOverlays()[0].name, o.name);
        o.visible = 0;
        EXPECT_GT(with, dlg.graph.RenderCopy("", 0, true, now).GetHeight());
        EXPECT_FALSE(Shows(dlg, f, v, c.overlay[0]));
        // The cursor commands: nothing below point 0.
        dlg.graph.cursor = 0;
        // Below the cursor means the points before it. At cursor 0 that range is empty and no
        // overlay is added.
        Command(dlg, CFrDlg::kOverlayBelow);
        EXPECT_EQ(theMagOverlays.size(), 1u);
        dlg.graph.cursor = 100;
        // Above the cursor includes the cursor's own point: points 100 to the last give pointCount
        // - 100. The colour index is 1 because one overlay is already there.
        Command(dlg, CFrDlg::kOverlayAbove);
        ASSERT_EQ(theMagOverlays.size(), 2u);
        EXPECT_EQ(theMagOverlays[1]->count, dlg.graph.model.pointCount - 100);
        EXPECT_EQ(theMagOverlays[1]->colorIndex, 1);
        Command(dlg, CFrDlg::kDeleteLastOverlay);
        EXPECT_EQ(theMagOverlays.size(), 1u);
    });
}

TEST_F(FrOverlaysTest, ManagerHidesRenamesAndRecolours) {
    const GraphColors& c = *SorvGraphColorsGet();
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        Command(dlg, CFrDlg::kSetAsOverlay);
        ASSERT_EQ(theMagOverlays.size(), 1u);
        // The manager edits this record in place, so the reference is still good for checking the
        // name after the dialog has closed.
        CSavedFr& o = *theMagOverlays[0];
        for (int i = 0; i < o.count; ++i) o.value[std::size_t(i)] -= 10.0f;
        const auto at = static_cast<std::size_t>(dlg.graph.model.FirstPointAtOrAbove(1000));
        const double f = o.freq[at], v = o.value[at];
        // The checks in the callback would be skipped silently if no manager opened; this flag
        // makes that a failure.
        bool ran = false;
        // The callback has to be queued before the button is pressed, because the press does not
        // return until the modal dialog has ended.
        testgui::OnNextModal([&](wxDialog& d) {
            auto& mgr = dynamic_cast<CFrOvrMngDlg&>(d);
            ran = true;
            testgui::Pump(20);
            CReportCtrl* list = mgr.List();
            EXPECT_EQ(mgr.GetTitle(), wxS("FR Overlay Manager"));
            ASSERT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(list->GetItemText(0, 0), o.name);
            EXPECT_TRUE(list->GetItemCheck(0));
            EXPECT_EQ(list->GetItemBkColor(0, 1), c.overlay[0]);
            testgui::SavePng(testgui::CaptureClient(&mgr), "fr_overlay_manager");
            // The check box hides it at once.
            const wxRect box = list->GetCheckBoxRect(0);
            // The click acts on the record itself, without waiting for OK, and the second click at
            // the same place undoes it.
            Click(list, wxEVT_LEFT_DOWN, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
            EXPECT_EQ(o.visible, 0);
            EXPECT_FALSE(Shows(dlg, f, v, c.overlay[0], nullptr, true));
            Click(list, wxEVT_LEFT_DOWN, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
            EXPECT_EQ(o.visible, 1);
            EXPECT_TRUE(Shows(dlg, f, v, c.overlay[0], nullptr, true));
            // A new name waits for OK.
            ASSERT_TRUE(list->StartEdit(0, 0));
            // The edit ends accepted, so the list has the new name, yet the record keeps its old
            // one. The last check of this test sees it arrive after OK.
            list->GetEditor()->SetValue(wxS("bass driver"));
            list->EndEdit(true);
            EXPECT_NE(o.name, "bass driver");
            // Colour 5 from the overlay colour dialog.
            list->SetItemStates(0, RC_ITEM_SELECTED);
            testgui::OnNextModal([](wxDialog& cd) {
                auto& colours = dynamic_cast<COvrClrDlg&>(cd);
                colours.List()->SetSelection(5);
                testgui::Press(colours, wxID_OK);
            });
            // The colour command works on the selected row, and its own modal dialog needs a
            // callback queued beforehand. Unlike the name, the colour reaches the record before
            // the manager's OK.
            mgr.Color();
            EXPECT_EQ(o.colorIndex, 5);
            EXPECT_EQ(list->GetItemBkColor(0, 1), c.overlay[5]);
            EXPECT_TRUE(Shows(dlg, f, v, c.overlay[5], "fr_overlay_recoloured", true));
            testgui::Press(mgr, wxID_OK);
        });
        testgui::Press(dlg, CFrDlg::kOverlayButton);
        EXPECT_TRUE(ran);
        EXPECT_EQ(o.name, "bass driver");
    });
}

TEST_F(FrOverlaysTest, TargetsFromTheFilterDialogAndAFile) {
    const GraphColors& c = *SorvGraphColorsGet();
    const auto frd = dir.Path() / "target.frd";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the command reads it. The level is flat at -20 dB.
    std::ofstream(frd) << "100 -20 0\n1000 -20 0\n10000 -20 0\n";
    answer = frd;
    Chosen();
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        // The defaults: a first-order low-pass at 1 kHz, 0 dB in the pass band.
        testgui::OnNextModal([](wxDialog& d) { testgui::Press(dynamic_cast<CFiltRespDlg&>(d), wxID_OK); });
        Command(dlg, CFrDlg::kGenerateTarget);
        ASSERT_EQ(theFrTargetsMag.size(), 1u);
        // At 50 Hz x is 0.05, so the level is 10·log10(1/1.0025), about -0.01 dB.
        EXPECT_TRUE(
            testgui::PumpUntil([&] { return Shows(dlg, 50, 10 * std::log10(1 / (1 + 0.05 * 0.05)), c.target); }));
        Command(dlg, CFrDlg::kLoadTarget);
        ASSERT_EQ(theFrTargetsMag.size(), 2u);
        EXPECT_EQ(choices.back().filterPattern, "*.txt;*.frd");
        // 2000 Hz lies between two points of the file, so this checks the line drawn between them.
        // The low-pass target is near -7 dB there and can't be mistaken for it.
        EXPECT_TRUE(Shows(dlg, 2000, -20, c.target, "fr_targets"));
        // One command removes both targets, the generated one and the loaded one.
        Command(dlg, CFrDlg::kDeleteTarget);
        EXPECT_TRUE(theFrTargetsMag.empty());
        // The group-delay plot has no targets: nothing opens.
        dlg.SetPlotType(4);
        Command(dlg, CFrDlg::kGenerateTarget);
        EXPECT_TRUE(theFrTargetsMag.empty());
        // A bad file says why.
        answer = dir.Path() / "missing.frd";
        // Back to a plot that takes targets, so that the load gets as far as opening the file.
        dlg.SetPlotType(1);
        Command(dlg, CFrDlg::kLoadTarget);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Can't open: " + answer.string() + "!");
    });
}

TEST_F(FrOverlaysTest, SetsSaveAndLoadAndArithmeticRefusesWithAMessage) {
    answer = dir.Path() / "mag-overlays.sfo";
    Chosen();
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        Command(dlg, CFrDlg::kSaveOverlays);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Overlays not defined!");
        // Two overlays are frozen so that the set has more than one record and the later
        // subtraction finds two visible.
        Command(dlg, CFrDlg::kSetAsOverlay);
        Command(dlg, CFrDlg::kSetAsOverlay);
        // Comparing the encoded sets covers whatever the file stores, without a check for each
        // field.
        const std::string saved = FrOverlaySetEncode(theMagOverlays, 1);
        Command(dlg, CFrDlg::kSaveOverlays);
        EXPECT_EQ(choices.back().proposedName, "mag-overlays.sfo");
        // Loading appends to the overlays present, so the array must be empty for the comparison
        // to hold.
        Command(dlg, CFrDlg::kDeleteAllOverlays);
        EXPECT_TRUE(theMagOverlays.empty());
        Command(dlg, CFrDlg::kLoadOverlays);
        EXPECT_EQ(FrOverlaySetEncode(theMagOverlays, 1), saved);
        // Two visible overlays: the subtraction refuses.
        testgui::RecordedBoxes().clear();
        Command(dlg, CFrDlg::kSubtractOverlay);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "You must have only one visible overlay!");
        // The power average asks, and Yes deletes the overlays.
        testgui::SetBoxAnswer(wxYES);
        Command(dlg, CFrDlg::kPowerAverage);
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Delete all overlays after averaging?");
        EXPECT_TRUE(theMagOverlays.empty());
        // One overlay subtracted: the relative title.
        Command(dlg, CFrDlg::kSetAsOverlay);
        // The overlay is a copy of the current curve, so the difference is 0 dB, checked at point
        // 200 after a redraw.
        Command(dlg, CFrDlg::kSubtractOverlay);
        dlg.graph.Redraw();
        EXPECT_TRUE(dlg.graph.model.relativeLevel);
        EXPECT_EQ(dlg.graph.model.Title(), "Level dBr (smoothed 1/3 oct)");
        EXPECT_NEAR(dlg.graph.model.magnitude[200], 0.0f, 1e-4);
    });
}

}  // namespace
