// "Frequency Response Measurement Setup": edits theTfSetup, the setup of the
// two real-time frequency-response modes. OK writes the record; Cancel leaves
// it as it was.
#pragma once

#include <wx/dialog.h>

#include "shell/core/sorv_records.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CTfMeasureSetup : public wxDialog {
public:
    static constexpr int kTemplateId = 1303;
    enum Id {
        kFftSize = 1002, kRate = 1000, kWindow = 1010, kMaxAverages = 1017, kAveraging = 1066,
        kInputChannel = 1069, kDelay = 1279, kFreqDomainAveraging = 1283, kPreAveraging = 1282,
        kInvertPhase = 1090, kShowPhase = 1409, kShowCoherence = 1410, kDefault = 1019
    };

    // dual: nonzero in the dual-channel frequency-response mode.
    CTfMeasureSetup(int dual, wxWindow* parent = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;  // false after a range message

    int dual;
    int fftIndex, rateIndex, windowType, maxAverages, averagingType, inputChannel;
    double delayMs;
    int freqDomainAveraging, preAveraging, invertPhase, showPhase, showCoherence;

private:
    void Load(const AnalyzerSetup& s);
    void OnDefault(wxCommandEvent&);
    void OnOk(wxCommandEvent&);

    wxChoice* fft_;
    wxChoice* rate_;
    wxChoice* window_;
    wxTextCtrl* maxAverages_;
    wxChoice* averaging_;
    wxChoice* channel_;
    wxTextCtrl* delay_;
    wxCheckBox* freqDomain_;
    wxCheckBox* preAveraging_;
    wxCheckBox* invert_;
    wxCheckBox* phase_;
    wxCheckBox* coherence_;
};
