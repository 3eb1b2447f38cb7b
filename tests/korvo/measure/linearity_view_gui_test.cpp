// The linearity graph on a dialog: its four axis modes, overlays and legend,
// the setup dialog's OK, Update, Default and refusals, and the overlay dialog.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_sub_data.h"
#include "korvo/core/korvo_ui_util.h"
#include "korvo/measure/linearity_overlay.h"
#include "korvo/measure/linearity_view.h"
#include "shell/ui/report_ctrl.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::ColourNear;

constexpr int kPlaceholder = 1185;

// A bare dialog that carries the graph. The placeholder window has to exist before CreateOnDlgItem
// looks for its id. The dialog deletes the children made with new; the graph is a member, so it is
// destroyed before the dialog's base class clears its remaining children.
class Host : public wxDialog {
public:
    Host() : wxDialog(nullptr, wxID_ANY, wxS("Linearity"), wxDefaultPosition, wxSize(700, 520)) {
        new wxWindow(this, kPlaceholder, wxPoint(10, 10), wxSize(640, 460));
        new wxButton(this, wxID_OK, wxS("OK"), wxPoint(660, 10), wxSize(30, 24));
        created = graph.CreateOnDlgItem(kPlaceholder, this);
        if (created) graph.LayoutAndFirstPaint();
    }
    CLinearityView graph;
    // A constructor cannot fail a test, so the result is kept here for SetUp to assert.
    bool created = false;
};

// A device of constant gain measured at 5 voltages from 0.01 V to 1 V.
void Measure(float gain, const char* path) {
    // This is the program-wide current curve, the one the graph draws, so calling Measure again
    // swaps the curve under an open graph. Reset comes first because PushPoint appends.
    LinearityKorvoData& d = KorvoLinearityData();
    d.Reset();
    float v[5];
    // Even steps in log units: about 0.01, 0.0316, 0.1, 0.316 and 1 V. The cursor set below at
    // index 2 therefore stands at 0.1 V.
    KorvoLogSpace(5, v, 0.01f, 1.0f);
    for (float x : v) d.PushPoint(x, gain * x);
    d.path = CPath(path);
    d.cursor = 2;
}

// The curve, the overlays and the setup are program-wide, so they are put in a known state before
// each test and cleared after it. The curve is measured before the dialog is made, so the first
// paint already has points to draw.
class LinearityViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
        KorvoLinearityCurves().clear();
        Measure(2.0f, "/m/gain2.vsl");
        host_ = new Host;
        host_->Show();
        testgui::Pump(50);
        ASSERT_TRUE(host_->created);
    }
    void TearDown() override {
        // Destroy only queues the deletion of a top-level window. The pump lets the event loop
        // carry it out, so that the graph is gone before its curves are cleared.
        host_->Destroy();
        testgui::Pump();
        KorvoLinearityCurves().clear();
        KorvoLinearityData().Reset();
        KorvoRecordsReset();
    }
    CLinearityView& G() { return host_->graph; }
    wxImage Picture(const char* name = nullptr) {
        // The picture is a rendered copy, not a screen capture, so it does not depend on the
        // window being uncovered.
        const wxBitmap bmp = G().RenderCopy("", 0, false, wxDateTime::Now());
        if (name) testgui::SavePng(bmp, name);
        return bmp.ConvertToImage();
    }
    // The limits are in dB for the log axes too, and the excitation limits stay as they are.
    // Nothing is repainted here: call Picture afterwards to see the change.
    void Mode(int logLog, int rel, float ymin = -80, float ymax = 20) {
        LinearityViewSetup& s = *LinearityViewSetupGet();
        s.LinearityLogLog = logLog;
        s.LinearityRelResp = rel;
        s.LinearityDBymin = ymin;
        s.LinearityDBymax = ymax;
    }
    // Whether the colour lies on the gain line between the 2nd and 3rd points
    // (0.0316 V and 0.1 V), computed from the axes, not the model.
    bool OnGainLine(const wxImage& img, float gain, const wxColour& c) {
        const bool log = LinearityViewSetupGet()->LinearityLogLog != 0;
        const bool rel = LinearityViewSetupGet()->LinearityRelResp != 0;
        // About 0.0562 V, or -25 dBV, lies between two measured points, so a hit shows the joining
        // line and not a point. For a gain of 2 the y is -25 + 6.02 = -18.98 dBV in absolute mode
        // and 6.02 dB in relative mode.
        const double e = std::sqrt(0.0316228 * 0.1);  // halfway in log units
        const double scale = log ? 1.0 : 20.0;
        const double x = scale * std::log10(e), y = scale * std::log10(rel ? gain : gain * e);
        // Pixels come from the graph's own mapper and the mode from the live setup, so the image
        // has to be the latest picture, taken after the last change of mode.
        const CPlotMapper& m = G().Mapper();
        return ColourNear(img, m.WorldToPixelX(x), m.WorldToPixelY(y), c, 2);
    }
    wxColour Word(int w) { return ColorRefToWx(G().Scheme().words[static_cast<std::size_t>(w)]); }
    // With no box recorded this gives an empty text, so a comparison fails cleanly where back() on
    // an empty list would be undefined.
    std::string LastBox() { return testgui::RecordedBoxes().empty() ? "" : testgui::RecordedBoxes().back().text; }

    Host* host_ = nullptr;
};

