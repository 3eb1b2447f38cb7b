// The third-octave SPL and loudness meter's window: the meter's controls and
// its two read-outs, the band or specific-loudness graph, the record's files
// and exports, the overlays and their average, over ThirdOctSplEngine, the
// current CThirdOctSplData and the process-wide third-octave overlays.
#pragma once

#include <string>

#include "meters/ui/band_meter_dlg_ui.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "meters/ui/third_oct_spl_view_ui.h"

class wxCheckBox;

class CThirdOctSplDlg : public CBandMeterDlg {
public:
    // Dialog 271 with menu 273; the shared ids are CBandMeterDlg's.
    enum : int {
        kTemplateId = 271, kSplReadout = 1427, kLoudnessReadout = 1500, kDiffuseField = 1501, kSpecific = 1503,
    };

    explicit CThirdOctSplDlg(wxWindow* parent);
    bool OnInitDialog() override;

    void StartMeter() override;
    // The controls into the members; a combo without a selection keeps its member.
    void ReadControls();
    // Both read-outs from the record.
    void ShowReadouts();

    CThirdOctSplView graph;
    ThirdOctSplEngine engine;
    CThirdOctSplData record;
    bool specificLoudness = false;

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
    void OnSpecific();
    void ShowFileName(const std::string& fileName);

    wxCheckBox *diffuse_ = nullptr, *specific_ = nullptr;
};

// Tools > Third octave SPL and Loudness: the meter modally with the frame as parent.
void RunThirdOctSplMeter(wxWindow* frame);
