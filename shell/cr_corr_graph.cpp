/*
 * Draws a cross-correlation trace with its grid, cursor, marker and readouts, and turns keys,
 * mouse and control buttons into changes of its model. The model holds the data, the gain and the
 * visible range; each drawing lays out the area again, gives the model the plot size and asks it
 * for a navigation that maps samples to columns. Input handlers change the model first and redraw
 * afterwards. The layout kept from the last drawing serves the mouse as its hit areas.
 */
#include "shell/cr_corr_graph.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>

#include "platform/mouse_capture.h"
#include "platform/ui.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"

CCrCorrGraph::CCrCorrGraph() : GraphWindow("CorrCtrlClass") {
    // Bound after the base's handlers, so these come first and end the event.
    Bind(wxEVT_KEY_DOWN, &CCrCorrGraph::OnKey, this);
    // Key releases go to the same handler, so that the stepper learns when a key is let go.
    Bind(wxEVT_KEY_UP, &CCrCorrGraph::OnKey, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                      wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        Bind(type, &CCrCorrGraph::OnMouse, this);
    // When the capture is taken away no button release arrives, so the pointer has to be told that
    // its drag is over.
    plat::PrepareMouseCapture(*this, [this] { pointer_.CaptureLost(); });
    // These empty handlers consume the events: without Skip, neither the base's handlers nor the
    // parent get them.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

// Measures the fonts on a one-pixel bitmap, so that the model knows its plot size before the first
// paint. Without a native window yet, the size counts as 0 by 0.
void CCrCorrGraph::Init() {
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    layout_ = LayoutFor(measure, wxRect(wxPoint(0, 0), GetHandle() ? GetClientSize() : wxSize(0, 0)));
    model.SetPlotSize(layout_.plot.GetWidth(), layout_.plot.GetHeight());
}

// The plot size is set before the model computes. On failure nothing is redrawn and the caller
// gets false.
bool CCrCorrGraph::Compute(int channel, const float* left, const float* right, int n, int fs, int leftAdvance) {
    Init();
    if (!model.Compute(channel, left, right, n, fs, leftAdvance)) return false;
    Redraw();
    return true;
}

GraphWindow::PlotLayout CCrCorrGraph::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l = FontsFor(dc, area, "01234567");
    // The margin c is two and a quarter text heights: h = 12 gives 3 + 24 = 27 pixels, so the plot
    // starts 27 below the top and ends 6 + 27 = 33 above the bottom. The box helper turns negative
    // sizes of a small window into 0.
    const int w = l.w, h = l.h, c = h / 4 + 2 * h;
    const int L = area.GetLeft(), T = area.GetTop(), R = L + area.GetWidth(), B = T + area.GetHeight();
    auto box = [](int left, int top, int right, int bottom) {
        return wxRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    };
    l.plot = box(L + w, T + c, R - 10, B - h / 2 - c);
    l.right = box(R - 10, T, R, B - 2 * c);
    l.left = box(L, T, L + w, B);
    l.bottom = box(L + w, B - 2 * c, R, B);
    l.top = box(L + w, T, R, T + c);
    return l;
}

void CCrCorrGraph::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    const wxRect& p = l.plot;
    {
        const int h = l.h, c = h / 4 + 2 * h, B = area.GetTop() + area.GetHeight();
        // The lowest c pixels, from the plot's left to the area's edge. wxRect::GetRight is the
        // last pixel inside, hence the + 1.
        readout_ = wxRect(p.GetLeft(), B - c, std::max(area.GetRight() + 1 - p.GetLeft(), 0), c);
    }
    // The size must reach the model before the fit and the navigation, which work from it.
    // FitToPlot is not called for a plot without height.
    model.SetPlotSize(p.GetWidth(), p.GetHeight());
    const bool drawable = p.GetHeight() > 0 && model.FitToPlot();
    const PirNavigation nav = model.TraceNavigation();
    const int L = p.GetLeft(), T = p.GetTop(), R = L + p.GetWidth(), B = T + p.GetHeight(), W = p.GetWidth();
    const int clientBottom = area.GetTop() + area.GetHeight();

    FillLayout(dc, l);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.DrawRectangle(p);
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    for (int i = 0; i <= CrCorrModel::kGridY - 2; ++i) dc.DrawLine(L, T + model.YGrid(i), R, T + model.YGrid(i));
    // The first vertical line is left out although its label is drawn below.
    for (int i = 1; i < CrCorrModel::kGridX; ++i) dc.DrawLine(L + model.XGrid(i), T, L + model.XGrid(i), B);

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(WindowColor(2));
    dc.SetFont(l.medium);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(CrCorrModel::Title()), &tw, &th);
    const int titleY = T - th - 3;
    dc.DrawText(wxString::FromUTF8(CrCorrModel::Title()), L + 3, titleY);
    dc.SetFont(l.small);
    auto extent = [&dc](const std::string& s) {
        wxCoord x = 0, y = 0;
        dc.GetTextExtent(wxString::FromUTF8(s), &x, &y);
        return wxSize(x, y);
    };
    const std::string delay = model.DelayText();
    dc.DrawText(wxString::FromUTF8(delay), R - extent(delay).x, titleY);

    for (int i = 0; i <= CrCorrModel::kGridY - 2; ++i) {
        const std::string label = model.YLabel(i);
        const wxSize e = extent(label);
        dc.DrawText(wxString::FromUTF8(label), L - 3 - e.x, T + model.YGrid(i) - e.y / 2);
    }
    const std::string unit = model.UnitText();
    dc.DrawText(wxString::FromUTF8(unit), R - 4 - extent(unit).x, B + 1);
    for (int i = 0; i < CrCorrModel::kGridX; ++i) {
        const std::string label = model.XLabel(i);
        dc.DrawText(wxString::FromUTF8(label), L + model.XGrid(i) - extent(label).x / 2, B + 3);
    }
    const std::string zoom = model.ZoomText();
    const wxSize ze = extent(zoom);
    dc.DrawText(wxString::FromUTF8(zoom), l.right.GetLeft() - ze.x, clientBottom - ze.y - 3);

    if (model.n > 0 && W > 0) {
        // A cursor scrolled out of view maps to a column outside 0 to W - 1: its line is dropped,
        // but its text is still shown. The marker below is treated the same way.
        const int xc = nav.ColumnOf(model.cursor);
        if (xc >= 0 && xc < W) {
            dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
            dc.DrawLine(L + xc, T, L + xc, B);
        }
        const std::string cursor = model.CursorText();
        const int readY = clientBottom - extent(cursor).y - 3;
        dc.DrawText(wxString::FromUTF8(cursor), readout_.GetLeft() + 3, readY);
        if (model.HasMarker()) {
            const int xm = nav.ColumnOf(model.marker);
            if (xm >= 0 && xm < W) {
                dc.SetPen(Pens().Pen(GraphPenSet::kMarker));
                dc.DrawLine(L + xm, T, L + xm, B);
            }
            dc.DrawText(wxString::FromUTF8(model.GateText()), readout_.GetLeft() + readout_.GetWidth() / 2, readY);
        }
    }
    // The trace comes last and so lies over the grid, the cursor and the marker.
    if (drawable)
        DrawSampleTrace(dc, mapper_, p, nav, model.r.data(), model.n, Pens().Pen(GraphPenSet::kPlot1), nullptr,
                        ColorRefToWx(Colors().plot1), true);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// False means either that the user cancelled, which passes silently, or that the write failed,
