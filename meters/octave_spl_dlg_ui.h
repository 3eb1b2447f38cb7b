// The octave-band meter's window: the meter's controls and its two read-outs,
// the octave graph, the record's files and exports, the overlays and their
// average, over OctaveSplEngine, the current COctaveSplData and the
// process-wide octave overlays.
#pragma once

#include <vector>

#include <wx/combobox.h>

#include "meters/band_meter_dlg_ui.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/octave_spl_view_ui.h"

class COctaveSplDlg : public CBandMeterDlg {
public:
    // Menu 269: the band meters' common items, the overlay manager and the average.
    enum : int {
        kTemplateId = 267,
        kGraph = 1489, kLevelReadout = 1427, kRatingReadout = 1428, kRatingType = 1492, kOverlayButton = 1243,
        kManageOverlays = 37721, kAverage = 37838,
    };

    explicit COctaveSplDlg(wxWindow* parent);
    bool OnInitDialog() override;

    void ShowLevel();
    void ShowRating();
    // The commands whose windows are not built yet (disabled).
    static const std::vector<int>& PendingCommands();

    COctaveSplView graph;
    OctaveSplEngine engine;
    COctaveSplData record;
    int ratingType = 1;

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
    void OnOpen();
    void OnSave();
    void OnExport(bool csv);
    void OnLoadOverlay();
    void OnAverage();
    void OnRatingType();
    void OnOverlaysChanged();
    void ShowCaption(const std::string& fileName);

    wxComboBox* rating_ = nullptr;
};

// Tools > Octave SPL and Noise Rating: the meter modally with the frame as parent.
void RunOctaveSplMeter(wxWindow* frame);
