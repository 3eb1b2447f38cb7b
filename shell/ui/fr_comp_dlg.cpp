/*
 * Shows a compensation curve on a log-frequency graph in a modal dialog, where it can be loaded,
 * copied and switched on or off. The dialog and its graph hold references to one curve, so a load
 * changes what the next paint draws. Loading writes into that curve at once, while the switch and
 * the range choice go back to the caller only through OK. A paint sets the mapping from frequency
 * and level to pixels, and finding the cursor under the mouse relies on the mapping of the last
 * paint. The dialog still works if the graph window can't be created, so handlers check graphOk_
 * before they draw or copy.
 */
#include "shell/ui/fr_comp_dlg.h"

#include <algorithm>
#include <cmath>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include "shell/ui/file_chooser.h"
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "platform/numbers.h"
#include "platform/ui.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_style.h"

namespace {

// Both limits are used through log10, so they must stay positive. The horizontal axis runs from
// about 0.70 to 4.60 in log units.
constexpr double kLowHz = 5.0, kHighHz = 40000.0;
// The file row is item 0 and the switch item 1, so this number must follow any change in the order
// of the Add calls in the constructor.
constexpr std::size_t kGraphItem = 2;  // the graph's place in the dialog's sizer

// The static is built on first use, so a chooser can be set before any dialog exists. The
// reference lets SetFileChooser replace it for every later load.
CFrCompDlg::FileChooser& Chooser() {
    static CFrCompDlg::FileChooser chooser;
    return chooser;
}

// Strips leading spaces only, so "  10.0" becomes "10.0" and centres properly as a label. A string
// of nothing but spaces becomes empty, because erase accepts npos as a length.
std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

}  // namespace

// ---------------------------------------------------------------- CFrCompGraph

CFrCompGraph::CFrCompGraph(CFrCompCurve& curve) : GraphWindow("FrCompGraphClass"), curve_(curve) {
    // Bound after the base's handlers, so these run first: the cursor
    // belongs to the curve and steps by the curve's own rules.
    Bind(wxEVT_KEY_DOWN, &CFrCompGraph::OnKey, this);
    // A release is passed on after the step is reset, so the base's handlers still see it.
    Bind(wxEVT_KEY_UP, &CFrCompGraph::OnKeyUp, this);
}

// Splits the area into the plot and its margins, using the size of a sample label. With a 400 x
// 300 area at the origin, l.w = 40 and l.h = 10, the band is 22 and the plot covers x 40 to 380
// and y 22 to 278. The bottom band has to hold two text rows: the frequency labels, then the axis
// title and cursor text.
GraphWindow::PlotLayout CFrCompGraph::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l = FontsFor(dc, area, "123456");
    const int band = 2 * l.h + 2;
    // GetRight and GetBottom name the last pixel inside the rectangle. Adding 1 gives exclusive
    // edges, so the widths below are plain differences.
    const int left = area.x, top = area.y, right = area.GetRight() + 1, bottom = area.GetBottom() + 1;
    // The max keeps the plot's width at zero rather than negative when the area is narrower than
    // its margins.
    const int plotLeft = left + l.w, plotRight = std::max(plotLeft, right - l.w / 2);
    const int plotTop = top + band, plotBottom = std::max(plotTop, bottom - band);
    l.plot = wxRect(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop);
    l.right = wxRect(plotRight, top, right - plotRight, plotBottom - top);
    l.left = wxRect(left, top, l.w, bottom - top);
    l.bottom = wxRect(plotLeft, plotBottom, right - plotLeft, bottom - plotBottom);
    l.top = wxRect(plotLeft, top, right - plotLeft, band);
    return l;
}

