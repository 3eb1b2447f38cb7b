/*
 * Hands the shared overlay manager its dialog template, its title and its graph.
 */
#include "korvo/measure/dist_overlay.h"

OverlayManagerLayout CDistOverlay::DistLayout() { return KorvoSubOverlayLayout(kTemplateId, "Distortion Overlays"); }

CDistOverlay::CDistOverlay(CDistVStepView& graph) : KorvoSubOverlayDlg(graph, DistLayout()) {}
