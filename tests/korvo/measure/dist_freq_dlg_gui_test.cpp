// View > Percentage distortions from Korvo's frame on a curve written by the
// test with known harmonics: the window, its curves on screen, the switches,
// ranges and autofits, the cursor by keys and mouse, black and white, the
// thick pen, the overlay's curves, and the frame's cursor put back.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/tglbtn.h>

#include "korvo/measure/dist_freq_dlg.h"
#include "tests/korvo/measure/korvo_view_fixture.h"

using namespace korvo_id;

namespace {

// dB of a percentage of the fundamental: percent = 100 * 10^((D - magnitude) / 20).
float Db(float magnitude, double pct) { return magnitude + static_cast<float>(20.0 * std::log10(pct / 100.0)); }

// 40 points from 20 Hz to 20 kHz at 80 dB; THD 1.5 % and D2 1 % on the
// first 30, D3 0.2 % on the first 25; the cursor on point 35.
std::string KnownHsw(int dist = 30) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < 40; ++i) {
        c->PushPoint(20.0f * std::pow(1000.0f, float(i) / 39.0f), 80, 0);
        if (i < dist) {
            c->SetLastD2(Db(80, 1.0));
            c->SetLastThd(Db(80, 1.5));
        }
        if (i < 25 && i < dist) c->SetLastD3(Db(80, 0.2));
    }
    c->cursor = 35;
    return HswEncode(*c, "");
}

struct KorvoDistFreq : korvotest::KorvoViewFrame {
    void OpenKnown(int overlays = 0, int dist = 30) {
        Load(overlays);
        chosen = File("known.hsw", KnownHsw(dist));
        Menu(wxID_OPEN);
        ASSERT_EQ(Doc().model.current.count, 40);
    }
    // The window's graph as it is on screen once painted.
    wxImage Screen(CDistDlg& d, const std::string& name) {
        d.Graph().Refresh(false);
        testgui::Pump(30);
        const wxBitmap bmp = testgui::CaptureClient(&d.Graph());
        testgui::SavePng(bmp, name);
        return bmp.ConvertToImage();
    }
    static int GX(CDistDlg& d, double hz) { return d.Graph().Mapper().WorldToPixelX(std::log10(hz)); }
    static int GY(CDistDlg& d, double pct) { return d.Graph().Mapper().WorldToPixelY(std::log10(pct)); }
    static wxColour SchemeWord(CDistDlg& d, int w) { return ColorRefToWx(d.Graph().Scheme().words[std::size_t(w)]); }
    // A user's click on a check box, a toggle button or a combo entry.
    static void Check(CDistDlg& d, int id) {
        auto* box = dynamic_cast<wxCheckBox*>(d.FindWindow(id));
        ASSERT_NE(box, nullptr) << id;
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetInt(box->GetValue());
        e.SetEventObject(box);
        box->ProcessWindowEvent(e);
    }
    static void Toggle(CDistDlg& d, int id) {
        auto* b = dynamic_cast<wxToggleButton*>(d.FindWindow(id));
        ASSERT_NE(b, nullptr) << id;
        b->SetValue(!b->GetValue());
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
        e.SetInt(b->GetValue());
        e.SetEventObject(b);
        b->ProcessWindowEvent(e);
    }
    static void Choose(CDistDlg& d, int id, int index) {
        auto* c = Combo(d, id);
        c->SetSelection(index);
        wxCommandEvent e(wxEVT_CHOICE, id);
        e.SetInt(index);
        e.SetEventObject(c);
        c->ProcessWindowEvent(e);
    }
    static wxChoice* Combo(CDistDlg& d, int id) { return dynamic_cast<wxChoice*>(d.FindWindow(id)); }
    static bool Toggled(CDistDlg& d, int id) { return dynamic_cast<wxToggleButton*>(d.FindWindow(id))->GetValue(); }
};

