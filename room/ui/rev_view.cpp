/*
 * Paints the decay model and turns keys and mouse actions into changes of its cursor, marker and
 * scroll position. Draw stores the layout and tells the model the plot width; the mouse code later
 * uses that same layout to convert a pointer position into a column and then a sample, so hit
 * tests match what was last painted. A button press starts one drag, motion events move what drag_
 * names, and a release ends it. Handlers change the model first and then call Redraw.
 */
#include "room/ui/rev_view.h"

#include <algorithm>

#include <wx/dc.h>

#include "platform/message_box.h"
#include "platform/mouse_capture.h"
#include "platform/numbers.h"
#include "room/ui/graph_view.h"
#include "shell/trace/sample_trace.h"
#include "shell/ui/graph_fonts.h"

namespace {

constexpr int kTimeDivisions = 5, kLevelDivisions = 10;

}  // namespace

// Key presses and releases share one handler so that the Shift state can follow both.
CRevView::CRevView() : GraphWindow(kWindowClass) {
    Bind(wxEVT_KEY_DOWN, &CRevView::OnKey, this);
    Bind(wxEVT_KEY_UP, &CRevView::OnKey, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                      wxEVT_RIGHT_DCLICK, wxEVT_MOTION})
        Bind(type, &CRevView::OnMouse, this);
    // drag_ has to return to kNone when the capture ends by another way than a button release,
    // because OnMouse ignores new drags while it holds anything else.
    plat::PrepareMouseCapture(*this, [this] { drag_ = Drag::kNone; });
}

void CRevView::SetData(const PirParams& header, const float* samples) {
    model.SetData(header, samples);
    if (GetHandle()) Redraw();
}

GraphWindow::PlotLayout CRevView::LayoutFor(wxDC& dc, const wxRect& area) const {
    return MakeLayout(dc, area, 2.5, 3, 0.375);
}

void CRevView::Draw(wxDC& dc, const wxRect& area) {
    // Kept as a member because DrawAxes, Column and OnMouse read it. The model must get the plot
    // width before it is asked for columns below.
    layout_ = LayoutFor(dc, area);
    const PlotLayout& l = layout_;
    model.SetPlotWidth(l.plot.width);
    FillLayout(dc, l);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawAxes(dc);

    mapper_.SetDeviceRect(&dc, l.plot);
    // The horizontal unit is one pixel column and the vertical one is dB. With top 0 and range 70,
    // the plot runs from -70 at the bottom to 0 at the top.
    mapper_.SetWorldRect(0, model.top - model.range, l.plot.width, model.top);
    mapper_.SetClip();
    const int n = model.Count();
    for (const auto& [at, pen] : {std::pair{model.cursor, GraphPenSet::kCursor},
                                  std::pair{model.marker, GraphPenSet::kMarker}}) {
        // An index outside the samples, such as a negative one, draws no line; a valid one
        // scrolled out of view is dropped by the column test that follows.
        if (at < 0 || at >= n) continue;
        const int x = model.ColumnOf(at);
        if (x < 0 || x > l.plot.width) continue;
        dc.SetPen(Pens().Pen(pen));
        mapper_.MoveTo(x, model.top - model.range);
        mapper_.LineTo(x, model.top);
    }
    // A curve without a decay (silence among them) is not drawn, only the cursor and the marker.
    if (l.plot.width > 0 && l.plot.height > 0 && n > 0 && model.HoldsDecay()) {
        // The envelope is drawn first so that the decay curve lies on top of it.
        DrawCurve(dc, model.envelope, GraphPenSet::kPlot2);
        DrawCurve(dc, model.curve, GraphPenSet::kPlot1);
    }
    // The read-outs lie below the plot and would be cut off if the clip stayed.
    mapper_.ResetClip();

    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    const int y = area.GetBottom() + 1 - l.h - l.h / 4;
    dc.DrawText(wxString::FromUTF8(model.CursorReadOut()), l.bottom.x, y);
    if (model.HasMarker())
        dc.DrawText(wxString::FromUTF8(model.DiffReadOut()), l.bottom.x + l.bottom.width / 2, y);
    FinishRoomGraph(*this, dc, l);
}

void CRevView::DrawAxes(wxDC& dc) {
    const PlotLayout& l = layout_;
    dc.SetFont(l.medium);
    dc.SetTextForeground(WindowColor(3));
    const wxString title = wxS("Energy decay (dB)");
    dc.DrawText(title, l.plot.x, l.plot.y - dc.GetTextExtent(title).y - 3);

    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    const int step = int(l.plot.height / double(kLevelDivisions) + 0.5);
    for (int j = 0; j <= kLevelDivisions; ++j) {
        const int y = l.plot.y + j * step;
        if (j > 0 && j < kLevelDivisions) dc.DrawLine(l.plot.x, y, l.plot.GetRight(), y);
        if (j == kLevelDivisions) continue;
        // With top 0 and range 70 the labels fall by 7 dB: 0.0, -7.0, -14.0. Shorter texts are
        // padded to five characters.
        std::string text = plat::FormatFixed(model.top - j * model.range / kLevelDivisions, 1);
        if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
        const wxString label = wxString::FromUTF8(text);
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 5 - e.x, y - e.y / 2);
    }
    const int spp = model.DrawnSamplesPerPixel(), first = model.DrawnFirst();
    for (int i = 0; i < kTimeDivisions; ++i) {
        // The column is turned back into a sample for its label. In a plot 500 wide with 4 samples
        // per pixel and first sample 1000, division 2 is at column 200 and labels sample 1800.
        const int x = i * l.plot.width / kTimeDivisions;
        if (i > 0) dc.DrawLine(l.plot.x + x, l.plot.y, l.plot.x + x, l.plot.GetBottom());
        const wxString label = wxString::FromUTF8(model.TimeLabel(x * spp + first));
        dc.DrawText(label, l.plot.x + x - dc.GetTextExtent(label).x / 2, l.plot.GetBottom() + l.h / 2);
    }
    const wxString unit = model.timeInMs ? wxS("ms") : wxS("samples");
    dc.DrawText(unit, l.plot.GetRight() - dc.GetTextExtent(unit).x, l.plot.GetBottom() + l.h * 3 / 2);
}

