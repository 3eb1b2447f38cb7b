/*
 * Draws the modulation transfer curve on a logarithmic frequency axis and lets keys and mouse move
 * a cursor along it. New samples or a new band go to the model and cause a redraw. Draw stores the
 * layout and sets up the mapper, and the mouse code uses both to turn a pixel back into a
 * frequency, so it works on the plot as last painted.
 */
#include "room/ui/mtf_view.h"

#include <cmath>

#include <wx/dc.h>

#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "room/ui/graph_view.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr int kDivisions = 10;

}  // namespace

CMtfView::CMtfView() : GraphWindow(kWindowClass) {
    // Bound after the base's handlers, so these come first and end the event.
    Bind(wxEVT_KEY_DOWN, &CMtfView::OnKey, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION}) Bind(type, &CMtfView::OnMouse, this);
    // If the capture is lost the button release may not arrive here; clearing the flag ends the
    // drag, or plain mouse movement would go on moving the cursor.
    plat::PrepareMouseCapture(*this, [this] { dragging_ = false; });
    // These empty handlers do not call Skip, so right clicks, context menus and the wheel stop
    // here.
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

void CMtfView::SetData(const PirParams& header, const float* samples) {
    model.SetData(header, samples);
    if (GetHandle()) Redraw();
}

bool CMtfView::SetBand(float centre) {
    // A band the model refuses leaves the picture as it is.
    if (!model.SetBand(centre)) return false;
    if (GetHandle()) Redraw();
    return true;
}

GraphWindow::PlotLayout CMtfView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 3, 3);
}

void CMtfView::Draw(wxDC& dc, const wxRect& area) {
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxString::FromUTF8(model.Title());
    const wxSize te = dc.GetTextExtent(title);
    dc.DrawText(title, l.top.x + 2, l.plot.y - te.y - te.y / 5);
    dc.SetFont(l.small);
    const wxString caption = wxS("Modulation frequency (Hz)");
    const wxSize ce = dc.GetTextExtent(caption);
    dc.DrawText(caption, l.plot.GetRight() - ce.x, area.GetBottom() + 1 - ce.y - ce.y / 4);

    mapper_.SetDeviceRect(&dc, l.plot);
    // World x is the base-10 logarithm of the frequency, so 100 Hz lies at 2, and world y runs
    // from 0 to 1. Frequencies must go through log10 before they reach the mapper.
    mapper_.SetWorldRect(std::log10(MtfModel::kLowHz), 0.0, std::log10(MtfModel::kHighHz), 1.0);
    DrawGrid(dc);

    // Comes before the cursor is drawn and read out, so both use the clamped position.
    model.ClampCursor();
    if (model.HasCurve()) {
        mapper_.SetClip();
        dc.SetPen(Pens().Pen(GraphPenSet::kPlot1));
        // Bin k stands for k * df: with df = 0.5, bin 4 is 2 Hz and is drawn at x = 0.30. Bin 0
        // has no logarithm, so the first bin must be at least 1. The end bin is not drawn.
        const int k0 = model.FirstBin(), k1 = model.EndBin();
        for (int k = k0; k < k1; ++k) {
            const double x = std::log10(k * double(model.df)), y = model.mtf[std::size_t(k)];
            if (k == k0) mapper_.MoveTo(x, y);
            else mapper_.LineTo(x, y);
        }
        dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
        const double xc = std::log10(model.cursor * double(model.df));
        mapper_.MoveTo(xc, 0.0);
        mapper_.LineTo(xc, 1.0);
        // The read-out lies below the plot, where the clip would hide it.
        mapper_.ResetClip();
        dc.SetFont(l.small);
        dc.SetTextForeground(WindowColor(2));
        const wxString readOut = wxString::FromUTF8(model.ReadOut());
        const wxSize re = dc.GetTextExtent(readOut);
        dc.DrawText(readOut, l.plot.x + 2, area.GetBottom() + 1 - re.y - re.y / 4);
    }
    FinishRoomGraph(*this, dc, l);
}

