// "Transient Record Spectrum": the setup of the transient-spectrum graph —
// level axis, frequency limits, filtered smoothing, weighting and the RMS
// read-out — over TranSpectrumParValues. OK stores into the record (the view
// takes the values afterwards); Update stores and applies at once.
#pragma once

#include <wx/dialog.h>

#include "analyzer/transient_fft_model.h"

class CTranSpectrumView;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CTranSpectrumViewPar : public wxDialog {
public:
    static constexpr int kTemplateId = 286;
    enum Id { kTop = 1045, kRange = 1043, kFitTop = 1097, kHigh = 1049, kLow = 1047, kViewAll = 1052,
              kFiltered = 1068, kWeighting = 1025, kShowRms = 1276, kDefault = 1054, kUpdate = 1057 };
    CTranSpectrumViewPar(wxWindow* parent, CTranSpectrumView& view);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    TranSpectrumParValues values;

private:
    CTranSpectrumView& view_;
    wxTextCtrl* top_;
    wxTextCtrl* range_;
    wxTextCtrl* high_;
    wxTextCtrl* low_;
    wxCheckBox* filtered_;
    wxChoice* weighting_;
    wxCheckBox* showRms_;
};
