// The displacement graph on a dialog: distortion and displacement each on
// their own axis, the right axis's labels only with displacement, the
// legend's boxes, the cursor by keys and mouse, and the setup dialog's OK,
// Update, Default and refusal.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_sub_data.h"
#include "korvo/measure/displace_view.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::ColourNear;

constexpr int kPlaceholder = 1134;
constexpr float kVolts[] = {0.05f, 0.1f, 0.2f, 0.4f};

class Host : public wxDialog {
public:
    Host() : wxDialog(nullptr, wxID_ANY, wxS("Displacement"), wxDefaultPosition, wxSize(720, 540)) {
        new wxWindow(this, kPlaceholder, wxPoint(10, 10), wxSize(660, 480));
        new wxButton(this, wxID_OK, wxS("OK"), wxPoint(680, 10), wxSize(30, 24));
        created = graph.CreateOnDlgItem(kPlaceholder, this);
        if (created) graph.LayoutAndFirstPaint();
    }
    CDisplaceView graph;
    bool created = false;
};

// Four steps: THD 0.5, 1, 2, 4 %; D2 half of it; displacement 0.2, 0.4, 0.8, 1.6 mm.
void Measure(bool displacement) {
    DisplaceKorvoData& d = KorvoDisplaceData();
    d.Reset();
    d.displacementMeasured = displacement ? 1 : 0;
    d.imdMeasured = 0;
    for (int i = 0; i < 4; ++i) {
        d.PushVoltage(kVolts[i]);
        d.SetLastThd(0.5f * float(1 << i));
        d.PushD2(0.25f * float(1 << i));
        d.PushD3(0.0f);
        d.SetLastDisplacement(0.2f * float(1 << i));
    }
    d.cursor = 1;
}

class DisplaceViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
        // Both y axes three decades: 0.1 to 100 % and 0.01 to 10 mm; 0.01 V to 1 V.
        DisplaceViewSetup& v = *DisplaceViewSetupGet();
        v.DisplacementLogXaxis = 1;
        v.DisplacementLogYaxis = 1;
        v.DisplacementVoltLow = 0.01f;
        v.DisplacementVoltHigh = 1.0f;
        Measure(true);
        host_ = new Host;
        host_->Show();
        testgui::Pump(50);
        ASSERT_TRUE(host_->created);
    }
    void TearDown() override {
        host_->Destroy();
        testgui::Pump();
        KorvoDisplaceData().Reset();
        KorvoRecordsReset();
    }
    CDisplaceView& G() { return host_->graph; }
    // The graph drawn off screen at its size.
    wxImage Picture(const char* name = nullptr) {
        const wxSize size = G().GetClientSize();
        wxBitmap bmp(size);
        {
            wxMemoryDC dc(bmp);
            G().Draw(dc, wxRect(size));
        }
        if (name) testgui::SavePng(bmp, name);
        return bmp.ConvertToImage();
    }
    // Whether the colour lies halfway (log-log) between steps i and i + 1 of
    // the values; a displacement in mm sits where ten times it in % would.
    bool Between(const wxImage& img, int i, const float* values, bool mm, const wxColour& c) {
        const double x = (std::log10(kVolts[i]) + std::log10(kVolts[i + 1])) / 2;
        const double y = (std::log10(values[i]) + std::log10(values[i + 1])) / 2 + (mm ? 1.0 : 0.0);
        const CPlotMapper& m = G().Mapper();
        return ColourNear(img, m.WorldToPixelX(x), m.WorldToPixelY(y), c, 2);
    }
    wxColour Word(int w) { return ColorRefToWx(G().Scheme().words[static_cast<std::size_t>(w)]); }
    // Pixels in the right margin beside the plot nearer the tick labels'
    // colour than the margin's (the glyphs are smoothed).
    int RightMarginText(const wxImage& img) {
        const auto& l = G().LastLayout();
        const wxColour text = Word(KorvoColors::kWindowText), back = Word(KorvoColors::kWindowBkg);
        auto distance = [&](int x, int y, const wxColour& c) {
            return std::abs(img.GetRed(x, y) - c.Red()) + std::abs(img.GetGreen(x, y) - c.Green()) +
                   std::abs(img.GetBlue(x, y) - c.Blue());
        };
        int n = 0;
        for (int x = l.plot.x + l.plot.width + 2; x < img.GetWidth(); ++x)
            for (int y = l.plot.y + 2; y < l.plot.y + l.plot.height - 2; ++y)
                if (distance(x, y, text) < distance(x, y, back)) ++n;
        return n;
    }
    std::string LastBox() { return testgui::RecordedBoxes().empty() ? "" : testgui::RecordedBoxes().back().text; }

    Host* host_ = nullptr;
};