void CFrCompGraph::Draw(wxDC& dc, const wxRect& area) {
    const GraphColors& c = Colors();
    // Spline points are built on demand: at the first paint that shows them, or whenever the curve
    // says its spline is not ready. The flag then spares later paints the work until a load clears
    // it.
    if ((showInterpolated && !plotPointsReady) || !curve_.splineReady) {
        curve_.MakePlotPoints(200);
        plotPointsReady = true;
    }
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    // Margins and plot.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ColorRefToWx(c.windowBackground)));
    // A small area can leave a strip with no width or height, and such strips are skipped.
    for (const wxRect& r : {l.top, l.bottom, l.left, l.right})
        if (r.width > 0 && r.height > 0) dc.DrawRectangle(r);
    dc.SetBrush(wxBrush(ColorRefToWx(c.graphBackground)));
    if (l.plot.width > 0 && l.plot.height > 0) dc.DrawRectangle(l.plot);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const int plotBottom = l.plot.y + l.plot.height, plotRight = l.plot.x + l.plot.width;
    dc.SetFont(l.medium);
    dc.SetTextForeground(ColorRefToWx(c.windowFrame));
    const wxSize title = dc.GetTextExtent(wxS("Magnitude dB"));
    dc.DrawText(wxS("Magnitude dB"), l.top.x, l.top.y + l.top.height - 3 - title.y);
    dc.SetFont(l.small);
    dc.SetTextForeground(ColorRefToWx(c.windowText));
    const wxSize axis = dc.GetTextExtent(wxS("Frequency (Hz)"));
    dc.DrawText(wxS("Frequency (Hz)"), plotRight - axis.x, plotBottom + l.h);

    // The range is centred on 0 dB: 20 gives -10 to 10.
    const double yMin = -levelRange / 2, yMax = levelRange / 2;
    mapper_.SetDeviceRect(&dc, l.plot);
    // World x is the log10 of the frequency, so everything drawn through the mapper must pass
    // log10 values, not Hz.
    mapper_.SetWorldRect(std::log10(kLowHz), yMin, std::log10(kHighHz), yMax);

    // Level grid with its labels.
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // Both ends get a line, so 10 divisions draw 11. With a range of 20 they lie at -10, -8 and so
    // on up to 10.
    for (int i = 0; i <= levelDivisions; ++i) {
        const double y = yMin + i * (levelRange / levelDivisions);
        mapper_.MoveTo(std::log10(kLowHz), y);
        mapper_.LineTo(std::log10(kHighHz), y);
        const wxString label = wxString::FromUTF8(Trimmed(plat::FormatFixed(y, 1)));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, mapper_.WorldToPixelY(y) - e.y / 2);
    }
    // Frequency grid: decades labelled, 2 … 9 between them.
    for (int d = static_cast<int>(std::floor(std::log10(kLowHz))); d <= std::log10(kHighHz); ++d) {
        // The loop starts at the decade below the low limit. For 5 Hz that is d = 0, whose own
        // line at 1 Hz is off the graph, but whose subgrid supplies the lines above 5 Hz.
        if (d >= std::log10(kLowHz)) {
            dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
            mapper_.MoveTo(d, yMin);
            mapper_.LineTo(d, yMax);
            const wxString label = wxString::FromUTF8(Trimmed(plat::FormatFixed(std::pow(10.0, d), 0)));
            const wxSize e = dc.GetTextExtent(label);
            dc.DrawText(label, mapper_.WorldToPixelX(d) - e.x / 2, plotBottom + 1);
        }
        dc.SetPen(Pens().Pen(GraphPenSet::kSubgrid));
        for (int k = 2; k <= 9; ++k) {
            // Line k of decade d stands for k times 10^d Hz: d = 2 and k = 3 give 2.477, which is
            // 300 Hz.
            const double x = d + std::log10(k);
            // The first and last decades are only partly visible, so 2 to 4 Hz and 50 to 90 kHz
            // are dropped here.
            if (x < std::log10(kLowHz) || x > std::log10(kHighHz)) continue;
            mapper_.MoveTo(x, yMin);
            mapper_.LineTo(x, yMax);
        }
    }
    // The curve, the spline and the cursor.
    const std::size_t n = curve_.x.size();
    // The point count is checked because index 0 is read straight away and the cursor clamp needs
    // at least one point.
    if (!curve_.fileName.empty() && n > 0) {
        // Knots may lie outside the frequency limits or the level range. Without the clip their
        // lines would run into the margins.
        mapper_.SetClip();
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        // The floor of 0.001 Hz keeps log10 finite. A knot at 0 Hz maps to -3, far left of the
        // plot, and the clip cuts its line at the edge.
        mapper_.MoveTo(std::log10(std::max(curve_.x[0], 1e-3f)), curve_.y[0]);
        for (std::size_t i = 1; i < n; ++i) mapper_.LineTo(std::log10(std::max(curve_.x[i], 1e-3f)), curve_.y[i]);
        if (showInterpolated && !curve_.plotX.empty()) {
            dc.SetPen(Pens().Pen(GraphPenSet::kPlot2));
            mapper_.MoveTo(std::log10(std::max(curve_.plotX[0], 1e-3f)), curve_.plotY[0]);
            for (std::size_t i = 1; i < curve_.plotX.size(); ++i)
                mapper_.LineTo(std::log10(std::max(curve_.plotX[i], 1e-3f)), curve_.plotY[i]);
        }
        // The stored cursor is forced into the valid indexes before it is used: 50 in a curve of
        // 10 points reads point 9.
        const int k = std::clamp(curve_.cursor, 0, static_cast<int>(n) - 1);
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        mapper_.MoveTo(std::log10(std::max(curve_.x[k], 1e-3f)), yMin);
        mapper_.LineTo(std::log10(std::max(curve_.x[k], 1e-3f)), yMax);
        // The clip has to go before the cursor text is drawn, since that text lies below the plot.
        mapper_.ResetClip();
        const std::string text = "Cursor: " + plat::FormatFixed(curve_.x[k], 1) + " Hz, " +
                                 plat::FormatFixed(curve_.y[k], 1) + " dB";
        dc.DrawText(wxString::FromUTF8(text), l.plot.x + 2, plotBottom + l.h);
    }
    // The frame comes last so that grid lines and curves don't paint over it.
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    // Null objects make the device context let go of the pen, brush and font selected above.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// Turns a pixel back into a frequency and asks the curve for the matching cursor: a world x of 3
// means 1000 Hz. Returns -1 when the curve has no points.
int CFrCompGraph::CursorFromPoint(const wxPoint& p) const {
    if (curve_.x.empty()) return -1;
    return curve_.CursorToFrequency(static_cast<float>(std::pow(10.0, mapper_.PixelToWorldX(p.x))));
}