TEST_F(KorvoDistFreq, FromTheFrameTheCurvesRangesAutofitsAndCursor) {
    OpenKnown();
    EXPECT_TRUE(Enabled(CommandId(kPercentageDistortion)));
    KorvoSetMeasuring(1);
    EXPECT_FALSE(Enabled(CommandId(kPercentageDistortion)));
    KorvoSetMeasuring(0);

    bool shown = false;
    testgui::OnNextModal([&](wxDialog& dd) {
        shown = true;
        auto& d = dynamic_cast<CDistDlg&>(dd);
        EXPECT_EQ(d.GetTitle(), wxS("Distortion (%) vs. frequency"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_EQ(d.Graph().GetId(), CDistDlg::kGraph);
        EXPECT_EQ(d.Graph().WindowClassName(), std::string("DistGraphClass"));
        // The cursor beyond the distortion points is on the last of them meanwhile.
        EXPECT_EQ(Doc().model.current.cursor, 29);
        // The ranges of the record: 100 % to 0.00001 %, 20 Hz to 20 kHz.
        EXPECT_EQ(Combo(d, CDistDlg::kTop)->GetSelection(), 0);
        EXPECT_EQ(Combo(d, CDistDlg::kBottom)->GetSelection(), 4);
        EXPECT_EQ(Combo(d, CDistDlg::kLow)->GetSelection(), 2);
        EXPECT_EQ(Combo(d, CDistDlg::kHigh)->GetSelection(), 4);
        EXPECT_EQ(Combo(d, CDistDlg::kBottom)->GetString(4), wxS("0.00001"));
        // No overlays: the overlay group is hidden.
        EXPECT_FALSE(d.FindWindow(CDistDlg::kOverlayGroup)->IsShown());
        EXPECT_FALSE(d.FindWindow(CDistDlg::kD2Ovr)->IsShown());
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(CDistDlg::kD2))->GetValue());
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(d.FindWindow(CDistDlg::kThd))->GetValue());

        // D2 (plot colour 2) on the 1 % row, D3 (plot colour 3) on the 0.2 %
        // row only over its 25 points; THD is off.
        const KorvoData& c = Doc().model.current;
        wxImage img = Screen(d, "korvo_dist_freq");
        const wxColour d2 = SchemeWord(d, KorvoColors::kPlot1 + 1), d3 = SchemeWord(d, KorvoColors::kPlot1 + 2);
        const wxColour thd = SchemeWord(d, KorvoColors::kOverlay1 + 7);
        for (int i : {3, 12, 20})
            EXPECT_TRUE(testgui::ColourNear(img, GX(d, c.freq[i]), GY(d, 1.0), d2, 2)) << i;
        EXPECT_TRUE(testgui::ColourNear(img, GX(d, c.freq[12]), GY(d, 0.2), d3, 2));
        EXPECT_FALSE(testgui::ColourNear(img, GX(d, c.freq[27]), GY(d, 0.2), d3, 2)) << "beyond d3Count";
        EXPECT_FALSE(testgui::ColourNear(img, GX(d, c.freq[36]), GY(d, 1.0), d2, 2)) << "beyond distCount";
        EXPECT_FALSE(testgui::ColourNear(img, GX(d, c.freq[12]), GY(d, 1.5), thd, 2));

        // THD on: the record and the graph take it, and it is drawn.
        Check(d, CDistDlg::kThd);
        EXPECT_EQ(DistGraphSetupGet()->showThd, 1);
        EXPECT_EQ(d.Graph().state.showThd, 1);
        const int x12 = GX(d, c.freq[12]);
        ASSERT_TRUE(testgui::PumpUntil(
            [&] { return testgui::ColourNear(Screen(d, "korvo_dist_freq_thd"), x12, GY(d, 1.5), thd, 2); }, 3000));

        // Percent autofit: 1.5 % and 0.2 % give 10 and 0.1; the record keeps
        // 100 and 0.00001 until OK.
        testgui::Press(d, CDistDlg::kPercentAutofit);
        EXPECT_EQ(Combo(d, CDistDlg::kTop)->GetSelection(), 1);
        EXPECT_EQ(Combo(d, CDistDlg::kBottom)->GetSelection(), 0);
        EXPECT_EQ(d.Graph().state.pctTop, 10.0f);
        EXPECT_EQ(d.Graph().state.pctBottom, 0.1f);
        EXPECT_EQ(DistGraphSetupGet()->pctTop, 100.0f);
        // Frequency autofit: the last distortion point lies at 3.4 kHz: 20 Hz to
        // 5 kHz, stored at once.
        testgui::Press(d, CDistDlg::kFrequencyAutofit);
        EXPECT_EQ(Combo(d, CDistDlg::kLow)->GetSelection(), 2);
        EXPECT_EQ(Combo(d, CDistDlg::kHigh)->GetSelection(), 2);
        EXPECT_EQ(DistGraphSetupGet()->frHigh, 5000.0f);
        EXPECT_EQ(d.Graph().state.frHigh, 5000.0f);
        img = Screen(d, "korvo_dist_freq_autofit");
        // The curves at their rows of the new axes.
        EXPECT_TRUE(testgui::ColourNear(img, GX(d, c.freq[12]), GY(d, 1.0), d2, 2));

        // The mouse puts the cursor on the point at or above the frequency
        // under it; held Right moves it 1, 2, 3 points, and after the key is
        // released 1 again.
        testgui::Click(&d.Graph(), wxPoint(GX(d, c.freq[10]) - 2, GY(d, 1.0) + 10));
        EXPECT_EQ(Doc().model.current.cursor, 10);
        for (int k = 0; k < 3; ++k) testgui::KeyDown(&d.Graph(), WXK_RIGHT);
        EXPECT_EQ(Doc().model.current.cursor, 16);
        testgui::KeyUp(&d.Graph(), WXK_RIGHT);
        testgui::KeyDown(&d.Graph(), WXK_LEFT);
        EXPECT_EQ(Doc().model.current.cursor, 15);
        // Held on, the cursor stops at the last distortion point.
        for (int k = 0; k < 6; ++k) testgui::KeyDown(&d.Graph(), WXK_RIGHT);
        EXPECT_EQ(Doc().model.current.cursor, 29);
        testgui::KeyUp(&d.Graph(), WXK_RIGHT);
        // A click beyond the distortion points finds none: the cursor stays.
        testgui::Click(&d.Graph(), wxPoint(GX(d, 4800), GY(d, 1.0)));
        EXPECT_EQ(Doc().model.current.cursor, 29);
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kPercentageDistortion));
    ASSERT_TRUE(shown);
    // OK stores the autofitted percent range; the frame's cursor is back.
    EXPECT_EQ(DistGraphSetupGet()->pctTop, 10.0f);
    EXPECT_EQ(DistGraphSetupGet()->pctBottom, 0.1f);
    EXPECT_EQ(Doc().model.current.cursor, 35);
    // The percentages stay in the document's curve.
    EXPECT_NEAR(Doc().model.current.d2Pct[5], 1.0f, 1e-5);
}

