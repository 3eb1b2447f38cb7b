// The single-channel frequency-response mode's view: thin over a CorrModel.
// Each block of the real-time loop is processed in OnUpdate against the
// generator's spectrum of one period (the signal buffer's second half, read
// only); the graph is painted by a CorrGraphPainter; everything else is what
// the two frequency-response views share (CFrResponseView).
#pragma once

#include "analyzer/corr_model.h"
#include "shell/corr_graph.h"
#include "shell/fr_response_view.h"

class CCorrView : public CFrResponseView {
public:
    CCorrView();

    // Block intake from the document's channel chosen by the setup's input channel.
    void ProcessBlock() override;

    CorrModel model;
    CorrGraphPainter painter;

protected:
    CorrModel& Model() override { return model; }
    CorrGraphPainter& GraphPainter() override { return painter; }

    wxDECLARE_DYNAMIC_CLASS(CCorrView);
};
