// The base of Korvo's graph family on a dialog, through a demo member over a
// distortion record: placeholder, colours, axes, cursor, setup, copy, name.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>

#include "korvo/core/korvo_dialogs.h"
#include "korvo/core/korvo_graph_ui.h"
#include "korvo/core/korvo_sub_data.h"
#include "korvo/core/korvo_ui_util.h"
#include "korvo/measure/korvo_graph_window.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::ColourNear;

// The member's settings record.
struct DemoAxes {
    float vLow = 0.1f, vHigh = 100, pctLow = 0, pctHigh = 10;
    int logX = 1;
};

// Answers the base's questions about axes, titles, curve, points and setup from a record and a
// settings struct that it borrows. Both have to outlive the window. Nothing is cached here, so a
// test can change the struct or the record directly and the next call of an override sees the new
// values.
class DemoMember : public KorvoGraphWindow {
public:
    DemoMember(KorvoGraphKind kind, DistortionKorvoData* rec, DemoAxes* axes)
        : KorvoGraphWindow(kind), rec_(rec), axes_(axes) {}

    // depth rises on entry to DrawCurves and falls on exit, so deepest stays 1 as long as no draw
    // starts inside another. setups counts cancelled dialogs too.
    int draws = 0, depth = 0, deepest = 0, setups = 0;
    bool nestPaint = false;

protected:
    // Limits go out in volts and percent even on a log axis. logX marks the axis as logarithmic,
    // and the mapper then works in log10 units, which is why the curve's voltages pass through
    // WorldX first.
    Axes ReadAxes() const override {
        Axes a;
        a.xmin = axes_->vLow;
        a.xmax = axes_->vHigh;
        a.ymin = axes_->pctLow;
        a.ymax = axes_->pctHigh;
        a.logX = axes_->logX != 0;
        return a;
    }
    std::string YTitle() const override { return "THD %"; }
    std::string XTitle() const override { return "Voltage (V)"; }
    void DrawCurves(wxDC& dc, CPlotMapper& m, const PlotLayout&) override {
        ++draws;
        deepest = std::max(deepest, ++depth);
        if (nestPaint) {
            // A paint asked for while this one draws.
            nestPaint = false;
            // The flag is cleared before this, or a nested draw would ask again in its turn. Two
            // routes are tried: Redraw, and a Refresh whose Update asks for the paint at once.
            Redraw();
            Refresh(false);
            Update();
        }
        dc.SetPen(PenSet().Pen(kKorvoPenPlot1));
        m.MoveTo(WorldX(rec_->excitationV[0]), rec_->distortionPct[0]);
        for (int i = 1; i < rec_->count; ++i) m.LineTo(WorldX(rec_->excitationV[i]), rec_->distortionPct[i]);
        --depth;
    }
    int PointCount() const override { return rec_->count; }
    double PointX(int i) const override { return rec_->excitationV[i]; }
    int FindPoint(double v) const override { return rec_->FindCursor(static_cast<float>(v)); }
    bool RunSetupDialog() override {
        ++setups;
        wxDialog dlg(this, wxID_ANY, wxS("Demo setup"));
        if (dlg.ShowModal() != wxID_OK) return false;
        axes_->vHigh = 1000;
        return true;
    }
    std::string DataFileName() const override { return rec_->path.GetFileName(); }
    bool WritesProgramName() const override { return Kind() != KorvoGraphKind::Displace; }

private:
    DistortionKorvoData* rec_;
    DemoAxes* axes_;
};

constexpr int kPlaceholder = 1187;

