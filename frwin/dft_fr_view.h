// The graph of the DFT frequency-response window: draws a DftFrModel
// (magnitude, phase, both, or group delay on a log frequency axis with the
// bin cursor and its read-out) and maps keys and mouse onto it.
#pragma once

#include "frwin/dft_fr_model.h"
#include "shell/ui/graph_window.h"

struct PirParams;
struct PirAnalysisParams;

class CDftFrView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "DftFrCtrlClass";

    CDftFrView();

    // The spectrum at opening: N, G and the delay from the analysis
    // parameters, rate, SPL flag and sensitivity from the parameter block.
    void SetSpectrum(const PirParams& block, const float* spectrum, const PirAnalysisParams& analysis);
    // After a repeated measurement: the new block and spectrum, G again; N stays.
    void UpdateSpectrum(const PirParams& block, const float* spectrum, const PirAnalysisParams& analysis);

    void Draw(wxDC& dc, const wxRect& area) override;

    int CursorCount() const override { return model.CursorCount(); }
    bool ClampRightToLast() const override { return true; }
    int CursorFromPoint(const wxPoint& p) const override;
    void VerticalShift(int s) override { model.VerticalShift(s); }
    void VerticalZoom(int z) override { model.VerticalZoom(z); }
    void LowFrequencyStep(int d) override { model.LowFrequencyStep(d); }
    void HighFrequencyStep(int d) override { model.HighFrequencyStep(d); }
    void FitVertical() override { model.Fit(); }

    const CPlotMapper& Mapper() const { return mapper_; }

    DftFrModel model;

private:
    void DrawAxesAndCurve(wxDC& dc, const std::vector<float>& values, float bottom, float top);
    void DrawPhaseOverlay(wxDC& dc);

    CPlotMapper mapper_;
};
