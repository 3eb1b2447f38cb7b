/*
 * Paints third-octave curves over a logarithmic frequency axis and edits the settings behind that
 * picture. Draw keeps a fixed order: it stores the layout, has DrawAxes set up the mapper, then
 * places curves and cursor through that same mapper. CursorFromPoint reads the mapper as well, so
 * a mouse position becomes a band by the mapping of the last paint. The band cursor belongs to the
 * window and is copied into the model while painting. The setup dialog writes the settings first
 * and then calls its callback, through which its owner can react to them.
 */
#include "meters/ui/third_oct_2ch_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "meters/band_graph.h"
#include "meters/meter_overlays.h"
#include "meters/meter_text.h"
#include "meters/third_oct_2ch_data.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Axis limits in Hz. The axis is built on their logarithms, so both must stay above zero.
constexpr double kLowHz = 16, kHighHz = 20000;
// The third-octave centres from 20 Hz to 20 kHz but every third (the octaves,
// drawn with the grid pen).
constexpr double kThirdOctaveLines[] = {20,   25,   40,   50,   80,   100,  160,   200,   315,  400,  630,
                                        800,  1250, 1600, 2500, 3150, 5000, 6300, 10000, 12500, 20000};
constexpr double kOctaveLines[] = {16, 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

// Title and unit over the plot, the axis caption, then the mapper on the plot
// over 16 Hz … 20 kHz and bottom … top, and the grid: the level divisions'
// sub-grid and the third-octave lines, the labelled level and octave lines.
void DrawAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const wxRect& area,
                       CPlotMapper& mapper, const wxString& title, const wxString& unit, double bottom, double top) {
    const int areaBottom = area.GetBottom() + 1;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(theGraphFonts.LargeFont(area));
    dc.SetTextForeground(graph.WindowColor(3));
    const wxSize titleSize = dc.GetTextExtent(title);
    // The title ends a fifth of its own height above the plot; a title 20 pixels high starts 24
    // pixels above it.
    const int titleY = l.plot.y - titleSize.y / 5 - titleSize.y;
    dc.DrawText(unit, l.top.x + 2, titleY);
    dc.DrawText(title, l.plot.x + (l.plot.width - titleSize.x) / 2, titleY);
    dc.SetFont(l.small);
    const wxSize axis = dc.GetTextExtent(wxS("Frequency band (Hz)"));
    dc.DrawText(wxS("Frequency band (Hz)"), l.plot.GetRight() + 1 - axis.x, areaBottom - l.h / 4 - axis.y);

    mapper.SetDeviceRect(&dc, l.plot);
    // World x is log10 of the frequency: 16 Hz lies at 1.204 and 20 kHz at 4.301. An octave is
    // 0.301 wide anywhere, a little under a tenth of the plot. Whatever is placed by frequency
    // later must pass through log10 first.
    mapper.SetWorldRect(std::log10(kLowHz), bottom, std::log10(kHighHz), top);
    // The level axis has ten divisions whatever its range: 20 to 120 dB gives 10 dB each.
    const double division = (top - bottom) / 10;
    const GraphPenSet& pens = graph.Pens();

    // Sub-grid: the level divisions' parts and the third-octave lines.
    if (SorvGridStyleGet() == 0) {
        dc.SetPen(pens.Pen(GraphPenSet::kSubgrid));
        const int parts = BandGraphSubGridParts(division, l.plot.height / 10);
        for (int i = 0; i < 10; ++i)
            for (int j = 1; j < parts; ++j) {
                // j starts at 1 because part 0 would fall on a main grid line. With bottom 0, a
                // division of 10 and 5 parts, i = 2 and j = 1 give (2 + 0.2) * 10 = 22 dB.
                const int y = mapper.WorldToPixelY(bottom + (i + double(j) / parts) * division);
                dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
            }
    }
    // The pen is selected again because the branch above may have been skipped; the third-octave
    // lines do not depend on the grid style.
    dc.SetPen(pens.Pen(GraphPenSet::kSubgrid));
    for (double f : kThirdOctaveLines) {
        const int x = mapper.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
    }
    // Grid with its labels.
    dc.SetPen(pens.Pen(GraphPenSet::kGrid));
    dc.SetTextForeground(graph.WindowColor(2));
    for (int k = 0; k <= 10; ++k) {
        const double v = bottom + k * division;
        const int y = mapper.WorldToPixelY(v);
        // GetRight() is the last pixel inside the plot and DrawLine leaves out its end point,
        // hence the + 1 to reach the edge.
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format(wxS("%.2f"), v);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
    for (double f : kOctaveLines) {
        const int x = mapper.WorldToPixelX(std::log10(f));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        std::string label;
        FormatFreqLabel(label, float(f));
        const wxString text = wxString::FromUTF8(label);
        const wxSize e = dc.GetTextExtent(text);
        dc.DrawText(text, x - e.x / 2, l.plot.GetBottom() + 1 + e.y / 2);
    }
}

}  // namespace

