/*
 * Converts two linear channel levels to dB, tracks their peaks and paints them as two bars with a
 * scale between them. PeakMeterState holds the levels and peaks, and the free functions turn them
 * into pixel positions without needing a window. CPeakMeter forwards new levels to the state and
 * asks for a repaint; Draw then computes the layout afresh from the state and the client size.
 * SetRange discards the current levels and peaks, so it belongs before the SetLevels calls of a
 * run.
 */
#include "shell/ui/peak_meter.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>

PeakMeterScale PeakMeterMakeScale(double requestedRange) {
    PeakMeterScale s;
    // The sign of the request is ignored: -60 gives a range of 60 with step 5.
    s.range = std::clamp(std::fabs(requestedRange), 10.0, 200.0);
    // Only NaN gets here, because clamp passes it through; an infinite request has already become
    // 200.
    if (!std::isfinite(s.range)) s.range = 200.0;
    s.step = s.range <= 20.0 ? 2.0 : s.range <= 40.0 ? 3.0 : s.range <= 60.0 ? 5.0 : 10.0;
    return s;
}

// An amplitude of 0.5 gives about -6 dB. The lower limit keeps log10 away from zero, and values
// above full scale read 0 dB.
double PeakMeterLevelDb(float linear) {
    double v = std::fabs(static_cast<double>(linear));
    if (!(v >= 0.00001)) v = 0.00001;  // also NaN
    if (v > 1.0) v = 1.0;
    return 20.0 * std::log10(v);
}

PeakMeterZone PeakMeterZoneOf(double db) {
    // The limits belong to the higher zone: exactly -3 dB is yellow and exactly -0.5 dB is red.
    if (db < -3.0) return PeakMeterZone::Green;
    if (db < -0.5) return PeakMeterZone::Yellow;
    return PeakMeterZone::Red;
}

int PeakMeterX(double db, double range, int width) {
    // Linear in dB: with range 90 and width 180, -45 dB lands at 90 and 0 dB at 180. Levels below
    // -range are raised to it and give 0. There is no upper limit, so db should not exceed 0, and
    // range must not be 0.
    const double x = width * (std::max(db, -range) + range) / range;
    const int xi = static_cast<int>(x);
    return xi < 0 ? 0 : xi;
}

std::vector<PeakMeterTick> PeakMeterTicks(const PeakMeterScale& scale, int width) {
    std::vector<PeakMeterTick> ticks;
    bool above = true;
    for (int i = 1;; ++i) {
        const double v = -scale.step * i;
        // Range 90 with step 10 gives ticks from -10 to -80. The loop ends only if the step is
        // positive, which PeakMeterMakeScale ensures.
        if (!(v > -scale.range)) break;
        // The cast truncates toward zero, so the 0.1 keeps a value just short of a whole number,
        // such as -9.99, from becoming -9.
        const int db = static_cast<int>(v - 0.1);
        ticks.push_back({db, PeakMeterX(v, scale.range, width), above, std::to_string(db)});
        above = !above;
    }
    return ticks;
}

void PeakMeterState::SetRange(double decay, double range, bool blank) {
    scale_ = PeakMeterMakeScale(range);
    leftDb_ = rightDb_ = -100.0;
    leftPeak_ = rightPeak_ = kNoPeakDb;
    decay_ = decay;
    hold_ = decay == 0.0;
    blank_ = blank;
}

// The peaks fall first and are raised to the new level afterwards, so a peak is never below its
// level. A peak at -6 with decay 2 drops to -8 at a level of -20, but only to -7 at a level of -7.
void PeakMeterState::SetLevels(float left, float right) {
    leftDb_ = PeakMeterLevelDb(left);
    rightDb_ = PeakMeterLevelDb(right);
    if (!hold_) {
        leftPeak_ = std::max(leftPeak_ - std::fabs(decay_), kNoPeakDb);
        rightPeak_ = std::max(rightPeak_ - std::fabs(decay_), kNoPeakDb);
    }
    leftPeak_ = std::max(leftPeak_, leftDb_);
    rightPeak_ = std::max(rightPeak_, rightDb_);
}

void PeakMeterState::ResetPeaks() { leftPeak_ = rightPeak_ = kNoPeakDb; }

