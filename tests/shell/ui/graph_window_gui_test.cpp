// The graph-window base and its hosting dialog, through a small demo graph
// that uses every shared item.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "platform/profile.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_dialog.h"
#include "shell/ui/graph_fonts.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::ColourNear;

// A frequency response on a log axis: flat at -10 dB from 100 Hz to 5 kHz.
class DemoGraph : public GraphWindow {
public:
    // Fills the curve once; the tests later compare pixels and cursor positions against these
    // values.
    DemoGraph() : GraphWindow("FrCtrlClass") {
        for (int i = 0; i < kPoints; ++i) {
            // Equal steps on a log axis: i = 0 gives 20 Hz and i = 199 gives 20000 Hz, each point
            // about 3.5 % above the one before.
            const double f = 20.0 * std::pow(1000.0, i / double(kPoints - 1));
            freq[i] = f;
            // Falls by 20 dB per decade outside the flat part, so 20 Hz lies at -10 - 20 *
            // log10(5), about -24 dB. That is still inside the default axis, which ends at -30.
            level[i] = f < 100 ? -10 - 20 * std::log10(100 / f) : f > 5000 ? -10 - 20 * std::log10(f / 5000) : -10;
        }
    }
    static constexpr int kPoints = 200;
    // Runs parallel to level; the cursor is an index into both.
    double freq[kPoints];
    double level[kPoints];
    // Top 20 dB and a range of 50 dB in 10 divisions: the plot reaches down to -30 with a line
    // every 5 dB.
    DbAxis axis{20, 50, 10};
    float low = 20, high = 20000;
    // While this is empty the copy gets the plain footer; adding an entry switches it to the
    // overlay form.
    std::vector<FooterOverlay> overlays;
    int fits = 0;
    // Keeps the mapping of the latest drawing. Mouse handling and the pixel checks convert through
    // it, so they need a Draw to have run first.
    CPlotMapper mapper;

    // Works only with the DC and area it is given, so the same code serves the screen and the
    // off-screen copies of other sizes.
    void Draw(wxDC& dc, const wxRect& area) override {
        layout_ = LayoutFor(dc, area);
        const PlotLayout& l = layout_;
        FillLayout(dc, l);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetFont(l.medium);
        dc.SetTextForeground(WindowColor(3));
        dc.DrawText(wxS("dB"), l.left.width, l.top.y + 2);
        dc.SetFont(l.small);
        dc.DrawText(wxS("Frequency (Hz)"), l.plot.x, l.plot.GetBottom() + l.h + 2);
        dc.SetTextForeground(WindowColor(2));
        dc.DrawText(wxS("20"), l.plot.x, l.plot.GetBottom() + 2);

        mapper.SetDeviceRect(&dc, l.plot);
        // The x axis is in log10 of the frequency, so every x passed to the mapper below has to be
        // a logarithm as well.
        mapper.SetWorldRect(std::log10(low), axis.top - axis.range, std::log10(high), axis.top);
        // Keeps the grid, trace and cursor inside the plot when the axis no longer covers the
        // whole curve. It is lifted again before the frame and the name stamp are drawn.
        mapper.SetClip();
        dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
        for (double f : {100.0, 1000.0, 10000.0}) {
            mapper.MoveTo(std::log10(f), axis.top - axis.range);
            mapper.LineTo(std::log10(f), axis.top);
        }
        // Starts at 1 and stops before the last division because the frame already marks the top
        // and bottom. With no divisions the loop does not run, so nothing is divided by zero.
        for (int j = 1; j < axis.divisions; ++j) {
            const double y = axis.top - j * axis.range / axis.divisions;
            mapper.MoveTo(std::log10(low), y);
            mapper.LineTo(std::log10(high), y);
        }
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        mapper.MoveTo(std::log10(freq[0]), level[0]);
        for (int i = 1; i < kPoints; ++i) mapper.LineTo(std::log10(freq[i]), level[i]);
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        mapper.MoveTo(std::log10(freq[cursor]), axis.top - axis.range);
        mapper.LineTo(std::log10(freq[cursor]), axis.top);
        mapper.ResetClip();
        dc.SetPen(Pens().Pen(GraphPenSet::kTick));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(l.plot);
        DrawNameStamp(dc, l);
        // The DC belongs to the caller, so none of the graph's pens, brushes or fonts are left
        // selected in it.
        dc.SetPen(wxNullPen);
        dc.SetBrush(wxNullBrush);
        dc.SetFont(wxNullFont);
    }
    int CursorCount() const override { return kPoints; }
    // Finds the nearest point by distance in log frequency, which is distance on the screen. An x
    // beyond either end gives the end point, and on a tie the lower index wins.
    int CursorFromPoint(const wxPoint& p) const override {
        const double lf = mapper.PixelToWorldX(p.x);
        int best = 0;
        for (int i = 1; i < kPoints; ++i)
            if (std::abs(std::log10(freq[i]) - lf) < std::abs(std::log10(freq[best]) - lf)) best = i;
        return best;
    }
    // The result is dropped here: at a limit the axis simply stays as it was.
    void VerticalShift(int s) override { DbAxisShift(axis, s); }
    void VerticalZoom(int z) override { DbAxisZoom(axis, z); }
    void LowFrequencyStep(int d) override { StepLowFrequency(low, high, d); }
    void HighFrequencyStep(int d) override { StepHighFrequency(low, high, d); }
    void FitVertical() override { ++fits; }
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override { return MakeLayout(dc, area, 2.5, 3); }
    bool UsesOverlayFooter() const override { return !overlays.empty(); }
    std::vector<FooterOverlay> FooterOverlays() const override { return overlays; }
};

