/*
 * Draws a stretch of samples as a trace and applies key, control and mouse input to the navigation
 * state that decides what is shown. PirNavigation is the shared state: the drawing reads its
 * position, zoom, gain, cursor and marker, and the input code changes them. Nothing here repaints
 * by itself; the return values tell the caller what happened. TraceKeyFromEvent must see key
 * releases as well as presses, since it tracks the two Shift keys between events.
 */
#include "shell/sample_trace.h"

#include <algorithm>

#include <wx/window.h>

namespace {

// Raw key codes of the two Shift keys (X keysyms).
constexpr unsigned kRawShiftLeft = 0xFFE1, kRawShiftRight = 0xFFE2;
// Kept between events because ShiftDown tells that a Shift key is held, but not which one.
bool gLeftShiftHeld = false, gRightShiftHeld = false;  // GUI thread only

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

void DrawSampleTrace(wxDC& dc, CPlotMapper& mapper, const wxRect& plot, const PirNavigation& nav, const float* data,
                     int count, const wxPen& pen, const wxPen* outsideGate, const wxColour& markColour,
                     bool withOffset) {
    const int width = plot.GetWidth(), height = plot.GetHeight();
    // nav.first indexes data directly, so it must not be negative; here only its upper end is
    // checked.
    if (!data || count <= 0 || width <= 0 || nav.first >= count) return;
    mapper.SetDeviceRect(&dc, plot);
    mapper.SetPixelOrigin(0, height / 2);
    const float f = nav.ScaleFactor();
    // At least 1 each, so that both the column w and the sample p advance on every pass.
    const int pps = std::max(nav.pixelsPerSample, 1), spp = std::max(nav.samplesPerPixel, 1);
    auto row = [&](int i) { return nav.RowOf(data[i], f, withOffset); };
    dc.SetPen(pen);
    const bool gate = outsideGate && nav.HasMarker();
    // The gate lies between cursor and marker, whichever of them comes first.
    const int lo = std::min(nav.cursor, nav.marker), hi = std::max(nav.cursor, nav.marker);
    int p = nav.first;
    mapper.MoveToPixel(0, row(p));
    for (int w = pps; w < width; w += pps) {
        if (gate) {
            const int s = nav.SampleOfDrawnColumn(w);
            // A column exactly on a gate end keeps the present pen. With a gate from 100 to 200,
            // sample 99 selects the outside pen, 100 leaves it, 101 selects the normal pen, and
            // 201 the outside pen again.
            if (s < lo || s > hi) dc.SetPen(*outsideGate);
            else if (s > lo && s < hi) dc.SetPen(pen);
        }
        if (spp > 2) {
            // Several samples share a column, so a vertical line from their minimum to their
            // maximum keeps short peaks visible. The trace then goes on from the last sample: with
            // 10 per pixel, samples 0 to 9 fill column 0 and sample 10 starts column 1.
            const int end = std::min(p + spp, count);
            float mn = data[p], mx = data[p];
            for (int i = p + 1; i < end; ++i) {
                if (data[i] < mn) mn = data[i];
                if (data[i] > mx) mx = data[i];
            }
            const int ymin = nav.RowOf(mn, f, withOffset), ymax = nav.RowOf(mx, f, withOffset);
            if (ymin != ymax) {
                mapper.MoveToPixel(w - 1, ymin);
                mapper.LineToPixel(w - 1, ymax);
            }
            mapper.LineToPixel(w - 1, row(end - 1));
        } else if (spp == 2 && p + 1 < count) {
            // For two samples the line between them already covers both extremes, so no search is
            // needed.
            mapper.LineToPixel(w - 1, row(p + 1));
        }
        p += spp;
        if (p >= count) break;
        const int y = row(p);
        mapper.LineToPixel(w, y);
        if (pps == 8) {
            // Each sample gets a 3 by 3 mark whose centre is left to the trace. The first sample
            // has none, as the loop starts one step to the right. The move afterwards sets the
            // start of the next line back on the sample.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy) mapper.SetPixelAt(w + dx, y + dy, markColour);
            mapper.MoveToPixel(w, y);
        }
    }
}

bool TraceKeyFromEvent(const wxKeyEvent& event, NavKey& key, NavModifiers& mods) {
    const unsigned raw = event.GetRawKeyCode();
    const bool down = event.GetEventType() == wxEVT_KEY_DOWN;
    // Recorded before the early return, so a release clears its flag although the function then
    // reports no key and leaves key and mods untouched.
    if (raw == kRawShiftLeft) gLeftShiftHeld = down;
    if (raw == kRawShiftRight) gRightShiftHeld = down;
    if (!down) return false;
    mods = {};
    mods.ctrl = event.ControlDown();
    if (event.ShiftDown()) {
        // Right counts only when it alone is known to be held; both keys, or a Shift press that
        // was never recorded here, count as left.
        mods.rightShift = gRightShiftHeld && !gLeftShiftHeld;
        mods.leftShift = !mods.rightShift;
    }
    key = ToNavKey(event.GetKeyCode());
    return true;
}

// Only the sign of delta matters, and zero goes with the negative side. False means an unknown id
// or an offset that was already zero.
bool TraceControl(PirNavigation& nav, int id, int delta) {
    switch (id) {
        case 1309:
            if (delta <= 0) nav.ShiftUp();
            else nav.ShiftDown();
            return true;
        case 1089:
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

// dragMode holds the one drag under way: 0 none, 1 cursor, 2 horizontal scroll, 3 vertical shift,
// 4 marker. While it is not 0, further presses are ignored, so two drags cannot mix.
TracePointer::Action TracePointer::Handle(const wxMouseEvent& event, wxWindow* window, PirNavigation& nav,
                                          const wxRect& plot, const wxRect& bottomBand, const wxRect& leftBand) {
    const wxPoint pt = event.GetPosition();
    const auto type = event.GetEventType();
    const int col = pt.x - plot.GetLeft();
    auto capture = [window] {
        if (window) {
            window->SetFocus();
            if (!window->HasCapture()) window->CaptureMouse();
        }
    };
    auto release = [window] {
        if (window && window->HasCapture()) window->ReleaseMouse();
    };
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        if (dragMode != 0) return Action::kNone;
        // Captured before the hit test, so a press outside all three areas has to give the mouse
        // back below.
        capture();
        if (plot.Contains(pt)) {
            dragMode = 1;
            const int s = nav.SampleAtColumn(col);
            // A negative result means no sample at that column, and the cursor stays where it was.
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
        // The first click of the pair has already set the marker, and the second removes it. No
        // drag starts here, so moving the mouse does not bring it back.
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
        int& pos = dragMode == 1 ? nav.cursor : nav.marker;
        int& out = dragMode == 1 ? leftOut_ : rightOut_;
        const int left = plot.GetLeft(), right = plot.GetLeft() + plot.GetWidth();
        if (pt.x >= left && pt.x < right) {
            const int s = nav.SampleAtColumn(col);
            if (s >= 0) pos = s;
        } else if (pt.x < left) {
            if (nav.DragOutside(true, left - pt.x, out)) pos = nav.first;
        } else if (nav.DragOutside(false, pt.x - right, out)) {
            // The view can reach past the data: first 900, span 200 and 1000 samples give
            // min(1099, 999) = 999.
            pos = std::min(nav.first + nav.Span() - 1, nav.Count() - 1);
        }
        return Action::kRedraw;
    }
    if (dragMode == 2) {
        // Moving from x = 100 to 105 scrolls by -5. Storing the new position makes each motion
        // event pass only its own distance.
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
