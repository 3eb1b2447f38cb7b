/*
 * Draws waterfalls and sonograms in two layers: the coloured data goes pixel by pixel into an
 * off-screen image that is copied to the DC, and ticks, labels, outlines and titles go over it
 * with ordinary DC calls. A drawing runs SetupFonts, BeginPixels, the pixel writes, FlushPixels
 * and then the text; the order matters because the image covers the whole area. The plot rectangle
 * depends on the character cell that SetupFonts measures. The axes take their positions from the
 * same mapping or plot rectangle as the data, which keeps the two layers aligned.
 */
#include "decay/ui/decay_graph.h"

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"

DecayGraph::DecayGraph(const char* windowClassName) : GraphWindow(windowClassName) { SetPalette(0); }

void DecayGraph::SetPalette(int type) {
    paletteType_ = type >= kColorMapJet && type <= kColorMapCool ? type : kColorMapJet;
    ColorMapFill(palette_, paletteType_, true);
    // contoured follows the kind of palette filled last. DrawLevelAxis reads it, so a palette
    // change also decides whether the level ticks appear.
    contoured = false;
}

void DecayGraph::SetSteppedPalette(int type, int levels) {
    paletteType_ = type >= kColorMapJet && type <= kColorMapCool ? type : kColorMapJet;
    ColorMapFillStepped(palette_, paletteType_, true, levels);
    contoured = true;
}

void DecayGraph::ApplyPalette(int type, bool contouredLevels) {
    // No level count is passed on, so a graph that had chosen another number of levels goes back
    // to the default of 13 here.
    if (contouredLevels) SetSteppedPalette(type);
    else SetPalette(type);
}

wxColour DecayGraph::Background() const { return ColorRefToWx(Colors().graphBackground); }
wxColour DecayGraph::TextColour() const { return ColorRefToWx(Colors().windowGrey); }
wxColour DecayGraph::CurveColour() const { return ColorRefToWx(Colors().plot1); }
wxColour DecayGraph::GridColour() const { return ColorRefToWx(Colors().grid); }

wxColour DecayGraph::WindowColor(int k) const {
    switch (k) {
        case 1: return Background();
        case 2: return TextColour();
        default: return GraphWindow::WindowColor(k);
    }
}

// Must run before the plot rectangles are computed and before DrawTitle or DrawProgramNameAt,
// which use the cell and fonts stored here. The chosen font also stays selected in the DC.
void DecayGraph::SetupFonts(wxDC& dc, const wxRect& area) {
    small_ = theGraphFonts.SmallFont(area);
    medium_ = theGraphFonts.MediumFont(area);
    dc.SetFont(SmallRect(area) ? small_ : medium_);
    const wxSize ext = dc.GetTextExtent(wxS("01234567"));
    // Mean width of the eight digits, rounded down: a text 60 pixels wide gives 7. The lower limit
    // of 1 keeps a zero cell out of the layout.
    cw_ = std::max(1, ext.x / 8);
    ch_ = std::max(1, ext.y);
}

// ---- the pixel surface ----

void DecayGraph::BeginPixels(const wxRect& area) {
    const int w = std::max(1, area.width), h = std::max(1, area.height);
    // The image is kept between drawings and made anew only when the size changes. Clearing is
    // turned off because the fill below writes the whole surface.
    if (!image_.IsOk() || image_.GetWidth() != w || image_.GetHeight() != h) image_.Create(w, h, false);
    const wxColour bk = Background();
    image_.SetRGB(wxRect(0, 0, w, h), bk.Red(), bk.Green(), bk.Blue());
    // A drawing starts with the curve colour for index -1, so SetSingleColour has an effect only
    // when called after BeginPixels.
    single_ = CurveColour();
}

// The setter holds a raw pointer into image_ and the size at this moment, so a new one is needed
// once BeginPixels has recreated the image, and it must not outlive this object. It looks up
// palette_ and single_ at the time of a write, so a colour change reaches a setter made earlier;
// DrawCommonWaterfall relies on this for the back edge of the box.
PixelSetter DecayGraph::Pixels() {
    unsigned char* data = image_.GetData();
    const int w = image_.GetWidth(), h = image_.GetHeight();
    return [this, data, w, h](int x, int y, int index) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        // Three bytes per pixel, row after row from the top: in an image 100 wide, pixel (2, 1)
        // starts at byte 3 * (1 * 100 + 2) = 306.
        unsigned char* p = data + 3 * (static_cast<std::size_t>(y) * w + x);
        if (index < 0) {
            p[0] = single_.Red();
            p[1] = single_.Green();
            p[2] = single_.Blue();
        } else {
            // An index past the table takes its last colour. The ColorRef holds red in the low
            // byte, then green, then blue.
            const ColorRef c = palette_[static_cast<std::size_t>(std::min(index, kColorMapSize - 1))];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    };
}

