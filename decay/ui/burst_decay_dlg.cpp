/*
 * Runs the burst decay command from the impulse-response check to the modal window. The setup and
 * the view's PrepareBurst come before the dialog is built, because its graph reads the shared
 * parameter record in its constructor and computes at once. OnInitDialog therefore finds finished
 * data and can tell whether there are too few frequencies.
 */
#include "decay/ui/burst_decay_dlg.h"

#include "decay/ui/burst_setup_dlg.h"
#include "platform/ui.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/vam_doc.h"

namespace {
DecayDisplayFields BurstFields() {
    BurstDecayParams& p = *SorvBurstDecayParamsGet();
    return {&p.drawMode, &p.colorPalette, &p.coloredWaterfall, &p.contouredColors, &p.showSonogramGrid, p.dbRange};
}
}  // namespace

// The base constructor receives graph before that member is constructed, so only its address is
// usable there.
CBurstDecayDlg::CBurstDecayDlg(CPirView& view)
    : DecayDlg(kTemplateId, view, graph, kGraph, wxSize(450, 370), {"Waterfall_F", "Waterfall_P", "Sonogram"},
               BurstFields()),
      graph(*SorvBurstDecayParamsGet()) {
    // Computed while the window opens, before it runs: the progress display's
    // event processing then meets no half-open window.
    graph.Recompute(view.Canvas());
}

bool CBurstDecayDlg::OnInitDialog() {
    GraphDialog::OnInitDialog();
    if (HasGraph()) {
        InitGraphDisplay();
        SetTitle(wxString::FromUTF8("Burst Decay  (" + DocumentPath() + ")"));
        if (graph.TooFewFrequencies()) plat::MessageBox(kBurstTooFewFrequencies, wxOK | wxICON_EXCLAMATION, this);
    }
    FillControls();
    return true;
}

bool RunBurstDecayWindow(CPirView& view, int) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    std::string message;
    if (!PirNeedsImpulseResponse(doc->params, message)) {
        plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, view.Canvas());
        return false;
    }
    CBurstSetup setup(view.Canvas());
    // Leaving the setup without OK ends the command before the burst is prepared.
    if (setup.ShowModal() != wxID_OK) return false;
    if (!view.PrepareBurst()) return false;
    CBurstDecayDlg dlg(view);
    dlg.ShowModal();
    return true;
}
