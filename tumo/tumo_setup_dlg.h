// Tumo's measurement setup (dialog 132 "Measurement Setup") and generator
// setup (dialog 144 "Generator Setup"), thin over tumo_setup_values.h. The
// main frame applies what OK leaves in `result`.
#pragma once

#include <wx/dialog.h>

#include "platform/messages.h"
#include "tumo/tumo_setup_values.h"

class wxChoice;
class wxCheckBox;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

// UM_LEVELS_UPDATE of the dialogs with a level monitor: the input peaks (at
// least 0.00001) on the meter, the largest seen kept in heldLeft and heldRight.
void TumoShowInputLevels(CPeakMeter* meter, float& heldLeft, float& heldRight);

class CAnalysisSetup : public wxDialog {
public:
    enum {
        kRefChannel = 1051, kRref = 1058, kHighCut = 1075, kLowCut = 1061, kRate = 1000, kResolution = 1004,
        kIntg = 1009, kTransient = 1022, kPause = 1010, kFftSize = 1001, kAveraging = 1046, kMaxAverages = 1014,
        kAsync = 1060, kDefault = 1016
    };
    CAnalysisSetup(wxWindow* parent, const TumoAnalysisSetupValues& values);
    TumoAnalysisSetupValues result;

private:
    void Show(const TumoAnalysisSetupValues& v);
    bool Read(TumoAnalysisSetupValues& v);
    void OnOk(wxCommandEvent&);
    wxTextCtrl* Edit(int id) const;
    wxChoice* Choice(int id) const;
};

class CGenDlg : public wxDialog {
public:
    enum { kType = 1032, kPinkCorner = 1056, kLevel = 1057, kSineFreq = 1114, kTest = 1072, kMeter = 1069 };
    // Works at the rate and FFT length given, two channels of 16-bit samples.
    CGenDlg(wxWindow* parent, const TumoGenDlgValues& values, int rate, int fftLength);
    ~CGenDlg() override;
    TumoGenDlgValues result;
    // The largest peaks seen since the test output started.
    float HeldLeft() const { return heldLeft_; }
    float HeldRight() const { return heldRight_; }

private:
    bool Read(TumoGenDlgValues& v);
    // Test checked: the test output and the level monitor; false when it did not start.
    bool StartTest();
    void StopTest();
    void OnTest(wxCommandEvent&);
    void OnLevel(wxCommandEvent&);
    void OnType(wxCommandEvent&);
    void OnLevels();
    void OnOk(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    wxTextCtrl* Edit(int id) const;

    int rate_, fftLength_;
    wxChoice* type_ = nullptr;
    wxChoice* level_ = nullptr;
    wxToggleButton* test_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    float heldLeft_ = 0.00001f, heldRight_ = 0.00001f;
    plat::PostTarget target_{this};
};
