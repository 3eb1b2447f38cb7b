/*
 * Paints the directivity data as a polar diagram, a waterfall or a map, as display.DrawnPlotType()
 * says. Draw first measures the fonts and brings the base class into line with `display`, then
 * calls the routine for the plot type. For the polar diagrams, DrawPolar sets frame_ and top_
 * before anything else, because the grid, the band's curve, the overlays and the legend are placed
 * by them. The live curve and the overlays go through the same DrawPolarPath, so they share one
 * scale.
 */
#include "decay/ui/directivity_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/dc.h>

#include "decay/ui/csd_view.h"
#include "decay/directivity_data.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"

namespace {
// A pixel coordinate; one that is not a number draws at 0.
int Px(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::lround(std::clamp(v, -1e7, 1e7))); }
// The overlay pen and legend colour of a colour index.
int OverlayPenIndex(int colorIndex) { return ((colorIndex % kPolarOverlayColors) + kPolarOverlayColors) % kPolarOverlayColors; }
}  // namespace

// The window class is the cumulative spectral decay graph's.
CDirectivityView::CDirectivityView(CDirectivityData* data)
    : DecayGraph(CsdView::kWindowClass),
      data_(data ? data : SorvDirectivityDataGet()),
      overlays_(SorvPolarOverlaysGet()) {
    maxRange_ = kDirectivityMaxRange;
    display = DirectivityDisplay::FromSettings(*SorvDirectivityParamsGet());
    DecayGraph::SetRange(display.range);
    // This is the view's own SetPalette: it writes the accepted type back into `display` and
    // clears steppedPalette, so a new view starts with the smooth palette.
    SetPalette(display.paletteType);
    coloredWaterfall = display.colouredCurves;
    grid = display.sonogramGrid;
    ContourSetLabelFormat("%.1f");
}

void CDirectivityView::MakeGridPens() {
    gridPen_ = wxPen(GridColour(), 1, wxPENSTYLE_SOLID);
    subGridPen_ = wxPen(ColorRefToWx(Colors().subgrid), 1, wxPENSTYLE_DOT);
    // Draw compares this flag with the scheme in force and remakes the pens when the two differ.
    gridPensBw_ = IsBlackWhite();
}

int CDirectivityView::CreatePens() {
    // The scheme is chosen before the pens are made, because MakeGridPens takes its colours from
    // it.
    if (SorvIsBWBkgColorGet()) SetBlackWhite();
    else SetColor();
    MakeGridPens();
    if (!gridPen_.IsOk() || !subGridPen_.IsOk()) return 0;
    for (int i = 0; i < GraphPenSet::kCount; ++i)
        if (!Pens().Pen(i).IsOk()) return 0;
    return 1;
}

void CDirectivityView::SetPalette(int type) {
    DecayGraph::SetPalette(type);
    // Read back from the base class instead of copying `type`, so that `display` names the palette
    // in force even when the type asked for was out of range.
    display.paletteType = PaletteType();
    display.steppedPalette = false;
}

void CDirectivityView::SetPaletteStepped(int type) {
    SetSteppedPalette(type, 10);
    display.paletteType = PaletteType();
    display.steppedPalette = true;
}

void CDirectivityView::SetDbRange(float rangeDb) {
    // The held value has to go into `display` too: Draw passes display.range to the base class at
    // each paint, so a range set just there would be lost at the next one.
    display.range = DirectivityHeldRange(rangeDb);
    DecayGraph::SetRange(display.range);
}

void CDirectivityView::SetSelectedBand(int band, float frequency) {
    display.band = band;
    display.bandFrequency = frequency;
}