TEST_F(DisplaceViewTest, DistortionAndDisplacementEachOnTheirAxisAndTheRightAxisOnlyWithDisplacement) {
    const float thd[] = {0.5f, 1, 2, 4}, mm[] = {0.2f, 0.4f, 0.8f, 1.6f};
    const wxColour plot1 = Word(KorvoColors::kPlot1), plot6 = Word(KorvoColors::kPlot1 + 5);
    wxImage img = Picture("korvo_displace_graph");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Between(img, i, thd, false, plot1));
        EXPECT_TRUE(Between(img, i, mm, true, plot6));
        EXPECT_FALSE(Between(img, i, mm, false, plot6)) << "not against the distortion axis";
    }
    EXPECT_GT(RightMarginText(img), 20) << "the right axis's labels";
    // Legend: THD then Dx, their boxes in their curves' colours.
    const auto& l = G().LastLayout();
    EXPECT_TRUE(ColourNear(img, l.plot.x + 9, l.plot.y + 8, plot1, 1));
    bool dxBox = false;
    for (int dy = 4; dy < 3 * l.h && !dxBox; ++dy) dxBox = ColourNear(img, l.plot.x + 9, l.plot.y + 8 + dy, plot6, 0);
    EXPECT_TRUE(dxBox);

    // Without displacement: no curve, no labels at the right (and no program name there).
    KorvoDisplaceData().displacementMeasured = 0;
    img = Picture("korvo_displace_graph_no_dx");
    EXPECT_TRUE(Between(img, 1, thd, false, plot1));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Between(img, i, mm, true, plot6)) << i;
    EXPECT_EQ(RightMarginText(img), 0);

    // D2 with the switch, on its own pen; a D2 of 0 % on the log axis is passed over.
    DisplaceViewSetupGet()->DisplacementShowD2D3 = 1;
    KorvoDisplaceData().d2Pct[1] = 0.0f;
    const float d2[] = {0.25f, 0.5f, 1, 2};
    img = Picture("korvo_displace_graph_d2");
    EXPECT_TRUE(Between(img, 2, d2, false, Word(KorvoColors::kPlot1 + 1)));
}

TEST_F(DisplaceViewTest, CursorMovesByKeysAndMouseWithinTheSteps) {
    testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(KorvoDisplaceData().cursor, 2);
    for (int k = 0; k < 3; ++k) testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(KorvoDisplaceData().cursor, 3);
    for (int k = 0; k < 5; ++k) testgui::KeyDown(&G(), WXK_LEFT);
    EXPECT_EQ(KorvoDisplaceData().cursor, 0);

    // A click just below 0.2 V picks that step (the first at or above it).
    Picture();
    const auto& l = G().LastLayout();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(G().Mapper().WorldToPixelX(std::log10(0.19)), l.plot.y + l.plot.height / 2));
    down.SetEventObject(&G());
    G().GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(&G());
    G().GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(KorvoDisplaceData().cursor, 2);
    EXPECT_EQ(G().cursor, 2);
}

