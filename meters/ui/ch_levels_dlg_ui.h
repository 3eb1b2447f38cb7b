// The two-channel level meter's window: the meter's controls, the two
// wideband read-outs in dBV, the two-channel third-octave graph with its
// display modes, the record's .VL3 files, exports and information, and the
// overlays, over ChLevelsEngine, the current CThirdOct2ChData and the
// process-wide two-channel overlays.
#pragma once

#include <wx/combobox.h>

#include "meters/ch_levels_meter.h"
#include "meters/ui/meter_dlg_ui.h"
#include "meters/ui/meter_info_ui.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/ui/third_oct_2ch_view_ui.h"

class wxTextCtrl;

class CDlgChLevels : public CMeterDlg {
public:
    enum : int {
        kTemplateId = 278,
        kGraph = 1513, kLeftReadout = 1510, kRightReadout = 1511, kWeighting = 1149, kTimeWeighting = 1261,
        kUserTime = 1490, kRate = 1000, kDisplayMode = 1512, kStart = 1287, kStop = 1257,
        // Menu 280.
        kOpen = 37833, kSave = 37834, kExportText = 37790, kExportCsv = 37820, kFileInfo = 37751,
        kSetAsOverlay = 37542, kDeleteAll = 37543, kDeleteLast = 37692, kLoadOverlay = 37783,
    };

    explicit CDlgChLevels(wxWindow* parent);
    ~CDlgChLevels() override;
    bool OnInitDialog() override;

    // Start/Reset (a new run from cleared filters, also while running) and Stop.
    void StartMeter();
    void StopMeter() override;
    // The combos and the user time into the members; a combo without a
    // selection keeps its member.
    void ReadControls();
    // Both wideband read-outs from the record.
    void ShowReadouts();

    CThirdOct2ChView graph;
    ChLevelsEngine engine;
    CThirdOct2ChData record;
    int rateIndex = 1;
    int displayMode = 2;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return wxS("Can't create graph object...\n"); }
    void OnInputBlock() override;
    void OnInputOverrun() override;

private:
    void EnableForRun(bool running);
    // Weighting letter, rate, timing mode and user time into the settings.
    void StoreSettings();
    void CloseMeter(bool escape);
    void OnDisplayMode();
    void OnOpen();
    void OnSave();
    void OnExport(bool csv);
    void OnLoadOverlay();
    void ShowCaption(const std::string& caption);

    wxComboBox *weighting_ = nullptr, *time_ = nullptr, *rate_ = nullptr, *mode_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;
};

// "File and User Info" of a two-channel record: its statistics text and note.
class CThirdOct2ChInfo : public CMeterInfoDlg {
public:
    CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData& record);
};

// Tools > Levels of two input channels: the meter modally with the frame as parent.
void RunChLevelsMeter(wxWindow* frame);
