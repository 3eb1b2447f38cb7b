/*
 * Draws a banded sound level record over noise rating curves on a logarithmic frequency axis, and
 * runs the small dialog that sets the level axis. Draw works out the layout first, then loads
 * mapper_ with log10 of the frequency across and dB upwards, and the grid, curves and cursor go
 * through that mapping. CursorFromPoint reads the same mapping backwards, so it answers for the
 * picture last drawn. The cursor is shared by the arrow keys and Draw, which brings it back within
 * the record's bands. The dialog stores its two values and then calls the apply function it was
 * given.
 */
#include "meters/octave_spl_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/band_meter_exports.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Both ends of the frequency axis. Draw takes their log10, about 1.20 and 4.30, so x values handed
// to the mapper must be log10 of Hz too.
constexpr double kLowHz = 16, kHighHz = 20000;
// The octave centres are left out here because kOctaveLines draws them with the stronger grid pen
// and a label.
constexpr double kThirdOctaveLines[] = {20,   25,   40,   50,   80,   100,  160,   200,   315,  400,  630,
                                        800,  1250, 1600, 2500, 3150, 5000, 6300, 10000, 12500, 20000};
constexpr double kOctaveLines[] = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

}  // namespace

COctaveSplView::COctaveSplView(OctSplParams& settings) : GraphWindow("OctaveSplGraphCtrlClass"), model(settings) {
    InitNoiseRatingTables();
    Bind(wxEVT_KEY_DOWN, &COctaveSplView::OnKey, this);
    // An empty handler that does not call Skip() ends the event here, so the wheel changes nothing
    // in this view.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

// The record is read again at each Draw, so it must stay alive while it is set. With a null record
// the view still draws its grid and rating curves.
void COctaveSplView::SetData(COctaveSplData* record) {
    model.SetData(record);
    Redraw();
}

GraphWindow::PlotLayout COctaveSplView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 3, 3, 0.5);
}

int COctaveSplView::CursorCount() const {
    // The clamp keeps a band count outside the record's fixed size from letting the cursor step
    // past the band arrays.
    return model.record ? std::clamp<int>(model.record->bandCount, 0, COctaveSplData::kMaxBands) : 0;
}

int COctaveSplView::CursorFromPoint(const wxPoint& p) const {
    if (!model.record) return -1;
    // The axis holds log10 of the frequency, so a point at world x = 3 means 10^3 = 1000 Hz.
    return model.CursorFromFrequency(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
}

void COctaveSplView::StepCursorByKey(int direction) {
    // With no bands n - 1 is -1, so a right step from 0 does nothing. At either end the cursor
    // stays where it is instead of wrapping round.
    const int n = CursorCount();
    if (direction < 0 && cursor > 0) --cursor;
    else if (direction > 0 && cursor < n - 1) ++cursor;
    Redraw();
}

void COctaveSplView::OnKey(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
        case WXK_LEFT: StepCursorByKey(-1); break;
        case WXK_RIGHT: StepCursorByKey(1); break;
        case WXK_UP:
        case WXK_DOWN: break;  // the level axis moves by its spins only
        default: e.Skip();
    }
}

std::vector<GraphWindow::FooterOverlay> COctaveSplView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    for (const auto& r : SorvOctSplOverlaysGet().records)
        if (r->visible) list.push_back({r->name, ColorRefToWx(Colors().OverlayColor(r->colorIndex))});
    return list;
}

