// The spectrum analyser's setup dialogs, thin over the values of
// analyzer/vam_setup_values.h: "Spectrum Analysis Setup" (the acquisition
// settings), "Spectrum Scaling" and "Spectrum Graph Setup". Layouts are built
// in code; a number out of range shows the range message and keeps the dialog open.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "analyzer/vam_setup_values.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

class CAnalysisSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 135;
    enum Id { kChannel = 1069, kFftSize = 1002, kWindow = 1010, kRate = 1000, kAveraging = 1066, kAverages = 1017,
              kDefault = 1019 };
    explicit CAnalysisSetup(wxWindow* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    AnalysisSetupValues values;

private:
    wxChoice* channel_;
    wxChoice* fft_;
    wxChoice* window_;
    wxChoice* rate_;
    wxChoice* averaging_;
    wxTextCtrl* averages_;
};

class CVamScale : public wxDialog {
public:
    static constexpr int kTemplateId = 137;
    enum Id { kDbFs = 1011, kDbV = 1012, kPsd = 1013, kVoltUnit = 1203, kPressureUnit = 1324, kWeighting = 1025,
              kShowRms = 1276, kThd = 1280, kThdN = 1281, kImd = 1317, kMultitone = 1263, kNormalize = 1264,
              kLowCut = 1293, kLowOrderImd = 1259, kFreqWeighting = 1265, kDefault = 1028, kUpdate = 1204 };
    // applyToView: copies theVamViewParams into the view (OK's follow-up and Update).
    CVamScale(wxWindow* parent, std::function<void()> applyToView);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    VamScaleValues values;

private:
    std::function<void()> apply_;
    wxRadioButton* scaling_[3];
    wxChoice* voltUnit_;
    wxChoice* pressureUnit_;
    wxChoice* weighting_;
    wxChoice* lowCut_;
    wxCheckBox* checks_[9];
};

class CVamViewPar : public wxDialog {
public:
    static constexpr int kTemplateId = 133;
    enum Id { kTop = 1045, kRange = 1043, kFitTop = 1097, kHigh = 1049, kLow = 1047, kViewAll = 1052, kAxis = 1021,
              kFraction = 1023, kFiltered = 1068, kDefault = 1054, kUpdate = 1057 };
    // view: the analyser's model (values come from it, Update writes into it);
    // redraw: the view's synchronous repaint with erase.
    CVamViewPar(wxWindow* parent, VamModel& view, std::function<void()> redraw);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    VamViewParValues values;

private:
    VamModel& view_;
    std::function<void()> redraw_;
    wxTextCtrl* top_;
    wxTextCtrl* range_;
    wxTextCtrl* high_;
    wxTextCtrl* low_;
    wxChoice* axis_;
    wxChoice* fraction_;
    wxCheckBox* filtered_;
};