// right and bottom are exclusive. The rectangle is clipped to the image first, and an empty one or
// one wholly outside draws nothing. Unlike in the setter from Pixels, a negative index means
// palette entry 0 here, not the single colour.
void DecayGraph::FillPixels(int left, int top, int right, int bottom, int index) {
    const int w = image_.GetWidth(), h = image_.GetHeight();
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom) return;
    const ColorRef c = palette_[static_cast<std::size_t>(std::clamp(index, 0, kColorMapSize - 1))];
    image_.SetRGB(wxRect(left, top, right - left, bottom - top), c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Surface coordinates count from the top left corner of area, and its offset is applied at this
// point.
void DecayGraph::FlushPixels(wxDC& dc, const wxRect& area) { dc.DrawBitmap(wxBitmap(image_, 24), area.x, area.y); }

// ---- pieces ----

void DecayGraph::Line(wxDC& dc, int x1, int y1, int x2, int y2) { dc.DrawLine(x1, y1, x2, y2); }

// The extent is measured in the font selected in the DC, so callers set the font first. Centring
// halves in whole pixels: a text 41 wide moves 20 to the left.
void DecayGraph::Text(wxDC& dc, const std::string& s, int x, int y, Align align, bool middle) {
    const wxString t = wxString::FromUTF8(s);
    const wxSize e = dc.GetTextExtent(t);
    if (align == kCentre) x -= e.x / 2;
    else if (align == kRight) x -= e.x;
    if (middle) y -= e.y / 2;
    dc.DrawText(t, x, y);
}

void DecayGraph::DrawProgramNameAt(wxDC& dc, int x, int y) {
    DrawProgramName(&dc, Colors().windowGrey, medium_, x, y, 1);
}

// Leaves the medium font selected, which is why the drawings switch back to small_ afterwards in a
// small area.
void DecayGraph::DrawTitle(wxDC& dc, const std::string& title, int centreX, int y) {
    dc.SetFont(medium_);
    dc.SetTextForeground(TextColour());
    Text(dc, title, centreX, y, kCentre);
}

void DecayGraph::DrawColourBarLines(const DecayRect& p, int yTop) {
    const PixelSetter set = Pixels();
    // Five adjacent columns, p.left - 5 to p.left - 1, form the bar. The index runs from 0 at the
    // top, the colour of 0 dB, to the colour of -range_ at the floor.
    const int bottomIndex = DecayColorIndex(-range_, range_);
    for (int i = 1; i <= 5; ++i) horizon_.LineColored(p.left - i, yTop, p.left - i, p.bottom, 0, bottomIndex, set);
}

void DecayGraph::DrawLevelAxis(wxDC& dc, const DecayRect& p, int yTop) {
    dc.SetPen(wxPen(GridColour()));
    for (int k = 5; k >= 0; --k) {
        // yTop lies above p.bottom, so the difference is negative and y climbs with k. With
        // p.bottom 400 and yTop 200, k = 2 gives 400 - 80 = 320, and at a range of 25 dB its label
        // is -(5 - 2) * 25 / 5 = -15.0.
        const int y = p.bottom + static_cast<int>(std::lround(k * (yTop - p.bottom) / 5.0));
        // The ticks cross the same columns as the colour bar. Over a bar of flat levels they are
        // left out and the labels stand alone.
        if (!(contoured && coloredWaterfall)) Line(dc, p.left - 5, y, p.left + 1, y);
        const std::string label = k == 5 ? "dB" : DecayFormat("%-4.1f", -(5 - k) * range_ / 5.0);
        Text(dc, label, p.left - 10, y, kRight, true);
    }
}

void DecayGraph::DrawSlantedTicks(wxDC& dc, int xFront, int yFront, int xBack, int yBack,
                                  const std::function<std::string(int)>& label) {
    // The world coordinate is the share of the depth, 0 at the front and 1 at the back, for x and
    // y alike. sy is negative because pixel y grows downwards while the edge rises towards the
    // back.
    PixelMapping depth;
    depth.left = xFront;
    depth.bottom = yFront;
    depth.sx = xBack - xFront;
    depth.sy = -(yFront - yBack);
    for (int i = 0; i <= 5; ++i) {
        const int x = depth.X(0.2 * i), y = depth.Y(0.2 * i);
        Line(dc, x, y, x + 5, y);
        Text(dc, label(i), x + 8, y, kLeft, true);
    }
}

void DecayGraph::DrawSlantedLogAxis(wxDC& dc, int xFront, int yFront, int xBack, int yBack, double fFront,
                                    double fBack) {
    // Both ends are held to at least 0.001 Hz so that the logarithms stay finite.
    const double l1 = std::log10(std::max(fFront, 1e-3)), l2 = std::log10(std::max(fBack, 1e-3));
    for (const LogAxisMark& m : DecayLogAxisMarks(std::min(fFront, fBack), std::max(fFront, fBack))) {
        // u is the share of the way to the back on the log scale, and the frequencies may run
        // either way. With 20000 Hz in front and 20 Hz at the back, 200 Hz gives (2.301 - 4.301) /
        // (1.301 - 4.301) = 0.667, two thirds back. Equal ends put the marks at the front instead
        // of dividing by zero.
        const double u = l2 != l1 ? (m.lgF - l1) / (l2 - l1) : 0.0;
        const int x = xFront + static_cast<int>(std::lround(u * (xBack - xFront)));
        const int y = yFront - static_cast<int>(std::lround(u * (yFront - yBack)));
        Line(dc, x, y, x + 5, y);
        if (m.labelled) Text(dc, DecayFrequencyLabel(m.hz), x + 10, y, kLeft, true);
    }
}

void DecayGraph::DrawFrontLogAxis(wxDC& dc, int left, int right, int bottom, double fFirst, double fLast) {
    PixelMapping fr;
    fr.left = left;
    fr.bottom = bottom;
    const double l1 = std::log10(fFirst), l2 = std::log10(fLast);
    fr.x0 = l1;
    // Pixels per decade: 100 to 10000 Hz over 400 pixels gives 200, so 1000 Hz falls in the
    // middle. Both frequencies must be above zero for the logarithms.
    fr.sx = l2 > l1 ? (right - left) / (l2 - l1) : 0.0;
    for (const LogAxisMark& m : DecayLogAxisMarks(fFirst, fLast)) {
        const int x = fr.X(m.lgF);
        Line(dc, x, bottom - 1, x, bottom + 5);
        if (m.labelled) Text(dc, DecayFrequencyLabel(m.hz), x, bottom + 8, kCentre);
    }
}

void DecayGraph::DrawTitleOnly(wxDC& dc, const wxRect& area, const std::string& title) {
    SetupFonts(dc, area);
    BeginPixels(area);
    FlushPixels(dc, area);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(medium_);
    const int th = dc.GetTextExtent(wxS("Ag")).y;
    DrawTitle(dc, title, area.x + area.width / 2, area.y + th / 2);
}

// ---- the common waterfall ----

void DecayGraph::DrawCommonWaterfall(wxDC& dc, const wxRect& area, const CommonWaterfall& w) {
    SetupFonts(dc, area);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const DecayRect p = WaterfallPlotRect(area.width, area.height, cw_, ch_);
    const int k = std::max(w.points, 1);
    const double r = range_;
    // World units are point indices across and dB upwards, and the depth adds to both. With 101
    // points dx is 15 and the world 115 wide; with a range of 25 and a depthY of 10 it is 35 high.
    const double dx = 0.15 * (k - 1), dy = w.depthY;
    mapper_.SetDeviceArea(&dc, p.left, p.top, p.right, p.bottom);
    mapper_.SetWorldRect(0.0, 0.0, (k - 1) + dx, r + dy);
    const PixelMapping map = mapper_.Mapping();

    BeginPixels(area);
    // The horizon outlives a drawing, so it is reset before the first curve. The curves then build
    // up the state that hides the back edge drawn after them.
    horizon_.Reset(area.width, p.bottom);
    const PixelSetter set = Pixels();
    WaterfallPlan plan;
    plan.curves = w.curves;
    plan.points = w.points;
    plan.range = range_;
    plan.depthX = dx;
    plan.depthY = dy;
    plan.colored = coloredWaterfall;
    DrawWaterfallCurves(plan, w.level, map, horizon_, set);
    // The back left edge of the box, hidden behind the curves.
    SetSingleColour(GridColour());
    horizon_.HorizonLine(map.X(dx), map.Y(r + dy), map.X(dx), map.Y(dy), set);
    if (coloredWaterfall) DrawColourBarLines(p, map.Y(r));
    FlushPixels(dc, area);

    DrawProgramNameAt(dc, p.right + 5, map.Y(r + dy));
    dc.SetFont(medium_);
    const int titleHeight = dc.GetTextExtent(wxString::FromUTF8(w.title)).y;
    // Centres the title over the back face, which is the front face shifted right by p.right -
    // map.X(k - 1). With p.left 100, p.right 560 and a front end at 500, the back face spans 160
    // to 560 and the title sits at (100 + 1120 - 500) / 2 = 360.
    DrawTitle(dc, w.title, (p.left + 2 * p.right - map.X(k - 1)) / 2, titleHeight / 2);
    if (SmallRect(area)) dc.SetFont(small_);
    dc.SetTextForeground(TextColour());

    // The box.
    dc.SetPen(wxPen(GridColour()));
    // Seven corners give six edges: along the front floor, back along the right floor edge, up the
    // rear right, across the rear top, forward along the left top and down the front left.
    const double box[][2] = {{0, 0}, {k - 1.0, 0}, {k - 1 + dx, dy}, {k - 1 + dx, r + dy}, {dx, r + dy}, {0, r}, {0, 0}};
    for (int i = 0; i + 1 < 7; ++i)
        Line(dc, map.X(box[i][0]), map.Y(box[i][1]), map.X(box[i + 1][0]), map.Y(box[i + 1][1]));

    // Depth axis along the right edge of the floor: the span at the front, 0 at the back.
    DrawSlantedTicks(dc, map.X(k - 1), p.bottom, p.right, map.Y(dy), [&w](int i) {
        if (i == 0) return DecayFormat(w.spanFormat, w.span) + w.unit;
        if (i == 5) return std::string(w.zeroLabel);
        // With a span of 10, i = 2 gives 10 * (1 - 2 / 5) = 6.0.
        return DecayFormat(w.spanFormat, w.span * (1.0 - i / 5.0));
    });

    DrawLevelAxis(dc, p, map.Y(r));

    // Frequency axis under the front curve.
    const int xEnd = map.X(k - 1);
    if (w.logAxis) {
        DrawFrontLogAxis(dc, p.left, xEnd, p.bottom, w.fFirst, w.fLast);
    } else {
        PixelMapping fr;
        fr.left = p.left;
        fr.bottom = p.bottom;
        fr.x0 = w.fFirst;
        fr.sx = w.fLast > w.fFirst ? (xEnd - p.left) / (w.fLast - w.fFirst) : 0.0;
        const double step = CsdLinearLabelStep(w.fLast);
        // Labels start at one step above zero, not at fFirst, and stop short of fLast. The step
        // must be positive or the loop would not end.
        for (double f = step; f < w.fLast; f += step) {
            const int x = fr.X(f);
            Line(dc, x, p.bottom + 4, x, p.bottom - 1);
            Text(dc, CsdLinearLabel(f, step), x, p.bottom + 12, kCentre);
        }
    }
    const int th = dc.GetTextExtent(wxS("Frequency (Hz)")).y;
    Text(dc, "Frequency (Hz)", (p.left + xEnd) / 2, p.bottom + th + 10, kCentre);
    if (!w.gateLabel.empty()) Text(dc, w.gateLabel, xEnd, p.bottom + th + 10, kCentre);
    // The null pen and font select this drawing's objects out of the DC and restore its original
    // ones.
    dc.SetPen(wxNullPen);
    dc.SetFont(wxNullFont);
}

// ---- the common sonogram ----

void DecayGraph::DrawLogFrequencyAxis(wxDC& dc, const PixelMapping& map, const DecayRect& p, double fFirst,
                                      double fLast, int th) {
    const int tickTop = grid ? p.top : p.bottom;
    for (const LogAxisMark& m : DecayLogAxisMarks(fFirst, fLast)) {
        const int x = map.X(m.lgF);
        Line(dc, x, tickTop, x, p.bottom + (m.decade ? 6 : 3));
        if (m.labelled) Text(dc, DecayFrequencyLabel(m.hz), x, p.bottom + th / 2, kCentre);
    }
}

void DecayGraph::DrawSonogramCommon(wxDC& dc, const wxRect& area, const Sonogram& s) {
    SetupFonts(dc, area);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const DecayRect bar = SonogramBarRect(area.width, area.height, cw_, ch_);
    const DecayRect p = SonogramPlotRect(area.width, area.height, cw_, ch_);
    // The axis ends use the units of worldX, since both go through the same map: on a log axis 100
    // to 10000 Hz becomes 2 to 4.
    const double x0 = s.logAxis ? std::log10(std::max(s.fFirst, 1e-3)) : s.fFirst;
    const double x1 = s.logAxis ? std::log10(std::max(s.fLast, 1e-3)) : s.fLast;
    mapper_.SetDeviceArea(&dc, p.left, p.top, p.right, p.bottom);
    mapper_.SetWorldRect(x0, 0.0, x1, 1.0);
    const PixelMapping map = mapper_.Mapping();

    BeginPixels(area);
    // The cells need at least two points and an x for each of them. Otherwise the plot stays in
    // the background colour, while the bar and axes are still drawn.
    if (s.points >= 2 && static_cast<int>(s.worldX.size()) >= s.points)
        ForEachSonogramCell(s.rows, s.points, s.worldX.data(), map, p.top, p.bottom, range_, s.level,
                            [this](const SonogramCell& c) { FillPixels(c.left, c.top, c.right, c.bottom, c.index); });
    for (const ColorBarBand& b : DecayColorBarBands(bar.top, bar.bottom))
        FillPixels(bar.left, b.top, bar.right, b.bottom, b.index);
    FlushPixels(dc, area);

    dc.SetFont(medium_);
    const int titleHeight = dc.GetTextExtent(wxString::FromUTF8(s.title)).y;
    DrawTitle(dc, s.title, (p.left + p.right) / 2, titleHeight);
    if (SmallRect(area)) dc.SetFont(small_);
    dc.SetTextForeground(TextColour());
    const int th = dc.GetTextExtent(wxS("Ag")).y;
    dc.SetPen(wxPen(GridColour()));

    // Colour-bar labels.
    const double barHeight = bar.bottom - bar.top;
    for (int k = 0; k <= 10; ++k) {
        // The offset is cut to whole pixels: in a bar 255 high, k = 3 lies 76 below the top.
        // Levels fall downwards, so at a range of 25 dB k = 4 reads -10.0.
        const int y = bar.top + static_cast<int>(k * (barHeight / 10.0));
        Text(dc, k == 0 ? "-0.0 dB" : DecayFormat("%4.1f", -k * range_ / 10.0), bar.right + 8, y, kLeft, true);
    }

    // Frequency axis.
    const int tickTop = grid ? p.top : p.bottom;
    if (s.logAxis) {
        DrawLogFrequencyAxis(dc, map, p, s.fFirst, s.fLast, th);
    } else {
        const double step = CsdLinearLabelStep(s.fLast);
        for (double f = step; f < s.fLast; f += step) {
            const int x = map.X(f);
            Line(dc, x, tickTop, x, p.bottom + 4);
            Text(dc, CsdLinearLabel(f, step), x, p.bottom + th / 2, kCentre);
        }
    }
    Text(dc, "Frequency (Hz)", p.right, p.bottom + th * 3 / 2, kRight);

    // Time axis.
    const int plotHeight = p.bottom - p.top;
    for (int k = 0; k <= 10; ++k) {
        // The two ways differ when the height is no multiple of 10. At 305 pixels the whole-pixel
        // tenth is 30 and the last tick lies at 300, while the other way reaches 305.
        const int y = s.wholePixelTenth ? p.top + k * (plotHeight / 10)
                                        : p.top + static_cast<int>(k * (plotHeight / 10.0));
        Line(dc, p.left - 4, y, grid ? p.right : p.left, y);
        // Without a label function the ticks stay bare; calling an empty std::function would
        // throw.
        if (s.timeLabel) Text(dc, s.timeLabel(k), p.left - 7, y, kRight, true);
    }
    if (s.periodsTitle) Text(dc, "Periods", p.left, p.top - 2 * th, kRight);

    // Outlines and the name.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The transparent brush leaves these as outlines. A filled rectangle would cover the bar and
    // the sonogram already on the DC.
    dc.DrawRectangle(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    dc.DrawRectangle(p.left, p.top, p.right - p.left, p.bottom - p.top);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    DrawProgramNameAt(dc, p.right + 4, p.top);
    dc.SetFont(wxNullFont);
}
