// A pair of arrow buttons in the space of a scroll bar's arrows: the upper (or
// right) one sends wxEVT_SPIN_UP, the lower (or left) one wxEVT_SPIN_DOWN, once
// per click and repeated while the button is held. It needs far less room than
// the toolkit's spin button, whose "-" and "+" stand side by side at the
// height of a text field, and so fits the rows of the analysis windows.
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

class ArrowSpin : public wxControl {
public:
    // style: wxSP_VERTICAL (default) or wxSP_HORIZONTAL, with wxSP_ARROW_KEYS
    // when the arrow keys step it while it has the focus.
    ArrowSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

    bool IsVertical() const { return !HasFlag(wxSP_HORIZONTAL); }
    bool AcceptsFocus() const override { return HasFlag(wxSP_ARROW_KEYS); }
    // Sends the step as a click on that arrow does.
    void Step(bool up);

private:
    wxSize DoGetBestSize() const override;
    // The half of the control under a point: +1 up, -1 down.
    int HalfAt(const wxPoint& p) const;
    void OnPaint(wxPaintEvent&);
    void OnDown(wxMouseEvent& event);
    void OnUp(wxMouseEvent&);
    void OnKey(wxKeyEvent& event);
    void OnRepeat(wxTimerEvent&);

    wxTimer repeat_;
    int pressed_ = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ArrowSpin);
    ArrowSpin() = default;
};
