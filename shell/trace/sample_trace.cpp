/*
 * Draws a sample trace with its axes and read-outs, and turns keys, control ids and mouse events
 * into changes of one PirNavigation. The drawing functions read that navigation for every column,
 * row and label, the input functions change it, and a redraw of the window joins the two.
 * DrawTraceGraph paints a whole window in a fixed order: fit, fill, axes, read-out, trace,
 * captions. BindTraceEvents connects a window's events to a key callback and a TracePointer, which
 * remembers the drag in progress between events.
 */
#include "shell/trace/sample_trace.h"

#include <algorithm>
#include <cmath>

#include <wx/window.h>

#include "platform/mouse_capture.h"
#include "platform/numbers.h"

namespace {

// Raw key codes of the two Shift keys (X keysyms).
constexpr unsigned kRawShiftLeft = 0xFFE1, kRawShiftRight = 0xFFE2;
// Shared by all windows that feed TraceKeyFromEvent; each flag follows the last press or release
// seen there.
bool gLeftShiftHeld = false, gRightShiftHeld = false;  // GUI thread only

// Numeric-pad keys count as their main-block twins. A code without an entry becomes kOther and
// still reaches the key callback, which decides what to do with it.
NavKey ToNavKey(int code) {
    switch (code) {
        case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return NavKey::kPageUp;
        case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return NavKey::kPageDown;
        case WXK_HOME: case WXK_NUMPAD_HOME: return NavKey::kHome;
        case WXK_LEFT: case WXK_NUMPAD_LEFT: return NavKey::kLeft;
        case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return NavKey::kRight;
        case WXK_UP: case WXK_NUMPAD_UP: return NavKey::kUp;
        case WXK_DOWN: case WXK_NUMPAD_DOWN: return NavKey::kDown;
        case WXK_INSERT: case WXK_NUMPAD_INSERT: return NavKey::kInsert;
        case WXK_DELETE: case WXK_NUMPAD_DELETE: return NavKey::kDelete;
        case WXK_F4: return NavKey::kF4;
        case WXK_F5: return NavKey::kF5;
        case WXK_F12: return NavKey::kF12;
        default: return NavKey::kOther;
    }
}

}  // namespace

// Walks the plot with two counters: w is the device column and grows by pps, p is the sample there
// and grows by spp. With pps 1, spp 4 and first 0, the first step draws the range of samples 0 to
// 3 in column 0, then a line to sample 4 in column 1.
void DrawSampleTrace(wxDC& dc, CPlotMapper& mapper, const wxRect& plot, const PirNavigation& nav, const float* data,
                     int count, const wxPen& pen, const wxPen* outsideGate, const wxColour& markColour,
                     bool withOffset) {
    const int width = plot.GetWidth(), height = plot.GetHeight();
    // nav.first must be 0 or more, because data[first] is read for the starting point.
    if (!data || count <= 0 || width <= 0 || nav.first >= count) return;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetPixelOrigin(0, height / 2);
    const float f = nav.ScaleFactor();
    // At least 1 each: with pps 0 the loop over the columns would never end.
    const int pps = std::max(nav.pixelsPerSample, 1), spp = std::max(nav.samplesPerPixel, 1);
    auto row = [&](int i) { return nav.RowOf(data[i], f, withOffset); };
    dc.SetPen(pen);
    const bool gate = outsideGate && nav.HasMarker();
    // Cursor and marker may stand in either order.
    const int lo = std::min(nav.cursor, nav.marker), hi = std::max(nav.cursor, nav.marker);
    int p = nav.first;
    mapper.MoveToPixel(0, row(p));
    for (int w = pps; w < width; w += pps) {
        // A column exactly on lo or hi keeps the pen already in use. With a gate from 100 to 200,
        // the inside pen starts with the first column past 100 and the outside pen returns with
        // the first past 200.
        if (gate) {
            const int s = nav.SampleOfDrawnColumn(w);
            if (s < lo || s > hi) dc.SetPen(*outsideGate);
            else if (s > lo && s < hi) dc.SetPen(pen);
        }
        if (spp > 2) {
            // The last column may hold fewer samples: with spp 5, p 8 and count 10 only samples 8
            // and 9 are searched.
            const int end = std::min(p + spp, count);
            float mn = data[p], mx = data[p];
            for (int i = p + 1; i < end; ++i) {
                if (data[i] < mn) mn = data[i];
                if (data[i] > mx) mx = data[i];
            }
            const int ymin = nav.RowOf(mn, f, withOffset), ymax = nav.RowOf(mx, f, withOffset);
            if (ymin != ymax) {
                // The move breaks the joined line to draw the column's full range; the line after
                // it ends at the column's last sample, so that the step to the next column starts
                // from a real value and not from the maximum.
                mapper.MoveToPixel(w - 1, ymin);
                mapper.LineToPixel(w - 1, ymax);
            }
            mapper.LineToPixel(w - 1, row(end - 1));
        } else if (spp == 2 && p + 1 < count) {
            // Two samples need no search: a line to the second one already covers both.
            mapper.LineToPixel(w - 1, row(p + 1));
        }
        p += spp;
        // The record can end before the plot's right edge; going on would read data[p] past the
        // end.
        if (p >= count) break;
        const int y = row(p);
        mapper.LineToPixel(w, y);
        if (pps == 8) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy) mapper.SetPixelAt(w + dx, y + dy, markColour);
            // Makes the next line start at the sample, whatever the marks did to the current
            // point.
            mapper.MoveToPixel(w, y);
        }
    }
}