TEST_F(LinearityViewTest, TheFourModesDrawAGainOfTwoOnItsLine) {
    struct Case {
        int logLog, rel;
        float ymin, ymax;
    } const cases[] = {{1, 0, -80, 20}, {1, 1, -20, 20}, {0, 0, -80, 20}, {0, 1, -20, 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.logLog * 2 + k.rel);
        Mode(k.logLog, k.rel, k.ymin, k.ymax);
        const wxImage img = Picture(k.rel ? (k.logLog ? "korvo_linearity_log_rel" : "korvo_linearity_db_rel")
                                          : (k.logLog ? "korvo_linearity_log" : "korvo_linearity_db"));
        EXPECT_TRUE(OnGainLine(img, 2.0f, Word(KorvoColors::kPlot1)));
        // The line of gain 1 runs 6.02 dB lower and must stay free of the curve's colour, or a hit
        // on the first line would prove little.
        EXPECT_FALSE(OnGainLine(img, 1.0f, Word(KorvoColors::kPlot1)));
        // The cursor line stands at the cursor point's excitation.
        const double x = (k.logLog ? 1.0 : 20.0) * std::log10(KorvoLinearityData().excitationV[2]);
        const CPlotMapper& m = G().Mapper();
        // Four fifths up the axis, the cursor line is clear of the curve: 0 dBV against -13.98 dBV
        // at 0.1 V in absolute mode, 12 dB against 6.02 dB in relative mode. The log modes use the
        // same height divided by 20.
        const int py = m.WorldToPixelY(k.logLog ? std::log10(std::pow(10.0, (k.ymin + 0.8 * (k.ymax - k.ymin)) / 20))
                                                : k.ymin + 0.8 * (k.ymax - k.ymin));
        EXPECT_TRUE(ColourNear(img, m.WorldToPixelX(x), py, Word(KorvoColors::kCursor), 1));
    }
    // The right arrow moves the curve's own cursor.
    testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(KorvoLinearityData().cursor, 3);
    // Two more presses from index 3: the first reaches 4, the last of the five points, and the
    // second must stay there.
    testgui::KeyDown(&G(), WXK_RIGHT);
    testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(KorvoLinearityData().cursor, 4);
}

