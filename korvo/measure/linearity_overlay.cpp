/*
 * Sets up the shared overlay manager for the linearity graph with its template and title.
 */
#include "korvo/measure/linearity_overlay.h"

OverlayManagerLayout CLinearityOverlay::LinearityLayout() {
    return KorvoSubOverlayLayout(kTemplateId, "Linearity Overlay");
}

CLinearityOverlay::CLinearityOverlay(CLinearityView& graph) : KorvoSubOverlayDlg(graph, LinearityLayout()) {}
