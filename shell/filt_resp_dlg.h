// "Target Filter Response" (dialog 221): the filter whose ideal response is
// drawn as a target. Opens with the last accepted values (theFiltRespParams);
// OK checks the ranges and the cut-off frequencies and stores them. The
// caller reads `values` after OK.
#pragma once

#include <wx/dialog.h>

#include "shell/core/filt_resp.h"

class wxCheckBox;
class wxListBox;
class wxTextCtrl;

class CFiltRespDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 221;
    enum Control {
        kLevel = 1332, kLower = 1020, kUpper = 1171, kQ = 1523, kLowPass = 1335, kHighPass = 1336,
        kBandPass = 1070, kHighLowPass = 1522, kKindList = 1333,
    };

    // Values from params (theFiltRespParams when null); OK stores into it.
    explicit CFiltRespDlg(wxWindow* parent, FiltRespParams* params = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    FiltRespValues values;

    // A click of the type box of type 0 … 3.
    void SelectType(int type);

private:
    void OnOk(wxCommandEvent&);

    FiltRespParams* params_;
    wxTextCtrl *level_ = nullptr, *lower_ = nullptr, *upper_ = nullptr, *q_ = nullptr;
    wxCheckBox* types_[4] = {};
    wxListBox* kinds_ = nullptr;
};
