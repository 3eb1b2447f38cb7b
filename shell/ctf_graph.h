// The dual-channel frequency-response graph: the single-channel graph of a
// CtfModel with, as its channel-mode bits ask, the phase (−180° up to the
// span that matches the level grid, plot-2 pen, labels in the right margin)
// and the coherence (0 up to the top that puts 1 in the lower part of the
// plot, plot-3 pen) over the magnitude on the per-bin and smoothing axes,
// none on the bands axis; the averaging text above the title's line, the
// legend with "Ph" and "Coh", and the program name inside the plot while an
// overlay exists.
#pragma once

#include <vector>

#include "analyzer/ctf_model.h"
#include "shell/corr_graph.h"

class CtfGraphPainter : public CorrGraphPainter {
public:
    // Set by the last drawing: the phase and the coherence curves were drawn.
    bool phaseDrawn = false, coherenceDrawn = false;

protected:
    int AveragingTextY(int titleY) const override;
    void DrawOverMagnitude(wxDC& dc, CorrModel& m) override;
    void DrawLegend(wxDC& dc, const CorrModel& m, bool targets) override;
    void DrawName(wxDC& dc, const CorrModel& m) override;

private:
    using Labels = void (CtfGraphPainter::*)(wxDC&, const CtfModel&);
    // World y from −180 to span − 180; per bin or through the bands. True when the curve was drawn.
    bool DrawPhase(wxDC& dc, const CtfModel& m, bool logX);
    bool DrawSmoothedPhase(wxDC& dc, const CtfModel& m);
    // World y from 0 to the coherence axis' top.
    bool DrawCoherence(wxDC& dc, const CtfModel& m, bool logX);
    bool DrawSmoothedCoherence(wxDC& dc, const CtfModel& m);
    // The mapper for world y from bottom to top on the present frequency
    // axis, the labels, and the curve (per bin, or else per band) in the pen.
    bool DrawQuantity(wxDC& dc, const CtfModel& m, bool logX, double bottom, double top, Labels labels, int pen,
                      const std::vector<float>* perBin, const std::vector<float>* perBand);
    void PhaseLabels(wxDC& dc, const CtfModel& m);
    void CoherenceLabels(wxDC& dc, const CtfModel& m);
    // Polyline through the band centres and values.
    void BandPolyline(const FracOctaveBands& b, const std::vector<float>& values);
};
