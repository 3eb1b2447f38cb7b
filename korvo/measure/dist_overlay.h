// "Distortion Overlays" (dialog 176): the shared overlay manager over the
// distortion-against-amplitude overlays (KorvoDistortionCurves), one row each
// with its name, its colour and its shown flag; Add and Replace take the
// current curve through the graph, every change repaints the graph at once.
#pragma once

#include "korvo/measure/dist_vstep_model.h"
#include "korvo/measure/dist_vstep_view.h"
#include "korvo/measure/korvo_sub_overlay_dlg.h"

class CDistOverlay : public KorvoSubOverlayDlg<CDistVStepView, DistortionKorvoData> {
public:
    static constexpr int kTemplateId = 176;

    // The graph is the dialog's parent.
    explicit CDistOverlay(CDistVStepView& graph);

    static OverlayManagerLayout DistLayout();
};