// Indexed by the stored displayMode, which is also the combo box position. Changing the order here
// changes the meaning of stored settings.
const char* const kChLevelsDisplayModes[5] = {"LEFT input level", "RIGHT input level", "LEFT and RIGHT levels",
                                              "LEFT / RIGHT level", "RIGHT / LEFT level"};

CThirdOct2ChView::CThirdOct2ChView(ChLevelsParams& settings) : GraphWindow("Oct2ChGraphCtrlClass"), model(settings) {
    Bind(wxEVT_KEY_DOWN, &CThirdOct2ChView::OnKey, this);
    // The empty handler does not call Skip, so the wheel event ends here and is not passed on to
    // further handlers.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

void CThirdOct2ChView::SetData(CThirdOct2ChData* record) {
    model.SetData(record);
    Redraw();
}

void CThirdOct2ChView::ApplySettings() {
    model.ApplySettings();
    Refresh(false);
}

GraphWindow::PlotLayout CThirdOct2ChView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 3, 3, 0.5);
}

// The number of cursor positions is the record's band count held within 0 to kMaxBands. It is 0
// without a record, and Draw then leaves the cursor out.
int CThirdOct2ChView::CursorCount() const {
    return model.record ? std::clamp<int>(model.record->bandCount, 0, CThirdOct2ChData::kMaxBands) : 0;
}

// Undoes the axis logarithm: a pixel at world x = 3 is 10^3 = 1000 Hz, which the model turns into
// a band. Without a record the result is -1.
int CThirdOct2ChView::CursorFromPoint(const wxPoint& p) const {
    if (!model.record) return -1;
    return model.CursorFromFrequency(std::pow(10.0, mapper_.PixelToWorldX(p.x)));
}

// The cursor stops at the first and last band instead of wrapping round. With no bands, n - 1 is
// -1 and the right key leaves it where it is.
void CThirdOct2ChView::StepCursorByKey(int direction) {
    const int n = CursorCount();
    if (direction < 0 && cursor > 0) --cursor;
    else if (direction > 0 && cursor < n - 1) ++cursor;
    Redraw();
}

void CThirdOct2ChView::OnKey(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
        case WXK_LEFT: StepCursorByKey(-1); break;
        case WXK_RIGHT: StepCursorByKey(1); break;
        case WXK_UP:
        case WXK_DOWN: break;  // the level axis moves by its spins only
        default: e.Skip();
    }
}

std::vector<GraphWindow::FooterOverlay> CThirdOct2ChView::FooterOverlays() const {
    std::vector<FooterOverlay> list;
    const auto& overlays = SorvThirdOct2ChOverlaysGet();
    // k stays the overlay's place in the whole list, hidden ones included, so the footer colour
    // matches the curve that Draw paints with the same k.
    for (int k = 0; k < overlays.Count(); ++k)
        if (overlays[k].visible)
            list.push_back({overlays[k].name,
                            ColorRefToWx(Colors().OverlayColor(ThirdOct2ChViewModel::OverlayPen(k, false)))});
    return list;
}

