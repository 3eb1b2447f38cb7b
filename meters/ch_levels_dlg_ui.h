// The two-channel level meter's window: the meter's controls, the two
// wideband read-outs in dBV, the two-channel third-octave graph with its
// display modes, the record's .VL3 files, exports and information, and the
// overlays, over ChLevelsEngine, the current CThirdOct2ChData and the
// process-wide two-channel overlays.
#pragma once

#include <wx/combobox.h>

#include "meters/band_meter_dlg_ui.h"
#include "meters/ch_levels_meter.h"
#include "meters/meter_info_ui.h"
#include "meters/third_oct_2ch_data.h"
#include "meters/third_oct_2ch_view_ui.h"

class CDlgChLevels : public CBandMeterDlg {
public:
    // Menu 280 holds the band meters' common items.
    enum : int { kTemplateId = 278, kGraph = 1513, kLeftReadout = 1510, kRightReadout = 1511, kDisplayMode = 1512 };

    explicit CDlgChLevels(wxWindow* parent);
    bool OnInitDialog() override;

    // Both wideband read-outs from the record.
    void ShowReadouts();

    CThirdOct2ChView graph;
    ChLevelsEngine engine;
    CThirdOct2ChData record;
    int displayMode = 2;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return "Can't create graph object...\n"; }
    void OnInputBlock() override;
    void OnInputOverrun() override;

    bool StartRun() override;
    void ReadOwnControls() override;
    void StoreTimeChoice() override;
    void StoreSettings() override;

private:
    void OnDisplayMode();
    void OnOpen();
    void OnSave();
    void OnExport(bool csv);
    void OnLoadOverlay();
    void ShowCaption(const std::string& caption);

    wxComboBox* mode_ = nullptr;
};

// "File and User Info" of a two-channel record: its statistics text and note.
class CThirdOct2ChInfo : public CMeterInfoDlg {
public:
    CThirdOct2ChInfo(wxWindow* parent, CThirdOct2ChData& record);
};

// Tools > Levels of two input channels: the meter modally with the frame as parent.
void RunChLevelsMeter(wxWindow* frame);
