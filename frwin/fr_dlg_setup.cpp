// The smoothed frequency-response window's exports, graph setup, level scale
// and box diffraction: the model computes and writes, the window asks for
// paths and values and shows the messages.
#include <wx/menu.h>

#include "frwin/fr_dlg.h"
#include "frwin/fr_par_dlg.h"
#include "platform/message_box.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/diffr_eq_dlg.h"
#include "shell/ui/file_chooser.h"

namespace {

FileChoice SaveChoice(const char* ext, const char* name, const char* filterName, const char* pattern) {
    FileChoice c;
    c.save = true;
    c.defaultExt = ext;
    c.proposedName = name;
    c.filterName = filterName;
    c.filterPattern = pattern;
    return c;
}

}  // namespace

void CFrDlg::BindSetupCommands() {
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    onMenu(kExportAscii, [this](wxCommandEvent&) { ExportAscii(); });
    onMenu(kExportCsv, [this](wxCommandEvent&) { ExportCsv(); });
    onMenu(kScaleLevel, [this](wxCommandEvent&) { ScaleLevel(); });
    onMenu(kLfDiffraction, [this](wxCommandEvent&) { LfDiffraction(); });
}

void CFrDlg::ExportAscii() {
    const FrModel& m = graph.model;
    // The question comes up for plot type 3 alone, where magnitude and phase are both shown.
    // Cancel does not end the export: it goes on to the text table below.
    if (m.plotType == 3 && plat::MessageBox("Press OK if you want export in plain .FRD format!",
                                            wxOK | wxCANCEL | wxICON_QUESTION, this) == wxOK) {
        const auto path = ChooseFile(SaveChoice("frd", "magph.frd", "Plain .FRD Files (*.frd)", "*.frd"), this);
        // A cancelled chooser gives no path and no message; the message is for a failed write.
        if (path && !m.ExportFrd(*path)) ShowMessage("Cant create file");
        // Returns even after a cancelled chooser, so that a second one for the text table does not
        // follow.
        return;
    }
    const auto path = ChooseFile(SaveChoice("txt", "stf.txt", "Txt Files (*.txt)", "*.txt"), this);
    if (path && !m.ExportText(*path)) ShowMessage("Cant create file");
}

void CFrDlg::ExportCsv() {
    const auto path = ChooseFile(SaveChoice("csv", "frs.csv", "CSV Files (*.csv)", "*.csv"), this);
    if (path && !graph.model.ExportCsv(*path)) ShowMessage("Cant create file");
}

void CFrDlg::ScaleLevel() {
    FrMScaleDlg dlg(this);
    if (dlg.ShowModal() != wxID_OK) return;
    // Offsets add up: +3 dB followed by -1 dB leaves the curve 2 dB up, until a new spectrum sets
    // the offset back to 0. The offset enters the curve inside ComputeMagnitude, hence the pending
    // recompute.
    graph.model.levelOffset += dlg.valueDb;
    graph.model.recomputePending = true;
    graph.Redraw();
}

void CFrDlg::LfDiffraction() {
    // This is a reference to the shared record, not a copy. The dialog gets separate values, so
    // Cancel leaves the record as it was.
    DiffrEqParams& stored = *SorvDiffrEqParamsGet();
    BoxDiffrValues values{stored.boxForm, stored.baffleWidthCm, stored.baffleHeightCm};
    CDlgDiffrEq dlg(this, values);
    if (dlg.ShowModal() != wxID_OK) return;
    // Stored before the model is asked, so the box is remembered even when the plot type does not
    // take the operation.
    stored.boxForm = values.boxForm;
    stored.baffleWidthCm = values.widthCm;
    stored.baffleHeightCm = values.heightCm;
    // The step is added to the computed curve in place: a second run adds it again, and the next
    // recompute drops it. For that reason recomputePending must not be set here.
    if (!graph.model.AddBaffleStep(dlg.SizeMetres(), dlg.BoxForm()))
        ShowMessage("This operation allowed in Magnitude View!");
    graph.Redraw();
}

void CFrDlg::OnSetup() {
    // The callback lets the dialog rebuild the pens while it is still open. After OK they are
    // rebuilt once more, from the values just applied.
    CFrPar dlg(this, graph, [this] { RebuildPens(); });
    if (dlg.ShowModal() != wxID_OK) return;
    FrParApply(dlg.values, graph.model);
    RebuildPens();
}