void CFrCompGraph::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_LEFT && key != WXK_RIGHT) {
        // Other keys go on to the base's handlers. Left and Right end here, so the base doesn't
        // move the cursor a second time.
        event.Skip();
        return;
    }
    // An arrow pressed during drawing is dropped whole: neither the cursor nor the step changes.
    if (IsDrawing()) return;
    if (key == WXK_LEFT)
        curve_.CursorLeft(keyStep);
    else
        curve_.CursorRight(keyStep);
    // A held key asks for steps of 1, 2, 3 and so on, 6 positions after three repeats. The step
    // grows without checking whether the cursor moved.
    ++keyStep;
    Refresh(false);
}

void CFrCompGraph::OnKeyUp(wxKeyEvent& event) {
    // The release of any key resets the step, not only that of an arrow.
    keyStep = 1;
    event.Skip();
}

void CFrCompGraph::SetScheme(bool blackWhite) {
    if (blackWhite)
        SetBlackWhite();
    else
        SetColor();
}

bool CFrCompGraph::CopyToClipboard(const std::string& caption, int sizeIndex, bool addFileAndDate) {
    // The name is handed over at each copy because a load may have changed it since the last one.
    // The base call below is qualified, as a plain one would call this method again.
    SetSourceFileName(curve_.fileName);
    return GraphWindow::CopyToClipboard(caption, sizeIndex, addFileAndDate);
}

// ---------------------------------------------------------------- CFrCompDlg

void CFrCompDlg::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

