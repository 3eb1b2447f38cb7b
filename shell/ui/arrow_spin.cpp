/*
 * Draws two arrow buttons and turns mouse, timer and key input into spin events, which all leave
 * through Step. pressed_ holds the half being held (+1, -1, or 0 for none) and links the handlers:
 * a press sets it, painting shows it sunken, and the timer repeats only while it is set. The timer
 * is one-shot and is started again after each step, so a slow handler delays the next repeat
 * instead of letting ticks pile up.
 */
#include "shell/ui/arrow_spin.h"
#include "platform/mouse_capture.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>

wxIMPLEMENT_DYNAMIC_CLASS(ArrowSpin, wxControl);

namespace {
constexpr int kFirstRepeatMs = 400, kRepeatMs = 80;
}  // namespace

ArrowSpin::ArrowSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, (style & (wxSP_HORIZONTAL | wxSP_VERTICAL | wxSP_ARROW_KEYS)) | wxBORDER_NONE),
      repeat_(this) {
    // wxAutoBufferedPaintDC requires this background style; OnPaint therefore clears the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &ArrowSpin::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ArrowSpin::OnDown, this);
    // The second press of a quick pair arrives as a double click, not as a button down; without
    // this binding it would make no step.
    Bind(wxEVT_LEFT_DCLICK, &ArrowSpin::OnDown, this);
    Bind(wxEVT_LEFT_UP, &ArrowSpin::OnUp, this);
    // If the capture is taken away, no button-up follows, so the callback ends the repeat and
    // raises the button in place of OnUp.
    plat::PrepareMouseCapture(*this, [this] {
        repeat_.Stop();
        pressed_ = 0;
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, &ArrowSpin::OnKey, this);
    Bind(wxEVT_TIMER, &ArrowSpin::OnRepeat, this);
}

// With a character height of 18, side is 18 * 2 / 3 + 2 = 14, giving 20 x 28 vertically and 40 x
// 18 horizontally.
wxSize ArrowSpin::DoGetBestSize() const {
    // Each arrow a square of a little more than half a text line.
    const int side = std::max(11, GetCharHeight() * 2 / 3 + 2);
    return IsVertical() ? wxSize(side + 6, 2 * side) : wxSize(2 * (side + 6), side + 4);
}

// The split must match the rectangles in OnPaint: at height 21 rows 0 to 9 are up and 10 to 20 are
// down.
int ArrowSpin::HalfAt(const wxPoint& p) const {
    const wxSize s = GetClientSize();
    if (IsVertical()) return p.y < s.y / 2 ? 1 : -1;
    return p.x >= s.x / 2 ? 1 : -1;
}

void ArrowSpin::Step(bool up) {
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void ArrowSpin::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize s = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const bool vertical = IsVertical();
    const wxRect halves[2] = {vertical ? wxRect(0, 0, s.x, s.y / 2) : wxRect(s.x / 2, 0, s.x - s.x / 2, s.y),
                              vertical ? wxRect(0, s.y / 2, s.x, s.y - s.y / 2) : wxRect(0, 0, s.x / 2, s.y)};
    const wxColour arrow = IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    for (int k = 0; k < 2; ++k) {
        const wxRect& r = halves[k];
        const int half = k == 0 ? 1 : -1;
        wxRendererNative::Get().DrawPushButton(this, dc, r, pressed_ == half ? wxCONTROL_PRESSED : 0);
        const int a = std::max(2, std::min(r.width, r.height) / 4);
        const wxPoint c = r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
        wxPoint tri[3];
        if (vertical) {
            // d points the tip: for the upper arrow with a = 4 the base lies at y +2 and the tip
            // at y -2 from the centre.
            const int d = half > 0 ? -1 : 1;
            tri[0] = c + wxPoint(-a, -d * a / 2);
            tri[1] = c + wxPoint(a, -d * a / 2);
            tri[2] = c + wxPoint(0, d * a / 2);
        } else {
            const int d = half > 0 ? 1 : -1;
            tri[0] = c + wxPoint(-d * a / 2, -a);
            tri[1] = c + wxPoint(-d * a / 2, a);
            tri[2] = c + wxPoint(d * a / 2, 0);
        }
        dc.SetPen(wxPen(arrow));
        dc.SetBrush(wxBrush(arrow));
        dc.DrawPolygon(3, tri);
    }
}

void ArrowSpin::OnDown(wxMouseEvent& event) {
    if (!IsEnabled()) return;
    if (AcceptsFocus()) SetFocus();
    pressed_ = HalfAt(event.GetPosition());
    plat::TakeMouseCapture(*this);
    Refresh();
    Step(pressed_ > 0);
    repeat_.StartOnce(kFirstRepeatMs);
}

void ArrowSpin::OnUp(wxMouseEvent&) {
    repeat_.Stop();
    plat::ReleaseMouseCapture(*this);
    pressed_ = 0;
    Refresh();
}

void ArrowSpin::OnRepeat(wxTimerEvent&) {
    // A handler called by Step in OnDown may have ended the press before the timer was started;
    // this check then stops the repeat.
    if (pressed_ == 0) return;
    Step(pressed_ > 0);
    repeat_.StartOnce(kRepeatMs);
}

void ArrowSpin::OnKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (HasFlag(wxSP_ARROW_KEYS) && (key == WXK_UP || key == WXK_DOWN || key == WXK_LEFT || key == WXK_RIGHT)) {
        Step(key == WXK_UP || key == WXK_RIGHT);
        return;
    }
    event.Skip();
}
