/*
 * Paints the parameter curves over a logarithmic frequency axis and turns mouse positions back
 * into bands. Draw sets the layout and the mapper first, and the grid, the curves and
 * CursorFromPoint all depend on them. Horizontal world coordinates are log10 of the frequency,
 * vertical ones the parameter's own value. The band cursor exists twice, in the window and in the
 * model; SetData passes it from model to window, while Draw takes the window's, clamps it in the
 * model and copies it back.
 */
#include "room/ui/ac_par_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/dc.h>

#include "room/ac_par_overlays.h"
#include "room/ui/graph_view.h"

#include "platform/numbers.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Third-octave grid frequencies; every third from 31.25 Hz on is an octave.
constexpr double kThirdOctaves[] = {20,   25,   31.25, 40,   50,   62.5, 80,    100,   125,   160,   200,
                                    250,  315,  400,   500,  630,  800,  1000,  1250,  1600,  2000,  2500,
                                    3150, 4000, 5000,  6300, 8000, 10000, 12500, 16000, 20000};

}  // namespace

CAcParamsView::CAcParamsView() : GraphWindow(kWindowClass) {
    const AcParGraphParams& s = *SorvAcParGraphParamsGet();
    model.type = s.graphType;
    model.stepped = s.stepped != 0;
}

void CAcParamsView::SetData(const CRevEstData* set, int type) {
    model.SetData(set, type);
    model.ClampCursor();
    cursor = model.cursor;
    if (GetHandle()) Redraw();
}

GraphWindow::PlotLayout CAcParamsView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 3, 3, 0.5);
}

int CAcParamsView::CursorFromPoint(const wxPoint& p) const {
    // Works on a copy of the model, so asking which band lies under the mouse does not move the
    // cursor itself. The pixel comes back as a logarithm, so a world x of 3 stands for 1000 Hz.
    // The mapper holds the scale of the last Draw.
    AcParGraphModel pick = model;
    pick.SetCursorFromFrequency(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
    return pick.cursor;
}

void CAcParamsView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8(model.Title());
    const wxSize te = dc.GetTextExtent(title);
    dc.DrawText(title, l.plot.x + (l.plot.width - te.x) / 2, l.top.GetBottom() - te.y);
    dc.SetFont(l.small);
    const wxString xTitle = wxS(" Frequency band (Hz)");
    const wxSize xe = dc.GetTextExtent(xTitle);
    dc.DrawText(xTitle, l.plot.GetRight() - xe.x, area.GetBottom() - xe.y);

    mapper_.SetDeviceRect(&dc, l.plot);
    // The corners go in as left, bottom, right, top, so anything passed to the mapper afterwards
    // needs its frequency as log10.
    mapper_.SetWorldRect(std::log10(AcParGraphModel::kLowHz), model.bottom, std::log10(AcParGraphModel::kHighHz),
                         model.top);
    DrawGrid(dc);

    mapper_.SetClip();
    // The overlays first, each with its own bands, so the set itself stays on top.
    for (const auto& o : AcParOverlays()) {
        if (!o->visible) continue;
        // The clamp keeps a stored colour index inside the palette; FooterOverlays repeats it so
        // that a name in the footer has the colour of its curve.
        dc.SetPen(Pens().Overlay(std::clamp(o->colorIndex, 0, kOverlayColorCount - 1)));
        DrawSet(*o);
    }
    dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
    if (model.set) DrawSet(*model.set);
    mapper_.ResetClip();

    // The window's cursor may have moved since the last paint or may lie outside a new set's
    // bands, so it is clamped before it is used as an index into centre.
    model.cursor = cursor;
    model.ClampCursor();
    cursor = model.cursor;
    // A set with a single band gets neither a cursor line nor a read-out.
    if (model.Count() > 1) {
        const double x = std::log10(model.set->centre[cursor]);
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        mapper_.SetClip();
        mapper_.MoveTo(x, model.bottom);
        mapper_.LineTo(x, model.top);
        mapper_.ResetClip();
        dc.SetFont(l.small);
        dc.SetTextForeground(WindowColor(2));
        dc.DrawText(wxString::FromUTF8(model.ReadOut()), area.x + 2, area.GetBottom() - l.h - l.h / 4);
    }

    FinishRoomGraph(*this, dc, l);
}

// Draws with the pen and clipping the caller has set, and with the graph's current type and
// stepped flag, so overlays show the same parameter as the set. Each part starts with its own
// MoveTo, which leaves a gap between parts, and a part must hold at least one point because
// front() is read.
void CAcParamsView::DrawSet(const CRevEstData& set) {
    for (const auto& part : AcParGraphModel::Curve(set, model.type, model.stepped)) {
        mapper_.MoveTo(std::log10(part.front().frequency), part.front().value);
        for (std::size_t i = 1; i < part.size(); ++i) mapper_.LineTo(std::log10(part[i].frequency), part[i].value);
    }
}

std::vector<GraphWindow::FooterOverlay> CAcParamsView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    for (const auto& o : AcParOverlays())
        if (o->visible)
            list.push_back({o->name, Pens().Overlay(std::clamp(o->colorIndex, 0, kOverlayColorCount - 1)).GetColour()});
    return list;
}

void CAcParamsView::DrawGrid(wxDC& dc) {
    const PlotLayout& l = layout_;
    const double lo = AcParGraphModel::kLowHz, hi = AcParGraphModel::kHighHz;
    const double bottom = model.bottom, top = model.top;
    dc.SetPen(Pens().Pen(GraphPenSet::kSubgrid));
    for (std::size_t i = 0; i < std::size(kThirdOctaves); ++i) {
        const double f = kThirdOctaves[i];
        // Leaves out the octave lines, which are drawn later with the main grid pen: indices 2, 5
        // and 8 are 31.25, 62.5 and 125 Hz. The i >= 2 test has to come first, as i − 2 is
        // unsigned and would wrap for 20 and 25 Hz.
        if (f < lo || f > hi || (i >= 2 && (i - 2) % 3 == 0)) continue;
        mapper_.MoveTo(std::log10(f), bottom);
        mapper_.LineTo(std::log10(f), top);
    }
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    // Both ends count, so k = 0 labels the bottom of the axis and k = kDivisions the top.
    for (int k = 0; k <= AcParGraphModel::kDivisions; ++k) {
        const double y = bottom + k * (top - bottom) / AcParGraphModel::kDivisions;
        dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
        mapper_.MoveTo(std::log10(lo), y);
        mapper_.LineTo(std::log10(hi), y);
        const wxString label = wxString::FromUTF8(plat::FormatFixed(y, 2));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, mapper_.WorldToPixelY(y) - e.y / 2);
    }
    for (std::size_t i = 2; i < std::size(kThirdOctaves); i += 3) {
        const double f = kThirdOctaves[i];
        if (f < lo || f > hi) continue;
        dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
        mapper_.MoveTo(std::log10(f), bottom);
        mapper_.LineTo(std::log10(f), top);
        std::string text;
        FormatFreqLabel(text, float(f));
        const wxString label = wxString::FromUTF8(text);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, mapper_.WorldToPixelX(std::log10(f)) - e.x / 2, l.plot.GetBottom() + l.h / 2);
    }
}
