// The third-octave SPL and loudness meter's window: the meter's controls and
// its two read-outs, the band or specific-loudness graph, the record's files
// and exports, the overlays and their average, over ThirdOctSplEngine, the
// current CThirdOctSplData and the process-wide third-octave overlays.
#pragma once

#include <string>
#include <vector>

#include "meters/meter_dlg_ui.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "meters/third_oct_spl_view_ui.h"

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

class CThirdOctSplDlg : public CMeterDlg {
public:
    enum : int {
        kTemplateId = 271,
        kGraph = 1489, kSplReadout = 1427, kLoudnessReadout = 1500, kWeighting = 1149, kTimeWeighting = 1261,
        kUserTime = 1490, kRate = 1000, kDiffuseField = 1501, kSpecific = 1503, kStart = 1287, kStop = 1257,
        kOverlayButton = 1243,
        // Menu 273.
        kOpen = 37833, kSave = 37834, kExportText = 37790, kExportCsv = 37820, kFileInfo = 37751,
        kSetAsOverlay = 37542, kManageOverlays = 37721, kDeleteAll = 37543, kDeleteLast = 37692,
        kLoadOverlay = 37783, kAverage = 37838,
    };

    explicit CThirdOctSplDlg(wxWindow* parent);
    ~CThirdOctSplDlg() override;
    bool OnInitDialog() override;

    // Start/Reset (a new run from cleared filters, also while running) and Stop.
    void StartMeter();
    void StopMeter() override;
    // The controls into the members; a combo without a selection keeps its member.
    void ReadControls();
    // Both read-outs from the record.
    void ShowReadouts();
    // The commands whose windows are not built yet (disabled).
    static const std::vector<int>& PendingCommands();

    CThirdOctSplView graph;
    ThirdOctSplEngine engine;
    CThirdOctSplData record;
    int rateIndex = 1;
    bool specificLoudness = false;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return "Can't create graph object...\n"; }
    void OnInputBlock() override;
    void OnInputOverrun() override;

private:
    void EnableForRun(bool running);
    void StoreSettings();
    void CloseMeter();
    void OnSpecific();
    void OnOpen();
    void OnSave();
    void OnExport(bool csv);
    void OnLoadOverlay();
    void OnAverage();
    void ShowFileName(const std::string& fileName);

    wxComboBox *weighting_ = nullptr, *time_ = nullptr, *rate_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;
    wxCheckBox *diffuse_ = nullptr, *specific_ = nullptr;
};

// Tools > Third octave SPL and Loudness: the meter modally with the frame as parent.
void RunThirdOctSplMeter(wxWindow* frame);