void CMtfView::DrawGrid(wxDC& dc) {
    const PlotLayout& l = layout_;
    const double lo = std::log10(MtfModel::kLowHz), hi = std::log10(MtfModel::kHighHz);
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // Eleven lines from 0.00 to 1.00; the labels are padded to five characters, as in " 0.30".
    for (int k = 0; k <= kDivisions; ++k) {
        const double y = double(k) / kDivisions;
        mapper_.MoveTo(lo, y);
        mapper_.LineTo(hi, y);
        std::string text = plat::FormatFixed(y, 2);
        if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
        const wxString label = wxString::FromUTF8(text);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, mapper_.WorldToPixelY(y) - e.y / 2);
    }
    // Centres the text under its frequency, which must be above zero for the logarithm.
    auto label = [&](double f) {
        std::string text;
        FormatFreqLabel(text, float(f));
        const wxString s = wxString::FromUTF8(text);
        const wxSize e = dc.GetTextExtent(s);
        dc.DrawText(s, mapper_.WorldToPixelX(std::log10(f)) - e.x / 2, l.plot.GetBottom() + e.y / 2);
    };
    const bool dense = l.plot.width >= 300 && SorvDenseFrLabelsGet();
    // Starting at the floor covers a first decade that is only partly visible. If the axis began
    // at 0.5 Hz, lo would be about -0.3 and d would start at -1: 0.1 Hz gets no line, but 0.6 to
    // 0.9 Hz do.
    for (int d = int(std::floor(lo)); d <= hi; ++d) {
        const double decade = std::pow(10.0, d);
        if (d >= lo) {
            dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
            mapper_.MoveTo(d, 0.0);
            mapper_.LineTo(d, 1.0);
            label(decade);
        }
        // Set again in each decade, since the decade line switches to the grid pen.
        dc.SetPen(Pens().Pen(GraphPenSet::kSubgrid));
        for (int k = 2; k <= 9; ++k) {
            const double x = std::log10(k * decade);
            if (x < lo || x > hi) continue;
            mapper_.MoveTo(x, 0.0);
            mapper_.LineTo(x, 1.0);
            // Labels at 2 and 5 times the decade, such as 2 and 5 Hz between 1 and 10, need a plot
            // at least 300 pixels wide and the setting turned on.
            if (dense && (k == 2 || k == 5)) label(k * decade);
        }
    }
}

void CMtfView::SetCursorFromX(int x) {
    // The function undoes the logarithmic axis for the model: a pixel at world x = 2 becomes 100
    // Hz.
    model.cursor = model.CursorFromPixel(x, [this](int q) { return std::pow(10.0, mapper_.PixelToWorldX(q)); });
}

void CMtfView::OnKey(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: model.CursorLeft(); break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: model.CursorRight(); break;
        // Other keys go on to the base class handlers, and nothing here needs repainting.
        default: event.Skip(); return;
    }
    Redraw();
}

void CMtfView::OnMouse(wxMouseEvent& event) {
    const wxPoint pt = event.GetPosition();
    const bool inPlot = layout_.plot.Contains(pt);
    if (event.LeftDown()) {
        // A press outside the plot neither takes the focus nor starts a drag.
        if (dragging_ || !inPlot) return;
        SetFocus();
        dragging_ = true;
        plat::TakeMouseCapture(*this);
    } else if (event.LeftUp()) {
        // A release ends the drag wherever the pointer is, and the cursor stays where the last
        // movement put it.
        dragging_ = false;
        plat::ReleaseMouseCapture(*this);
        return;
    } else if (!dragging_ || !inPlot) {
        // While dragging outside the plot the cursor waits; it follows again once the pointer
        // returns with the button still down.
        return;
    }
    // Reached by a press inside the plot as well as by a drag, so a single click already places
    // the cursor.
    SetCursorFromX(pt.x);
    Redraw();
}
