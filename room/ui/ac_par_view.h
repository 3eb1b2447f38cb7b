// The room-acoustical parameter graph: draws an AcParGraphModel (one
// parameter of an estimate set against frequency band, stepped or as a
// polyline, with the band cursor and its read-out) and maps keys, mouse and
// the axis spins onto it.
#pragma once

#include "room/ac_par_graph_model.h"
#include "shell/ui/graph_window.h"

class CAcParamsView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "AcParamsViewCtrlClass";

    // Type and stepped flag from the program's settings.
    CAcParamsView();

    // Keeps the set (not owned) and shows the parameter type.
    void SetData(const CRevEstData* set, int type);

    bool ThickLines() const override { return true; }
    bool UsesOverlayFooter() const override { return true; }
    // The visible overlays of the store, each in its colour.
    std::vector<FooterOverlay> FooterOverlays() const override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;
    void Draw(wxDC& dc, const wxRect& area) override;

    int CursorCount() const override { return model.Count(); }
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.ShiftTop(s); }
    void VerticalZoom(int z) override { model.StepRange(z); }
    void FitVertical() override { model.FitAxis(); }

    const CPlotMapper& Mapper() const { return mapper_; }

    AcParGraphModel model;

private:
    void DrawGrid(wxDC& dc);
    void DrawSet(const CRevEstData& set);

    CPlotMapper mapper_;
};
