// The smoothed frequency-response graph (window class "FrCtrlClass", shared
// with the distortion graph): a thin window over FrModel that draws the four
// plot types on a log frequency axis, the right-hand phase axis of the
// magnitude-and-phase plot, the time-bandwidth bar or start, the cursor and
// its read-out, and copies itself with the overlay footer.
#pragma once

#include "frwin/fr_model.h"
#include "shell/ui/graph_window.h"

class CFrView : public GraphWindow {
public:
    CFrView();

    FrModel model;

    void Draw(wxDC& dc, const wxRect& area) override;
    bool ThickLines() const override;

    // Takes the spectrum, the axes of the settings record and repaints.
    void SetSpectrum(const float* packed, int n, float sampleRate, int gatedLength, float delayMs, bool spl,
                     float micSensVPa);
    void UpdateSpectrum(const float* packed, float sampleRate);
    // Stores n in the graph and the settings record.
    void SetSmoothing(int n);
    void SetCursorAtFrequency(float f);

    int CursorCount() const override { return model.pointCount; }
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.ShiftValueAxis(s); }
    void VerticalZoom(int z) override { model.ZoomValueAxis(z); }
    void LowFrequencyStep(int d) override { model.StepLowFrequency(d); }
    void HighFrequencyStep(int d) override { model.StepHighFrequency(d); }
    void FitVertical() override { model.FitVertical(); }
    // The overlay form of the footer ("Current file: ") with the visible
    // overlays of the plot type.
    bool UsesOverlayFooter() const override { return true; }
    std::vector<FooterOverlay> FooterOverlays() const override;

    // The mapping of the last drawing (tests locate the curve with it).
    const CPlotMapper& Mapper() const { return mapper_; }
    const CPlotMapper& RightMapper() const { return rightMapper_; }

protected:
    bool PaintThroughMemDc() const override { return true; }

private:
    void DrawAxes(wxDC& dc, const PlotLayout& l, float bottom, float top, int divisions);
    void DrawCurve(wxDC& dc, CPlotMapper& m, const std::vector<float>& values, int first, const wxPen& pen);
    // A stored curve clipped to the frequency axis: a point beyond the high
    // limit ends the line, points below the low limit only move the pen.
    void DrawStoredCurve(const float* freq, const float* values, int count, int first);
    void DrawOverlaysAndTargets(wxDC& dc);

    CPlotMapper mapper_, rightMapper_;
};
