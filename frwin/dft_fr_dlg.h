// "DFT frequency response": the window over CDftFrView that the impulse-
// response view opens for Analysis > Unsmoothed DFT frequency response. It
// routes its commands: the plotted quantity, the sound-pressure units, the
// time-bandwidth requirement, the graph setup, the delay for phase
// estimation, the two exports, Repeat PIR measurement (the measurement sheet,
// then the gate again) and Save PIR as; the shared graph-window commands come
// from GraphDialog.
#pragma once

#include <wx/string.h>

#include "frwin/dft_fr_view.h"
#include "shell/ui/graph_dialog.h"

class CPirView;
class CVamDoc;
class wxMenu;

class CDftFrDlg : public GraphDialog {
public:
    static constexpr int kTemplateId = 155;
    static constexpr int kMenuId = 152;
    // Commands (numbers; menu items are CommandId of them).
    enum Command {
        kExportAscii = 37544, kExportCsv = 37762, kRepeat = 37718, kSavePir = 37719, kPhaseDelay = 37808,
        kMagnitude = 37549, kMagnPhase = 37551, kPhase = 37552, kGroupDelay = 37553, kSplPerV = 37562,
        kSplPer283V = 37563, kPaPerV = 37564, kTimeBandwidth = 37710
    };
    // Controls.
    enum Control {
        kGraph = 1075, kTopLabel = 1211, kRangeLabel = 1210, kLowLabel = 1212, kHighLabel = 1213,
        kMagRadio = 1244, kMagnPhaseRadio = 1245, kPhaseRadio = 1246, kGdRadio = 1247, kRecordButton = 1287
    };

    explicit CDftFrDlg(CPirView& view);

    bool OnInitDialog() override;

    // The plotted quantity (1 … 4), the unit (0 … 2) and the time-bandwidth
    // toggle, as their commands do.
    void SetQuantity(int quantity);
    void SetUnit(int unit);
    void ToggleTimeBandwidth();
    // The gate again from the document, cursor and marker; on success the
    // graph takes the new spectrum, else it keeps its own (after the message).
    bool RegateSpectrum();

    CDftFrView graph;
    wxMenu* FileMenu() const { return file_; }
    wxMenu* EditMenu() const { return edit_; }
    wxMenu* ViewMenu() const { return view_; }

protected:
    void OnSetup() override;

private:
    CVamDoc* Doc() const;
    wxString Caption() const;
    void CheckQuantity(int quantity);
    void CheckUnit(int unit);
    void OnExport(bool csv);
    void OnRepeat();
    void OnSavePir();
    void OnPhaseDelay();

    CPirView& pirView_;
    wxMenu* file_ = nullptr;
    wxMenu* edit_ = nullptr;
    wxMenu* view_ = nullptr;
};

// The opener of the view's Analysis > Unsmoothed DFT frequency response /
// Spectrum: on an impulse response the gate, then this window modally; on a
// time record the transient spectrum. True when a window ran.
bool RunDftFrWindow(CPirView& view, int command);
// Enabled while the view has a document (either kind).
bool DftFrWindowEnabled(CPirView& view, int command);