namespace {

// "%8.<decimals>f".
std::string Fixed8(double v, int decimals = 2) {
    std::string s = plat::FormatFixed(v, decimals);
    // Pads on the left only; text of eight characters or more stays whole. "12.50" gets three
    // spaces in front.
    if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
    return s;
}

}  // namespace

// Tick positions are relative to the plot, and L and T are added when drawing. The value labels
// come from pixel rows, not from samples, so they hold for an empty record too.
void DrawTraceAxes(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const PirNavigation& nav,
                   const TraceAxisText& text) {
    const wxRect& p = l.plot;
    const int L = p.GetLeft(), T = p.GetTop(), R = L + p.GetWidth(), B = T + p.GetHeight();
    const int w = p.GetWidth(), h = p.GetHeight(), y0 = h / 2;
    const int xTicks[5] = {0, w / 5, 2 * w / 5, 3 * w / 5, 4 * w / 5};
    // h / 6 is rounded before doubling, which keeps the lines evenly spaced: a height of 305 gives
    // steps of 50 and the rows 152, 202, 102, 252 and 52.
    const int yTicks[5] = {y0, y0 + h / 6, y0 - h / 6, y0 + 2 * (h / 6), y0 - 2 * (h / 6)};
    // Without the transparent brush the frame would fill the plot with whatever brush the dc
    // holds.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(graph.Pens().Pen(GraphPenSet::kTick));
    dc.DrawRectangle(p);
    dc.SetPen(graph.Pens().Pen(GraphPenSet::kGrid));
    for (int y : yTicks) dc.DrawLine(L + 1, T + y, R, T + y);
    // Starts at 1 because tick 0 lies on the frame's left edge; that tick still gets its label
    // below.
    for (int i = 1; i <= 4; ++i) dc.DrawLine(L + xTicks[i], T + 1, L + xTicks[i], B);

    const double scale = text.perPixel;
    // The larger magnitude of the values at the plot's top and bottom chooses one prefix for the
    // title and all labels. With y0 150, yOffset 50 and 0.001 per pixel the ends are 0.2 and -0.1,
    // so u is 0.2.
    const double u = std::max(std::fabs(scale * (y0 + nav.yOffset)), std::fabs(scale * (nav.yOffset - y0)));
    const UnitPrefix prefix = UnitPrefixFor(u);
    const std::string title = text.title + " (" + prefix.prefix + text.unit + ")";
    dc.SetFont(l.medium);
    dc.SetTextForeground(graph.WindowColor(2));
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(title), &tw, &th);
    dc.DrawText(wxString::FromUTF8(title), L + 3, T - th - 3);

    dc.SetFont(l.small);
    wxCoord lw = 0, lh = 0;
    for (int y : yTicks) {
        const std::string label = Fixed8((nav.yOffset + y0 - y) * scale * prefix.factor, text.decimals);
        dc.GetTextExtent(wxString::FromUTF8(label), &lw, &lh);
        dc.DrawText(wxString::FromUTF8(label), L - 5 - lw, T + y - lh / 2);
    }
    dc.GetTextExtent(wxS("0"), &lw, &lh);
    const int labelY = B + lh / 2;
    for (int x : xTicks) {
        // Multiplies before dividing, to lose less to rounding: pixel 100 is sample first + 400 at
        // 1:4, and first + 12 at 8:1.
        const int s = x * nav.samplesPerPixel / std::max(nav.pixelsPerSample, 1) + nav.first;
        const std::string label = text.xInMs ? Fixed8(s * text.msPerSample) : std::to_string(s);
        wxCoord lx = 0;
        dc.GetTextExtent(wxString::FromUTF8(label), &lx, &lh);
        dc.DrawText(wxString::FromUTF8(label), L + x - lx / 2, labelY);
    }
    const std::string unit = text.xInMs ? "ms" : "samples";
    dc.GetTextExtent(wxString::FromUTF8(unit), &lw, &lh);
    dc.DrawText(wxString::FromUTF8(unit), R - 4 - lw, labelY);
}

