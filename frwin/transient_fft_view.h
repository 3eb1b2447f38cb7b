// The graph of the transient-spectrum window: one fixed power spectrum of a
// recorded stretch drawn as the spectrum analyser draws its own (titles
// "Frequency(Hz)" and the axis title, no channel text or legend, the RMS text
// alone on the read-out line), with the analyser's keys, wheel and steps; a
// left click repaints, a right click opens the setup.
#pragma once

#include "analyzer/transient_fft_model.h"
#include "shell/ui/graph_window.h"
#include "shell/vam_graph.h"

struct PirParams;
struct PirAnalysisParams;

class CTranSpectrumView : public GraphWindow {
public:
    static constexpr const char* kWindowClass = "DftFrCtrlClass";

    // The model over theTranSpectrumViewParams and theTranSpectrumOverlay.
    CTranSpectrumView();

    // The spectrum at opening (the power values the view's preparation left);
    // false when the model refuses it.
    bool SetData(const PirParams& block, const float* power, const PirAnalysisParams& analysis);

    void Draw(wxDC& dc, const wxRect& area) override;
    PlotLayout LayoutFor(wxDC& dc, const wxRect& area) const override;

    void VerticalShift(int d) override { model.StepLevelTop(d); }
    void VerticalZoom(int d) override { model.StepLevelRange(d); }
    void LowFrequencyStep(int d) override { model.StepFreqLow(d); }
    void HighFrequencyStep(int d) override { model.StepFreqHigh(d); }
    void FitVertical() override { model.FitGraphTop(); }
    // Left and Right: the bin cursor with the growing step, or the next band.
    void StepCursorByKey(int direction) override;

    // "Transient Record Spectrum"; on OK the view takes the new values and repaints.
    void EditSetup();

    TranSpectrumModel model;
    int keyStep = 1;

protected:
    bool PaintThroughMemDc() const override { return true; }

private:
    mutable VamGraphPainter painter_;
};
