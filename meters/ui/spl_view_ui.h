// The integrating level meter's graph: the level history against time with a
// cursor and a marker, or one current level in large figures. Draws
// SplViewModel and maps keys and mouse onto it.
#pragma once

#include <wx/font.h>

#include "meters/spl_view_model.h"
#include "shell/ui/graph_window.h"

class CSplView : public GraphWindow {
public:
    // The windows and switches from the settings; display mode 0.
    explicit CSplView(SplMeterParams& settings);

    void SetHistory(CSplHistory* h) { model.SetHistory(h); }
    // Reloads the settings (the display mode too) and the pens when the
    // thick-line setting changed.
    void UpdateFromParams();

    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    bool ThickLines() const override { return model.thickLines; }
    const char* FooterDateOnlyFormat() const override { return "%Y-%m-%d  %H:%M:%S"; }

    void VerticalShift(int s) override { model.StepTop(s); }
    void VerticalZoom(int z) override { model.StepRange(z); }
    void FitVertical() override { model.FitTop(); }

    SplViewModel model;
    // Set by the meter while it logs: the left button does nothing then.
    bool logging = false;

private:
    void DrawHistory(wxDC& dc);
    void DrawLargeLevel(wxDC& dc, const wxRect& area);
    double TimeAt(int x) const;
    void OnKey(wxKeyEvent& e);
    void OnWheelEvent(wxMouseEvent& e);
    void OnLeft(wxMouseEvent& e);
    void OnRight(wxMouseEvent& e);
    void OnRightDouble(wxMouseEvent& e);
    void OnMove(wxMouseEvent& e);
    void OnUp(wxMouseEvent& e);

    CPlotMapper mapper_;
    wxFont large_, index_;
    int mouseMode_ = 0;  // 0 none, 1 cursor drag, 2 time-axis drag, 3 level axis, 4 marker drag
    int lastX_ = 0;
};