void DrawTraceReadout(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, const PirNavigation& nav,
                      const std::string& cursorText, const std::string& gateText) {
    const wxRect& p = l.plot;
    const int L = p.GetLeft(), T = p.GetTop(), B = T + p.GetHeight(), w = p.GetWidth();
    if (nav.Count() <= 0 || w <= 0) return;
    const int xc = nav.ColumnOf(nav.cursor);
    // A cursor scrolled out of view loses its line but keeps its text; the marker below is treated
    // the same way.
    if (xc >= 0 && xc < w) {
        dc.SetPen(graph.Pens().Pen(GraphPenSet::kCursor));
        dc.DrawLine(L + xc, T, L + xc, B);
    }
    dc.SetFont(l.small);
    dc.SetTextForeground(graph.WindowColor(2));
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(wxString::FromUTF8(cursorText), &tw, &th);
    // GetBottom is the last row inside the rectangle, so + 1 gives its edge. Text 12 high starts
    // 15 rows above that edge, leaving a gap of 3.
    const int y = l.area.GetBottom() + 1 - th / 4 - th;
    dc.DrawText(wxString::FromUTF8(cursorText), l.bottom.GetLeft(), y);
    if (nav.HasMarker()) {
        const int xm = nav.ColumnOf(nav.marker);
        if (xm >= 0 && xm < w) {
            dc.SetPen(graph.Pens().Pen(GraphPenSet::kMarker));
            dc.DrawLine(L + xm, T, L + xm, B);
        }
        dc.DrawText(wxString::FromUTF8(gateText), l.bottom.GetLeft() + l.bottom.GetWidth() / 2, y);
    }
}