enum { kPlaceholder = 1075 };

class DemoDialog : public GraphDialog {
public:
    // Without the placeholder the graph has no window to take over, which lets a test reach the
    // failure path.
    explicit DemoDialog(bool withPlaceholder = true)
        : GraphDialog(155, nullptr, wxS("demo"), wxSize(620, 400), wxSize(550, 330)) {
        using namespace graphcmd;
        auto* edit = new wxMenu;
        edit->Append(kCopy, wxS("&Copy\tCtrl+C"));
        edit->AppendCheckItem(kBlackWhite, wxS("&B/W background color\tCtrl+B "));
        edit->Append(kColors, wxS("C&olors and grid style"));
        AddMenuButton(wxS("Edit"), edit, wxPoint(0, 0), wxSize(60, 24));
        if (withPlaceholder) new wxWindow(this, kPlaceholder, wxPoint(0, 26), wxSize(520, 370));
        new wxButton(this, kFitButton, wxS("Fit"), wxPoint(530, 30), wxSize(80, 26));
        new wxButton(this, kSetButton, wxS("Set"), wxPoint(530, 60), wxSize(80, 26));
        new wxButton(this, kCopyButton, wxS("&Copy"), wxPoint(530, 90), wxSize(80, 26));
        new wxButton(this, kBlackWhiteButton, wxS("&B/W"), wxPoint(530, 120), wxSize(80, 26));
        AddSpin(kTopSpin, wxPoint(530, 160), wxDefaultSize);
        AddSpin(kRangeSpin, wxPoint(575, 160), wxDefaultSize);
        AddSpin(kLowSpin, wxPoint(530, 230), wxDefaultSize);
        AddSpin(kHighSpin, wxPoint(575, 230), wxDefaultSize);
        AddControl(kPlaceholder, 12);
        for (int id : {kFitButton, kSetButton, kCopyButton, kBlackWhiteButton, kTopSpin, kRangeSpin, kLowSpin, kHighSpin})
            AddControl(id, 1);
        // Comes after the placeholder has been created, because the graph takes over the id and
        // position of that window.
        SetGraph(&graph, kPlaceholder);
    }
    bool OnInitDialog() override {
        GraphDialog::OnInitDialog();
        // Without a placeholder the graph never became a window, so it must not be touched.
        if (HasGraph()) {
            // Applies the scheme the graph already holds; nothing is toggled here.
            if (graph.IsBlackWhite()) graph.SetBlackWhite();
            else graph.SetColor();
            graph.SetSourceFileName("speaker.pir");
            SetTitle(wxS("DFT frequency response (speaker.pir)"));
        }
        return true;
    }
    int setups = 0;
    // A member rather than a heap child. It is destroyed before the base class deletes the
    // remaining children and takes itself off the parent's list, so it is not deleted twice.
    DemoGraph graph;

protected:
    // Counts the requests, so the tests can tell that both the Set button and a right click arrive
    // here.
    void OnSetup() override { ++setups; }
};