void CDirectivityView::Draw(wxDC& dc, const wxRect& area) {
    // The character cell of the small font in every size of drawing.
    small_ = theGraphFonts.SmallFont(area);
    medium_ = theGraphFonts.MediumFont(area);
    dc.SetFont(small_);
    // Eight digits are measured together and divided by 8, which evens out rounding: a text 60
    // pixels wide gives a cell of 7. The lower limit of 1 keeps the layouts from working with an
    // empty cell.
    const wxSize ext = dc.GetTextExtent(wxS("01234567"));
    cw_ = std::max(1, ext.x / 8);
    ch_ = std::max(1, ext.y);
    // Covers a first paint without CreatePens as well as a change between colour and
    // black-and-white since the last one.
    if (!gridPen_.IsOk() || gridPensBw_ != IsBlackWhite()) MakeGridPens();
    // The range and the flags the window may have written directly.
    DecayGraph::SetRange(display.range);
    coloredWaterfall = display.colouredCurves;
    grid = display.sonogramGrid;

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Background()));
    dc.DrawRectangle(area);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    // Without responses the cleared background is the whole picture.
    if (data_->responseCount > 0) {
        const int type = display.DrawnPlotType();
        switch (type) {
            case kDirPolarFull: DrawPolar(dc, area, true); break;
            case kDirPolarHalf: DrawPolar(dc, area, false); break;
            case kDirWaterfall1: DrawDirWaterfall(dc, area, kDirWaterfallByAngle); break;
            case kDirWaterfall2: DrawDirWaterfall(dc, area, kDirWaterfallByFrequency); break;
            case kDirSonogram: DrawMap(dc, area, true); break;
            case kDirContour: DrawMap(dc, area, false); break;
            default: DrawNotBuilt(dc, area, type); break;
        }
    }
    dc.SetFont(wxNullFont);
}

void CDirectivityView::DrawNotBuilt(wxDC& dc, const wxRect& area, int plotType) {
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(medium_);
    dc.SetTextForeground(TextColour());
    Text(dc, std::string(DirectivityPlotTypeName(plotType)) + ": this plot type is not built yet",
         area.x + area.width / 2, area.y + area.height / 2, kCentre, true);
}

void CDirectivityView::DrawPolar(wxDC& dc, const wxRect& area, bool full) {
    // The frame is worked out from the size alone, so its centre is moved by the corner of the
    // area afterwards. The drawing order matters as well: the curves must come after the grid,
    // whose level labels have an opaque background and would blank them.
    frame_ = full ? PolarFullFrame(area.width, area.height, cw_, ch_)
                  : PolarHalfFrame(area.width, area.height, cw_, ch_);
    frame_.cx += area.x;
    frame_.cy += area.y;
    top_ = display.Top();
    const wxFont& tiny = theGraphFonts.TinyFont(area);
    DrawPolarGrid(dc, area, full, tiny);
    DrawPolarCurve(dc, full);
    DrawPolarOverlays(dc, full);
    DrawPolarLegend(dc, area, full, tiny);
}