void DrawTraceGraph(wxDC& dc, const GraphWindow& graph, const GraphWindow::PlotLayout& l, PirNavigation& nav,
                    CPlotMapper& mapper, const float* data, const TraceAxisText& text, const std::string& cursorText,
                    const std::string& gateText) {
    const int w = l.plot.GetWidth();
    // Runs before anything is painted, so that axes, read-out, trace and zoom text see the same
    // navigation state. If the plot has no height or the fit fails, only the trace is left out.
    const bool drawable = l.plot.GetHeight() > 0 && nav.FitToPlot();
    // Must precede the other drawing, which the fill would cover.
    graph.FillLayout(dc, l);
    DrawTraceAxes(dc, graph, l, nav, text);
    DrawTraceReadout(dc, graph, l, nav, cursorText, gateText);
    if (drawable)
        DrawSampleTrace(dc, mapper, l.plot, nav, data, nav.Count(), graph.Pens().Pen(GraphPenSet::kPlot1), nullptr,
                        ColorRefToWx(graph.Colors().plot1), true);
    dc.SetFont(l.small);
    dc.SetTextForeground(graph.WindowColor(2));
    const std::string zoom = "Zoom " + std::to_string(nav.pixelsPerSample) + ":" + std::to_string(nav.samplesPerPixel);
    wxCoord zw = 0, zh = 0;
    dc.GetTextExtent(wxString::FromUTF8(zoom), &zw, &zh);
    dc.DrawText(wxString::FromUTF8(zoom), l.plot.GetLeft() + w - zw, l.plot.GetTop() - zh / 5 - zh);
    dc.SetFont(l.medium);
    DrawProgramName(&dc, WxToColorRef(graph.WindowColor(2)), l.medium, l.plot.GetLeft() + w + 5, l.plot.GetTop(), 1,
                    text.programName);
    // Null objects make wxWidgets select the window's pen, brush and font out of the dc again.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// key and mods are written only when the answer is true.
bool TraceKeyFromEvent(const wxKeyEvent& event, NavKey& key, NavModifiers& mods) {
    const unsigned raw = event.GetRawKeyCode();
    const bool down = event.GetEventType() == wxEVT_KEY_DOWN;
    // Noted before the early return, since a release must clear its flag.
    if (raw == kRawShiftLeft) gLeftShiftHeld = down;
    if (raw == kRawShiftRight) gRightShiftHeld = down;
    if (!down) return false;
    mods = {};
    mods.ctrl = event.ControlDown();
    if (event.ShiftDown()) {
        // ShiftDown does not tell which key is held. Right counts only when its flag alone is set;
        // both keys held, or a press that was never seen here, count as left, so exactly one of
        // the two is set.
        mods.rightShift = gRightShiftHeld && !gLeftShiftHeld;
        mods.leftShift = !mods.rightShift;
    }
    key = ToNavKey(event.GetKeyCode());
    return true;
}

// For the four spins a delta of 0 acts like a negative one.
bool TraceControl(PirNavigation& nav, int id, int delta) {
    switch (id) {
        case 1309:
            if (delta <= 0) nav.ShiftUp();
            else nav.ShiftDown();
            return true;
        case 1089:
            // Already at zero: the false answer tells the caller that nothing changed.
            if (nav.yOffset == 0) return false;
            nav.yOffset = 0;
            return true;
        case 1312:
            if (delta <= 0) nav.GainHalve();
            else nav.GainDouble();
            return true;
        case 1083: nav.gain = 1; return true;
        case 1084: nav.gain = 512; return true;
        case 1085:
            if (delta > 0) nav.ZoomOut();
            else nav.ZoomIn();
            return true;
        case 1087: nav.ZoomToGate(); return true;
        case 1088: nav.ZoomAll(); return true;
        case 1086: nav.Scroll(delta <= 0 ? -40 : 40); return true;
        case 1499: nav.CursorToPeak(); return true;
        default: return false;
    }
}

// A press picks dragMode by the area it hits, motion acts on that mode, and the release of either
// button or the loss of the capture ends it. A single press during a drag is ignored.
TracePointer::Action TracePointer::Handle(const wxMouseEvent& event, wxWindow* window, PirNavigation& nav,
                                          const wxRect& plot, const wxRect& bottomBand, const wxRect& leftBand) {
    const wxPoint pt = event.GetPosition();
    const auto type = event.GetEventType();
    const int col = pt.x - plot.GetLeft();
    // The focus sends later keys to this window, and the capture keeps motion coming while the
    // pointer is outside it, which scrolling past the edges relies on. Both helpers do nothing
    // without a window.
    auto capture = [window] {
        if (window) {
            window->SetFocus();
            plat::TakeMouseCapture(*window);
        }
    };
    auto release = [window] {
        if (window) plat::ReleaseMouseCapture(*window);
    };
    // wxWidgets reports the second of two quick presses as a double click, so it has to start a
    // drag as well.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        if (dragMode != 0) return Action::kNone;
        capture();
        if (plot.Contains(pt)) {
            dragMode = 1;
            const int s = nav.SampleAtColumn(col);
            // A negative answer leaves the cursor where it was.
            if (s >= 0) nav.cursor = s;
            return Action::kRedraw;
        }
        if (bottomBand.Contains(pt)) {
            dragMode = 2;
            dragX_ = pt.x;
        } else if (leftBand.Contains(pt)) {
            dragMode = 3;
            dragY_ = pt.y;
        } else {
            // A press outside the three areas starts no drag, so the capture goes back at once;
            // the focus stays.
            release();
        }
        return Action::kNone;
    }
    if (type == wxEVT_RIGHT_DOWN) {
        if (dragMode != 0) return Action::kNone;
        if (plot.Contains(pt)) {
            capture();
            dragMode = 4;
            const int s = nav.SampleAtColumn(col);
            if (s >= 0) nav.marker = s;
            return Action::kRedraw;
        }
        if (bottomBand.Contains(pt)) return Action::kToggleX;
        if (leftBand.Contains(pt)) return Action::kToggleY;
        return Action::kNone;
    }
    if (type == wxEVT_RIGHT_DCLICK) {
        if (!plot.Contains(pt)) return Action::kNone;
        // The first click of the pair has already set the marker. No drag mode is set here, so
        // moving before the release does not place it again.
        nav.marker = -1;
        return Action::kRedraw;
    }
    if (type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP) {
        dragMode = 0;
        release();
        if (type == wxEVT_LEFT_UP) leftOut_ = 0;
        else rightOut_ = 0;
        return Action::kNone;
    }
    if (type != wxEVT_MOTION) return Action::kNone;
    if (dragMode == 1 || dragMode == 4) {
        // One code path serves both drags; out is kept per button from one motion event to the
        // next.
        int& pos = dragMode == 1 ? nav.cursor : nav.marker;
        int& out = dragMode == 1 ? leftOut_ : rightOut_;
        const int left = plot.GetLeft(), right = plot.GetLeft() + plot.GetWidth();
        // The plot covers left up to but not including right. With left 50 and width 400, x 42 is
        // 8 pixels outside, and x 450 is already outside with distance 0.
        if (pt.x >= left && pt.x < right) {
            const int s = nav.SampleAtColumn(col);
            if (s >= 0) pos = s;
        } else if (pt.x < left) {
            if (nav.DragOutside(true, left - pt.x, out)) pos = nav.first;
        } else if (nav.DragOutside(false, pt.x - right, out)) {
            // The last visible sample, but never past the record: first 900, span 200 and count
            // 1000 give 999.
            pos = std::min(nav.first + nav.Span() - 1, nav.Count() - 1);
        }
        return Action::kRedraw;
    }
    if (dragMode == 2) {
        // Moving the anchor along makes each event pass only its own step: from x 120 to 110
        // scrolls by 10.
        nav.Scroll(dragX_ - pt.x);
        dragX_ = pt.x;
        return Action::kRedraw;
    }
    if (dragMode == 3) {
        nav.DragShift(pt.y - dragY_);
        dragY_ = pt.y;
        return Action::kRedraw;
    }
    return Action::kNone;
}