class GraphWindowTest : public ::testing::Test {
protected:
    // Starts every test from the same state. The profile lives in a temporary directory, so the
    // user's own settings stay untouched, and the shared colours, scheme and grid style are reset
    // before the dialog is built.
    void SetUp() override {
        profile_ = std::make_unique<plat::Profile>("SorvSoftware", "Test", dir_.Path());
        plat::SetAppProfile(profile_.get());
        SorvGraphColorsSetDefaults();
        SorvIsBWBkgColorSet(0);
        SorvGridStyleSet(0);
        testgui::RecordedBoxes().clear();
        dlg_ = new DemoDialog;
        dlg_->Show();
        testgui::Pump(50);
    }
    void TearDown() override {
        // Destroy defers the deletion, so events are pumped while the profile is still installed;
        // only then is it taken away.
        dlg_->Destroy();
        testgui::Pump();
        plat::SetAppProfile(nullptr);
    }
    DemoGraph& G() { return dlg_->graph; }
    // Declared before profile_, so it is destroyed after it and the directory outlives the profile
    // that uses it.
    testgui::TempDir dir_;
    std::unique_ptr<plat::Profile> profile_;
    // Not owned by the fixture: the window is deleted through Destroy in TearDown.
    DemoDialog* dlg_ = nullptr;
};

TEST_F(GraphWindowTest, TakesThePlaceholderAndDrawsGridTraceAndMargins) {
    EXPECT_TRUE(GraphWindow::IsRegistered("FrCtrlClass"));
    ASSERT_TRUE(dlg_->HasGraph());
    // The graph now answers to the placeholder's id, so lookups by id reach it.
    EXPECT_EQ(dlg_->FindWindow(kPlaceholder), &G());
    EXPECT_EQ(G().GetPosition(), wxPoint(0, 26));
    EXPECT_EQ(G().GetSourceFileName(), "speaker.pir");
    const GraphColors& c = *SorvGraphColorsGet();
    // Checks an image of the graph against the mapping of the drawing that made it.
    auto check = [&](const wxImage& img, bool report) {
        // Holds only the mapping of the last drawing, so an image has to be checked before
        // anything else redraws the graph.
        const CPlotMapper& m = G().mapper;
        // 3.0 is log10 of 1000 Hz, inside the flat part at -10 dB.
        const bool trace = ColourNear(img, m.WorldToPixelX(3.0), m.WorldToPixelY(-10), ColorRefToWx(c.plot1));
        // At 100 Hz the trace is at -10 dB and the nearest horizontal lines are at -20 and -25, so
        // only the vertical grid line passes through -22.
        const bool grid = ColourNear(img, m.WorldToPixelX(2.0), m.WorldToPixelY(-22), ColorRefToWx(c.grid));
        const bool back =
            ColourNear(img, m.WorldToPixelX(2.5), m.WorldToPixelY(-27), ColorRefToWx(c.graphBackground), 0);
        const bool margin = ColourNear(img, 2, img.GetHeight() / 2, ColorRefToWx(c.windowBackground), 0);
        if (report) {
            EXPECT_TRUE(trace) << "the trace at 1 kHz, -10 dB";
            EXPECT_TRUE(grid) << "the 100 Hz grid line";
            EXPECT_TRUE(back) << "the plot background";
            EXPECT_TRUE(margin) << "the margin";
        }
        return trace && grid && back && margin;
    };
    // Off screen: the drawing itself.
    check(G().RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage(), true);
    // On screen: once the window has settled and painted.
    wxBitmap shot;
    // The first paints may come before the window has its final size, so it redraws and captures
    // until the image matches. The check stays silent while waiting; the call after the loop
    // reports what is still wrong.
    testgui::PumpUntil([&] {
        G().Redraw();
        shot = testgui::CaptureClient(&G());
        return check(shot.ConvertToImage(), false);
    }, 15000);
    testgui::SavePng(shot, "demo_graph");
    check(shot.ConvertToImage(), true);
}

