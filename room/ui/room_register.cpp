/*
 * Connects the analysis commands to the functions that open their windows, and holds the helpers
 * those windows share. RoomRegisterWindows fills the table; a command then reaches its opener with
 * the view, and the opener takes the document from it. The ISO 3382 commands meet in
 * RunIsoEvaluation, which estimates into a set supplied by the caller and shows that set.
 */
#include "room/ui/room_register.h"

#include "platform/message_box.h"
#include "res/sorv/sorv_ids.h"
#include "room/rev_est.h"
#include "room/ui/ac_par_dlg.h"
#include "room/ui/etc_dlg.h"
#include "room/ui/grid_report_dlg.h"
#include "room/ui/mtf_dlg.h"
#include "room/ui/rev_dlg.h"
#include "room/ui/rev_est_setup_dlg.h"
#include "room/ui/spatial_dlg.h"
#include "room/ui/step_dlg.h"
#include "room/ui/sti_dlg.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_analysis.h"
#include "shell/pir_iso.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

// A true result from PirNeedsImpulseResponse means the document can be used; the message is shown
// only on false.
const CVamDoc* ImpulseResponseDocument(CPirView& view) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return nullptr;
    std::string message;
    if (PirNeedsImpulseResponse(doc->params, message)) return doc;
    plat::MessageBox(message, wxOK | wxICON_EXCLAMATION, view.Canvas());
    return nullptr;
}

void SaySignalProblem(const char* problem, wxWindow* parent) {
    if (problem) plat::MessageBox(problem, plat::kBoxOk | plat::kBoxIconError, parent);
}

void SayWhenNoSignal(const CRevEstData& set, wxWindow* parent) { SaySignalProblem(RevEstSignalProblem(set), parent); }

void RunIsoEvaluation(CRevEstData& set, int command, const float* samples, const PirParams& header,
                      const std::string& name, wxWindow* parent) {
    // The two flags split the command into band width and presentation: kThirdTable makes both
    // false, which gives 3 for the estimate and the grid report for display.
    const bool octave = command == sorv_id::kOctGraph || command == sorv_id::kOctTable;
    const bool graphical = command == sorv_id::kOctGraph || command == sorv_id::kThirdGraph;
    // An estimate that cannot run (no samples) shows an empty set, never the last record's.
    set.ClearResults();
    PirIsoEstimate(set, octave ? 1 : 3, *SorvAcEstParamsGet(), samples, header, name);
    // This only informs; the window opens afterwards in any case.
    SayWhenNoSignal(set, parent);
    if (graphical) {
        CAcParmsViewDlg dlg(&set, parent);
        dlg.ShowModal();
    } else {
        CDlgGridReport dlg(&set, parent);
        dlg.ShowModal();
    }
}

// The results go into the view's own set, so each run replaces those of the run before.
bool RunIsoWindow(CPirView& view, int command) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    RunIsoEvaluation(view.acoustics, command, doc->impulseResponse.data(), doc->params,
                     doc->GetTitle().utf8_string(), view.Canvas());
    return true;
}

// No settings pointer is passed, so OK writes to the record that RunIsoEvaluation reads on its
// next run.
bool RunIsoSetup(CPirView& view, int) {
    CRevAutoEstSetup dlg(view.Canvas());
    dlg.ShowModal();
    return true;
}

// One opener can serve several commands because it is handed the command: RunIsoWindow covers
// four, RunStiReport two.
void RoomRegisterWindows() {
    for (int command : {sorv_id::kOctGraph, sorv_id::kOctTable, sorv_id::kThirdGraph, sorv_id::kThirdTable})
        SorvRegisterAnalysisWindow(command, RunIsoWindow);
    SorvRegisterAnalysisWindow(sorv_id::kIsoSetup, RunIsoSetup);
    SorvRegisterAnalysisWindow(sorv_id::kEtc, RunEtcWindow);
    SorvRegisterAnalysisWindow(sorv_id::kEnergyDecay, RunRevWindow);
    SorvRegisterAnalysisWindow(sorv_id::kStepResponse, RunStepWindow);
    SorvRegisterAnalysisWindow(sorv_id::kMtf, RunMtfWindow);
    SorvRegisterAnalysisWindow(sorv_id::kSti, RunStiReport);
    SorvRegisterAnalysisWindow(sorv_id::kRasti, RunStiReport);
    SorvRegisterAnalysisWindow(sorv_id::kSpatial, RunSpatialWindow);
}