bool COctaveSplView::ExportText(const std::filesystem::path& path) const {
    // The null test comes first, so the record is dereferenced only when there is one. The
    // overlays are handed over as a whole set, hidden ones included.
    return model.record && OctSplExportText(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

bool COctaveSplView::ExportCsv(const std::filesystem::path& path) const {
    return model.record && OctSplExportCsv(path, *model.record, SorvOctSplOverlaysGet()) != 0;
}

void COctaveSplView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // wxRect::GetBottom() is the last row inside the rectangle, so 1 is added to get the edge: y 0
    // and height 400 give 399, then 400.
    const int areaBottom = area.GetBottom() + 1;

    // Unit and title in the large font over the plot.
    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(WindowColor(3));
    const wxSize title = dc.GetTextExtent("Octave SPL");
    const int titleY = l.plot.y - title.y / 5 - title.y;
    dc.DrawText("dB", l.top.x + 2, titleY);
    dc.DrawText("Octave SPL", l.plot.x + (l.plot.width - title.x) / 2, titleY);
    dc.SetFont(l.small);
    const wxSize axis = dc.GetTextExtent("Frequency band (Hz)");
    dc.DrawText("Frequency band (Hz)", l.plot.GetRight() + 1 - axis.x, areaBottom - l.h / 4 - axis.y);

    mapper_.SetDeviceRect(&dc, l.plot);
    // Both rectangles must be set before the first WorldToPixel call below, or the lines would be
    // placed by an earlier size or level range.
    mapper_.SetWorldRect(std::log10(kLowHz), model.bottom, std::log10(kHighHz), model.top);
    const double range = model.top - model.bottom;
    const double division = range / 10;

    // Sub-grid: the level divisions' parts and the third-octave lines.
    if (SorvGridStyleGet() == 0) {
        dc.SetPen(Pens().Pen(GraphPenSet::kSubgrid));
        // The number of parts depends on the pixel height of one division. Counting j from 1
        // leaves the main grid lines out, and a single part draws nothing. With bottom 0,
        // divisions of 10 dB and 5 parts, i = 2 and j = 3 give 26 dB.
        const int parts = model.SubGridParts(l.plot.height / 10);
        for (int i = 0; i < 10; ++i)
            for (int j = 1; j < parts; ++j) {
                const int y = mapper_.WorldToPixelY(model.bottom + (i + double(j) / parts) * division);
                dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
            }
    }
    // Selected again because the block above may be skipped; the third-octave lines are drawn for
    // every grid style.
    dc.SetPen(Pens().Pen(GraphPenSet::kSubgrid));
    for (double f : kThirdOctaveLines) {
        const int x = mapper_.WorldToPixelX(std::log10(f));
        // DrawLine leaves out its end point, hence the + 1 to reach the last row of the plot.
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
    }
    // Grid with its labels.
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(WindowColor(2));
    // Ten divisions need eleven lines, so k runs to 10 inclusive and both the bottom and the top
    // level get a label.
    for (int k = 0; k <= 10; ++k) {
        const double v = model.bottom + k * division;
        const int y = mapper_.WorldToPixelY(v);
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format("%.2f", v);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
    for (double f : kOctaveLines) {
        const int x = mapper_.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        std::string label;
        FormatFreqLabel(label, float(f));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, x - e.x / 2, l.plot.GetBottom() + 1 + e.y / 2);
    }

    // Rating curves and their labels, then the record and the visible overlays.
    mapper_.SetClip();
    const auto polyline = [this](const OctaveSplViewModel::Points& points) {
        if (points.empty()) return;
        mapper_.MoveTo(points[0].first, points[0].second);
        for (std::size_t i = 1; i < points.size(); ++i) mapper_.LineTo(points[i].first, points[i].second);
    };
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(ColorRefToWx(Colors().windowFrame2));
    for (const auto& curve : model.RatingCurves()) {
        polyline(curve.points);
        // Tested before back(), which is undefined on an empty list. The label belongs at the
        // curve's last point, and is left out when the model does not want it at that level.
        if (curve.label.empty() || curve.points.empty()) continue;
        const auto& last = curve.points.back();
        if (!model.CurveLabelShown(last.second)) continue;
        const wxSize e = dc.GetTextExtent(curve.label);
        dc.DrawText(curve.label, mapper_.WorldToPixelX(last.first) + 4, mapper_.WorldToPixelY(last.second) - e.y / 2);
    }
    if (model.record) {
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        polyline(model.CurvePoints(*model.record));
        for (const auto& r : SorvOctSplOverlaysGet().records) {
            if (!r->visible) continue;
            // In C++ the remainder of a negative number is negative, so the count is added and the
            // remainder taken again. With 8 colours, -3 gives -3, then 5.
            dc.SetPen(Pens().Overlay(((r->colorIndex % kOverlayColorCount) + kOverlayColorCount) % kOverlayColorCount));
            polyline(model.CurvePoints(*r));
        }
    }
    mapper_.ResetClip();

    // Cursor and its read-out.
    if (model.record && CursorCount() > 0) {
        // The record may have fewer bands than when the cursor was last moved, so the model clamps
        // it before it indexes bandFreqs.
        model.cursor = cursor;
        cursor = model.ClampCursor();
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        const int x = mapper_.WorldToPixelX(std::log10(model.record->bandFreqs[cursor]));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        dc.SetTextForeground(WindowColor(3));
        const wxString text = wxString::FromUTF8(model.CursorReadout());
        dc.DrawText(text, l.plot.x + 2, areaBottom - l.h / 4 - dc.GetTextExtent(text).y);
    }
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    // Without the transparent brush the frame, drawn after the curves, would fill the plot and
    // cover them.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    DrawNameStamp(dc, l);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// ---- COctSplViewParams ----

COctSplViewParams::COctSplViewParams(wxWindow* parent, OctSplParams& settings, std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, "Octave Noise Rating Graph Setup"), settings_(settings), apply_(std::move(apply)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude top (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(top_);
    fields->Add(new wxStaticText(this, wxID_ANY, "Magnitude range (dB)"), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, "", wxDefaultPosition, wxSize(90, -1));
    fields->Add(range_);
    top->Add(fields, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, "Default"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, "Update"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(top);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnTop)));
    range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", settings_.magnRange)));

    // Default takes effect at once and leaves the dialog open. Cancel has no handler here that
    // puts earlier values back.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        settings_.magnTop = 100;
        settings_.magnRange = 100;
        top_->ChangeValue("100");
        range_->ChangeValue("100");
        if (apply_) apply_();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A refused entry keeps the dialog open, so the user can correct it.
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool COctSplViewParams::Store() {
    double top = 0, range = 0;
    // Both fields are read into locals before either setting is written, so a bad range cannot
    // leave a new top beside the old range.
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range)) return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    if (apply_) apply_();
    return true;
}