TEST_F(GraphWindowTest, CopyHasTheSizeOfTheAreaAndItsFooter) {
    const wxDateTime when(1, wxDateTime::Jan, 2026, 12, 0, 0);
    // Current screen size, no caption, no file line: exactly the window.
    wxBitmap plain = G().RenderCopy("", 0, false, when);
    EXPECT_EQ(plain.GetSize(), G().GetClientSize());

    const wxRect preset(0, 0, 600, 400);
    // Any valid bitmap makes the memory DC able to measure text; nothing is drawn on it.
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    // The small font depends on the size of the picture, so each expected height is measured with
    // the font for that copy's area.
    dc.SetFont(theGraphFonts.SmallFont(preset));
    const int h = dc.GetTextExtent(wxS("12346")).y;
    wxBitmap both = G().RenderCopy("Living room", 3, true, when);
    // One line for the file and date, one for the caption, and 4 pixels extra. The footer adds to
    // the chosen 600 x 400 instead of shrinking the graph.
    EXPECT_EQ(both.GetSize(), wxSize(600, 400 + 2 * h + 4));
    testgui::SavePng(both, "demo_copy_footer");
    // The footer strip has the first window colour.
    const wxImage img = both.ConvertToImage();
    // Row 401 is just below the 400 rows of the graph, so it belongs to the strip.
    EXPECT_TRUE(ColourNear(img, 1, 401, ColorRefToWx(SorvGraphColorsGet()->windowBackground), 0));
    dc.SetFont(theGraphFonts.SmallFont(wxRect(0, 0, 400, 266)));
    const int hSmall = dc.GetTextExtent(wxS("12346")).y;
    EXPECT_EQ(G().RenderCopy("x", 1, false, when).GetSize(), wxSize(400, 266 + hSmall + 4));

    // A very long file name pushes the date past the plot's right edge; still the same size.
    G().SetSourceFileName(std::string(200, 'n') + ".pir");
    EXPECT_EQ(G().RenderCopy("", 5, true, when).GetSize(), wxSize(1024, 680 + [&] {
                  dc.SetFont(theGraphFonts.SmallFont(wxRect(0, 0, 1024, 680)));
                  return dc.GetTextExtent(wxS("12346")).y;
              }() + 4));
    dc.SelectObject(wxNullBitmap);

    // Overlay form: lines as planned.
    G().overlays = {{"first.frd", *wxRED}, {"second.frd", *wxBLUE}};
    wxBitmap ov = G().RenderCopy("cap", 3, true, when);
    wxBitmap probe2(1, 1);
    wxMemoryDC dc2(probe2);
    // The first DC has given up its bitmap by now, so measuring needs a new one.
    dc2.SetFont(theGraphFonts.SmallFont(preset));
    const int oh = dc2.GetTextExtent(wxS("Overlay files: ")).y;
    // Three lines: the file and date, both overlay names sharing the second, and the caption.
    EXPECT_EQ(ov.GetSize(), wxSize(600, 400 + 3 * oh + 4));
    testgui::SavePng(ov, "demo_copy_overlays");
}

TEST_F(GraphWindowTest, CopyCommandGoesThroughTheCaptionDialogToTheClipboard) {
    *SorvUserInpTextGet() = {};
    // Has to be set up before the command is sent, because processing the command blocks in the
    // modal dialog until this closes it.
    testgui::OnNextModal([](wxDialog& d) {
        auto& u = static_cast<CUserInpStr&>(d);
        u.CaptionCtrl()->ChangeValue(wxS("hello"));
        u.SizeCtrl()->SetSelection(3);
        u.AddCtrl()->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        u.GetEventHandler()->ProcessEvent(ok);
    });
    wxCommandEvent copy(wxEVT_BUTTON, graphcmd::kCopyButton);
    dlg_->GetEventHandler()->ProcessEvent(copy);
    // The choice is kept in the shared caption settings after the dialog has closed.
    EXPECT_EQ(SorvUserInpTextGet()->sizeIndex, 3);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    // Closed before the ASSERT, which leaves the test on failure and would otherwise keep the
    // clipboard open.
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetWidth(), 600);
    // Only a lower bound, since the footer's height depends on the font of the platform.
    EXPECT_GT(data.GetBitmap().GetHeight(), 400);
}