CFrCompDlg::CFrCompDlg(wxWindow* parent, CFrCompCurve& curve, int* rangeIndex, const FrCompDlgLayout& layout)
    : wxDialog(parent, layout.templateId, wxString::FromUTF8(layout.title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      layout_(layout), curve_(curve), rangeIndex_(rangeIndex), graph_(curve) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    path_ = new wxTextCtrl(this, layout.path, wxString::FromUTF8(curve.fileName), wxDefaultPosition, wxSize(420, -1),
                           wxTE_READONLY);
    file->Add(path_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    file->Add(new wxButton(this, layout.load, wxS("Load")), 0);
    top->Add(file, 0, wxEXPAND | wxALL, 6);
    useComp_ = new wxToggleButton(this, layout.useComp, wxS("Use frequency response compensation"));
    useComp_->SetValue(curve.useComp != 0);
    top->Add(useComp_, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    // The placeholder the graph takes over.
    new wxWindow(this, layout.graph, wxDefaultPosition, wxSize(560, 320));
    top->Add(FindWindow(layout.graph), 1, wxEXPAND | wxALL, 6);  // item kGraphItem
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    controls->Add(new wxStaticText(this, wxID_ANY, wxS("Range(dB)")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    range_ = new wxChoice(this, layout.range);
    for (int i = 1; i <= 10; ++i) range_->Append(wxString::FromUTF8(std::to_string(10 * i)));
    // Without a stored index the choice starts at entry 1, which is 20 dB. A stored one is limited
    // to the ten entries, so 12 selects the last, 100 dB.
    const int index = rangeIndex ? std::clamp(*rangeIndex, 0, 9) : 1;
    range_->SetSelection(index);
    controls->Add(range_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 15);
    controls->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(layout.showLabel)), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    interpolated_ = new wxCheckBox(this, layout.interpolated, wxString::FromUTF8(layout.interpolatedLabel));
    controls->Add(interpolated_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    controls->Add(new wxStaticText(this, wxID_ANY, wxS("interpolated")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 15);
    controls->Add(new wxButton(this, layout.copy, wxS("Copy")), 0, wxRIGHT, 5);
    controls->AddStretchSpacer();
    controls->Add(new wxButton(this, wxID_OK, wxS("OK")), 0);
    top->Add(controls, 0, wxEXPAND | wxALL, 6);
    // Layout runs before the graph is created, so the placeholder already has its size and
    // position when the graph takes it over.
    SetSizerAndFit(top);

    // The graph is a member of the dialog, not a heap object. The sizer only arranges it and must
    // not be expected to delete it.
    graphOk_ = graph_.CreateOnDlgItem(layout.graph, this);
    if (graphOk_) {
        // The placeholder left the sizer with its window; the graph takes its place.
        top->Insert(kGraphItem, &graph_, 1, wxEXPAND | wxALL, 6);
        // Set before the first Redraw, so the graph opens with the range that the choice shows:
        // index 3 gives 40 dB.
        graph_.levelRange = static_cast<float>(index * 10 + 10);
        graph_.InitColors();
        graph_.Redraw();
    } else {
        // The dialog stays open without a graph. Loading, the switch and OK still work, and
        // copying does nothing.
        plat::MessageBox("Can't create FrCompView object...\n", wxOK, this);
    }
    // Accelerators arrive as menu events, which is why these commands are bound with wxEVT_MENU
    // below, and Ctrl+C shares its handler with the Copy button.
    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, 'C', layout.copyCommand);
    keys[1].Set(wxACCEL_CTRL, 'B', layout.blackWhiteCommand);
    keys[2].Set(wxACCEL_CTRL, 'P', layout.windowBitmapCommand);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    Bind(wxEVT_BUTTON, &CFrCompDlg::OnLoad, this, layout.load);
    Bind(wxEVT_CHOICE, &CFrCompDlg::OnRange, this, layout.range);
    Bind(wxEVT_CHECKBOX, &CFrCompDlg::OnInterpolated, this, layout.interpolated);
    Bind(wxEVT_BUTTON, &CFrCompDlg::OnCopy, this, layout.copy);
    Bind(wxEVT_MENU, &CFrCompDlg::OnCopy, this, layout.copyCommand);
    Bind(wxEVT_MENU, &CFrCompDlg::OnBlackWhite, this, layout.blackWhiteCommand);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyBitmapToClipboard(this); }, layout.windowBitmapCommand);
    Bind(wxEVT_BUTTON, &CFrCompDlg::OnOk, this, wxID_OK);
    CentreOnParent();
}

// Loads a new file into the caller's curve straight away. Closing the dialog without OK does not
// bring the former curve back.
void CFrCompDlg::OnLoad(wxCommandEvent&) {
    std::filesystem::path path;
    if (Chooser()) {
        path = Chooser()(this);
    } else {
        const auto chosen = ChooseFile(FileChoice{false, "mic", "Mic. FR Files (*.mic)", "*.mic", "*.mic", true}, this);
        if (!chosen) return;
        path = *chosen;
    }
    if (path.empty()) return;
    std::string message;
    // A failed load with an empty message shows nothing. Either way the path box and graph are
    // brought up to date below, so they show what the curve holds now.
    if (!curve_.LoadMic(path, &message) && !message.empty())
        plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, this);
    // ChangeValue sets the text without sending a text event.
    path_->ChangeValue(wxString::FromUTF8(curve_.fileName));
    // Cleared before the redraw, or the graph would keep the spline points of the former curve.
    graph_.plotPointsReady = false;
    if (graphOk_) graph_.Redraw();
}

void CFrCompDlg::OnRange(wxCommandEvent&) {
    // With no selection GetSelection returns -1, which is taken as entry 0, or 10 dB.
    graph_.levelRange = static_cast<float>(std::max(0, range_->GetSelection()) * 10 + 10);
    if (graphOk_) graph_.Refresh(false);
}

void CFrCompDlg::OnInterpolated(wxCommandEvent&) {
    // The graph's flag is the one that counts: it is flipped and the check box is then set from
    // it, so the two can't drift apart.
    graph_.showInterpolated = !graph_.showInterpolated;
    interpolated_->SetValue(graph_.showInterpolated);
    if (graphOk_) graph_.Refresh(false);
}

void CFrCompDlg::OnCopy(wxCommandEvent&) {
    if (!graphOk_) return;
    CUserInpStr dlg(this);
    if (dlg.ShowModal() != wxID_OK) return;
    graph_.CopyToClipboard(dlg.caption, dlg.sizeIndex, dlg.addFileAndDate != 0);
}

void CFrCompDlg::OnBlackWhite(wxCommandEvent&) {
    if (!graphOk_) return;
    // InitColors and this toggle both go through SetScheme; Refresh then schedules a paint in the
    // new colours.
    graph_.SetScheme(!graph_.IsBlackWhite());
    graph_.Refresh(false);
}

// The one place where the switch and the range index are written back. A null rangeIndex_ means
// the caller doesn't keep the range.
void CFrCompDlg::OnOk(wxCommandEvent&) {
    curve_.useComp = useComp_->GetValue() ? 1 : 0;
    if (rangeIndex_) *rangeIndex_ = std::max(0, range_->GetSelection());
    EndModal(wxID_OK);
}