TEST_F(LinearityViewTest, OverlaysAndTheLegendFollowTheCurrentCurve) {
    Mode(0, 1, -20, 20);
    // The overlay is a copy. Measure then overwrites the current curve with gain 1, and the
    // overlay has to stay on the line of gain 2.
    EXPECT_EQ(G().AddOverlay(), 1);
    Measure(1.0f, "/m/wire.vsl");
    const wxColour overlay0 = ColorRefToWx(G().Scheme().Overlay(0));
    wxImage img = Picture("korvo_linearity_overlay");
    EXPECT_TRUE(OnGainLine(img, 2.0f, overlay0));
    EXPECT_TRUE(OnGainLine(img, 1.0f, Word(KorvoColors::kPlot1)));
    // The legend's boxes at the plot's top left: the current curve, then the overlay.
    const auto& l = G().LastLayout();
    EXPECT_TRUE(ColourNear(img, l.plot.x + 9, l.plot.y + 8, Word(KorvoColors::kPlot1), 1));
    const int h = l.h;
    int boxRow = -1;
    // The overlay's row is searched for, not computed: the loop goes down pixel by pixel with no
    // tolerance and stops at the first hit. boxRow stays -1 when the colour is not found.
    for (int dy = 0; dy < 3 * h && boxRow < 0; ++dy)
        if (ColourNear(img, l.plot.x + 9, l.plot.y + 12 + dy, overlay0, 0)) boxRow = dy;
    EXPECT_GE(boxRow, 0) << "the overlay's legend box";

    KorvoLinearityCurves()[0]->shown = 0;
    img = Picture();
    EXPECT_FALSE(OnGainLine(img, 2.0f, overlay0));
    // Shown again first, or the check after the reset would pass because the overlay is hidden and
    // not because the current curve is empty.
    KorvoLinearityCurves()[0]->shown = 1;
    // An empty current curve hides the overlays too.
    KorvoLinearityData().Reset();
    img = Picture("korvo_linearity_empty");
    EXPECT_FALSE(OnGainLine(img, 2.0f, overlay0));
}

TEST_F(LinearityViewTest, SetupDialogRefusesLimitsWithoutSpanAndStoresOnUpdateAndOk) {
    bool ran = false;
    // The handler has to be queued before OnSetupRequest, which does not return until the dialog
    // closes. The flag shows that the handler ran; without it, a dialog that never opened would
    // skip these checks unnoticed.
    testgui::OnNextModal([&](wxDialog& d) {
        ran = true;
        auto& dlg = dynamic_cast<CLinearityViewPar&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Linearity graph setup"));
        EXPECT_EQ(dlg.Edit(CLinearityViewPar::kXmin)->GetValue(), wxS("-80"));
        dlg.Edit(CLinearityViewPar::kXmin)->ChangeValue(wxS("10"));
        dlg.Edit(CLinearityViewPar::kXmax)->ChangeValue(wxS("0"));
        testgui::RecordedBoxes().clear();
        testgui::Press(dlg, wxID_OK);
        EXPECT_EQ(LastBox(), "Min. value must be lower than max. value!");
        EXPECT_TRUE(dlg.IsModal());
        testgui::Press(dlg, CLinearityViewPar::kUpdate);
        EXPECT_EQ(LinearityViewSetupGet()->LinearityDBxmin, -80) << "refused: nothing stored";
        // A value beyond 200 dBV gets the range message.
        testgui::RecordedBoxes().clear();
        // The maximum is still 0 from above, so -201 leaves a proper span and only the range check
        // can object.
        dlg.Edit(CLinearityViewPar::kXmin)->ChangeValue(wxS("-201"));
        testgui::Press(dlg, CLinearityViewPar::kUpdate);
        EXPECT_FALSE(LastBox().empty());
        dlg.Edit(CLinearityViewPar::kXmin)->ChangeValue(wxS("-40"));
        dlg.Check(CLinearityViewPar::kRelative)->SetValue(true);
        testgui::Press(dlg, CLinearityViewPar::kUpdate);
        EXPECT_EQ(LinearityViewSetupGet()->LinearityDBxmin, -40);
        // The 0 typed before the refusals is stored only now, with the first set of values that
        // passes.
        EXPECT_EQ(LinearityViewSetupGet()->LinearityDBxmax, 0);
        EXPECT_EQ(LinearityViewSetupGet()->LinearityRelResp, 1);
        EXPECT_TRUE(G().Model().Relative()) << "Update draws at once";
        // Default shows the default copy; Cancel keeps what Update stored.
        testgui::Press(dlg, CLinearityViewPar::kDefault);
        // Default fills the fields only. The stored minimum is still -40 after Cancel, as the
        // check behind OnSetupRequest shows.
        EXPECT_EQ(dlg.Edit(CLinearityViewPar::kXmin)->GetValue(), wxS("-80"));
        EXPECT_FALSE(dlg.Check(CLinearityViewPar::kRelative)->GetValue());
        testgui::Press(dlg, wxID_CANCEL);
    });
    G().OnSetupRequest();
    EXPECT_TRUE(ran);
    EXPECT_EQ(LinearityViewSetupGet()->LinearityDBxmin, -40);

    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CLinearityViewPar&>(d);
        dlg.Check(CLinearityViewPar::kLogLog)->SetValue(false);
        testgui::Press(dlg, wxID_OK);
    });
    G().OnSetupRequest();
    EXPECT_EQ(LinearityViewSetupGet()->LinearityLogLog, 0);
    EXPECT_FALSE(G().Model().LogMode());
}

