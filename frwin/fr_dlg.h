// "Smoothed frequency response": the window over CFrView that the
// impulse-response view runs modally for its single- and dual-gated
// commands. Plot type, smoothing, phase kind, units and flags are written to
// theFrViewParams at once; Repeat measures again and gates the new response
// by the dual-gate flag; Save PIR as saves the document.
#pragma once

#include <wx/string.h>

#include "frwin/fr_view.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class CVamDoc;
class wxChoice;
class wxMenu;

class CFrDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 156;

    // Controls of dialog 156.
    enum Control {
        kGraph = 1299, kTopLabel = 1211, kRangeLabel = 1210, kSmoothingLabel = 1219, kSmoothingCombo = 1023,
        kMagRadio = 1244, kMagPhaseRadio = 1245, kPhaseRadio = 1246, kGroupDelayRadio = 1247, kRecordButton = 1287,
        kOverlayButton = 1243, kLowLabel = 1212, kHighLabel = 1213,
    };
    // Commands of menu 153 (command numbers; CommandId gives the toolkit id).
    enum Command {
        kExportAscii = 37544, kExportCsv = 37758, kRepeat = 37718, kSavePirAs = 37719,
        kSetAsOverlay = 37542, kOverlayBelow = 191, kOverlayAbove = 192, kLoadOverlays = 37840,
        kSaveOverlays = 37841, kManageOverlays = 37721, kDeleteLastOverlay = 37692, kDeleteAllOverlays = 37543,
        kGenerateTarget = 37693, kLoadTarget = 37752, kDeleteTarget = 37694,
        kThickPen = 37689, kCutBelow = 196, kCutAbove = 197, kScaleLevel = 198, kLfDiffraction = 37715,
        kSubtractOverlay = 37670, kSubtractFromOverlay = 210, kPowerAverage = 37691, kMergeBelow = 37700,
        kMergeAbove = 37701, kPhaseDelay = 37808,
        kViewMagnitude = 37549, kViewMagPhase = 37551, kViewPhase = 37552, kViewGroupDelay = 37553,
        kUnwrap = 37548, kMinimumPhase = 37547, kExcessPhase = 37740, kExcessGroupDelay = 37741,
        kSpl20uPa = 37562, kSpl283V = 37563, kSpl1Pa = 37564, kTimeBandwidth = 37710,
        kSmooth1 = 37534, kSmooth2 = 37535, kSmooth3 = 37536, kSmooth6 = 37537, kSmooth9 = 37538, kSmooth12 = 37539,
        kSmooth24 = 37541,
    };
    // The items whose windows are not built yet: always disabled (none now).
    static const std::vector<int>& PendingCommands();

    CFrDlg(CPirView& view);

    bool OnInitDialog() override;

    CFrView graph;
    // Index of the smoothing combo (0–6 for 1/1 … 1/24).
    int smoothingIndex = 2;

    // The commands as the menu items run them (tests drive them directly).
    void SetPlotType(int type);
    void SetSmoothing(int n);
    void ToggleUnwrap();
    void ToggleMinimumPhase();
    void ToggleExcessPhase();
    void ToggleExcessGroupDelay();
    void SetSplReference(int reference);
    void ToggleTimeBandwidth();
    void ToggleThickPen();
    // Gates the view's document again at the view's cursor and marker (single
    // or dual by the dual-gate flag, the rules the view's own gating follows)
    // and gives the graph the new spectrum; false after a refusal's message
    // or the user's Cancel, with the previous curve kept.
    bool ComputeSpectrum();
    // File > Repeat PIR measurment and the Record button: the measurement
    // sheet's Repeat pages; after OK the spectrum is gated again.
    void Repeat();
    void SavePirAs();

    // Overlays and targets (fr_dlg_overlays.cpp): each refusal is a message box.
    // Freezes points first … end − 1 of the curve as an overlay.
    void SetAsOverlay(int first, int end);
    void LoadOverlays();
    void SaveOverlays();
    void ManageOverlays();
    void GenerateTarget();
    void LoadTarget();
    // Subtract, subtract from, merges and the power average by their command.
    void CombineWithOverlays(int command);

    // Exports, graph setup, level scale and box diffraction (fr_dlg_setup.cpp).
    void ExportAscii();
    void ExportCsv();
    void ScaleLevel();
    void LfDiffraction();
    void OnSetup() override;
    // The graph's pens in its scheme with the thick-line flag, and a redraw.
    void RebuildPens();

    // Whether a menu item is enabled and checked, after its update handler.
    bool ItemEnabled(int command);
    bool ItemChecked(int command);
    wxMenu* MenuOf(int command) const;

    static wxString Caption(const wxString& title);
    static int SmoothingOfIndex(int index);
    static int IndexOfSmoothing(int n);

private:
    CVamDoc* Doc() const;
    void Build();
    void BindCommands();
    void BindOverlayCommands();
    void BindSetupCommands();
    void ShowMessage(const std::string& text);
    void Recompute();
    void ShowCaption();

    CPirView& view_;
    wxChoice* combo_ = nullptr;
    std::vector<wxMenu*> menus_;
};

// Opens the window for 32836 and 37785 (registered at start-up); 32836 on a
// time record opens the transient spectrum instead.
bool OpenFrWindow(CPirView& view, int command);
// Enabled while the view has a document (37785 explains its refusal itself).
bool FrWindowEnabled(CPirView& view, int command);