// The graph is a member, not a heap child: it is constructed without a native window and gets one
// in the constructor body. Members are destroyed before the wxDialog base, so the graph leaves the
// child list before the base deletes the children that remain.
class DemoDialog : public wxDialog {
public:
    DemoDialog(KorvoGraphKind kind, DistortionKorvoData* rec, DemoAxes* axes)
        : wxDialog(nullptr, wxID_ANY, wxS("Distortion"), wxDefaultPosition, wxSize(700, 480)), graph(kind, rec, axes) {
        new wxWindow(this, kPlaceholder, wxPoint(10, 10), wxSize(640, 420));
        // A second child, so the toolkit does not stretch the first over the dialog.
        new wxButton(this, wxID_OK, wxS("OK"), wxPoint(660, 10), wxSize(30, 24));
        // The placeholder has to exist by now, as its id, position and size are taken over.
        // Colours are chosen before the first paint, and both steps are skipped when the take-over
        // fails and there is no window to paint.
        created = graph.CreateOnDlgItem(kPlaceholder, this);
        if (created) {
            graph.UseNormal();
            graph.LayoutAndFirstPaint();
        }
    }
    DemoMember graph;
    bool created = false;
};

// The record and the settings belong to the fixture, so Open can swap the dialog for one of
// another kind over the same data. Korvo's shared records are reset before and after a test, so
// options set by one do not reach the next.
class KorvoGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        KorvoRecordsReset();
        KorvoSetRecordDefaults();
        // 0.1 V to 100 V in 31 steps, 1 % flat.
        float v[31];
        // Three decades in 30 gaps give ten points to a decade, a factor of about 1.26 apart:
        // point 12 lies near 1.58 V and point 13 near 2 V.
        KorvoLogSpace(31, v, 0.1f, 100);
        for (float x : v) rec_.PushPoint(x, x, 1);
        rec_.path = CPath("/tmp/meas/woofer.vsd");
        rec_.cursor = 0;
        Open(KorvoGraphKind::DistVStep);
    }
    void Open(KorvoGraphKind kind) {
        if (dlg_) dlg_->Destroy();
        dlg_ = new DemoDialog(kind, &rec_, &axes_);
        dlg_->Show();
        testgui::Pump(50);
    }
    void TearDown() override {
        dlg_->Destroy();
        // Destroy defers the deletion of a top-level window; pumping lets it happen while rec_ and
        // axes_, which the graph points to, still exist.
        testgui::Pump();
        KorvoRecordsReset();
    }
    DemoMember& G() { return dlg_->graph; }
    // Preset 0 without caption lines renders at the window's own size, and the render also leaves
    // LastLayout and Mapper matching the picture. Tests therefore take a picture before they turn
    // values into pixels.
    wxImage Picture() { return G().RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage(); }
    wxColour Word(int w) { return ColorRefToWx(KorvoColorsNormal()->words[static_cast<std::size_t>(w)]); }
    // Pixels of the text colour inside a rectangle of the picture.
    int TextPixels(const wxImage& img, const wxRect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                if (ColourNear(img, x, y, Word(KorvoColors::kWindowText), 0)) ++n;
        return n;
    }
    bool Repaints(const std::function<void()>& action) {
        const int before = G().draws;
        action();
        return testgui::PumpUntil([&] { return G().draws > before; }, 5000);
    }

    DistortionKorvoData rec_;
    DemoAxes axes_;
    DemoDialog* dlg_ = nullptr;
};

