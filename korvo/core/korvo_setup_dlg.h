// Korvo's "Measurement Setup" (dialog 137): the run's setup edited through
// korvo_setup_values.h, and a test tone with both input levels shown, so that
// levels can be set before a run. Every way out stops tone and monitor.
#pragma once

#include <wx/dialog.h>

#include "korvo/core/korvo_setup_values.h"
#include "platform/messages.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSpinEvent;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

class CKorvoSetup : public wxDialog {
public:
    enum {
        kTemplate = 137, kSystem = 1050, kResponseChannel = 1013, kRate = 1012, kStart = kKorvoSetupStartCombo,
        kStop = kKorvoSetupStopCombo, kIncrement = 1010, kLevel = 1011, kLevelSpin = 1090, kIntg = 1014,
        kTransient = 1026, kIoDelay = 1001, kPause = 1016, kTestFrequency = 1089, kAutoOverlay = 1070,
        kGenerate = 1044, kDefault = 1147, kMeter = 1151
    };
    explicit CKorvoSetup(wxWindow* parent);
    ~CKorvoSetup() override;

    CPeakMeter* Meter() const { return meter_; }
    bool Generating() const;

private:
    void ShowValues(const KorvoSetupValues& v);
    // The dialog values with the edits' range checks; false after a range message.
    bool ReadValues(KorvoSetupValues& v);
    // Closes the input and the output when open; waits 100 ms when one was.
    void StopToneAndMonitor();
    // The test tone from the edits: false after a message (nothing plays).
    bool StartTone(const KorvoSetupValues& v);
    void ReleaseGenerate();
    void OnGenerate(wxCommandEvent&);
    void OnLevelSpin(wxSpinEvent&);
    void OnDefault(wxCommandEvent&);
    void OnOk(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnLevels(plat::PostedMessageEvent&);
    wxTextCtrl* Edit(int id) const;

    KorvoSetupValues values_;
    wxChoice* system_ = nullptr;
    wxChoice* channel_ = nullptr;
    wxChoice* rate_ = nullptr;
    wxComboBox* start_ = nullptr;
    wxComboBox* stop_ = nullptr;
    wxChoice* increment_ = nullptr;
    wxCheckBox* autoOverlay_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    plat::PostTarget post_{this};
};