// The step grows by one with each key press that is not followed by a release: 0 + 1 = 1, + 2 = 3,
// + 3 = 6. After a release it is 1 again, so the next press gives 7.
TEST_F(GraphWindowTest, HeldCursorKeysAccelerateAndKeyUpResets) {
    G().cursor = 0;
    for (int expect : {1, 3, 6}) {
        testgui::KeyDown(&G(), WXK_RIGHT);
        EXPECT_EQ(G().cursor, expect);
    }
    testgui::KeyUp(&G(), WXK_RIGHT);
    testgui::KeyDown(&G(), WXK_RIGHT);
    EXPECT_EQ(G().cursor, 7);
    testgui::KeyUp(&G(), WXK_RIGHT);
    // The release above matters here too: the step is back at 1, so Left goes from 7 to 6.
    testgui::KeyDown(&G(), WXK_LEFT);
    EXPECT_EQ(G().cursor, 6);
}

TEST_F(GraphWindowTest, AxisKeysSpinsAndButtons) {
    // Up lowers the top by one division, 50 / 10 = 5 dB, which moves the curve upwards on the
    // screen.
    testgui::KeyDown(&G(), WXK_UP);
    EXPECT_EQ(G().axis.top, 15);
    testgui::KeyDown(&G(), WXK_DOWN);
    EXPECT_EQ(G().axis.top, 20);
    // With Ctrl the same key takes the next larger range in the list, from 50 to 60, and leaves
    // the top alone.
    testgui::KeyDown(&G(), WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(G().axis.range, 60);
    testgui::KeyDown(&G(), WXK_DOWN, wxMOD_CONTROL);
    EXPECT_EQ(G().axis.range, 50);
    // Sends the event straight to the dialog, so the test does not depend on the arrow positions
    // of the native control.
    auto spin = [&](int id, bool up) {
        wxSpinEvent ev(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        ev.SetEventObject(dlg_->FindWindow(id));
        dlg_->GetEventHandler()->ProcessEvent(ev);
    };
    spin(graphcmd::kTopSpin, true);  // the upper arrow shifts like the Up key
    EXPECT_EQ(G().axis.top, 15);
    spin(graphcmd::kRangeSpin, true);  // and widens like Ctrl+Up
    EXPECT_EQ(G().axis.range, 60);
    // One step in the decade list: the low limit goes from 20 to 30, and below, the high one from
    // 20000 to 10000.
    spin(graphcmd::kLowSpin, true);
    EXPECT_EQ(G().low, 30);
    spin(graphcmd::kHighSpin, false);  // the lower arrow lowers the high limit
    EXPECT_EQ(G().high, 10000);
    wxCommandEvent fit(wxEVT_BUTTON, graphcmd::kFitButton);
    dlg_->GetEventHandler()->ProcessEvent(fit);
    EXPECT_EQ(G().fits, 1);
    wxCommandEvent set(wxEVT_BUTTON, graphcmd::kSetButton);
    dlg_->GetEventHandler()->ProcessEvent(set);
    EXPECT_EQ(dlg_->setups, 1);
    // A right click on the graph asks its dialog for the setup.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, G().GetId(), wxDefaultPosition);
    G().GetEventHandler()->ProcessEvent(menu);
    // The setup may run only after the event handler has returned, so events are pumped until the
    // second count arrives, the first being the Set button's.
    testgui::PumpUntil([&] { return dlg_->setups == 2; }, 10000);
    EXPECT_EQ(dlg_->setups, 2);
}

TEST_F(GraphWindowTest, BlackWhiteTogglesPerWindowOnly) {
    ASSERT_FALSE(G().IsBlackWhite());
    wxCommandEvent bw(wxEVT_MENU, graphcmd::kBlackWhite);
    dlg_->GetEventHandler()->ProcessEvent(bw);
    EXPECT_TRUE(G().IsBlackWhite());
    EXPECT_EQ(G().Colors(), *SorvBWGraphColorsGet());
    // Stands in for the menu's own update request; the handler writes the check mark into the
    // event.
    wxUpdateUIEvent check(graphcmd::kBlackWhite);
    dlg_->GetEventHandler()->ProcessEvent(check);
    EXPECT_TRUE(check.GetChecked());
    dlg_->GetEventHandler()->ProcessEvent(bw);
    EXPECT_FALSE(G().IsBlackWhite());
    EXPECT_EQ(G().Colors(), *SorvGraphColorsGet());
    // The shared setting keeps its value, so the switch stays with this one window.
    EXPECT_EQ(SorvIsBWBkgColorGet(), 0);
}

TEST_F(GraphWindowTest, MouseMovesTheCursorInsideThePlot) {
    // The mapper and the layout are filled by Draw, so the pixel positions below mean nothing
    // until the graph has painted once.
    testgui::PumpUntil([&] {
        G().Redraw();
        return !G().LastLayout().plot.IsEmpty();
    });
    const CPlotMapper& m = G().mapper;
    // 0 dB lies between the top of 20 and the bottom of -30, so the point is inside the plot.
    const wxPoint at(m.WorldToPixelX(3.0), m.WorldToPixelY(0));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(at);
    G().GetEventHandler()->ProcessEvent(down);
    EXPECT_TRUE(G().dragging);
    // Neighbouring points are about 35 Hz apart near 1 kHz and 3.5 Hz near 100 Hz. The tolerances
    // therefore allow the nearest point plus the rounding to whole pixels.
    EXPECT_NEAR(G().freq[G().cursor], 1000, 60);
    // Sent without a release in between, so the cursor follows the drag that the press began.
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(m.WorldToPixelX(2.0), at.y));
    G().GetEventHandler()->ProcessEvent(move);
    EXPECT_NEAR(G().freq[G().cursor], 100, 6);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(at);
    G().GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(G().dragging);
    // Outside the plot nothing starts.
    wxMouseEvent outside(wxEVT_LEFT_DOWN);
    outside.SetPosition(wxPoint(1, 1));
    G().GetEventHandler()->ProcessEvent(outside);
    EXPECT_FALSE(G().dragging);
}

TEST_F(GraphWindowTest, MinimumSizeAndWindowCopy) {
    EXPECT_EQ(dlg_->GetMinSize(), wxSize(550, 330));
    wxCommandEvent copy(wxEVT_MENU, graphcmd::kCopyWindowBitmap);
    dlg_->GetEventHandler()->ProcessEvent(copy);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), dlg_->GetClientSize());
    // The accelerator table maps Ctrl+P, Ctrl+C, Ctrl+M, Ctrl+A and Ctrl+B.
    EXPECT_TRUE(dlg_->GetAcceleratorTable()->IsOk());
}

