// "Graph Setup" of the smoothed frequency-response window over FrParValues:
// the fields of the plot type's group, the frequency limits and the
// time-bandwidth and thick-line flags. Update stores them in the settings,
// hands them to the graph and lets the window rebuild its pens and redraw;
// OK stores them and closes (the window then applies them); Cancel keeps
// what Update stored.
//
// "Scale Magnitude" (FrMScaleDlg): a level in dB the window adds to the
// graph's level offset.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "frwin/fr_par_model.h"

class CFrView;
class wxCheckBox;
class wxTextCtrl;

class CFrPar : public wxDialog {
public:
    static constexpr int kTemplateId = 1077;
    enum Id {
        kMagTop = 1045, kMagRange = 1043, kPhaseTop = 1269, kPhaseRange = 1270, kGdTop = 1266, kGdRange = 1267,
        kHigh = 1049, kLow = 1047, kTimeBandwidth = 1290, kThickLine = 1320, kViewAll = 1052, kUpdate = 1079,
        kDefault = 1300
    };

    // settings: where the values are stored (null: the program's record);
    // afterUpdate: the window's pens and redraw after Update.
    CFrPar(wxWindow* parent, CFrView& graph, std::function<void()> afterUpdate = {}, FrViewParams* settings = nullptr);

    FrParValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    void OnViewAll(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnUpdate(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    CFrView& graph_;
    std::function<void()> afterUpdate_;
    FrViewParams* settings_;
    wxTextCtrl *magTop_, *magRange_, *phaseTop_, *phaseRange_, *gdTop_, *gdRange_, *high_, *low_;
    wxCheckBox *timeBandwidth_, *thickLine_;
};

class FrMScaleDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 199;
    static constexpr int kValue = 1196;
    static constexpr float kLimitDb = 100.0f;

    explicit FrMScaleDlg(wxWindow* parent);

    float valueDb = 0.0f;

    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* edit_ = nullptr;
};
