/*
 * Paints the level history as curves over a level and time grid, or a single level in large
 * characters, and turns keys and mouse into changes of the view model and of the history's cursor
 * and marker. Draw stores the layout it used, and the mouse handlers test positions against that
 * last layout. A button press sets mouseMode_, OnMove acts on it and OnUp clears it: 1 drags the
 * cursor, 2 scrolls time, 4 drags the marker. The handlers change state and call Refresh; the
 * drawing itself happens only in Draw.
 */
#include "meters/ui/spl_view_ui.h"

#include <algorithm>
#include <cmath>

#include <wx/dc.h>

#include "meters/spl_history.h"
#include "platform/mouse_capture.h"
#include "shell/ui/graph_helpers.h"

namespace {

// Index k also picks the overlay pen and the legend name in DrawHistory, so the order here must
// match the `names` array there: 'E' at 1 goes with the Leq entry, 'P' at 4 with LCpk.
constexpr int kCurveKinds[5] = {'F', 'E', 'S', 'I', 'P'};  // overlay pens 1 to 5

}  // namespace

CSplView::CSplView(SplMeterParams& settings) : GraphWindow("SplHistCtrlClass"), model(settings) {
    model.UpdateFromParams();
    model.mode = 0;  // a large-level mode of the settings takes effect with the setup's OK
    large_ = wxFont(wxFontInfo(70).FaceName(wxS("Arial")));
    index_ = wxFont(wxFontInfo(40).FaceName(wxS("Arial")));
    Bind(wxEVT_KEY_DOWN, &CSplView::OnKey, this);
    Bind(wxEVT_MOUSEWHEEL, &CSplView::OnWheelEvent, this);
    Bind(wxEVT_LEFT_DOWN, &CSplView::OnLeft, this);
    Bind(wxEVT_RIGHT_DOWN, &CSplView::OnRight, this);
    Bind(wxEVT_RIGHT_DCLICK, &CSplView::OnRightDouble, this);
    Bind(wxEVT_MOTION, &CSplView::OnMove, this);
    Bind(wxEVT_LEFT_UP, &CSplView::OnUp, this);
    Bind(wxEVT_RIGHT_UP, &CSplView::OnUp, this);
    // The callback drops the drag in progress, so later motion no longer moves the cursor or
    // marker.
    plat::PrepareMouseCapture(*this, [this] { mouseMode_ = 0; });
}

// The colour scheme is applied again only when the thick-line flag has changed and the window
// exists. Asking IsBlackWhite first keeps the scheme now in use.
void CSplView::UpdateFromParams() {
    const bool thick = model.thickLines;
    model.UpdateFromParams();
    if (thick != model.thickLines && GetHandle()) {
        if (IsBlackWhite()) SetBlackWhite();
        else SetColor();
    }
}

// Splits the area into the plot and four bands around it, measured in the character width and
// height from FontsFor. The bands serve as mouse targets as well as margins.
GraphWindow::PlotLayout CSplView::LayoutFor(wxDC& dc, const wxRect& area) const {
    PlotLayout l = FontsFor(dc, area, "0123456");
    const int w = l.w, h = l.h;
    const bool marker = model.history && model.history->HasMarker();
    // The marker's read-out needs a line of its own. With h = 16 the band is 36 pixels high
    // without a marker and 52 with one.
    const int bottomBand = 2 * h + h / 4 + (marker ? h : 0);
    // wxRect's right and bottom are the last pixels inside, so one is added to get the outer
    // edges.
    const int areaRight = area.GetRight() + 1, areaBottom = area.GetBottom() + 1;
    const int left = area.x + w, right = areaRight - w;
    const int top = area.y + 2 * h, bottom = areaBottom - bottomBand;
    // The clamps keep a window smaller than its margins from giving negative sizes.
    l.plot = wxRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    l.left = wxRect(area.x, area.y, std::max(0, left - area.x), area.height);
    l.bottom = wxRect(left, bottom, std::max(0, areaRight - left), std::max(0, areaBottom - bottom));
    l.right = wxRect(right, area.y, std::max(0, areaRight - right), std::max(0, bottom - area.y));
    l.top = wxRect(left, area.y, std::max(0, right - left), std::max(0, top - area.y));
    return l;
}