TEST_F(DisplaceViewTest, SetupDialogRefusesAnInvertedVoltageRangeAndStoresOnUpdateAndOk) {
    DisplaceViewSetupGet()->DisplacementLogYaxis = 0;
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        ran = true;
        auto& dlg = dynamic_cast<CDisplaceViewPar&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion/displacement graph setup"));
        EXPECT_EQ(dlg.GetParent(), &G());
        EXPECT_EQ(dlg.Edit(CDisplaceViewPar::kLow)->GetValue(), wxS("0.01"));
        EXPECT_EQ(dlg.Edit(CDisplaceViewPar::kDistTop)->GetValue(), wxS("20"));
        EXPECT_EQ(dlg.Decades()->GetSelection(), 2);
        EXPECT_TRUE(dlg.Check(CDisplaceViewPar::kLogX)->GetValue());
        testgui::Pump(20);
        testgui::SavePng(testgui::CaptureClient(&dlg), "korvo_displace_setup");
        // Low not below High: refused by OK and Update, the dialog open, nothing stored.
        for (const char* low : {"5", "1"}) {
            dlg.Edit(CDisplaceViewPar::kLow)->ChangeValue(wxString::FromUTF8(low));
            for (int button : {int(wxID_OK), int(CDisplaceViewPar::kUpdate)}) {
                testgui::RecordedBoxes().clear();
                testgui::Press(dlg, button);
                EXPECT_EQ(LastBox(), "Low value must be lower than high value!") << low;
                EXPECT_TRUE(dlg.IsModal());
            }
        }
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltLow, 0.01f);
        // Out of range: the range message.
        testgui::RecordedBoxes().clear();
        dlg.Edit(CDisplaceViewPar::kLow)->ChangeValue(wxS("0.02"));
        dlg.Edit(CDisplaceViewPar::kDistTop)->ChangeValue(wxS("150"));
        testgui::Press(dlg, CDisplaceViewPar::kUpdate);
        EXPECT_FALSE(LastBox().empty());
        EXPECT_NE(LastBox(), "Low value must be lower than high value!");
        // Update stores and draws at once.
        dlg.Edit(CDisplaceViewPar::kDistTop)->ChangeValue(wxS("50"));
        dlg.Check(CDisplaceViewPar::kLogY)->SetValue(true);
        dlg.Decades()->SetSelection(1);
        testgui::Press(dlg, CDisplaceViewPar::kUpdate);
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltLow, 0.02f);
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementDistTop, 50.0f);
        EXPECT_EQ(DisplaceViewSetupGet()->DisplacementNumDecadesYaxis, 2);
        EXPECT_TRUE(G().CurrentAxes().logY);
        EXPECT_DOUBLE_EQ(G().CurrentAxes().ymax, 100.0);
        EXPECT_DOUBLE_EQ(G().CurrentAxes().ymin, 1.0);
        // Default fills the fields only; Cancel keeps what Update stored.
        testgui::Press(dlg, CDisplaceViewPar::kDefault);
        EXPECT_EQ(dlg.Edit(CDisplaceViewPar::kLow)->GetValue(), wxS("0.1"));
        EXPECT_EQ(dlg.Edit(CDisplaceViewPar::kHigh)->GetValue(), wxS("10"));
        EXPECT_FALSE(dlg.Check(CDisplaceViewPar::kLogY)->GetValue());
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltLow, 0.02f);
        testgui::Press(dlg, wxID_CANCEL);
    });
    G().OnSetupRequest();
    EXPECT_TRUE(ran);
    EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltLow, 0.02f);

    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CDisplaceViewPar&>(d);
        dlg.Check(CDisplaceViewPar::kShowD2D3)->SetValue(true);
        dlg.Check(CDisplaceViewPar::kLogX)->SetValue(false);
        dlg.Edit(CDisplaceViewPar::kLow)->ChangeValue(wxS("0"));
        testgui::Press(dlg, wxID_OK);
    });
    G().OnSetupRequest();
    EXPECT_EQ(DisplaceViewSetupGet()->DisplacementShowD2D3, 1);
    EXPECT_EQ(DisplaceViewSetupGet()->DisplacementLogXaxis, 0);
    EXPECT_FALSE(G().CurrentAxes().logX);
    EXPECT_DOUBLE_EQ(G().CurrentAxes().xmin, 0.0);
    // A log x axis from 0 V starts at 1 mV.
    DisplaceViewSetupGet()->DisplacementLogXaxis = 1;
    G().Rescale();
    EXPECT_DOUBLE_EQ(G().CurrentAxes().xmin, 0.001);
}

}  // namespace