void CDirectivityView::DrawPolarGrid(wxDC& dc, const wxRect& area, bool full, const wxFont& tiny) {
    const PolarFrame& f = frame_;
    const double g = f.g;
    const int cx = Px(f.cx), cy = Px(f.cy);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // Title.
    dc.SetFont(medium_);
    dc.SetTextForeground(TextColour());
    const int titleH = dc.GetTextExtent(wxS("Directivity pattern")).y;
    // The half diagram hangs its title 2.5 text heights above the arc: with cy = 300, g = 200 and
    // a height of 16 it starts at 300 - 200 - 40 = 60. The full circle puts it near the top of the
    // area.
    const int titleTop = full ? area.y + titleH / 2 : Px(f.cy - g - 2.5 * titleH);
    Text(dc, "Directivity pattern", cx, titleTop, kCentre);

    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    auto ring = [&](double r) {
        const int ri = Px(r);
        if (full) {
            dc.DrawCircle(cx, cy, ri);
        } else {
            // wxDC counts arc angles counterclockwise from three o'clock, so 0 to 180 is the upper
            // half.
            dc.DrawEllipticArc(cx - ri, cy - ri, 2 * ri, 2 * ri, 0.0, 180.0);
        }
    };
    auto spoke = [&](int angle) {
        // A spoke starts at an eleventh of the radius, from 20 to 220 for g = 220, which leaves
        // the centre open where the lines would run together.
        const PolarPoint a = PolarXY(f, angle, g / 11.0), b = PolarXY(f, angle, g);
        dc.DrawLine(Px(a.x), Px(a.y), Px(b.x), Px(b.y));
    };

    // Solid rings and spokes, the spokes labelled at their outer ends.
    dc.SetPen(gridPen_);
    for (int i = 0; i <= 5; ++i) ring(PolarSolidRing(g, i));
    if (!full) dc.DrawLine(cx - Px(g), cy, cx + Px(g), cy);
    dc.SetFont(tiny);
    // The full circle starts at -150 because -180 is the same direction as 180; this gives 12
    // spokes. The half diagram has 7.
    const int first = full ? -150 : -90, last = full ? 180 : 90;
    for (int angle = first; angle <= last; angle += 30) {
        spoke(angle);
        // The 0 degree spoke ends where the top level is written, so it gets no angle label.
        if (angle == 0) continue;
        const wxString label = wxString::FromUTF8(PolarSpokeLabel(angle));
        const wxSize e = dc.GetTextExtent(label);
        const PolarPoint end = PolarXY(f, angle, g);
        const PolarPoint at = PolarSpokeLabelOrigin(angle, Px(end.x), Px(end.y), e.x, e.y);
        dc.DrawText(label, Px(at.x), Px(at.y));
    }

    // The program's name right of the circle.
    const wxSize a = dc.GetTextExtent(wxS("A"));
    DrawProgramName(&dc, Colors().windowGrey, tiny, cx + Px(g) + a.x / 2 + 5, full ? cy + a.y / 2 : cy - 5 * a.y, 1);

    // Dotted sub-grid.
    dc.SetPen(subGridPen_);
    for (int i = 1; i <= 5; ++i) ring(PolarDottedRing(g, i));
    // Multiples of 30 already have solid spokes and are skipped, which leaves 24 dotted ones in
    // the full circle and 12 in the half.
    const int subFirst = full ? 10 : -80, subLast = full ? 350 : 80;
    for (int angle = subFirst; angle <= subLast; angle += 10)
        if (angle % 30 != 0) spoke(angle);

    // Level labels on an opaque background.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(Background());
    dc.SetTextForeground(TextColour());
    {
        const wxString top = wxString::FromUTF8(PolarTopLabel(top_));
        wxCoord w = 0, h = 0, descent = 0;
        dc.GetTextExtent(top, &w, &h, &descent);
        // DrawText takes the top left corner, so the height above the baseline is subtracted to
        // set the text 2 pixels above the outer ring. With h = 14 and descent = 3 it starts 11
        // pixels above the baseline.
        const int baseline = Px(f.cy - g) - 2;
        dc.DrawText(top, cx - w / 2, baseline - (h - descent));
    }
    for (int i = 1; i <= 5; ++i) {
        const wxString label = wxString::FromUTF8(PolarRingLabel(top_, display.range, i));
        const wxSize e = dc.GetTextExtent(label);
        // The label stands on its ring, a little left of centre: a text 20 pixels wide starts 12
        // pixels left of the axis.
        dc.DrawText(label, cx - 3 * e.x / 5, Px(f.cy - PolarSolidRing(g, i)) - e.y);
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void CDirectivityView::DrawPolarCurve(wxDC& dc, bool full) {
    const CDirectivityData& d = *data_;
    const std::vector<float> levels = DirectivityBandLevels(d, display.band, display.normalise);
    if (levels.empty()) return;
    // This count also serves for d.angles, which must hold at least one angle for each level.
    const int n = static_cast<int>(levels.size());
    DrawPolarPath(dc, PolarCurvePath(d.angles.data(), levels.data(), n, !full), Pens().Pen(GraphPenSet::kPlot1));
}

// Turns each step into a pixel point and joins it to the one before when the step says so. A step
// with draw off just moves the pen, which is how a path can have gaps. The first step must have
// draw off, since `at` is still (0, 0) then.
void CDirectivityView::DrawPolarPath(wxDC& dc, const std::vector<PolarStep>& path, const wxPen& pen) {
    dc.SetPen(pen);
    wxPoint at;
    for (const PolarStep& s : path) {
        const PolarPoint p = PolarXY(frame_, s.angle, PolarRadius(s.level, top_, display.range, frame_.g));
        const wxPoint next(Px(p.x), Px(p.y));
        if (s.draw) dc.DrawLine(at, next);
        at = next;
    }
    dc.SetPen(wxNullPen);
}

void CDirectivityView::DrawPolarOverlays(wxDC& dc, bool full) {
    for (const auto& c : *overlays_) {
        if (!c || !c->visible || c->pointCount <= 0) continue;
        // The smallest of the three counts bounds the reading, so an overlay whose arrays differ
        // in length is drawn as far as both reach.
        const int n = std::min({c->pointCount, static_cast<int>(c->levels.size()), static_cast<int>(c->angles.size())});
        // The levels are copied because normalising shifts them, and the stored overlay must keep
        // its own values for when normalising is switched off. A level of 84 with a reference
        // level of 90 is drawn at -6.
        std::vector<float> levels(c->levels.begin(), c->levels.begin() + n);
        if (display.normalise)
            for (float& v : levels) v -= c->referenceLevel;
        DrawPolarPath(dc, PolarCurvePath(c->angles.data(), levels.data(), n, !full),
                      Pens().Overlay(OverlayPenIndex(c->colorIndex)));
    }
}

int CDirectivityView::AddPolarOverlay() {
    PolarOverlayAdd(*overlays_, *data_, display.band);
    return 0;
}

int CDirectivityView::ReplacePolarOverlay(int index) {
    return PolarOverlayReplace(*overlays_, index, *data_, display.band) ? 1 : 0;
}

void CDirectivityView::DrawPolarLegend(wxDC& dc, const wxRect& area, bool full, const wxFont& tiny) {
    const CDirectivityData& d = *data_;
    // This test guards the indexing by display.band below.
    if (!DirectivityHasBand(d, display.band)) return;
    const PolarFrame& f = frame_;
    const float frequency = d.bandFrequency[std::size_t(display.band)];
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(TextColour());
    // The readout carries the frequency itself, so the key at the right is left out when the
    // readout is asked for and there are no overlays to list.
    if (!display.showDi || OverlayCount() > 0) {
        dc.SetFont(tiny);
        // Two widths of the 90 degree label and 5 pixels keep the key clear of that label at the
        // end of its spoke.
        const int x = Px(f.cx + f.g) + 2 * dc.GetTextExtent(wxString::FromUTF8("90\xC2\xB0")).x + 5;
        const int y = Px(f.cy - f.g);
        const int h = dc.GetTextExtent(wxS("F(Hz)")).y;
        dc.DrawText(wxS("F(Hz)"), x - 7, y);
        dc.DrawText(wxString::FromUTF8(PolarBandLabel(frequency)), x, y + h + 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(CurveColour()));
        dc.DrawRectangle(x - 7, y + h + 1 + 5, 4, 5);
        if (OverlayCount() > 0) {
            // The overlays one line each under "Overlay", a line and 5 pixels lower.
            int line = y + h + 1 + h + 5;
            dc.DrawText(wxS("Overlay"), x - 7, line);
            for (const auto& c : *overlays_) {
                // A hidden overlay takes no line, so the list closes up.
                if (!c || !c->visible) continue;
                line += h;
                dc.DrawText(wxString::FromUTF8(c->label), x, line);
                // The same index picks the pen in DrawPolarOverlays, which ties this mark to its
                // curve.
                dc.SetBrush(wxBrush(ColorRefToWx(Colors().OverlayColor(OverlayPenIndex(c->colorIndex)))));
                dc.DrawRectangle(x - 7, line + 5, 4, 5);
            }
        }
        dc.SetBrush(wxNullBrush);
        dc.SetPen(wxNullPen);
    }
    if (display.showDi && d.qValid) {
        dc.SetFont(small_);
        const std::string text =
            PolarReadout(frequency, d.bandQ[std::size_t(display.band)], d.bandMinus6Angle[std::size_t(display.band)], full);
        const int h = dc.GetTextExtent(wxS("Ag")).y;
        // The full circle puts the readout near the bottom edge: with a height of 600, ch_ = 14
        // and h = 14 it starts at 600 - 42 + 21 = 579 below the top of the area. The half diagram
        // has room right under its base line.
        const int y = full ? area.y + area.height - 3 * ch_ + Px(1.5 * h) : Px(f.cy) + h;
        Text(dc, text, Px(f.cx), y, kCentre);
    }
}