// ColumnMax reduces the samples to one value per column, so the index serves directly as the
// horizontal coordinate and a long response costs no more lines than the plot has columns.
void CRevView::DrawCurve(wxDC& dc, const std::vector<float>& values, int pen) {
    const std::vector<float> cols = model.ColumnMax(values);
    if (cols.empty()) return;
    dc.SetPen(Pens().Pen(pen));
    mapper_.MoveTo(0, cols[0]);
    for (std::size_t x = 1; x < cols.size(); ++x) mapper_.LineTo(double(x), cols[x]);
}

// F11 is handled before the navigation keys. Up and Down are swallowed on purpose of the early
// return, while unknown keys are skipped so that wxWidgets goes on processing them.
void CRevView::OnKey(wxKeyEvent& event) {
    NavKey key = NavKey::kOther;
    NavModifiers mods;
    if (!TraceKeyFromEvent(event, key, mods)) return;  // a release: only the Shift state
    if (event.GetKeyCode() == WXK_F11) {
        plat::MessageBox(model.TailLevelText(), plat::kBoxOk | plat::kBoxIconInformation, this);
        return;
    }
    RevKey k = RevKey::kOther;
    switch (key) {
        case NavKey::kLeft: k = RevKey::kLeft; break;
        case NavKey::kRight: k = RevKey::kRight; break;
        case NavKey::kPageUp: k = RevKey::kPageUp; break;
        case NavKey::kPageDown: k = RevKey::kPageDown; break;
        case NavKey::kUp:
        case NavKey::kDown: return;
        default: event.Skip(); return;
    }
    if (model.Key(k, mods)) Redraw();
}

void CRevView::OnMouse(wxMouseEvent& event) {
    const wxPoint pt = event.GetPosition();
    const wxRect& plot = layout_.plot;
    const wxRect& band = layout_.bottom;
    const auto type = event.GetEventType();
    // Focus is taken along with the capture so that the arrow keys work on the graph after a
    // click.
    const auto capture = [this] {
        SetFocus();
        plat::TakeMouseCapture(*this);
    };
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // While one button drags, a press of the other is ignored, so a drag cannot change its
        // target halfway.
        if (drag_ != Drag::kNone) return;
        if (plot.Contains(pt)) {
            capture();
            drag_ = Drag::kCursor;
            cursorOut_ = 0;
            model.cursor = std::max(model.SampleAtColumn(Column(pt)), 0);
            Redraw();
        } else if (band.Contains(pt)) {
            capture();
            drag_ = Drag::kScroll;
            dragX_ = pt.x;
        }
        return;
    }
    if (type == wxEVT_RIGHT_DOWN) {
        if (drag_ != Drag::kNone) return;
        if (plot.Contains(pt)) {
            capture();
            drag_ = Drag::kMarker;
            markerOut_ = 0;
            model.marker = model.SampleAtColumn(Column(pt));
            Redraw();
        } else if (band.Contains(pt)) {
            model.timeInMs = !model.timeInMs;
            Redraw();
        }
        return;
    }
    if (type == wxEVT_RIGHT_DCLICK) {
        if (plot.Contains(pt)) {
            model.DeleteMarker();
            Redraw();
        }
        return;
    }
    // Releasing either button ends the drag, whichever one began it.
    if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP) {
        drag_ = Drag::kNone;
        plat::ReleaseMouseCapture(*this);
        return;
    }
    if (type != wxEVT_MOTION || drag_ == Drag::kNone) return;
    if (drag_ == Drag::kScroll) {
        // Scrolls by the movement since the last event, which is why dragX_ is updated each time.
        // Moving from 300 to 290 passes 10, and moving right passes a negative amount.
        model.Scroll(dragX_ - pt.x);
        dragX_ = pt.x;
    } else {
        const bool cursor = drag_ == Drag::kCursor;
        int& pos = cursor ? model.cursor : model.marker;
        int& out = cursor ? cursorOut_ : markerOut_;
        // right is the first column past the plot. With left 50 and width 500 it is 550, so
        // pointers at 49 and at 550 both count as 1 pixel outside.
        const int left = plot.GetLeft(), right = plot.GetLeft() + plot.GetWidth();
        if (pt.x < left) pos = model.DragOutside(true, left - pt.x, out);
        else if (pt.x >= right) pos = model.DragOutside(false, pt.x - right + 1, out);
        else pos = std::max(model.SampleAtColumn(Column(pt)), 0);
    }
    Redraw();
}