PeakMeterLayout PeakMeterLayOut(const PeakMeterState& s, int l, int t, int r, int b) {
    PeakMeterLayout o;
    // With an odd height the lower half gets the extra pixel.
    const int h = (b - t) / 2;
    const int w = r - l - 1;
    const double range = s.Scale().range;
    o.middle = t + h;
    const int xl = PeakMeterX(s.LeftDb(), range, w), xr = PeakMeterX(s.RightDb(), range, w);
    o.leftBar = {l, t + 1, l + xl, t + h - 1};
    o.rightBar = {l, t + h, l + xr, b - 1};
    o.leftZone = PeakMeterZoneOf(s.LeftDb());
    o.rightZone = PeakMeterZoneOf(s.RightDb());
    const int pl = PeakMeterX(s.LeftPeakDb(), range, w), pr = PeakMeterX(s.RightPeakDb(), range, w);
    // A peak at or below the bottom of the scale maps to 0 and gets no mark. This hides a reset
    // peak of -120 dB for ranges up to 120.
    o.leftPeakShown = pl > 0;
    o.rightPeakShown = pr > 0;
    // The mark is two pixels wide and ends where a bar of that level would end.
    o.leftPeak = {l + pl - 2, t + 1, l + pl, t + h - 1};
    o.rightPeak = {l + pr - 2, t + h, l + pr, b - 1};
    return o;
}

namespace {

const wxColour kBackground(192, 192, 192), kPeakHold(255, 0, 0), kGreen(0, 255, 128), kYellow(255, 255, 0),
    kRed(255, 0, 0), kText(0, 0, 0);

const wxColour& ZoneColour(PeakMeterZone z) {
    return z == PeakMeterZone::Green ? kGreen : z == PeakMeterZone::Yellow ? kYellow : kRed;
}

// Treats right and bottom as exclusive and skips empty rectangles, such as the bar of a level at
// the bottom of the scale. It relies on the caller's transparent pen, or an outline would be
// drawn.
void Fill(wxDC& dc, const PeakMeterRect& r, const wxColour& c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc.SetBrush(wxBrush(c));
    dc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

CPeakMeter::CPeakMeter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
    // wxAutoBufferedPaintDC in OnPaint also requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint fills everything: no erase, no flicker
    font_ = wxFont(wxFontInfo(6).FaceName(wxS("Arial")));
    Bind(wxEVT_PAINT, &CPeakMeter::OnPaint, this);
}

void CPeakMeter::SetRange(double decay, double range, int blank) {
    font_ = wxFont(wxFontInfo(6).FaceName(wxS("Arial")));
    state_.SetRange(decay, range, blank != 0);
    Refresh();
}

void CPeakMeter::SetLevels(float left, float right) {
    state_.SetLevels(left, right);
    Refresh();
}

void CPeakMeter::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}

// Paints in layers: background, bars, peak marks, then line and text, so the scale stays readable
// over the bars. A blank meter stops after the background.
void CPeakMeter::Draw(wxDC& dc, const wxSize& size) const {
    const int l = 0, t = 0, r = size.x, b = size.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    Fill(dc, {l, t, r, b}, kBackground);
    if (state_.Blank()) return;

    const PeakMeterLayout lay = PeakMeterLayOut(state_, l, t, r, b);
    Fill(dc, lay.leftBar, ZoneColour(lay.leftZone));
    Fill(dc, lay.rightBar, ZoneColour(lay.rightZone));
    if (lay.leftPeakShown) Fill(dc, lay.leftPeak, kPeakHold);
    if (lay.rightPeakShown) Fill(dc, lay.rightPeak, kPeakHold);

    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.SetFont(font_);
    dc.SetTextForeground(kText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int mid = lay.middle;
    dc.DrawLine(l, mid, r, mid);
    wxCoord w = 0, h = 0;
    // From here h is the text height, not half the meter; it places the labels and sets how far
    // the ticks reach.
    dc.GetTextExtent(wxS("dB"), &w, &h);
    dc.DrawText(wxS("dB"), r - w - 2, mid - h - 1);
    dc.DrawText(wxS("dB"), r - w - 2, mid + 2);
    dc.DrawText(wxS("L"), l + 1, mid - h - 1);
    dc.DrawText(wxS("R"), l + 1, mid + 2);
    // Labels are centred with half the width of "dB".
    for (const PeakMeterTick& tick : PeakMeterTicks(state_.Scale(), r - l - 1)) {
        const int x = l + tick.x;
        if (tick.labelAbove) {
            dc.DrawText(wxString::FromUTF8(tick.label), x - w / 2, mid - h - 1);
            dc.DrawLine(x, mid + 3, x, mid + h);
        } else {
            dc.DrawLine(x, mid - 3, x, mid - h);
            dc.DrawText(wxString::FromUTF8(tick.label), x - w / 2, mid + 2);
        }
    }
}
