#pragma once

#include <wx/dcclient.h>
#include <wx/window.h>

// A view's drawing window: paints through the view and never erases its
// background. The view calls Detach() before it destroys the window, so a
// paint that is still queued draws nothing.
template <class View>
class ViewCanvas : public wxWindow {
public:
    ViewCanvas(wxWindow* parent, View* view, const char* name)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          view_(view) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetName(wxString::FromUTF8(name));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (view_) view_->OnDraw(&dc);
        });
    }
    void Detach() { view_ = nullptr; }

private:
    View* view_;
};
