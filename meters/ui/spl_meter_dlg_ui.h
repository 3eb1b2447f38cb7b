// The integrating level meter's window: the meter's controls and read-outs,
// the level-history graph, and the history's files, over SplMeterEngine,
// MeterStream and the process's level history.
#pragma once

#include <wx/combobox.h>

#include "meters/ui/meter_dlg_ui.h"
#include "meters/spl_meter.h"
#include "meters/ui/spl_view_ui.h"

class wxStaticText;
class wxCheckBox;
class wxTextCtrl;
class wxChoice;

class CDlgSPL : public CMeterDlg {
public:
    enum : int {
        kTemplateId = 249,
        kRecReset = 1287, kStop = 1257, kRecordHistory = 1439, kStopOnLogged = 1458,
        kHours = 1402, kMinutes = 1404, kSeconds = 1407, kHoursSpin = 1405, kMinutesSpin = 1403,
        kSecondsSpin = 1406, kLevelWeighting = 1149, kTimeWeighting = 1261, kLeqWeighting = 1438,
        kRate = 1000, kLeqReadout = 1419, kPeakReadout = 1420, kLevelReadout = 1427,
        kMaxReadout = 1428, kMinReadout = 1429, kPeakMaxReadout = 1436, kTimeReadout = 1426, kGraph = 1437,
        kTimeZoomSpin = 1450, kAllButton = 1452, kMaxButton = 1451, kScrollSpin = 1441,
        // Menu 253.
        kOpen = 37789, kSave = 37788, kStatistics = 37796,
        kExportFastText = 37798, kExportSecondsText = 37790, kExportTenText = 37807, kExportFastCsv = 37800,
        kExportSecondsCsv = 37801, kExportTenCsv = 37805,
    };

    explicit CDlgSPL(wxWindow* parent);
    ~CDlgSPL() override;
    bool OnInitDialog() override;

    // Rec/Reset: a start, or a restart while logging. Stop.
    void RecReset();
    void StopMeter() override;
    // Reads the combos, edits and checks into the engine.
    void ReadControls();
    // The read-outs of the last block.
    void ShowReadouts();
    // The graph's settings taken again; the graph controls by display mode.
    void ApplyGraphSettings();

    CSplView graph;
    SplMeterEngine engine;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return wxS("Can't create graph object...\n"); }

private:
    void OnInputBlock() override;
    void OnInputOverrun() override;
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnOpen();
    void OnSave();
    void OnLoggingSpin(wxSpinEvent& e);
    void OnExport(int command);
    void OnStatistics();
    void EnableForRun(bool running);
    void StoreChoices();

    wxComboBox *level_ = nullptr, *time_ = nullptr, *leq_ = nullptr, *rate_ = nullptr;
    wxCheckBox *record_ = nullptr, *stopOnLogged_ = nullptr;
    wxTextCtrl *hours_ = nullptr, *minutes_ = nullptr, *seconds_ = nullptr;
    wxMenu *file_ = nullptr, *edit_ = nullptr;
};

// Tools > Integrating SPL meter: the meter modally with the frame as parent.
void RunSplMeter(wxWindow* frame);