TEST_F(LinearityViewTest, OverlayDialogAddsHidesRenamesAndRefuses) {
    Mode(0, 1, -20, 20);
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        ran = true;
        auto& dlg = dynamic_cast<CLinearityOverlay&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Linearity Overlay"));
        EXPECT_EQ(dlg.GetParent(), &G());
        CReportCtrl* list = dlg.List();
        EXPECT_EQ(list->GetItemCount(), 0);
        testgui::Press(dlg, CLinearityOverlay::kAdd);
        // Adding the same curve twice is allowed and gives two independent rows, coloured by their
        // place in the list.
        testgui::Press(dlg, CLinearityOverlay::kAdd);
        ASSERT_EQ(list->GetItemCount(), 2);
        // A reference to the live list, so the later checks see what the dialog's buttons do to
        // it.
        auto& curves = KorvoLinearityCurves();
        ASSERT_EQ(curves.size(), 2u);
        EXPECT_EQ(list->GetItemText(0, 0), "gain2");
        EXPECT_EQ(curves[1]->colorIndex, 1);
        EXPECT_EQ(list->GetItemBkColor(1, 1), G().Scheme().Overlay(1));

        // Replace with two rows selected refuses in the window's words.
        list->SetItemStates(0, RC_ITEM_SELECTED);
        list->SetItemStates(1, RC_ITEM_SELECTED);
        testgui::RecordedBoxes().clear();
        testgui::Press(dlg, CLinearityOverlay::kReplace);
        EXPECT_EQ(LastBox(), "Please select only one item!");
        // Clears the selection left by the refused Replace; otherwise the delete below would
        // remove both rows.
        list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
        testgui::Press(dlg, CLinearityOverlay::kDeleteSelection);
        EXPECT_EQ(curves.size(), 2u) << "nothing selected, nothing deleted";

        // The check box hides the overlay at once.
        const wxRect box = list->GetCheckBoxRect(1);
        wxMouseEvent ev(wxEVT_LEFT_DOWN);
        ev.SetPosition(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
        ev.SetEventObject(list->GetBody());
        list->GetBody()->GetEventHandler()->ProcessEvent(ev);
        // Waits for the change for up to two seconds instead of expecting it as soon as the click
        // has been processed.
        testgui::PumpUntil([&] { return curves[1]->shown == 0; }, 2000);
        EXPECT_EQ(curves[1]->shown, 0);
        EXPECT_EQ(curves[0]->shown, 1);

        // A name edited in place reaches the record on OK.
        ASSERT_TRUE(list->StartEdit(0, 0));
        list->GetEditor()->SetValue(wxS("amplifier"));
        list->EndEdit(true);
        testgui::Pump(20);
        // Ending the edit changes the list's text only; the curve keeps its old name until OK is
        // pressed.
        EXPECT_EQ(curves[0]->name, "gain2");
        testgui::Press(dlg, wxID_OK);
    });
    // Both dialogs of this test live on the stack with the graph as parent, so they are gone
    // before TearDown destroys the host and the graph with it.
    CLinearityOverlay dlg(G());
    dlg.ShowModal();
    EXPECT_TRUE(ran);
    ASSERT_EQ(KorvoLinearityCurves().size(), 2u);
    EXPECT_EQ(KorvoLinearityCurves()[0]->name, "amplifier");

    // A single-colour scheme refuses the colour change, selection or not.
    KorvoColorsNormal()->words[KorvoColors::kMultiColor] = 0;
    G().UseNormal();
    testgui::OnNextModal([&](wxDialog& d) {
        auto& o = dynamic_cast<CLinearityOverlay&>(d);
        testgui::RecordedBoxes().clear();
        testgui::Press(o, CLinearityOverlay::kColor);
        EXPECT_EQ(LastBox(), "Color change not allowed in sigle color mode!");
        testgui::Press(o, wxID_CANCEL);
    });
    CLinearityOverlay single(G());
    single.ShowModal();
}

}  // namespace