// The handlers keep references to graph, pointer, nav and xInMs, so these must outlive the
// bindings. A handler that does not call Skip ends the processing of its event.
void BindTraceEvents(GraphWindow& graph, TracePointer& pointer, PirNavigation& nav, bool& xInMs, bool leftBandShifts,
                     std::function<NavResult(NavKey, NavModifiers)> key) {
    auto onKey = [&graph, key = std::move(key)](wxKeyEvent& event) {
        NavKey k = NavKey::kOther;
        NavModifiers mods;
        // False here means a key release, which never reaches the callback.
        if (!TraceKeyFromEvent(event, k, mods)) {
            graph.stepper.KeyUp();
            return;
        }
        switch (key(k, mods)) {
            case NavResult::kDefault: event.Skip(); break;
            case NavResult::kRedraw: graph.Redraw(); break;
            case NavResult::kInvalidate: graph.Refresh(true); break;
            default: break;
        }
    };
    graph.Bind(wxEVT_KEY_DOWN, onKey);
    graph.Bind(wxEVT_KEY_UP, onKey);
    auto onMouse = [&graph, &pointer, &nav, &xInMs, leftBandShifts](wxMouseEvent& event) {
        const GraphWindow::PlotLayout& l = graph.LastLayout();
        // An empty rectangle contains no point, so without leftBandShifts the left band starts no
        // drag.
        switch (pointer.Handle(event, &graph, nav, l.plot, l.bottom, leftBandShifts ? l.left : wxRect())) {
            case TracePointer::Action::kRedraw: graph.Redraw(); break;
            case TracePointer::Action::kToggleX:
                xInMs = !xInMs;
                graph.Redraw();
                break;
            default: break;
        }
    };
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                      wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        graph.Bind(type, onMouse);
    // Once the capture is taken away the release may never arrive; a dragMode left set would make
    // later presses be ignored.
    plat::PrepareMouseCapture(graph, [&pointer] { pointer.CaptureLost(); });
    // Empty handlers without Skip swallow context-menu and wheel events before handlers bound
    // earlier see them.
    graph.Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    graph.Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}
