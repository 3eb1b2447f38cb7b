/*
 * Checks the conversion between world values and device pixels, and the drawing calls CPlotMapper
 * sends to its target. RecordingTarget stands in for a drawing surface and turns each call into a
 * short string, so a test can compare a whole sequence, order included. The mapper needs a device
 * area and a world rectangle before its results mean anything, and it ends its clipping when
 * destroyed. The remaining tests cover font size classes, the anchoring of controls when a dialog
 * is resized, and the stored window placement record.
 */
#include "shell/ui/plot_mapper.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ui/graph_fonts.h"
#include "shell/ui/resizing_dialog.h"

namespace {

// Records every drawing call as text.
class RecordingTarget : public PlotTarget {
public:
    std::vector<std::string> calls;
    void MoveTo(int x, int y) override { calls.push_back("M" + P(x, y)); }
    void LineTo(int x, int y) override { calls.push_back("L" + P(x, y)); }
    // Colours are left out of the text, here and in FillRect, so the tests compare positions and
    // sizes only.
    void SetPixel(int x, int y, const wxColour&) override { calls.push_back("P" + P(x, y)); }
    void FillRect(int x, int y, int w, int h, const wxColour&) override {
        calls.push_back("F" + P(x, y) + P(w, h));
    }
    // Written as corner and size, like FillRect: an area from (5,6) to (105,56) gives
    // C(5,6)(100,50).
    void SetClipRect(const wxRect& r) override { calls.push_back("C" + P(r.x, r.y) + P(r.width, r.height)); }
    void ResetClip() override { calls.push_back("R"); }

private:
    static std::string P(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
};

using Calls = std::vector<std::string>;

TEST(PlotMapper, FreshMapperMapsTheUnitWindowOntoItsDeviceRect) {
    CPlotMapper m;
    EXPECT_DOUBLE_EQ(m.XScale(), 100.0);
    // The y scale is negative because world values grow upwards and pixel rows grow downwards;
    // world 0 lands on the bottom edge, 100.
    EXPECT_DOUBLE_EQ(m.YScale(), -100.0);
    RecordingTarget t;
    m.SetDeviceArea(&t, 0, 0, 100, 100);
    EXPECT_EQ(m.WorldToPixelX(0), 0);
    EXPECT_EQ(m.WorldToPixelY(0), 100);
    EXPECT_EQ(m.WorldToPixelX(1), 100);
    EXPECT_EQ(m.WorldToPixelY(1), 0);
}

TEST(PlotMapper, MappingTruncatesTowardZero) {
    // Closed forms: L + trunc((x - x0) * sx + 0.5) and B + trunc((y - y0) * sy - 0.5).
    struct Case {
        double world;
        bool isX;
        int pixel;
    };
    // For x, 12.5 gives trunc(13.0) = 13, and -2.6 gives trunc(-2.1) = -2. For y, 12.5 gives 100 +
    // trunc(-13.0) = 87. Values outside the world rectangle are mapped as well, not clipped, so
    // 150 gives pixel 150.
    const Case cases[] = {
        {12.5, true, 13},   {12.5, false, 87},  {-0.75, true, 0},   {-1.5, true, -1},
        {-0.75, false, 100}, {0.0, true, 0},    {100.0, true, 100}, {100.0, false, 0},
        {49.5, true, 50},   {49.4, true, 49},   {-2.6, true, -2},   {150.0, true, 150},
    };
    RecordingTarget t;
    CPlotMapper m;
    m.SetDeviceArea(&t, 0, 0, 100, 100);
    m.SetWorldRect(0, 0, 100, 100);
    for (const Case& c : cases) {
        const int got = c.isX ? m.WorldToPixelX(c.world) : m.WorldToPixelY(c.world);
        // One world unit is one pixel here, so the scale drops out of the formula. Checking
        // against both the table and the formula catches a wrong entry in the table too.
        const double closed = c.isX ? std::trunc(c.world + 0.5) : 100 + std::trunc(-c.world - 0.5);
        EXPECT_EQ(got, c.pixel) << (c.isX ? "x " : "y ") << c.world;
        EXPECT_EQ(got, static_cast<int>(closed)) << c.world;
    }
}

TEST(PlotMapper, OffsetRectAndLogAxisRoundTrip) {
    CPlotMapper m;
    RecordingTarget t;
    m.SetDeviceArea(&t, 40, 20, 640, 380);
    // The mapper itself is linear; a logarithmic axis comes from passing it log10 values. 20 to
    // 20000 is three decades on 600 pixels, so 200 pixels each.
    m.SetWorldRect(std::log10(20.0), -30, std::log10(20000.0), 20);
    EXPECT_EQ(m.WorldToPixelX(std::log10(20.0)), 40);
    EXPECT_EQ(m.WorldToPixelX(std::log10(20000.0)), 640);
    EXPECT_EQ(m.WorldToPixelY(-30), 380);
    EXPECT_EQ(m.WorldToPixelY(20), 20);
    // 1 kHz sits at (3 - log10 20) / 3 of the width.
    const double expect = 40 + std::trunc((3 - std::log10(20.0)) * 200 + 0.5);
    // For 1 kHz this is 40 + trunc(339.79 + 0.5) = 380.
    EXPECT_EQ(m.WorldToPixelX(3.0), static_cast<int>(expect));
    // Pixel 340 lies 300 pixels right of the left edge, which is one and a half decades.
    EXPECT_NEAR(m.PixelToWorldX(340), std::log10(20.0) + 1.5, 1e-12);
    EXPECT_EQ(m.PixelOrigin(), wxPoint(40, 20));
}

TEST(PlotMapper, DegenerateAreasNeverDivideByZeroOrOverflow) {
    CPlotMapper m;
    RecordingTarget t;
    m.SetDeviceArea(&t, 10, 10, 10, 10);  // a plot of no size
    m.SetWorldRect(0, 0, 0, 0);           // a world of no size
    // With no width or height to spread values over, each one lands on the edge at 10, and the way
    // back gives the world origin.
    EXPECT_EQ(m.WorldToPixelX(5), 10);
    EXPECT_EQ(m.WorldToPixelY(5), 10);
    EXPECT_DOUBLE_EQ(m.PixelToWorldX(99), 0.0);
    m.SetDeviceArea(&t, 0, 0, 100, 100);
    m.SetWorldRect(0, 0, 1e-300, 1);
    // The scale would be 100 / 1e-300 = 1e302, and its product with 1e300 is too large for a
    // double. The pixel must be bounded before it becomes an int, since converting an infinity or
    // a value out of range is undefined in C++.
    EXPECT_LE(std::abs(m.WorldToPixelX(1e300)), 100000000);
    // NaN passes no comparison, so limits alone would not catch it; it has to be mapped to a pixel
    // of its own, here 0.
    EXPECT_EQ(m.WorldToPixelX(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToPixel(std::numeric_limits<double>::infinity()), 100000000);
    EXPECT_EQ(TruncToPixel(-std::numeric_limits<double>::infinity()), -100000000);
}

TEST(PlotMapper, DrawBarOutlinesAndThickensTallBars) {
    RecordingTarget t;
    CPlotMapper m;
    m.SetDeviceArea(&t, 0, 0, 100, 100);
    m.SetWorldRect(0, 0, 100, 100);
    // A tall bar from the axis (y 0) up to 50 between x 10 and 20.
    m.DrawBar(10, 0, 20, 50);
    // The first five calls go round the bar and back to the start. The last two draw a second line
    // one pixel below the top edge, at 51, which makes that edge two pixels thick.
    EXPECT_EQ(t.calls, (Calls{"M(10,100)", "L(10,50)", "L(20,50)", "L(20,100)", "L(10,100)", "M(10,51)",
                              "L(20,51)"}));
    // Exactly one pixel tall: outline only.
    t.calls.clear();
    m.DrawBar(10, 0, 20, 1);
    EXPECT_EQ(t.calls.size(), 5u);
    // Growing downwards (y2 below y1): outline only.
    t.calls.clear();
    m.DrawBar(10, 50, 20, 0);
    EXPECT_EQ(t.calls.size(), 5u);
}

TEST(PlotMapper, ClipAndPixelRelativeDrawing) {
    // The target is declared before the mapper's block so that it is still alive when the mapper's
    // destructor calls it.
    RecordingTarget t;
    {
        CPlotMapper m;
        m.ResetClip();  // no target: only forgets the region
        m.SetDeviceArea(&t, 5, 6, 105, 56);
        EXPECT_TRUE(m.SetClip());
        EXPECT_TRUE(m.SetClip());  // the second replaces the first
        // Returns the origin in force before the call. Afterwards pixel (0,0) lands at (5 + 0, 6 +
        // 25) = (5,31), and the drawing calls below start from there.
        EXPECT_EQ(m.SetPixelOrigin(0, 25), wxPoint(5, 6));
        m.MoveToPixel(0, 0);
        m.LineToPixel(10, -5);
        m.SetPixelAt(1, 1, *wxRED);
        m.FillPixelRect(0, 0, 4, 3, *wxRED);
        m.FramePixelRect(0, 0, 2, 2);
    }  // still clipped: the destructor removes the clipping
    // The single R at the end comes from the destructor. Neither the ResetClip without a target
    // nor the second SetClip adds one.
    EXPECT_EQ(t.calls, (Calls{"C(5,6)(100,50)", "C(5,6)(100,50)", "M(5,31)", "L(15,26)", "P(6,32)",
                              "F(5,31)(4,3)", "M(5,31)", "L(5,33)", "L(7,33)", "L(7,31)", "L(5,31)", "R"}));
}

TEST(GraphFontsClass, SizeClassBoundaries) {
    struct Case {
        int w, h;
        GraphFonts::SizeClass c;
    };
    // Width and height must both reach the limit, 500 x 350 for medium and 800 x 500 for large. A
    // window of 499 x 1000 is therefore small, and 800 x 499 only medium.
    const Case cases[] = {
        {499, 1000, GraphFonts::kSmallClass}, {500, 349, GraphFonts::kSmallClass},
        {500, 350, GraphFonts::kMediumClass}, {799, 600, GraphFonts::kMediumClass},
        {800, 499, GraphFonts::kMediumClass}, {800, 500, GraphFonts::kLargeClass},
        {0, 0, GraphFonts::kSmallClass},      {-5, 900, GraphFonts::kSmallClass},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphFonts::ClassOf(wxRect(0, 0, c.w, c.h)), c.c) << c.w << "x" << c.h;
    // Role sizes: tiny borrows the small role's two smaller fonts.
    const int expect[4][3] = {{6, 8, 9}, {8, 9, 11}, {9, 10, 12}, {10, 12, 14}};
    // Roles and size classes serve as plain indexes into the table, so giving either new numbers
    // means reordering the rows or columns.
    for (int role = 0; role < 4; ++role)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(GraphFonts::PointSize(role, static_cast<GraphFonts::SizeClass>(c)), expect[role][c]);
}

TEST(ResizingAnchors, FlagTable) {
    const wxRect r(10, 20, 30, 40);
    struct Case {
        unsigned flags;
        wxRect out;
    };
    const int dx = 7, dy = -3;
    // Bit 1 moves the rectangle by dx, bit 2 moves it by dy, bit 4 adds dx to the width and bit 8
    // adds dy to the height. As dy is -3, stretching shrinks the height from 40 to 37. With flags
    // 10, bits 8 and 2, the top stays at 20.
    const Case cases[] = {
        {0, r},
        {1, wxRect(17, 20, 30, 40)},
        {2, wxRect(10, 17, 30, 40)},
        {3, wxRect(17, 17, 30, 40)},
        {4, wxRect(10, 20, 37, 40)},
        {5, wxRect(10, 20, 37, 40)},  // stretching wins over moving
        {6, wxRect(10, 17, 37, 40)},
        {8, wxRect(10, 20, 30, 37)},
        {10, wxRect(10, 20, 30, 37)},
        {12, wxRect(10, 20, 37, 37)},
        {15, wxRect(10, 20, 37, 37)},
    };
    for (const Case& c : cases) EXPECT_EQ(AnchorRect(r, c.flags, dx, dy), c.out) << "flags " << c.flags;
}

TEST(WindowPlacementRecord, RoundTripAndRefusals) {
    WindowPlacement p;
    p.showCmd = WindowPlacement::kShowMaximized;
    p.left = -20;
    p.top = 30;
    p.right = 620;
    p.bottom = 430;
    const auto bytes = p.Encode();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);  // length word, little-endian
    EXPECT_EQ(bytes[8], 3);   // show command
    // -20 is 0xFFFFFFEC as a 32-bit number, and the low byte comes first, so EC is at 28 and the
    // sign bytes run up to 31.
    EXPECT_EQ(bytes[28], 0xEC);  // -20
    EXPECT_EQ(bytes[31], 0xFF);
    const auto back = WindowPlacement::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    // The record stores edges while wxRect takes sizes: the width is 620 + 20 = 640 and the height
    // 430 - 30 = 400.
    EXPECT_EQ(back->Normal(), wxRect(-20, 30, 640, 400));
    EXPECT_EQ(back->showCmd, 3u);

    // The size must match exactly; one byte less and one byte more are both refused.
    EXPECT_FALSE(WindowPlacement::Decode(bytes.data(), 43));
    std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_FALSE(WindowPlacement::Decode(longer.data(), longer.size()));
    auto bad = bytes;
    bad[0] = 40;  // wrong length word
    EXPECT_FALSE(WindowPlacement::Decode(bad.data(), bad.size()));
    WindowPlacement empty;  // normal rectangle of no size
    const auto e = empty.Encode();
    EXPECT_FALSE(WindowPlacement::Decode(e.data(), e.size()));
    WindowPlacement huge;
    // The width would be 4294967295, more than a signed 32-bit int can hold, so the record has to
    // be refused rather than turned into a rectangle.
    huge.left = INT32_MIN;
    huge.right = INT32_MAX;
    huge.bottom = 10;
    const auto h = huge.Encode();
    EXPECT_FALSE(WindowPlacement::Decode(h.data(), h.size()));
}

}  // namespace