TEST_F(KorvoDistFreq, TheFirstShownOverlaysCurvesColoursAndChoicesKeptForTheNextOpening) {
    OpenKnown(3);
    // Only the third overlay is shown; its D2 is 10 %.
    auto& ovr = Doc().model.overlays;
    ovr[0].SetShown(0);
    ovr[1].SetShown(0);
    for (int i = 0; i < ovr[2].distCount; ++i) ovr[2].d2Db[i] = Db(ovr[2].magnDb[i], 10.0);

    testgui::OnNextModal([&](wxDialog& dd) {
        auto& d = dynamic_cast<CDistDlg&>(dd);
        EXPECT_TRUE(d.FindWindow(CDistDlg::kOverlayGroup)->IsShown());
        EXPECT_EQ(d.Graph().Overlay(), &ovr[2]);
        // Only the overlay drawn has its percentages.
        EXPECT_NEAR(ovr[2].d2Pct[5], 10.0f, 1e-4);
        EXPECT_EQ(ovr[0].d2Pct[5], 0.0f);

        Check(d, CDistDlg::kD2Ovr);
        EXPECT_EQ(DistGraphSetupGet()->showD2Ovr, 1);
        const wxColour ovr2 = ColorRefToWx(d.Graph().Scheme().Overlay(1));
        const int x = GX(d, ovr[2].freq[20]);
        ASSERT_TRUE(testgui::PumpUntil(
            [&] { return testgui::ColourNear(Screen(d, "korvo_dist_freq_overlay"), x, GY(d, 10.0), ovr2, 2); },
            3000));
        // The legend: D2 and D3 of the curve in slots 1 and 2, THD off, the
        // overlay's D2 two slots up in slot 5, its box in overlay colour 2.
        const auto& l = d.Graph().LastLayout();
        wxImage img = Screen(d, "korvo_dist_freq_overlay");
        wxMemoryDC probe;
        probe.SetFont(l.small);
        const int h = probe.GetTextExtent(wxS("2nd")).y;
        const int boxX = l.plot.x + l.plot.width + 9, bottom = l.plot.y + l.plot.height;
        EXPECT_TRUE(testgui::ColourNear(img, boxX, bottom - h + 7, SchemeWord(d, KorvoColors::kPlot1 + 1), 1));
        EXPECT_TRUE(testgui::ColourNear(img, boxX, bottom - 5 * h + 7, SchemeWord(d, KorvoColors::kOverlay1 + 1), 1));

        // Ctrl+B and the B/W button switch the graph's scheme alike.
        const bool bw = d.Graph().UsesBW();
        wxCommandEvent ctrlB(wxEVT_MENU, CommandId(kBwBackground));
        d.ProcessWindowEvent(ctrlB);
        EXPECT_NE(d.Graph().UsesBW(), bw);
        EXPECT_EQ(Toggled(d, CDistDlg::kBlackWhite), d.Graph().UsesBW());
        Toggle(d, CDistDlg::kBlackWhite);
        EXPECT_EQ(d.Graph().UsesBW(), bw);
        // The thick pen: the graph's own flag, curve pens two pixels wide.
        EXPECT_FALSE(Toggled(d, CDistDlg::kThickPen));
        Toggle(d, CDistDlg::kThickPen);
        EXPECT_TRUE(d.Graph().ThickPen());
        EXPECT_EQ(d.Graph().PenSet().Pen(kKorvoPenPlot1 + 1).GetWidth(), 2);
        EXPECT_EQ(KorvoThickPen(), 0) << "the global option stays";

        // 50 kHz as the upper limit, kept after closing.
        Choose(d, CDistDlg::kHigh, 6);
        EXPECT_EQ(d.Graph().state.frHigh, 50000.0f);
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kPercentageDistortion));
    EXPECT_EQ(DistGraphSetupGet()->frHigh, 50000.0f);
    EXPECT_FALSE(view->IsBlackWhite());

    // Reopened without overlays: the group is hidden, the switches kept.
    Menu(CommandId(kOverlayDeleteAll));
    ASSERT_TRUE(Doc().model.overlays.empty());
    testgui::OnNextModal([&](wxDialog& dd) {
        auto& d = dynamic_cast<CDistDlg&>(dd);
        EXPECT_EQ(Combo(d, CDistDlg::kHigh)->GetSelection(), 6);
        EXPECT_FALSE(d.FindWindow(CDistDlg::kOverlayGroup)->IsShown());
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(CDistDlg::kD2Ovr))->GetValue());
        EXPECT_EQ(d.Graph().Overlay(), nullptr);
        EXPECT_FALSE(d.Graph().ThickPen()) << "from the global option at each opening";
        d.EndModal(wxID_CANCEL);
    });
    Menu(CommandId(kPercentageDistortion));
    EXPECT_EQ(DistGraphSetupGet()->showD2Ovr, 1);
}

