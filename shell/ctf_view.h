// The dual-channel frequency-response mode's view: thin over a CtfModel.
// Each block of the real-time loop is processed in OnUpdate from both of the
// document's channel buffers, the roles and the calibration ratio taken from
// the input channel recorded with the run; the graph with its phase and
// coherence is painted by a CtfGraphPainter; everything else is what the two
// frequency-response views share (CFrResponseView), over theFour2ViewParams,
// theCtfViewOverlay and the second show-difference switch. Its own command
// is the input cross-correlation, which estimates the delay between the
// channels.
#pragma once

#include "analyzer/ctf_model.h"
#include "shell/ctf_graph.h"
#include "shell/fr_response_view.h"

class CCtfView : public CFrResponseView {
public:
    CCtfView();

    // Block intake: the document's acquisition record, its copy of the
    // generator settings and both channel buffers.
    void ProcessBlock() override;
    // Recorder > Crosscorrelation / delay estimation: the input
    // cross-correlation window over the last blocks; an accepted delay
    // becomes the frame's propagation delay.
    void EstimateDelay();
    // Phase and coherence as the setup now asks, from the held response.
    void SetupChanged() override;

    CtfModel model;
    CtfGraphPainter painter;

protected:
    CorrModel& Model() override { return model; }
    CorrGraphPainter& GraphPainter() override { return painter; }

    wxDECLARE_DYNAMIC_CLASS(CCtfView);
};
