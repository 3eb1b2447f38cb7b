// "Cumulative Spectrum Setup": the CSD's settings over a CsdSetupChoice. The
// rise-time edit is enabled only for the CSD kind; "&Default" shows the
// defaults copy; OK checks every field's range before it closes.
#pragma once

#include <wx/dialog.h>

#include "shell/core/pir_analysis.h"
#include "shell/ui/command_ids.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CCSDsetup : public wxDialog {
public:
    static constexpr int kTemplateId = 141;
    static constexpr int kLogAxis = CommandId(32851), kRange = CommandId(32852), kFftLength = CommandId(32853),
                         kShift = CommandId(32854), kRise = CommandId(32855), kBlocks = CommandId(32856),
                         kRemoveAntialias = CommandId(32857), kDefault = CommandId(32858),
                         kSmooth = CommandId(32859), kSmoothing = CommandId(32860), kUseFrComp = 1385,
                         kMaxFrequency = 1386, kKind = 1149;

    CCSDsetup(wxWindow* parent, const CsdSetupChoice& values);

    CsdSetupChoice values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after the range message

private:
    void EnableRise();

    wxCheckBox *logAxis_, *removeAntialias_, *smooth_, *useFrComp_;
    wxChoice *fftLength_, *smoothing_, *kind_;
    wxTextCtrl *range_, *blocks_, *rise_, *shift_, *maxFrequency_;
};
