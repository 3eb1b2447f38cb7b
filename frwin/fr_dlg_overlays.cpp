// The smoothed frequency-response window's overlay and target commands: the
// model does the work (fr_overlays.h), the window asks for paths, shows the
// refusals and repaints.
#include <wx/menu.h>

#include "frwin/fr_dlg.h"
#include "frwin/fr_overlays.h"
#include "frwin/fr_ovr_mng_dlg.h"
#include "platform/message_box.h"
#include "shell/filt_resp_dlg.h"
#include "shell/core/target_fr_curve.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/file_chooser.h"

namespace {

// A name is proposed for saving alone, built from the plot type. When loading, proposedName keeps
// its default.
FileChoice SfoChoice(bool save, int plotType) {
    FileChoice c;
    c.save = save;
    c.defaultExt = "sfo";
    c.filterName = "Smoothed FR overlay files(*.sfo)";
    c.filterPattern = "*.sfo";
    if (save) c.proposedName = FrOverlaySetProposedName(plotType);
    return c;
}

}  // namespace

void CFrDlg::ShowMessage(const std::string& text) { plat::MessageBox(text, wxOK | wxICON_EXCLAMATION, this); }

// The menu lambda turns a command number into a toolkit id with CommandId. The Overlay button is a
// control of the dialog, so it is bound by its plain control number.
void CFrDlg::BindOverlayCommands() {
    auto onMenu = [this](int command, auto handler) { Bind(wxEVT_MENU, handler, CommandId(command)); };
    // The point count and the cursor are read when the command runs, not when it is bound, so a
    // curve shortened by a cut gives its present length. The cursor's own point belongs to the
    // upper part: with the cursor at 40 of 100 points, Below freezes 0 to 39 and Above 40 to 99.
    onMenu(kSetAsOverlay, [this](wxCommandEvent&) { SetAsOverlay(0, graph.model.pointCount); });
    onMenu(kOverlayBelow, [this](wxCommandEvent&) { SetAsOverlay(0, graph.cursor); });
    onMenu(kOverlayAbove, [this](wxCommandEvent&) { SetAsOverlay(graph.cursor, graph.model.pointCount); });
    onMenu(kLoadOverlays, [this](wxCommandEvent&) { LoadOverlays(); });
    onMenu(kSaveOverlays, [this](wxCommandEvent&) { SaveOverlays(); });
    onMenu(kManageOverlays, [this](wxCommandEvent&) { ManageOverlays(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ManageOverlays(); }, kOverlayButton);
    onMenu(kDeleteLastOverlay, [this](wxCommandEvent&) {
        graph.model.DeleteLastOverlay();
        graph.Redraw();
    });
    onMenu(kDeleteAllOverlays, [this](wxCommandEvent&) {
        graph.model.DeleteAllOverlays();
        graph.Redraw();
    });
    onMenu(kGenerateTarget, [this](wxCommandEvent&) { GenerateTarget(); });
    onMenu(kLoadTarget, [this](wxCommandEvent&) { LoadTarget(); });
    onMenu(kDeleteTarget, [this](wxCommandEvent&) {
        graph.model.DeleteTargets();
        graph.Redraw();
    });
    // c is captured by value because the handler runs long after the loop variable has gone.
    for (int c : {kSubtractOverlay, kSubtractFromOverlay, kPowerAverage, kMergeBelow, kMergeAbove})
        onMenu(c, [this, c](wxCommandEvent&) { CombineWithOverlays(c); });
}

// A range the model refuses changes nothing on the screen and shows no message.
void CFrDlg::SetAsOverlay(int first, int end) {
    if (graph.model.AddOverlay(first, end)) graph.Redraw();
}

void CFrDlg::LoadOverlays() {
    const auto path = ChooseFile(SfoChoice(false, graph.model.plotType), this);
    if (!path) return;
    std::string message;
    // The list loaded into is the one of the current plot type. The redraw follows a failed load
    // as well, after its message.
    if (!FrOverlaySetLoad(*path, graph.model.plotType, message)) ShowMessage(message);
    graph.Redraw();
}

void CFrDlg::SaveOverlays() {
    // Tested before the chooser opens, so the user is not asked for a path when there is nothing
    // to write. Overlays of another plot type's list do not count.
    if (FrOverlaysOf(graph.model.plotType).empty()) {
        ShowMessage("Overlays not defined!");
        return;
    }
    const auto path = ChooseFile(SfoChoice(true, graph.model.plotType), this);
    if (!path) return;
    std::string message;
    if (!FrOverlaySetSave(*path, graph.model.plotType, message)) ShowMessage(message);
}

void CFrDlg::ManageOverlays() {
    // The manager works on this graph by reference, so the redraw is made however the dialog is
    // closed.
    CFrOvrMngDlg dlg(this, graph);
    dlg.ShowModal();
    graph.Redraw();
}

void CFrDlg::GenerateTarget() {
    // The group-delay plot has no targets.
    if (!FrTargetsOf(graph.model.plotType)) return;
    CFiltRespDlg dlg(this);
    if (dlg.ShowModal() != wxID_OK) return;
    // The dialog's filter values become a curve object, which then computes magnitude and phase at
    // the model's own grid frequencies. The target therefore matches the drawn points one for one.
    CTargetFrCurve curve;
    FiltRespToCurve(dlg.values, curve);
    FrModel& m = graph.model;
    // The target is added only if the curve could be computed. AddTargetFromFilter gets bare
    // pointers without a length, so both arrays must hold pointCount values by then.
    if (curve.MakeFilterCurveFr(m.grid.data(), m.pointCount) &&
        m.AddTargetFromFilter(curve.m_magDb.data(), curve.m_phaseDeg.data()))
        graph.Redraw();
}

void CFrDlg::LoadTarget() {
    if (!FrTargetsOf(graph.model.plotType)) return;
    FileChoice c;
    c.filterName = "Target FR files (*.txt;*.frd)";
    c.filterPattern = "*.txt;*.frd";
    const auto path = ChooseFile(c, this);
    if (!path) return;
    CTargetFrCurve curve;
    // Set before the load, since this callback is how the curve reports to the user. Capturing
    // this is sound because the curve is a local that ends with the method.
    curve.m_showMessage = [this](const std::string& text) { ShowMessage(text); };
    if (!curve.LoadFromFile(*path, true)) return;
    // Unlike a generated target, a file brings its own frequencies, so these and their count are
    // passed along. One count serves all three arrays, so they must be equally long.
    if (graph.model.AddTargetFromFile(curve.m_freq.data(), curve.m_magDb.data(), curve.m_phaseDeg.data(),
                                      static_cast<int>(curve.m_freq.size())))
        graph.Redraw();
}

void CFrDlg::CombineWithOverlays(int command) {
    FrModel& m = graph.model;
    // The graph holds its own cursor and the model's methods take no position, so the model's copy
    // must be brought up to date before a merge.
    m.cursor = graph.cursor;
    std::string message;
    bool done = false;
    switch (command) {
        case kSubtractOverlay:
            done = m.SubtractOverlay(message);
            break;
        case kSubtractFromOverlay:
            done = m.SubtractFromOverlay(message);
            break;
        case kMergeBelow:
            done = m.MergeOverlayBelowCursor(message);
            break;
        case kMergeAbove:
            done = m.MergeOverlayAboveCursor(message);
            break;
        case kPowerAverage:
            done = m.PowerAverageOverlays(message);
            if (done) {
                // The average is passed on for drawing before the question is put. After a Yes the
                // shared magnitude list is emptied, and the redraw at the end of the method shows
                // the graph without it.
                graph.Redraw();
                if (plat::MessageBox("Delete all overlays after averaging?", wxYES_NO | wxICON_QUESTION, this) == wxYES)
                    theMagOverlays.clear();
            }
            break;
        default:
            return;
    }
    // A refusal without a text stays silent.
    if (!done && !message.empty()) ShowMessage(message);
    graph.Redraw();
}
