/*
 * Opens the common overlay manager over the octave or third-octave meter's own overlay array, with
 * the graph to repaint and the current record to copy.
 */
#include "meters/ui/band_meter_ovr_mng_ui.h"

#include "meters/ui/octave_spl_view_ui.h"
#include "meters/ui/third_oct_spl_view_ui.h"

COctSplOvrMngDlg::COctSplOvrMngDlg(wxWindow* parent, COctaveSplView& graph, const COctaveSplData& current)
    : CBandOvrMngDlg(parent, graph, SorvOctSplOverlaysGet(), current) {}

CThirdOctSplOvrMngDlg::CThirdOctSplOvrMngDlg(wxWindow* parent, CThirdOctSplView& graph,
                                             const CThirdOctSplData& current)
    : CBandOvrMngDlg(parent, graph, SorvThirdOctSplOverlaysGet(), current) {}