void CSplView::Draw(wxDC& dc, const wxRect& area) {
    // Stored before the mode is tested, so the mouse handlers have a current layout in the
    // large-level modes too.
    layout_ = LayoutFor(dc, area);
    if (model.mode != 0) {
        DrawLargeLevel(dc, area);
        return;
    }
    FillLayout(dc, layout_);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DrawHistory(dc);
    dc.SetFont(layout_.medium);
    dc.SetTextForeground(WindowColor(2));
    DrawNameStamp(dc, layout_);
    // Selecting the null objects lets go of the pen, brush and font used here before the DC goes
    // back to the caller.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

// Grid and labels come first, then the curves, the cursor and marker, and last the frame, so that
// it lies over the curve ends. Without a history the grid, frame and legend are still drawn.
void CSplView::DrawHistory(wxDC& dc) {
    const PlotLayout& l = layout_;
    const int h = l.h;
    const CSplHistory* hist = model.history;
    dc.SetFont(l.small);
    dc.SetTextForeground(WindowColor(2));
    mapper_.SetDeviceRect(&dc, l.plot);
    // World x is time in seconds, y is level in dB. Top 100 with range 60 puts 40 dB at the bottom
    // edge.
    mapper_.SetWorldRect(model.start, model.top - model.range, model.start + model.span, model.top);

    // Level grid and labels.
    const int divisions = model.Divisions();
    const float perDivision = model.DbPerDivision();
    dc.SetPen(Pens().Pen(GraphPenSet::kGrid));
    // Both ends are included, so there is one line more than there are divisions. From 40 dB at 10
    // dB per division, i = 6 gives 100.0.
    for (int i = 0; i <= divisions; ++i) {
        const float v = model.top - model.range + float(i) * perDivision;
        const int y = mapper_.WorldToPixelY(v);
        dc.DrawLine(l.plot.x, y, l.plot.GetRight() + 1, y);
        const wxString label = wxString::Format(wxS("%.1f"), double(v));
        const wxSize e = dc.GetTextExtent(label);
        dc.DrawText(label, l.plot.x - 2 - e.x, y - e.y / 2);
    }
    // Time grid and labels.
    for (double t : model.Ticks()) {
        const int x = mapper_.WorldToPixelX(t);
        dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        int hh = 0, mm = 0, ss = 0, cs = 0;
        SecondsToHmsHundredths(t, hh, mm, ss, cs);
        // Tick times count from the start of the record; clock time needs the history's start
        // time, so without a history the labels stay relative.
        if (model.localTime && hist) AddLocalTimeToHms(hist->startTime, hh, mm, ss);
        const wxString label = wxString::Format(wxS("%02d:%02d:%02d"), hh, mm, ss);
        dc.DrawText(label, x - dc.GetTextExtent(label).x / 2, l.plot.GetBottom() + 1 + h / 4);
    }
    const wxString timeTitle = model.localTime ? wxS("Local Time") : wxS("Rel. Time");
    // One line below the time labels. The marker read-out goes another h lower, in the space
    // LayoutFor adds for it.
    const int textLine = l.plot.GetBottom() + 1 + h + h / 8;
    dc.DrawText(timeTitle, l.plot.GetRight() - dc.GetTextExtent(timeTitle).x / 2, textLine);
    dc.DrawText(wxS("dB"), l.plot.x + 2, l.plot.y - h);
    dc.SetFont(l.medium);
    const wxString title = wxS("SPL / Leq record");
    const wxSize te = dc.GetTextExtent(title);
    dc.DrawText(title, l.plot.x + (l.plot.width - te.x) / 2, l.plot.y - te.y - te.y / 4);
    dc.SetFont(l.small);

    const bool hasData = hist && !hist->IsEmpty();
    if (hasData) {
        // Clipping cuts curves and overload marks at the plot's edges. It must be reset before the
        // read-outs, which are drawn below the plot.
        mapper_.SetClip();
        for (int k = 0; k < 5; ++k) {
            const auto points = model.CurvePoints(kCurveKinds[k], l.plot.width);
            // The MoveTo below reads points[0], so a curve without points has to be skipped.
            if (points.empty()) continue;
            dc.SetPen(Pens().Overlay(k));
            mapper_.MoveTo(points[0].first, points[0].second);
            for (std::size_t i = 1; i < points.size(); ++i) mapper_.LineTo(points[i].first, points[i].second);
        }
        dc.SetPen(Pens().Pen(GraphPenSet::kMarker));
        // A quarter division below the top edge: with top 100 and 10 dB per division, at 97.5 dB.
        const float markY = model.top - model.DbPerDivision() / 4;
        for (const auto& run : model.OverloadMarks(l.plot.width)) {
            mapper_.MoveTo(run.first, markY);
            mapper_.LineTo(run.second, markY);
            // A run that starts and ends at the same time gives a line of no length, which may
            // paint nothing, so a point is set as well.
            if (run.first == run.second) {
                const int x = mapper_.WorldToPixelX(run.first), y = mapper_.WorldToPixelY(markY);
                dc.DrawPoint(x, y);
            }
        }
        mapper_.ResetClip();
        // The cursor and marker lines are drawn without clipping, so this test keeps them inside
        // the plot. Their read-outs are drawn even when the line is out of view.
        const auto inWindow = [this](double t) { return t >= model.start && t <= model.start + model.span; };
        const double tc = hist->CursorTime();
        if (inWindow(tc)) {
            dc.SetPen(Pens().Pen(GraphPenSet::kCursor));
            const int x = mapper_.WorldToPixelX(tc);
            dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
        }
        dc.DrawText(wxString::FromUTF8(model.CursorReadout()), l.area.x + 10, textLine);
        if (hist->HasMarker()) {
            const double tm = hist->MarkerTime();
            if (inWindow(tm)) {
                dc.SetPen(Pens().Pen(GraphPenSet::kMarker));
                const int x = mapper_.WorldToPixelX(tm);
                dc.DrawLine(x, l.plot.y, x, l.plot.GetBottom() + 1);
            }
            dc.DrawText(wxString::FromUTF8(model.MarkerReadout()), l.area.x + 10, textLine + h);
        }
    }
    // Frame and legend (all five entries).
    dc.SetPen(Pens().Pen(GraphPenSet::kTick));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(l.plot);
    const int level = hist ? hist->levelLetter : 'A', leqL = hist ? hist->leqLetter : 'A';
    const wxString names[5] = {wxString::Format(wxS("L%cF"), level), wxString::Format(wxS("L%ceq"), leqL),
                               wxString::Format(wxS("L%cS"), level), wxString::Format(wxS("L%cI"), level), wxS("LCpk")};
    for (int k = 0; k < 5; ++k) {
        // The legend is stacked upwards from the plot's bottom edge: k = 0 is the lowest entry, k
        // = 4 the highest.
        const int y = l.plot.GetBottom() + 1 - h - k * h;
        const wxColour c = ColorRefToWx(Colors().OverlayColor(k));
        dc.SetPen(wxPen(c));
        dc.SetBrush(wxBrush(c));
        dc.DrawRectangle(l.plot.GetRight() + 4, y + h / 2 - 2, 5, 5);
        dc.DrawText(names[k], l.plot.GetRight() + 1 + 12, y);
    }
    dc.SetBrush(wxNullBrush);
}

// Sets the "L", its index, the value and the unit on one line in two font sizes. DrawText takes
// the top left corner, so each text is placed at the baseline less its height without the descent.
void CSplView::DrawLargeLevel(wxDC& dc, const wxRect& area) {
    dc.SetPen(wxPen(GraphBackground()));
    dc.SetBrush(wxBrush(GraphBackground()));
    dc.DrawRectangle(area);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ColorRefToWx(Colors().marker));
    dc.SetFont(large_);
    int lw = 0, lh = 0, ld = 0;
    dc.GetTextExtent(wxS("L"), &lw, &lh, &ld);
    const int baseline = area.y + area.height / 2 + lh / 2;
    dc.DrawText(wxS("L"), area.x + 10, baseline - (lh - ld));
    dc.SetFont(index_);
    const wxString index = wxString::FromUTF8(model.LargeLevelIndex());
    int iw = 0, ih = 0, id = 0;
    dc.GetTextExtent(index, &iw, &ih, &id);
    dc.DrawText(index, area.x + 10 + lw, baseline - (ih - id));
    int dw = 0, dh = 0, dd = 0;
    dc.GetTextExtent(wxS(" dB"), &dw, &dh, &dd);
    // The unit is placed from the right edge and the value ends where it begins, so longer numbers
    // grow to the left.
    const int dbX = area.GetRight() + 1 - 5 - dw;
    dc.DrawText(wxS(" dB"), dbX, baseline - 8 - (dh - dd));
    dc.SetFont(large_);
    const wxString value = wxString::Format(wxS("%.1f"), double(model.LargeLevelValue()));
    int vw = 0, vh = 0, vd = 0;
    dc.GetTextExtent(value, &vw, &vh, &vd);
    dc.DrawText(value, dbX - vw, baseline - (vh - vd));
    dc.SetFont(wxNullFont);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

// Turns a pixel column into a time, linearly over the plot's width. With start 20, span 100 and a
// plot at x = 50 that is 500 wide, x = 300 gives 70. A plot without width returns the start
// instead of dividing by zero.
double CSplView::TimeAt(int x) const {
    const wxRect& p = layout_.plot;
    if (p.width <= 0) return model.start;
    return model.start + double(x - p.x) * model.span / double(p.width);
}

// Ctrl turns the up and down keys from top to range, and left and right from scrolling to the
// cursor; Shift with left or right moves the marker. Ctrl wins when both are held.
void CSplView::OnKey(wxKeyEvent& e) {
    const bool ctrl = e.ControlDown(), shift = e.ShiftDown();
    switch (e.GetKeyCode()) {
        case WXK_UP: ctrl ? model.StepRange(-1) : model.StepTop(-1); break;
        case WXK_DOWN: ctrl ? model.StepRange(1) : model.StepTop(1); break;
        case WXK_LEFT:
            if (ctrl) model.MoveCursor(1);
            else if (shift) model.MoveMarker(1);
            else model.ScrollTime(1);
            break;
        case WXK_RIGHT:
            if (ctrl) model.MoveCursor(-1);
            else if (shift) model.MoveMarker(-1);
            else model.ScrollTime(-1);
            break;
        case WXK_PAGEUP: model.StepTimeZoom(-1); break;
        case WXK_PAGEDOWN: model.StepTimeZoom(1); break;
        case WXK_HOME: model.Home(); break;
        case WXK_END: model.End(); break;
        // Other keys are passed on, and the return leaves out the repaint.
        default: e.Skip(); return;
    }
    Refresh(false);
}

void CSplView::OnWheelEvent(wxMouseEvent& e) {
    // Only the direction counts, not the amount turned: one step for each event.
    model.StepTop(e.GetWheelRotation() > 0 ? 1 : -1);
    Refresh(false);
}

// Ignored while logging. The capture is taken before the position is tested, so a press outside
// the bands holds it too until OnUp releases it.
void CSplView::OnLeft(wxMouseEvent& e) {
    if (logging || !model.history) return;
    SetFocus();
    plat::TakeMouseCapture(*this);
    const wxPoint p = e.GetPosition();
    if (layout_.plot.Contains(p)) {
        mouseMode_ = 1;
        model.history->SetCursorTime(TimeAt(p.x));
        Refresh(false);
    } else if (layout_.bottom.Contains(p)) {
        mouseMode_ = 2;
        lastX_ = p.x;
    } else if (layout_.left.Contains(p)) {
        mouseMode_ = 3;
    }
}

// A press during another drag is ignored. Unlike OnLeft this doesn't test `logging`, so the marker
// can be set during a run.
void CSplView::OnRight(wxMouseEvent& e) {
    const wxPoint p = e.GetPosition();
    if (mouseMode_ != 0 || !model.history) return;
    if (layout_.plot.Contains(p)) {
        SetFocus();
        plat::TakeMouseCapture(*this);
        mouseMode_ = 4;
        model.history->SetMarkerTime(TimeAt(p.x));
        Refresh(false);
    } else if (layout_.bottom.Contains(p)) {
        model.localTime = !model.localTime;
        // Written to the settings at once, to keep them in step with the model. This click starts
        // no drag and takes no capture.
        model.settings.showLocalTime = model.localTime ? 1 : 0;
        Refresh(false);
    }
}

// The first press of the double click has already set a marker through OnRight; this removes it
// again.
void CSplView::OnRightDouble(wxMouseEvent& e) {
    if (model.history && layout_.plot.Contains(e.GetPosition())) {
        model.history->marker = CSplHistory::kNoMarker;
        Refresh(false);
    }
}

void CSplView::OnMove(wxMouseEvent& e) {
    const wxPoint p = e.GetPosition();
    if (!model.history) return;
    // Positions outside the plot are ignored, so a drag that leaves it keeps the last time set
    // inside.
    if (mouseMode_ == 1 && layout_.plot.Contains(p)) {
        model.history->SetCursorTime(TimeAt(p.x));
        Refresh(false);
    } else if (mouseMode_ == 4 && layout_.plot.Contains(p)) {
        model.history->SetMarkerTime(TimeAt(p.x));
        Refresh(false);
    } else if (mouseMode_ == 2 && layout_.bottom.Contains(p) && std::abs(p.x - lastX_) > 5) {
        model.ScrollTime(p.x > lastX_ ? 1 : -1);  // dragging right shows earlier times
        lastX_ = p.x;
        Refresh(false);
    }
}

// Serves both buttons, so releasing either one ends the drag.
void CSplView::OnUp(wxMouseEvent& e) {
    mouseMode_ = 0;
    plat::ReleaseMouseCapture(*this);
    e.Skip();
}
