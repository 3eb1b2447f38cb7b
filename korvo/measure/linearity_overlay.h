// "Linearity Overlay" (dialog 177): the shared overlay manager over the
// linearity overlays (KorvoLinearityCurves), one row each with its name, its
// colour and its shown flag; Add and Replace take the current curve through
// the graph, every change repaints the graph at once.
#pragma once

#include "korvo/measure/korvo_sub_overlay_dlg.h"
#include "korvo/measure/linearity_model.h"
#include "korvo/measure/linearity_view.h"

class CLinearityOverlay : public KorvoSubOverlayDlg<CLinearityView, LinearityKorvoData> {
public:
    static constexpr int kTemplateId = 177;

    // The graph is the dialog's parent.
    explicit CLinearityOverlay(CLinearityView& graph);

    static OverlayManagerLayout LinearityLayout();
};
