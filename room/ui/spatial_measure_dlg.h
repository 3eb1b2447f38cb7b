// "Measurement of Spatial Acoustical Parameters": plays periodic pink noise,
// records and averages both inputs, deconvolves and calibrates the two
// responses and shows IACC or LF/LFC of the pair in the spatial table.
// Analysis > Spatial acoustical parameters opens it when the document has no
// overlay response. The responses live in the dialog; the document is never
// written.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "platform/messages.h"
#include "room/grid_text.h"
#include "room/spatial.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

class CPeakMeter;
class wxChoice;
class wxGrid;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
struct SpatialMeasFields;

class CSpatialMeasureDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 276;
    enum Id {
        kLength = 1122,
        kRate = 1000,
        kLevel = 1118,
        kPeriod = 1105,
        kAverages = 1017,
        kDifference = 1507,
        kPinkCutoff = 1308,
        kGenerate = 1123,
        kRecord = 1125,
        kDefault = 1111,
        kIacc = 1505,
        kLf = 1506,
        kMeter = 1115,
        kGrid = 1472,
        kCopy = 1148,
        kSaveCsv = 1232,
        kSaveText = 1388
    };

    explicit CSpatialMeasureDlg(wxWindow* parent = nullptr);
    ~CSpatialMeasureDlg() override;

    plat::WindowHandle Handle() const { return post_.Handle(); }
    wxGrid* Grid() const { return grid_; }
    const GridCells& Cells() const { return cells_; }
    const SpatialMeasParams& Settings() const { return settings_; }
    bool IaccMode() const { return iacc_; }
    bool Recording() const { return recording_; }
    int Periods() const { return periods_; }
    // The last measured pair (empty before the first).
    const std::vector<float>& LeftResponse() const { return left_; }
    const std::vector<float>& RightResponse() const { return right_; }
    const PirParams& Header() const { return header_; }

private:
    // The generator's settings while it plays.
    struct Playing {
        int length = 0, rate = 0;
        float level = 0, cutoff = 0;
        bool operator==(const Playing&) const = default;
    };

    SpatialMeasFields Fields() const;
    void ShowFields(const SpatialMeasFields& f);
    void ReadControls();
    void ShowPeriod();
    void EnableSettings(bool on);
    bool StartGenerator();
    bool StartRecording();
    void CloseDevices();
    void SetIaccMode(bool iacc);
    void ShowResult();

    void OnGenerate();
    void OnRecord();
    void OnSettingChange(bool label);
    void OnDefault();
    void OnPeakLevels();
    void OnMeasurementDone();
    void OnDeviceStopped();
    void OnCloseWindow(wxCloseEvent& e);
    void OnCancel();
    void OnOk();

    SpatialMeasParams settings_;
    PirParams header_{};
    Playing playing_;
    int periods_ = 0;
    bool recording_ = false;
    bool devicesOpened_ = false;
    bool iacc_ = true;
    bool tableIacc_ = true;  // what the table holds: IACC rows, else LF rows
    CIaccData iaccData_;
    CLFData lfData_;
    std::vector<float> left_, right_, scratch_;
    GridCells cells_;

    wxChoice* length_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxChoice* level_ = nullptr;
    wxStaticText* period_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxTextCtrl* difference_ = nullptr;
    wxTextCtrl* pinkCutoff_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxRadioButton* iaccRadio_ = nullptr;
    wxRadioButton* lfRadio_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    wxGrid* grid_ = nullptr;
    plat::PostTarget post_{this};
};
