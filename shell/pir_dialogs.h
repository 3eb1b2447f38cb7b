// The impulse-response document's small dialogs: the analysis parameters
// (dialog 154), the file information with the note (189) and the scaling
// factor (184).
#pragma once

#include <string>

#include <wx/dialog.h>

#include "shell/core/sorv_records.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxStaticText;
class CVamDoc;

// Controls of the dialogs.
inline constexpr int kIdAnalFftLength = 1074, kIdAnalGateWarning = 1091, kIdAnalGateWindow = 1092,
                     kIdAnalEtcWindow = 1295, kIdAnalSpectrumWindow = 1297, kIdAnalGate1 = 1414, kIdAnalGate2 = 1415,
                     kIdAnalPhaseDelay = 1296, kIdAnalDefault = 1076;
inline constexpr int kIdInfoText = 1194, kIdInfoNote = 1206;
inline constexpr int kIdScaleExpression = 1161;

// "Impulse Response and Spectrum Analysis Parameters": edits
// thePirAnalysisParams; Default loads the defaults copy into the controls, OK
// validates the ranges and stores, Cancel changes nothing.
class CPirAnalParDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 154;
    explicit CPirAnalParDlg(wxWindow* parent, PirAnalysisParams* params = SorvPirAnalysisParamsGet(),
                            const PirAnalysisParams* defaults = SorvPirAnalysisParamsDefaultsGet());

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void OnDefault(wxCommandEvent&);
    void OnOK(wxCommandEvent&);

    // The dialog's fields.
    int fftIndex = 0;
    float delayMs = 0.0f;
    int etcWindow = 0;
    bool gateWarning = false;
    int gateWindow = 0;
    float gate1Ms = 0.0f, gate2Ms = 0.0f;
    int spectrumWindow = 0;

private:
    void Load(const PirAnalysisParams& p);

    PirAnalysisParams* params_;
    const PirAnalysisParams* defaults_;
    wxChoice *fft_, *gateWin_, *etcWin_, *specWin_;
    wxCheckBox* warning_;
    wxTextCtrl *gate1_, *gate2_, *delay_;
};

// "File Info": the document's file and format, and its note, which OK stores
// (marking the document modified) when the user changed it.
class CPirInfo : public wxDialog {
public:
    static constexpr int kTemplateId = 189;
    CPirInfo(wxWindow* parent, CVamDoc* doc);

    void OnOK(wxCommandEvent&);
    wxStaticText* InfoText() const { return text_; }
    wxTextCtrl* NoteCtrl() const { return note_; }

private:
    void OnCharHook(wxKeyEvent& event);

    CVamDoc* doc_;
    wxStaticText* text_;
    wxTextCtrl* note_;
};

// "Pir Scaling": a number or arithmetic expression; OK gives the factor and
// keeps the text as the last accepted expression.
class CScallingDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 184;
    explicit CScallingDlg(wxWindow* parent);

    void OnOK(wxCommandEvent&);
    wxTextCtrl* ExpressionCtrl() const { return edit_; }

    float factor = 1.0f;

private:
    wxTextCtrl* edit_;
};
