// The octave-band meter's window: the meter's controls and its two read-outs,
// the octave graph, the record's files and exports, the overlays and their
// average, over OctaveSplEngine, the current COctaveSplData and the
// process-wide octave overlays.
#pragma once

#include "meters/ui/band_meter_dlg_ui.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/ui/octave_spl_view_ui.h"

class wxComboBox;

class COctaveSplDlg : public CBandMeterDlg {
public:
    // Dialog 267 with menu 269; the shared ids are CBandMeterDlg's.
    enum : int { kTemplateId = 267, kLevelReadout = 1427, kRatingReadout = 1428, kRatingType = 1492 };

    explicit COctaveSplDlg(wxWindow* parent);
    bool OnInitDialog() override;

    void StartMeter() override;
    // The combos and the user time into the members; a combo without a
    // selection keeps its member.
    void ReadControls();
    void ShowLevel();
    void ShowRating();

    COctaveSplView graph;
    OctaveSplEngine engine;
    COctaveSplData record;
    int ratingType = 1;

protected:
    void OnSetup() override;
    wxString CreateFailureText() const override { return wxS("Can't create graph object...\n"); }
    void OnInputBlock() override;
    void OnOpen() override;
    void OnSave() override;
    void OnExport(bool csv) override;
    void OnSetAsOverlay() override;
    void OnDeleteAllOverlays() override;
    void OnDeleteLastOverlay() override;
    void OnLoadOverlay() override;
    void OnAverage() override;
    void OnFileInfo() override;
    void OnManageOverlays() override;
    void OnSettingsChanged(bool timeWeighting) override;
    void StoreSettings() override;

private:
    void OnRatingType();
    void ShowCaption(const std::string& fileName);

    wxComboBox* rating_ = nullptr;
};

// Tools > Octave SPL and Noise Rating: the meter modally with the frame as parent.
void RunOctaveSplMeter(wxWindow* frame);
