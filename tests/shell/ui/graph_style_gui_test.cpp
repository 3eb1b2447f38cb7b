/*
 * Checks the colour schemes, the pens built from them, the copy sizes, the program name stamp and
 * the clipboard copy. The colour sets and the grid style are shared by the whole process, so tests
 * that rely on them reset the colours to their defaults first. A pen set reads those settings when
 * it is created or switched between schemes, which is why the tests change a setting before the
 * call that should pick it up. Fitting to a DC then adjusts only widths, starting from the widths
 * as made.
 */
#include "shell/ui/graph_style.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <gtest/gtest.h>

#include "tests/support/gui_harness.h"

namespace {

TEST(GraphColors, DefaultsOfBothSchemes) {
    GraphColors c, bw;
    // One call fills both schemes from the two system colours passed in, the window background and
    // the button text.
    MakeGraphColorsDefaults(0xD4D0C8, 0x000000, c, bw);
    EXPECT_EQ(c.plot1, 0x00FF00u);
    EXPECT_EQ(c.subgrid, 0x104000u);
    EXPECT_EQ(c.graphBackground, 0x000000u);
    EXPECT_EQ(c.windowBackground, 0xD4D0C8u);
    EXPECT_EQ(c.windowFrame, 0x000000u);
    EXPECT_EQ(c.windowFrame2, 0x0000C0u);  // black button text gives red
    EXPECT_EQ(c.overlay[0], 0x00C0C0u);
    EXPECT_EQ(c.overlay[14], 0xC00080u);
    EXPECT_EQ(bw.plot3, 0x2020FFu);
    EXPECT_EQ(bw.graphBackground, 0xFFFFFFu);
    EXPECT_EQ(bw.windowGrey, 0x000000u);
    EXPECT_EQ(bw.overlay[9], 0xFF0000u);
    EXPECT_EQ(bw.overlay[14], 0x404040u);
    EXPECT_EQ(c.distinctOverlayColors, 1);

    MakeGraphColorsDefaults(0xD4D0C8, 0x303030, c, bw);
    EXPECT_EQ(c.windowFrame2, 0x303030u);

    // Spoils the live set first, so that the comparisons below prove the reset really overwrites
    // it.
    SorvGraphColorsGet()->plot1 = 1;
    SorvGraphColorsSetDefaults();
    EXPECT_EQ(*SorvGraphColorsGet(), *SorvGraphColorsDefaultsGet());
    EXPECT_EQ(*SorvBWGraphColorsGet(), *SorvBWGraphColorsDefaultsGet());
    EXPECT_EQ(SorvGraphColorsGet()->plot1, 0x00FF00u);
}

// Red sits in the lowest byte: 0x0020C0 is blue 00, green 20, red C0. Three different bytes make
// any swapped order show up.
TEST(GraphColors, ColorRefIsBlueGreenRed) {
    const wxColour w = ColorRefToWx(0x0020C0);
    EXPECT_EQ(w.Red(), 0xC0);
    EXPECT_EQ(w.Green(), 0x20);
    EXPECT_EQ(w.Blue(), 0x00);
    EXPECT_EQ(WxToColorRef(w), 0x0020C0u);
}

TEST(GraphPenSet, PensFollowTheSchemeWidthAndGridStyle) {
    SorvGraphColorsSetDefaults();
    // Has to come before Create, which takes the grid pens' style from this setting.
    SorvGridStyleSet(2);
    GraphPenSet pens;
    ASSERT_NE(pens.Create(0, 1), 0);
    // A reference to the live colour set, not a copy, so it still holds the current values further
    // down.
    const GraphColors& c = *SorvGraphColorsGet();
    EXPECT_EQ(WxToColorRef(pens.Pen(GraphPenSet::kPlot1).GetColour()), c.plot1);
    EXPECT_EQ(pens.Pen(GraphPenSet::kPlot1).GetWidth(), 2);
    EXPECT_EQ(pens.Pen(GraphPenSet::kMarker).GetWidth(), 2);
    EXPECT_EQ(WxToColorRef(pens.Pen(GraphPenSet::kTarget).GetColour()), c.target);
    EXPECT_EQ(pens.Pen(GraphPenSet::kGrid).GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pens.Pen(GraphPenSet::kSubgrid).GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pens.Pen(GraphPenSet::kTick).GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(WxToColorRef(pens.Overlay(6).GetColour()), c.overlay[6]);
    EXPECT_EQ(pens.Overlay(14).GetWidth(), 2);

    // Create may be called again on the same object and replaces the pens, here with the black and
    // white scheme and thin lines.
    ASSERT_NE(pens.Create(1, 0), 0);
    EXPECT_EQ(WxToColorRef(pens.Pen(GraphPenSet::kPlot1).GetColour()), SorvBWGraphColorsGet()->plot1);
    EXPECT_EQ(pens.Pen(GraphPenSet::kPlot2).GetWidth(), 1);

    SorvGridStyleSet(0);
    // Rebuilding the pens is what makes the new grid style take effect; no second Create is
    // needed.
    pens.UseColor(0);
    EXPECT_EQ(pens.Pen(GraphPenSet::kGrid).GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(WxToColorRef(pens.Pen(GraphPenSet::kGrid).GetColour()), c.grid);

    // One colour for every overlay when the individual colours are off.
    SorvBWGraphColorsGet()->distinctOverlayColors = 0;
    pens.UseBlackWhite(1);
    for (int k = 0; k < kOverlayColorCount; ++k)
        EXPECT_EQ(WxToColorRef(pens.Overlay(k).GetColour()), SorvBWGraphColorsGet()->overlay[0]) << k;
    EXPECT_EQ(pens.Overlay(3).GetWidth(), 2);
    // Undoes the change to the shared black and white set, which would otherwise reach later
    // tests.
    SorvGraphColorsSetDefaults();
}

// A DC's user and logical scales (a print preview's page, a printer's) and
// the narrowest pen on it: one pixel of the device in whole units.
TEST(GraphPenSet, NoPenThinnerThanAPixelOfTheDevice) {
    // The least width is 1 / (user scale * logical scale), rounded up, for the smaller of the two
    // axes. For 0.3 it is 3.33, so 4; for 0.5 * 0.5 it is 4. Enlarging scales still give 1, and a
    // scale near zero is capped at 4096.
    const struct {
        double userX, userY, logicalX, logicalY;
        int least;
    } kCases[] = {
        {1, 1, 1, 1, 1},       {6.2, 6.2, 1, 1, 1},      {0.95, 0.95, 1, 1, 2}, {0.7, 0.7, 1, 1, 2},
        {0.5, 0.5, 1, 1, 2},   {0.3, 0.3, 1, 1, 4},      {1, 0.25, 1, 1, 4},    {0.5, 0.5, 0.5, 0.5, 4},
        {1, 1, 0.2, 0.2, 5},   {2, 2, 0.25, 0.25, 2},    {1e-9, 1e-9, 1, 1, 4096},
    };
    SorvGraphColorsSetDefaults();
    GraphPenSet pens;
    ASSERT_NE(pens.Create(0, 0), 0);
    wxBitmap bmp(20, 20, 24);
    wxMemoryDC dc(bmp);
    for (const auto& k : kCases) {
        SCOPED_TRACE(testing::Message() << k.userX << " x " << k.logicalX << ", " << k.userY << " x " << k.logicalY);
        dc.SetUserScale(k.userX, k.userY);
        dc.SetLogicalScale(k.logicalX, k.logicalY);
        EXPECT_EQ(DevicePixelPenWidth(dc), k.least);
        EXPECT_EQ(GraphPenWidth(dc, 2), std::max(2, k.least));
        // The set's thin pens come up to it, its wider ones stay as made.
        pens.FitTo(dc);
        EXPECT_EQ(pens.Pen(GraphPenSet::kGrid).GetWidth(), k.least);
        EXPECT_EQ(pens.Pen(GraphPenSet::kPlot1).GetWidth(), k.least);
        EXPECT_EQ(WxToColorRef(pens.Pen(GraphPenSet::kPlot1).GetColour()), SorvGraphColorsGet()->plot1);
    }
    // Back on an unscaled DC the pens are as made.
    dc.SetUserScale(1, 1);
    dc.SetLogicalScale(1, 1);
    // The last case left the pens 4096 wide. That they return to 1 shows FitTo works from the
    // widths as made, not from the previous fit.
    pens.FitTo(dc);
    EXPECT_EQ(pens.Pen(GraphPenSet::kPlot1).GetWidth(), 1);
    // The wide set has 2-pixel plot pens: at 0.7 the least width is 2 and they stay, at 0.3 it is
    // 4 and they are raised.
    ASSERT_NE(pens.Create(0, 1), 0);
    dc.SetUserScale(0.7, 0.7);
    pens.FitTo(dc);
    EXPECT_EQ(pens.Pen(GraphPenSet::kPlot1).GetWidth(), 2);
    EXPECT_EQ(pens.Pen(GraphPenSet::kTick).GetWidth(), 2);
    dc.SetUserScale(0.3, 0.3);
    pens.FitTo(dc);
    EXPECT_EQ(pens.Pen(GraphPenSet::kPlot1).GetWidth(), 4);
}

// Index 0 gives the same rectangle as index 1, and an index outside 0 to 6 falls back to that size
// too.
TEST(GraphSizes, PresetsAndFallback) {
    const int expect[7][2] = {{400, 266}, {400, 266}, {512, 340}, {600, 400},
                              {800, 530}, {1024, 680}, {1200, 800}};
    wxRect r;
    for (int i = 0; i < 7; ++i) {
        GetGraphSizeRect(i, &r);
        EXPECT_EQ(r, wxRect(0, 0, expect[i][0], expect[i][1])) << i;
    }
    GetGraphSizeRect(7, &r);
    EXPECT_EQ(r, wxRect(0, 0, 400, 266));
    GetGraphSizeRect(-1, &r);
    EXPECT_EQ(r, wxRect(0, 0, 400, 266));
}

// Counts clearly red pixels. Faint antialiased edges stay below the red limit, and white or green
// ones fail the green limit. The area must lie inside the bitmap; GetBottom and GetRight are
// inclusive, hence <=.
int CountInk(const wxBitmap& bmp, wxRect area) {
    const wxImage img = bmp.ConvertToImage();
    int n = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (img.GetRed(x, y) > 128 && img.GetGreen(x, y) < 100) ++n;
    return n;
}

TEST(DrawProgramName, AcrossOrDownAndRestoresTheDc) {
    wxBitmap bmp(200, 200, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    // A colour that differs from the stamp's, so a DC left unrestored would be noticed.
    dc.SetTextForeground(*wxGREEN);
    DrawProgramName(&dc, 0x0000FF, font, 10, 10, 1);  // red, letter below letter
    EXPECT_EQ(dc.GetTextForeground(), *wxGREEN);
    DrawProgramName(&dc, 0x0000FF, font, 60, 150, 0);
    // A null DC has to be accepted without drawing.
    DrawProgramName(nullptr, 0, font, 0, 0, 0);
    // The bitmap must be released from the DC before it is saved and converted to an image.
    dc.SelectObject(wxNullBitmap);
    testgui::SavePng(bmp, "program_name");
    // The vertical stamp is tall and narrow, the horizontal one wide and short.
    EXPECT_GT(CountInk(bmp, wxRect(10, 50, 20, 40)), 0);
    // This area lies right of the vertical stamp at x = 10 and above the horizontal one at y =
    // 150, so ink here means a wrong direction.
    EXPECT_EQ(CountInk(bmp, wxRect(40, 10, 100, 100)), 0);
    EXPECT_GT(CountInk(bmp, wxRect(80, 150, 30, 20)), 0);
}

TEST(CopyBitmapToClipboard, NullWindowDoesNothing) {
    EXPECT_EQ(CopyBitmapToClipboard(nullptr), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("copy"), wxDefaultPosition, wxSize(200, 150));
    frame->Show();
    testgui::Pump(20);
    EXPECT_EQ(CopyBitmapToClipboard(frame), 1);
    // Destroy only schedules the deletion of a top-level window; pumping events afterwards lets it
    // happen within this test.
    frame->Destroy();
    testgui::Pump(10);
}

}  // namespace
