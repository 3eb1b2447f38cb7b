// "Directivity data definition" (dialog 233): the user picks one .pir file of
// a series named <name>_deg[+|-]<num>.pir, the dialog lists the series with
// angle, name, size and folder, takes the analysis options and on OK builds
// the directivity data set from the listed files (DirectivityBuild). Cancel
// leaves the set as it was.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "decay/directivity_build.h"

class CDirectivityData;
class CReportCtrl;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CDlgMakeDirectivity : public wxDialog {
public:
    static constexpr int kTemplateId = 233;
    enum Id {
        kList = 1273, kLoadFiles = 1289, kDefault = 1111, kHigh = 1337, kLow = 1338, kSmoothing = 1339,
        kNormalise = 1340, kUserInfo = 1345, kSymmetric = 1350, kModePeak = 1351, kModeStart = 1352,
        kModeGated = 1353, kGateStart = 1354, kGateLength = 1355
    };
    // Ranges of the edits.
    static constexpr float kLowMin = 20, kLowMax = 1000, kHighMin = 1000, kHighMax = 100000, kGateMax = 10000;

    // data: the set OK builds (null: the program's one).
    explicit CDlgMakeDirectivity(wxWindow* parent, CDirectivityData* data = nullptr);

    DirectivityDefinition values;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    // Lists the series of a picked file (what Load Files does after the chooser).
    void ListSeries(const std::string& picked);
    // The list's rows as shown.
    std::vector<DirectivitySeriesRow> Rows() const;
    CReportCtrl* List() const { return list_; }
    bool Busy() const { return busy_; }

private:
    void OnLoadFiles();
    void OnDefault();
    void OnOk();

    CDirectivityData* data_;
    bool busy_ = false;
    CReportCtrl* list_;
    wxChoice* smoothing_;
    wxTextCtrl *low_, *high_, *gateLength_, *gateStart_, *userInfo_;
    wxCheckBox *normalise_, *symmetric_;
    wxRadioButton* modes_[3];
};