TEST_F(KorvoDistFreq, ACurveWithoutDistortionPointsDrawsNoCurveAndKeepsItsCursor) {
    OpenKnown(0, 0);
    ASSERT_EQ(Doc().model.current.distCount, 0);
    testgui::OnNextModal([&](wxDialog& dd) {
        auto& d = dynamic_cast<CDistDlg&>(dd);
        EXPECT_EQ(Doc().model.current.cursor, 35);
        // Keys, the mouse and both autofits do nothing.
        testgui::KeyDown(&d.Graph(), WXK_LEFT);
        testgui::Click(&d.Graph(), wxPoint(GX(d, 100), GY(d, 1.0)));
        EXPECT_EQ(Doc().model.current.cursor, 35);
        testgui::Press(d, CDistDlg::kPercentAutofit);
        testgui::Press(d, CDistDlg::kFrequencyAutofit);
        EXPECT_EQ(Combo(d, CDistDlg::kTop)->GetSelection(), 0);
        EXPECT_EQ(Combo(d, CDistDlg::kHigh)->GetSelection(), 4);
        // No curve and no cursor line in the plot: its inside is background and grid only.
        const wxImage img = Screen(d, "korvo_dist_freq_empty");
        const auto& p = d.Graph().LastLayout().plot;
        int foreign = 0;
        const wxColour allowed[] = {SchemeWord(d, KorvoColors::kGraphBkg), SchemeWord(d, KorvoColors::kGrid),
                                    SchemeWord(d, KorvoColors::kSubGrid)};
        for (int y = p.y + 2; y < p.y + p.height - 2; y += 3)
            for (int x = p.x + 2; x < p.x + p.width - 2; x += 3) {
                bool ok = false;
                for (const wxColour& a : allowed) ok = ok || testgui::ColourNear(img, x, y, a, 0);
                foreign += ok ? 0 : 1;
            }
        EXPECT_EQ(foreign, 0);

        // Resized: the graph stretches, the right column moves right, the
        // bottom row down, OK both ways.
        auto rect = [&](int id) { return d.FindWindow(id)->GetRect(); };
        const wxRect graph = rect(CDistDlg::kGraph), top = rect(CDistDlg::kTop), low = rect(CDistDlg::kLow),
                     ok = rect(wxID_OK);
        d.SetClientSize(d.GetClientSize() + wxSize(100, 60));
        ASSERT_TRUE(testgui::PumpUntil([&] { return rect(CDistDlg::kGraph).width == graph.width + 100; }, 3000));
        EXPECT_EQ(rect(CDistDlg::kGraph).GetSize(), graph.GetSize() + wxSize(100, 60));
        EXPECT_EQ(rect(CDistDlg::kTop).GetPosition(), top.GetPosition() + wxPoint(100, 0));
        EXPECT_EQ(rect(CDistDlg::kLow).GetPosition(), low.GetPosition() + wxPoint(0, 60));
        EXPECT_EQ(rect(wxID_OK).GetPosition(), ok.GetPosition() + wxPoint(100, 60));
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kPercentageDistortion));
    EXPECT_EQ(Doc().model.current.cursor, 35);
}

TEST_F(KorvoDistFreq, WithoutItsPlaceholderTheWindowOpensWithoutAGraph) {
    OpenKnown();
    CDistDlg d(frame, Doc().model, "known.hsw");
    delete d.FindWindow(CDistDlg::kGraph);
    testgui::RecordedBoxes().clear();
    testgui::OnNextModal([&](wxDialog& shown) {
        testgui::Press(shown, CDistDlg::kPercentAutofit);
        testgui::Press(shown, CDistDlg::kFrequencyAutofit);
        Toggle(d, CDistDlg::kThickPen);
        shown.EndModal(wxID_OK);
    });
    d.ShowModal();
    EXPECT_EQ(LastBox(), "Can't create DistView object...\n");
    EXPECT_FALSE(d.HasGraph());
}

}  // namespace
