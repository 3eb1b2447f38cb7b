// The graph of the "Frequency Response and Distortions" window: draws a
// FrDistModel (the smoothed magnitude with the 2nd, 3rd and 4th harmonic
// levels at their fundamentals' frequencies, the cursor, its two read-out
// lines and the legend) and maps keys and mouse onto it. Window class
// "FrCtrlClass", the smoothed-response graph's.
#pragma once

#include <string>
#include <vector>

#include "frwin/fr_dist_model.h"
#include "shell/ui/graph_window.h"

struct FrDistParams;
struct PirParams;

class CFrDistView : public GraphWindow {
public:
    CFrDistView();

    FrDistModel model;

    // The four windows of the response; the grid at the smoothing in force.
    // False (nothing changed) when the model refuses the placement.
    bool SetSpectrum(const PirParams& header, const float* samples, const FrDistParams& windows);

    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override { return MakeLayout(dc, area, 3, 4); }
    bool ThickLines() const override;

    int CursorCount() const override { return FrDistModel::kGridPoints; }
    bool ClampRightToLast() const override { return true; }
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.ShiftValueAxis(s); }
    void VerticalZoom(int z) override { model.ZoomValueAxis(z); }
    void LowFrequencyStep(int d) override { model.StepLowFrequency(d); }
    void HighFrequencyStep(int d) override { model.StepHighFrequency(d); }
    void FitVertical() override { model.FitMagnitude(); }
    // The copy's footer: the file line (and the caption), no overlays.
    bool UsesOverlayFooter() const override { return true; }

    // The legend rows bottom up: "Magn", then each shown harmonic, with the
    // colour of the pen that draws its curve.
    struct LegendRow {
        std::string text;
        wxColour colour;
    };
    std::vector<LegendRow> Legend() const;
    // The read-out lines of the last drawing.
    const std::string& ReadoutLine() const { return readout_; }
    const std::string& HarmonicLine() const { return harmonicReadout_; }
    const CPlotMapper& Mapper() const { return mapper_; }

protected:
    bool PaintThroughMemDc() const override { return true; }

private:
    void DrawCurve(wxDC& dc, const std::vector<float>& values, int first, int end, const wxPen& pen);

    CPlotMapper mapper_;
    std::string readout_, harmonicReadout_;
};