TEST_F(KorvoGraphTest, TakesThePlaceholderAndDrawsInKorvosColours) {
    ASSERT_TRUE(dlg_->created);
    EXPECT_TRUE(GraphWindow::IsRegistered("DistVStepCtrlClass"));
    EXPECT_EQ(dlg_->FindWindow(kPlaceholder), &G());
    EXPECT_EQ(G().GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(G().GetClientSize(), wxSize(640, 420));
    // A second take-over of a missing control fails.
    EXPECT_FALSE(DemoMember(KorvoGraphKind::DistVStep, &rec_, &axes_).CreateOnDlgItem(4242, dlg_));

    const wxImage img = Picture();
    const auto& l = G().LastLayout();
    const CPlotMapper& m = G().Mapper();
    EXPECT_TRUE(ColourNear(img, 2, img.GetHeight() / 2, Word(KorvoColors::kWindowBkg), 0)) << "margin";
    // The horizontal lines are 1 % apart, so 5.5 lies midway between two, and three pixels to the
    // right clears the 3 V line.
    EXPECT_TRUE(ColourNear(img, m.WorldToPixelX(std::log10(3.0)) + 3, m.WorldToPixelY(5.5), Word(KorvoColors::kGraphBkg), 0))
        << "plot";
    EXPECT_TRUE(ColourNear(img, m.WorldToPixelX(std::log10(3.0)), m.WorldToPixelY(1), Word(0))) << "curve";
    // World x is log10 of the voltage, so 1 is 10 V; 2.5 % keeps the sample off the horizontal
    // lines and off the curve at 1 %.
    EXPECT_TRUE(ColourNear(img, m.WorldToPixelX(1), m.WorldToPixelY(2.5), Word(KorvoColors::kGrid))) << "10 V grid";
    EXPECT_TRUE(ColourNear(img, m.WorldToPixelX(std::log10(3.0)), m.WorldToPixelY(2.5), Word(KorvoColors::kSubGrid)))
        << "3 V sub-grid";
    EXPECT_TRUE(ColourNear(img, l.plot.x, l.plot.y + l.plot.height / 3, Word(KorvoColors::kTick), 0)) << "frame";
    // Margins of the kind: "12345678" + 2 at the sides, 3 text heights above and below.
    EXPECT_EQ(l.plot.x, l.w + 2);
    EXPECT_EQ(l.plot.y, 3 * l.h);
    EXPECT_EQ(l.plot.x + l.plot.width, 640 - l.w - 2);
    testgui::SavePng(G().RenderCopy("", 0, false, wxDateTime::Now()), "korvo_demo_graph");

    // Black and white: the plot takes the B/W scheme's background.
    G().UseBW();
    EXPECT_TRUE(G().UsesBW());
    const wxImage bw = Picture();
    EXPECT_TRUE(ColourNear(bw, m.WorldToPixelX(std::log10(3.0)) + 3, m.WorldToPixelY(5.5),
                           ColorRefToWx(KorvoColorsBW()->words[KorvoColors::kGraphBkg]), 0));
}

TEST_F(KorvoGraphTest, APaintDuringAPaintDrawsNothing) {
    G().nestPaint = true;
    ASSERT_TRUE(Repaints([&] { G().Redraw(); }));
    testgui::Pump(50);
    EXPECT_EQ(G().deepest, 1);
    // Shows that the nested request was really made; without it a depth of 1 would prove nothing.
    EXPECT_FALSE(G().nestPaint);
}

TEST_F(KorvoGraphTest, FineLabelsOnlyOnPlotsOfThreeHundredPixels) {
    // Text under the 2 V and 5 V lines, between the decade labels.
    auto fineLabelPixels = [&] {
        const wxImage img = Picture();
        const auto& l = G().LastLayout();
        const CPlotMapper& m = G().Mapper();
        int n = 0;
        for (double v : {2.0, 5.0, 20.0}) {
            const int x = m.WorldToPixelX(std::log10(v));
            n += TextPixels(img, wxRect(x - 2, l.plot.y + l.plot.height + l.h / 2, 5, l.h));
        }
        return n;
    };
    ASSERT_GE(G().LastLayout().plot.width, 300);
    EXPECT_GT(fineLabelPixels(), 0);
    G().SetSize(wxSize(360, 420));
    ASSERT_LT(G().GetClientSize().x, 400);
    // Called for its render, not its count: LastLayout describes the last render, so a picture at
    // the new size has to come before the width is read.
    fineLabelPixels();
    ASSERT_LT(G().LastLayout().plot.width, 300);
    EXPECT_EQ(fineLabelPixels(), 0);
    // The decades keep their labels.
    const wxImage img = Picture();
    const auto& l = G().LastLayout();
    const int x10 = G().Mapper().WorldToPixelX(1);
    EXPECT_GT(TextPixels(img, wxRect(x10 - 2, l.plot.y + l.plot.height + l.h / 2, 5, l.h)), 0);
}

TEST_F(KorvoGraphTest, CursorKeysStopAtTheEndsAndStillRepaint) {
    G().cursor = 0;
    // At index 0 the key has nowhere to go, yet a draw is still expected, so the repaint must not
    // depend on a change of the cursor.
    EXPECT_TRUE(Repaints([&] { testgui::KeyDown(&G(), WXK_LEFT); }));
    EXPECT_EQ(G().cursor, 0);
    EXPECT_TRUE(Repaints([&] { testgui::KeyDown(&G(), WXK_RIGHT); }));
    EXPECT_EQ(G().cursor, 1);
    // A held key moves one point at a time.
    testgui::KeyDown(&G(), WXK_RIGHT);
    testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(G().cursor, 3);
    G().cursor = rec_.count - 1;
    EXPECT_TRUE(Repaints([&] { testgui::KeyDown(&G(), WXK_RIGHT); }));
    EXPECT_EQ(G().cursor, rec_.count - 1);
}

TEST_F(KorvoGraphTest, AClickTakesThePointOfTheRecordsSearch) {
    Picture();  // the mapper of the window's own size
    const CPlotMapper& m = G().Mapper();
    const int y = m.WorldToPixelY(5);
    // The record's own search decides, for the value under the pixel.
    auto expectAt = [&](int px) {
        // The search runs on a copy, so whatever it does to the record cannot influence the click
        // under test.
        DistortionKorvoData probe = rec_;
        return probe.FindCursor(static_cast<float>(std::pow(10.0, m.PixelToWorldX(px))));
    };
    const int x12 = m.WorldToPixelX(std::log10(rec_.excitationV[12]));
    // Just below point 12 and just past it: the first point at or above.
    for (auto [px, expect] : {std::pair{x12 - 1, 12}, std::pair{x12 + 2, 13}}) {
        ASSERT_EQ(expectAt(px), expect);
        testgui::Click(&G(), wxPoint(px, y));
        EXPECT_EQ(G().cursor, expect);
    }
    // Below the second point: the nearer of the first two.
    const int x0 = m.WorldToPixelX(std::log10(rec_.excitationV[0]));
    const int x1 = m.WorldToPixelX(std::log10(rec_.excitationV[1]));
    // A quarter of the way is nearer to point 0, though "first at or above" would give 1; three
    // quarters of the way is nearer to point 1.
    testgui::Click(&G(), wxPoint(x0 + (x1 - x0) / 4, y));
    EXPECT_EQ(G().cursor, 0);
    testgui::Click(&G(), wxPoint(x1 - (x1 - x0) / 4, y));
    EXPECT_EQ(G().cursor, 1);
    // Outside the plot nothing moves.
    G().cursor = 5;
    testgui::Click(&G(), wxPoint(2, 2));
    EXPECT_EQ(G().cursor, 5);
}

TEST_F(KorvoGraphTest, RightClickOpensTheMembersSetupAndRescales) {
    // Armed before the event is sent, because ShowModal blocks inside ProcessEvent until the
    // dialog is ended.
    testgui::OnNextModal([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
    wxContextMenuEvent cancel(wxEVT_CONTEXT_MENU, G().GetId());
    G().GetEventHandler()->ProcessEvent(cancel);
    EXPECT_EQ(G().setups, 1);
    EXPECT_EQ(G().CurrentAxes().xmax, 100);
    testgui::OnNextModal([](wxDialog& d) { d.EndModal(wxID_OK); });
    wxContextMenuEvent ok(wxEVT_CONTEXT_MENU, G().GetId());
    G().GetEventHandler()->ProcessEvent(ok);
    EXPECT_EQ(G().setups, 2);
    // The setup wrote 1000 to the settings; finding it in CurrentAxes shows that they are in use
    // after OK.
    EXPECT_EQ(G().CurrentAxes().xmax, 1000);
}

TEST_F(KorvoGraphTest, CopyIsTheWindowOrThePresetWithItsCaptionLines) {
    const wxDateTime when(2, wxDateTime::Mar, 2026, 9, 30, 0);
    EXPECT_EQ(G().RenderCopy("", 0, false, when).GetSize(), G().GetClientSize());
    wxRect preset;
    KorvoClipSizePreset(3, preset);
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(KorvoFontSmall(preset));
    const int h = dc.GetTextExtent(wxS("12346")).y;
    dc.SelectObject(wxNullBitmap);
    const wxBitmap both = G().RenderCopy("Woofer at 2.83 V", 3, true, when);
    // Preset 3 gives a picture of 600 by 400, and the caption strip is added below it instead of
    // shrinking the graph. With a text height of 15 the whole would be 400 + 34 = 434 high.
    EXPECT_EQ(both.GetSize(), wxSize(600, 400 + KorvoCaptionExtraHeight(true, true, h)));
    EXPECT_EQ(both.GetHeight(), 400 + 2 * h + 4);
    testgui::SavePng(both, "korvo_demo_copy_caption");
    // The strip has the window background.
    EXPECT_TRUE(ColourNear(both.ConvertToImage(), 1, 401, Word(KorvoColors::kWindowBkg), 0));

    // Through the caption dialog to the clipboard, with the record's file name.
    *KorvoClipOptionsGet() = {0, 0};
    // With the options zeroed, the copy keeps the window's own size, and the box ticked here adds
    // the one caption line.
    testgui::OnNextModal([](wxDialog& d) {
        static_cast<wxCheckBox*>(d.FindWindow(korvoid::kCopyAddFile))->SetValue(true);
        testgui::Press(d, wxID_OK);
    });
    ASSERT_TRUE(G().CopyWithCaption(dlg_));
    EXPECT_EQ(G().GetSourceFileName(), "woofer.vsd");
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    wxBitmap p2(1, 1);
    wxMemoryDC dc2(p2);
    // The font follows the size of the picture, so the line height is measured again for the
    // window's size instead of preset 3's.
    dc2.SetFont(KorvoFontSmall(wxRect(wxPoint(0, 0), G().GetClientSize())));
    const int h0 = dc2.GetTextExtent(wxS("12346")).y;
    dc2.SelectObject(wxNullBitmap);
    EXPECT_EQ(data.GetBitmap().GetSize(), G().GetClientSize() + wxSize(0, h0 + 4));
    testgui::OnNextModal([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
    EXPECT_FALSE(G().CopyWithCaption(dlg_));
}

TEST_F(KorvoGraphTest, ProgramNameRightOfThePlotExceptOnTheDisplacementGraph) {
    auto namePixels = [&] {
        const wxImage img = Picture();
        const auto& l = G().LastLayout();
        return TextPixels(img, wxRect(l.plot.x + l.plot.width + 4, l.plot.y, l.w / 2, 5 * l.h));
    };
    EXPECT_GT(namePixels(), 10);
    // Open replaces the dialog, and G() inside the lambda then finds the new graph.
    Open(KorvoGraphKind::Displace);
    EXPECT_EQ(namePixels(), 0);
}

TEST_F(KorvoGraphTest, AnAxisThatCannotBeMappedLeavesOnlyTheFrame) {
    // Seen by the next render through the borrowed pointer; log10(0) has no finite value to map.
    axes_.vLow = 0;  // a log axis from 0
    const wxImage img = Picture();
    const auto& l = G().LastLayout();
    int curve = 0;
    // Sampling starts two pixels inside the plot, so the frame itself is not counted as a curve.
    for (int x = l.plot.x + 2; x < l.plot.x + l.plot.width - 2; x += 3)
        for (int y = l.plot.y + 2; y < l.plot.y + l.plot.height - 2; y += 3)
            if (!ColourNear(img, x, y, Word(KorvoColors::kGraphBkg), 0)) ++curve;
    EXPECT_EQ(curve, 0) << "no grid or curve";
    EXPECT_TRUE(ColourNear(img, l.plot.x, l.plot.y + l.plot.height / 2, Word(KorvoColors::kTick), 0));
    // A click there finds nothing.
    G().cursor = 4;
    // The point lies well inside the frame, so it is the missing mapping and not the margin that
    // has to stop the click.
    testgui::Click(&G(), wxPoint(l.plot.x + 20, l.plot.y + 20));
    EXPECT_EQ(G().cursor, 4);
}

}  // namespace
