// The octave-band meter's window: the meter's controls and its two read-outs,
// the octave graph, the record's files and exports, the overlays and their
// average, over OctaveSplEngine, the current COctaveSplData and the
// process-wide octave overlays.
#pragma once

#include <vector>

#include <wx/combobox.h>

#include "meters/meter_dlg_ui.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/octave_spl_view_ui.h"

class wxTextCtrl;

class COctaveSplDlg : public CMeterDlg {
public:
    enum : int {
        kTemplateId = 267,
        kGraph = 1489, kLevelReadout = 1427, kRatingReadout = 1428, kWeighting = 1149, kTimeWeighting = 1261,
        kUserTime = 1490, kRate = 1000, kRatingType = 1492, kStart = 1287, kStop = 1257, kOverlayButton = 1243,
        // Menu 269.
        kOpen = 37833, kSave = 37834, kExportText = 37790, kExportCsv = 37820, kFileInfo = 37751,
        kSetAsOverlay = 37542, kManageOverlays = 37721, kDeleteAll = 37543, kDeleteLast = 37692,
        kLoadOverlay = 37783, kAverage = 37838,
    };

    explicit COctaveSplDlg(wxWindow* parent);
    ~COctaveSplDlg() override;
    bool OnInitDialog() override;

    // Start/Reset (a new run from cleared filters, also while running) and Stop.
    void StartMeter();
    void StopMeter() override;
    // The combos and the user time into the members; a combo without a
    // selection keeps its member.
    void ReadControls();
    void ShowLevel();
    void ShowRating();
    // The commands whose windows are not built yet (disabled).
    static const std::vector<int>& PendingCommands();

    COctaveSplView graph;
    OctaveSplEngine engine;
    COctaveSplData record;
    int rateIndex = 1;
    int ratingType = 1;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return "Can't create graph object...\n"; }
    void OnInputBlock() override;
    void OnInputOverrun() override;

private:
    void EnableForRun(bool running);
    void StoreSettings();
    void CloseMeter();
    void OnOpen();
    void OnSave();
    void OnExport(bool csv);
    void OnLoadOverlay();
    void OnAverage();
    void OnRatingType();
    void OnOverlaysChanged();
    void ShowCaption(const std::string& fileName);

    wxComboBox *weighting_ = nullptr, *time_ = nullptr, *rate_ = nullptr, *rating_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;
};

// Tools > Octave SPL and Noise Rating: the meter modally with the frame as parent.
void RunOctaveSplMeter(wxWindow* frame);
