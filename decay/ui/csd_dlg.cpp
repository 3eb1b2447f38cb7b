/*
 * Runs the cumulative spectrum from setup to result window. RunCsdWindow takes the settings from
 * the shared CSD record, shows the setup, has the view prepare the data and then opens CsdDlg.
 * CsdDlg binds the shared display controls to fields of that same record.
 */
#include "decay/ui/csd_dlg.h"

#include "decay/ui/csd_setup_dlg.h"
#include "decay/decay_setup.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/vam_doc.h"

namespace {
DecayDisplayFields CsdFields() {
    CsdParams& p = *SorvCsdParamsGet();
    return {&p.drawMode, &p.paletteType, &p.coloredWaterfall, &p.contouredColors, &p.showSonogramGrid, p.dbRange};
}
}  // namespace

CsdDlg::CsdDlg(CPirView& view)
    : DecayDlg(kTemplateId, view, graph, kGraph, wxSize(450, 350), {"Waterfall", "Sonogram"}, CsdFields()),
      graph(*SorvCsdParamsGet()) {
    graph.drawMode = drawMode_ == 1 ? 1 : 0;
}

// The display settings go to the graph before the slices are computed; FillControls comes last
// because it marks the window ready, even when there is no graph.
bool CsdDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        InitGraphDisplay();
        graph.Recompute();
        const std::string path = DocumentPath();
        SetTitle(wxString::FromUTF8((graph.slices.Stf() ? "Cumulative STF Spectrum (" : "Cumulative Spectral Decay  (") +
                                    path + ")"));
    }
    FillControls();
    return true;
}

bool RunCsdWindow(CPirView& view, int) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    CsdParams& p = *SorvCsdParamsGet();
    p.analysisMode = PirCsdPresetMode(doc->params);
    CCSDsetup setup(view.Canvas(), CsdSetupFromParams(p));
    if (setup.ShowModal() != wxID_OK) return false;
    // Must precede CsdDlg, whose graph copies the record when it is constructed.
    if (!view.PrepareCsd(setup.values)) return false;
    CsdDlg dlg(view);
    dlg.ShowModal();
    return true;
}