TEST_F(GraphWindowTest, ResizingStretchesTheGraph) {
    const wxSize before = G().GetSize();
    const wxSize c = dlg_->GetClientSize();
    // Called directly with the new client size, so the result does not depend on a window manager
    // granting the resize.
    dlg_->HandleSize(c.x + 80, c.y + 40, false);
    EXPECT_EQ(G().GetSize(), before + wxSize(80, 40));
}

TEST(GraphWindowPlaceholder, MissingPlaceholderLeavesTheDialogWithoutGraph) {
    // Boxes recorded by earlier tests would spoil the count below.
    testgui::RecordedBoxes().clear();
    auto* dlg = new DemoDialog(false);
    dlg->Show();
    testgui::Pump(20);
    EXPECT_FALSE(dlg->HasGraph());
    // An ASSERT, because the next line indexes the first entry and must not run on an empty list.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Can't create FrView object...\n");
    // The shared handlers do nothing without a graph.
    wxCommandEvent fit(wxEVT_BUTTON, graphcmd::kFitButton);
    dlg->GetEventHandler()->ProcessEvent(fit);
    dlg->Destroy();
    testgui::Pump();
}

TEST(GraphWindowPlaceholder, ZeroSizedWindowDrawsAndCopies) {
    SorvGraphColorsSetDefaults();
    wxFrame frame(nullptr, wxID_ANY, wxS("tiny"));
    new wxWindow(&frame, 77, wxPoint(0, 0), wxSize(0, 0));
    // Declared after the frame, so it is destroyed first and leaves its parent's child list before
    // the frame deletes its children.
    DemoGraph g;
    ASSERT_TRUE(g.CreateOnDlgItem(77, &frame));
    // Far too small for the margins and text, so the layout and the mapper have to cope with a
    // plot that has no room left.
    g.SetSize(wxSize(3, 2));
    const wxBitmap bmp = g.RenderCopy("", 0, false, wxDateTime::Now());
    EXPECT_GE(bmp.GetWidth(), 1);
}

}  // namespace
