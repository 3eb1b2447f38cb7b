// "Acoustical Parameters Estimation Setup": the band range and the noise
// removal method of the automatic ISO 3382 evaluation. OK writes both to the
// settings, Cancel nothing.
#pragma once

#include <wx/dialog.h>

#include "shell/core/sorv_records.h"

class wxCheckBox;
class wxChoice;

class CRevAutoEstSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 258;
    enum Id { kExtendedRange = 1496, kMethod = 1469 };

    // settings: where OK writes (null: the program's record).
    explicit CRevAutoEstSetup(wxWindow* parent = nullptr, AcEstParams* settings = nullptr);

    bool TransferDataFromWindow() override;

    AcEstParams values;

private:
    AcEstParams* settings_;
    wxCheckBox* extended_;
    wxChoice* method_;
};