void CThirdOct2ChView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    const int areaBottom = area.GetBottom() + 1;
    DrawAxes(dc, *this, l, area, mapper_, wxString::FromUTF8(model.Title()), wxS("dB"), model.bottom,
                      model.top);

    // The record's curves of the display mode, then every visible overlay's.
    mapper_.SetClip();
    const auto draw = [this, &dc](const CThirdOct2ChData& r, int which, const wxPen& pen) {
        // The model returns the curve in the mapper's world coordinates. An empty curve must leave
        // here, since points[0] is read next.
        const auto points = model.StepCurve(r, which);
        if (points.empty()) return;
        dc.SetPen(pen);
        mapper_.MoveTo(points[0].first, points[0].second);
        for (std::size_t i = 1; i < points.size(); ++i) mapper_.LineTo(points[i].first, points[i].second);
    };
    // The overlays are inside this test too: without a record neither they nor the main curves are
    // drawn.
    if (model.record) {
        for (int which : model.Curves())
            draw(*model.record, which,
                 Pens().Pen(which == ThirdOct2ChViewModel::kRight ? GraphPenSet::kPlot2 : GraphPenSet::kPlot1));
        const auto& overlays = SorvThirdOct2ChOverlaysGet();
        for (int k = 0; k < overlays.Count(); ++k) {
            if (!overlays[k].visible) continue;
            for (int which : model.Curves())
                draw(overlays[k], which,
                     Pens().Overlay(ThirdOct2ChViewModel::OverlayPen(k, which == ThirdOct2ChViewModel::kRight)));
        }
    }
    // Clipping ends before the cursor read-out, which is written below the plot and would
    // otherwise be cut off.
    mapper_.ResetClip();

    // Cursor and its read-out.
    if (model.record && CursorCount() > 0) {
        // The window moves the cursor and the model limits it, so the two are matched before
        // bandFreqs is indexed. A cursor left over from a record with more bands is brought back
        // into range here.
        model.cursor = cursor;
        cursor = model.ClampCursor();
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        const int x = mapper_.WorldToPixelX(std::log10(model.record->bandFreqs[cursor]));
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        dc.SetTextForeground(WindowColor(2));
        const wxString text = wxString::FromUTF8(model.CursorReadout());
        dc.DrawText(text, l.plot.x + 2, areaBottom - l.h / 4 - dc.GetTextExtent(text).y);
    }
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    dc.SetFont(l.medium);
    DrawNameStamp(dc, l);
    // Selects this graph's pen, brush and font out of the device context before it goes back to
    // the caller.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// ---- CDlgChLevelsPar ----

CDlgChLevelsPar::CDlgChLevelsPar(wxWindow* parent, ChLevelsParams& settings, const ChLevelsParams& defaults,
                                 std::function<void()> apply)
    : wxDialog(parent, wxID_ANY, wxS("1/3 octave level graph")),
      settings_(settings),
      defaults_(defaults),
      apply_(std::move(apply)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* fields = new wxFlexGridSizer(2, 4, 4);
    fields->Add(new wxStaticText(this, wxID_ANY, wxS("Magnitude top (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    top_ = new wxTextCtrl(this, kTop, wxS(""), wxDefaultPosition, wxSize(90, -1));
    fields->Add(top_);
    fields->Add(new wxStaticText(this, wxID_ANY, wxS("Magnitude range (dB)")), 0, wxALIGN_CENTER_VERTICAL);
    range_ = new wxTextCtrl(this, kRange, wxS(""), wxDefaultPosition, wxSize(90, -1));
    fields->Add(range_);
    fields->Add(new wxStaticText(this, wxID_ANY, wxS("Display")), 0, wxALIGN_CENTER_VERTICAL);
    wxString modes[5];
    for (int i = 0; i < 5; ++i) modes[i] = wxString::FromUTF8(kChLevelsDisplayModes[i]);
    mode_ = new wxComboBox(this, kDisplayMode, wxS(""), wxDefaultPosition, wxSize(190, -1), 5, modes, wxCB_READONLY);
    fields->Add(mode_);
    sizer->Add(fields, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kDefault, wxS("Default")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUpdate, wxS("Update")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")));
    sizer->Add(buttons, 0, wxALL, 8);
    SetSizerAndFit(sizer);
    // settings_ and defaults_ are references, so both objects must outlive the dialog.
    ShowValues(settings_.magnTop, settings_.magnRange, settings_.displayMode);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Default stores and applies the values at once, without waiting for Update or OK.
        ShowValues(defaults_.magnTop, defaults_.magnRange, defaults_.displayMode);
        Store();
    }, kDefault);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, kUpdate);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A rejected entry keeps the dialog open, with the typed text still there to correct.
        if (Store()) EndModal(wxID_OK);
    }, wxID_OK);
}

void CDlgChLevelsPar::ShowValues(double top, double range, int mode) {
    // ChangeValue, unlike SetValue, sends no text event. The mode is clamped so that a stored
    // value outside 0 to 4 still selects an entry.
    top_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", top)));
    range_->ChangeValue(wxString::FromUTF8(MeterFormat("%g", range)));
    mode_->SetSelection(std::clamp(mode, 0, 4));
}

bool CDlgChLevelsPar::Store() {
    double top = 0, range = 0;
    // Both numbers are checked before either is stored. A top of 100 with a range of 500 fails the
    // second check, and the old top stays as well.
    if (!DlgReadDouble(top_, -200, 200, top) || !DlgReadDouble(range_, 1, 400, range)) return false;
    settings_.magnTop = top;
    settings_.magnRange = range;
    // GetSelection gives -1 when nothing is selected; the stored mode is then kept.
    if (mode_->GetSelection() >= 0) settings_.displayMode = mode_->GetSelection();
    if (apply_) apply_();
    return true;
}
