/*
 * Estimates spatial parameters from the document's response and its overlay and shows them in a
 * table. The radio buttons choose between two estimators, and Estimate checks the pair, points the
 * chosen estimator at both responses and fills cells_, from which the grid is refreshed. The
 * selected mode and the mode of the table's contents are kept apart, since the user may switch
 * without estimating again. RunSpatialWindow opens this dialog only when an overlay exists.
 */
#include "room/ui/spatial_dlg.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/message_box.h"
#include "res/sorv/sorv_resources.h"
#include "room/decay.h"
#include "room/ui/grid_cells_view.h"
#include "room/ui/room_register.h"
#include "room/ui/spatial_measure_dlg.h"
#include "room/spatial_table.h"
#include "room/ui/spatial_table_view.h"
#include "shell/pir_view.h"
#include "shell/vam_doc.h"

CSpatialAcParDlg::CSpatialAcParDlg(const CVamDoc& doc, wxWindow* parent)
    : wxDialog(parent, kTemplateId, wxS("Spatial acoustical parameters"), wxDefaultPosition, wxSize(720, 400)),
      doc_(doc),
      cells_(SpatialCellsEmpty()) {
    SetIcon(SorvProgramIcon());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              wxS("A table will show IACC or LF (LFC)  parameters, estimated using current PIR and ")
                              wxS("overlay PIR")),
             0, wxALL, 6);
    SpatialTableLayout layout;
    layout.iaccLabel =
        "Estimate IACC - both PIRs have to be recorded with omnidirectional microphones in binaural positions.";
    layout.lfLabel =
        "Estimate LF (LFC) - overlay PIR has to be recorded with bidirectional (figure of eight) microphone \n "
        "while current PIR has to be recorded with omnidirectional microphone.";
    layout.extraId = kEstimate;
    layout.extraLabel = "Estimate IACC";
    // The table is given tableIacc_, the mode of the last estimate, rather than iacc_, the mode
    // now selected.
    const SpatialTableControls c = AddSpatialTable(this, top, layout, cells_, tableIacc_);
    iaccRadio_ = c.iacc;
    lfRadio_ = c.lf;
    grid_ = c.grid;
    estimate_ = c.extra;
    SetSizer(top);
    Layout();
    // Makes Escape act as the OK button.
    SetEscapeId(wxID_OK);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(true); }, kIacc);
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetIaccMode(false); }, kLf);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Estimate(); }, kEstimate);
}

// The mode and the caption only; the table keeps the last estimate.
void CSpatialAcParDlg::SetIaccMode(bool iacc) {
    iacc_ = iacc;
    iaccRadio_->SetValue(iacc);
    lfRadio_->SetValue(!iacc);
    estimate_->SetLabel(iacc ? wxS("Estimate IACC") : wxS("Estimate LF"));
}

// The checks run from cheap to costly, and their outcomes differ: a missing overlay, a refused
// pair or a failed estimate leaves the old table, while a response without signal empties it.
void CSpatialAcParDlg::Estimate() {
    // The document may have changed since the last press.
    if (!doc_.HasOverlay()) return;
    const std::string refusal = SpatialPairRefusal(doc_.params, doc_.overlayParams);
    if (!refusal.empty()) {
        plat::MessageBox(refusal, wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // A response without signal gives no parameter: said once, the table emptied.
    const char* silent = RoomSignalProblem(doc_.params, doc_.impulseResponse.data());
    // The overlay is examined only when the first response passed, so at most one message appears.
    if (!silent) silent = RoomSignalProblem(doc_.overlayParams, doc_.overlay.data());
    if (silent) {
        SaySignalProblem(silent, this);
        cells_ = SpatialCellsEmpty();
        GridShowCells(grid_, cells_);
        return;
    }
    // The cast gives both branches the common base type, so one reference can serve either
    // estimator.
    CSpatialParameters& est = iacc_ ? static_cast<CSpatialParameters&>(iaccData_) : lfData_;
    est.first = doc_.impulseResponse.data();
    est.second = doc_.overlay.data();
    est.firstHeader = &doc_.params;
    est.secondHeader = &doc_.overlayParams;
    // The stored samples must cover the count in each header before Estimate may run: 1000 samples
    // under a header count of 1200 return here, and the short-circuit keeps Estimate from being
    // called.
    if (int(doc_.impulseResponse.size()) < doc_.params.sampleCount ||
        int(doc_.overlay.size()) < doc_.overlayParams.sampleCount || !est.Estimate())
        return;  // a refused estimate leaves the table as it was
    if (iacc_)
        SpatialFillIacc(cells_, iaccData_);
    else
        SpatialFillLf(cells_, lfData_);
    // Set only after a successful fill, so it always describes the values in cells_ and not the
    // radio buttons.
    tableIacc_ = iacc_;
    GridShowCells(grid_, cells_);
}

bool RunSpatialWindow(CPirView& view, int) {
    const auto* doc = dynamic_cast<const CVamDoc*>(view.GetDocument());
    if (!doc) return false;
    // Without an overlay there is no pair to estimate from, so the measuring dialog opens instead;
    // both cases count as a window that ran.
    if (doc->HasOverlay()) {
        CSpatialAcParDlg dlg(*doc, view.Canvas());
        dlg.ShowModal();
    } else {
        CSpatialMeasureDlg dlg(view.Canvas());
        dlg.ShowModal();
    }
    return true;
}
