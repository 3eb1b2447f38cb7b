// What the band meters' windows share on top of the meter window: the File,
// Overlay, Edit and Setup menus and their routing, Start/Reset and Stop, the
// weighting, time-weighting, rate and user-time controls, the graph's column
// with the Overlay, Copy and B/W buttons, the controls a run locks, the
// overrun, the export's file choice, and closing (stop, store the settings).
// The octave and third-octave meters derive from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "meters/ui/meter_dlg_ui.h"

class wxComboBox;
class wxTextCtrl;

class CBandMeterDlg : public CMeterDlg {
public:
    enum : int {
        kGraph = 1489, kWeighting = 1149, kTimeWeighting = 1261, kUserTime = 1490, kRate = 1000, kStart = 1287,
        kStop = 1257, kOverlayButton = 1243,
        // The menus.
        kOpen = 37833, kSave = 37834, kExportText = 37790, kExportCsv = 37820, kFileInfo = 37751,
        kSetAsOverlay = 37542, kManageOverlays = 37721, kDeleteAll = 37543, kDeleteLast = 37692,
        kLoadOverlay = 37783, kAverage = 37838,
    };

    CBandMeterDlg(unsigned templateId, wxWindow* parent, const wxString& title, const wxSize& templateSize,
                  const wxSize& minTrack);
    ~CBandMeterDlg() override;

    // Start/Reset: a new run from cleared filters, also while running.
    virtual void StartMeter() = 0;
    // Closes the input and unlocks the controls a run locks.
    void StopMeter() override;

    int rateIndex = 1;  // 0 44100, 1 48000, 2 96000 (a stored rate the list lacks)

protected:
    // Menus with titles "&File" … when mnemonics, else "File" …; their
    // commands call the virtual handlers below.
    void AddBandMeterMenus(bool mnemonics);
    // Start/Reset, Stop and the four settings controls with their labels.
    void AddBandMeterControls();
    // The graph's column (AddGraphColumn) with Overlay (the overlay manager),
    // Copy and B/W.
    void AddBandGraph(GraphWindow* graph);
    // The four settings into the controls; a rate index the list lacks shows
    // no selection.
    void ShowSettingsControls(int weighting, int timeWeighting, double userTime);
    // The controls into the members; a combo without a selection keeps its
    // member, a user time outside 1 … 10000 s keeps its own.
    void ReadSettingsControls(int& weighting, int& timeWeighting, double& userTime);
    // Before a run: false after the range message for a bad user time.
    bool UserTimeAccepted();
    // Locks or unlocks Audio devices, Calibrate, the four settings and the
    // meter's own controls added to runLocked.
    void EnableForRun(bool running);
    // A record file to open (the file must exist) or save: default extension
    // ext, the filter "<filterName>|*.<ext>", the name proposed; nullopt on Cancel.
    std::optional<std::filesystem::path> ChooseRecordFile(bool save, const char* ext, const char* filterName,
                                                          const std::string& proposed);
    // The export's path, nullopt on Cancel.
    std::optional<std::filesystem::path> ChooseExport(bool csv, const char* textFilter, const char* csvFilter,
                                                      const char* textName, const char* csvName);
    void OnInputOverrun() override;

    virtual void OnOpen() = 0;
    virtual void OnSave() = 0;
    virtual void OnExport(bool csv) = 0;
    virtual void OnSetAsOverlay() = 0;
    virtual void OnDeleteAllOverlays() = 0;
    virtual void OnDeleteLastOverlay() = 0;
    virtual void OnLoadOverlay() = 0;
    virtual void OnAverage() = 0;
    // File and user info: the record's report and note.
    virtual void OnFileInfo() = 0;
    // Manage overlays and the Overlay button.
    virtual void OnManageOverlays() = 0;
    // The weighting or time-weighting combo changed (the time weighting is
    // stored at once by the meter).
    virtual void OnSettingsChanged(bool timeWeighting) = 0;
    // Closing: the controls into the settings record.
    virtual void StoreSettings() = 0;

    std::vector<int> runLocked;
    wxComboBox *weighting_ = nullptr, *time_ = nullptr, *rate_ = nullptr;
    wxTextCtrl* userTime_ = nullptr;

private:
    void CloseMeter();
};