// which shows a message.
bool CCrCorrGraph::ExportAscii() {
    const FileChoice choice{true, "txt", "Txt Files (*.txt)", "*.txt", "xcorr.txt", false};
    const auto path = ChooseFile(choice, GetParent());
    if (!path) return false;
    if (model.ExportText(*path)) return true;
    plat::MessageBox("Cant create file", wxOK | wxICON_EXCLAMATION, GetParent());
    return false;
}

void CCrCorrGraph::OnControl(int id, int delta) {
    // The click gave the focus to the button; taking it back lets the keys work on the graph
    // again.
    SetFocus();
    switch (id) {
        // For the paired controls the sign of delta picks the direction: 0 or less means gain up,
        // zoom in or scroll by -40, and above 0 the opposite. An unknown id returns without a
        // redraw.
        case 1312:
            if (delta <= 0) model.GainUp();
            else model.GainDown();
            break;
        case 1083: model.GainMax(); break;
        case 1084: model.GainMin(); break;
        case 1085:
            if (delta <= 0) model.ZoomIn();
            else model.ZoomOut();
            break;
        case 1087: model.ZoomToMarker(); break;
        case 1088: model.ShowAll(); break;
        case 1086: model.Scroll(delta <= 0 ? -40 : 40); break;
        default: return;
    }
    Redraw();
}

void CCrCorrGraph::OnKey(wxKeyEvent& event) {
    NavKey key = NavKey::kOther;
    NavModifiers mods;
    if (!TraceKeyFromEvent(event, key, mods)) {
        stepper.KeyUp();
        return;
    }
    switch (model.Key(key, mods)) {
        // Keys the model has no use for are skipped, so that the remaining handlers still see
        // them; the others end here.
        case NavResult::kDefault: event.Skip(); break;
        case NavResult::kRedraw: Redraw(); break;
        case NavResult::kInvalidate: Refresh(true); break;
        default: break;
    }
}

void CCrCorrGraph::OnMouse(wxMouseEvent& event) {
    // The pointer's drag modes work on the trace navigation; what they move comes back.
    PirNavigation nav = model.TraceNavigation();
    const TracePointer::Action action = pointer_.Handle(event, this, nav, layout_.plot, layout_.bottom, layout_.left);
    // Has to precede the redraw: Draw asks the model for a fresh navigation, so a drag left in the
    // local one would be lost.
    model.TakeNavigation(nav);
    switch (action) {
        case TracePointer::Action::kRedraw: Redraw(); break;
        case TracePointer::Action::kToggleX:
            model.xInMs = !model.xInMs;
            Redraw();
            break;
        default: break;  // the left band's right click does nothing here
    }
}
