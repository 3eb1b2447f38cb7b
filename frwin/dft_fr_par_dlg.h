// "Graph setup" of the DFT frequency-response window: the axes, frequency
// limits and time-bandwidth flag over DftFrParValues. Update stores them in
// the settings and the graph and redraws; OK stores them in the settings and
// closes (the window then hands them to the graph); Cancel keeps what Update
// stored.
#pragma once

#include <wx/dialog.h>

#include "frwin/dft_fr_model.h"

class CDftFrView;
class wxCheckBox;
class wxTextCtrl;

class CDftFrPar : public wxDialog {
public:
    static constexpr int kTemplateId = 220;
    enum Id {
        kHigh = 1049, kLow = 1047, kMagRange = 1043, kMagTop = 1045, kTimeBandwidth = 1290, kPhaseTop = 1269,
        kPhaseRange = 1270, kGdTop = 1266, kGdRange = 1267, kViewAll = 1052, kDefault = 1300, kUpdate = 1079
    };

    // settings: where the values are stored (null: the program's record).
    CDftFrPar(wxWindow* parent, CDftFrView& graph, FrViewParams* settings = nullptr);

    DftFrParValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    void OnViewAll(wxCommandEvent&);
    void OnDefault(wxCommandEvent&);
    void OnUpdate(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    CDftFrView& graph_;
    FrViewParams* settings_;
    wxTextCtrl *high_, *low_, *magRange_, *magTop_, *phaseTop_, *phaseRange_, *gdTop_, *gdRange_;
    wxCheckBox* timeBandwidth_;
};
