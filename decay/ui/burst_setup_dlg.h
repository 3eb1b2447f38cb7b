// "Burst Decay Setup": the burst decay's settings over BurstSetupValues. OK
// checks every field's range and writes the seven fields into the record (even
// when the caller then refuses the gate); "&Default" shows the defaults copy.
#pragma once

#include <wx/dialog.h>

#include "decay/decay_setup.h"
#include "shell/ui/command_ids.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CBurstSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 240;
    enum Id {
        kRange = 1374, kLow = 1375, kHigh = 1376, kPeriods = 1378, kPoints = 1379, kUseFrComp = 1385,
        kResolution = 1149
    };
    static constexpr int kDefault = CommandId(32858);

    // record: where OK writes (null: the program's record).
    explicit CBurstSetup(wxWindow* parent, BurstDecayParams* record = nullptr);

    BurstSetupValues values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    BurstDecayParams* record_;
    wxTextCtrl *range_, *low_, *high_, *periods_, *points_;
    wxCheckBox* useFrComp_;
    wxChoice* resolution_;
};
