// Tumo's channel calibration (dialog 146 "Calibrate Input Channels"), thin
// over tumo_calibration.h: both inputs on the generator, Generate plays the
// pink excitation with the level monitor, Calibrate sums "Number of averages"
// periods of both inputs (tumo_capture.h) and measures the channel
// difference; OK stores the calibration the dialog holds (or none) into
// TumoCalibration. Works at the current FFT length and sample rate with
// 16-bit samples.
#pragma once

#include <wx/dialog.h>

#include "platform/messages.h"

class wxChoice;
class wxTextCtrl;
class wxToggleButton;
class CPeakMeter;

namespace tumo {

class CCalibrateDlg : public wxDialog {
public:
    enum {
        kLength = 1063, kRate = 1062, kVolume = 1055, kAverages = 1067, kAveragesSpin = 1116, kGenerate = 1072,
        kCalibrate = 1073, kUncalibrate = 1099, kStatus = 1100, kMeter = 1069
    };
    CCalibrateDlg(wxWindow* parent, int rate, int fftLength);
    ~CCalibrateDlg() override;

    // The calibration the dialog holds: length 0 for none.
    int HeldLength() const { return heldLength_; }
    float HeldRatio() const { return heldRatio_; }
    // Periods summed by the running (or last) calibration capture.
    int Periods() const { return periods_; }
    float PeakLeftHeld() const { return heldLeft_; }
    float PeakRightHeld() const { return heldRight_; }

private:
    bool ReadAverages(int& averages);
    // The pink excitation at the chosen volume; false when it did not start.
    bool StartGenerator();
    void CloseDevices();
    void ShowStatus();
    void ResetPeaks();
    void OnGenerate(wxCommandEvent&);
    void OnCalibrate(wxCommandEvent&);
    void OnVolume(wxCommandEvent&);
    void OnUncalibrate(wxCommandEvent&);
    void OnSpin(int delta);
    void OnLevels();
    void OnCaptureEnd();
    void OnDeviceStopped();
    void OnOk(wxCommandEvent&);

    int rate_, fftLength_;
    int heldLength_ = 0, heldRate_ = 0;
    float heldRatio_ = 1.0f;
    bool measuredHere_ = false;  // the held spectrum lies in the generator buffer
    int periods_ = 0;
    float heldLeft_ = 0.00001f, heldRight_ = 0.00001f;
    wxChoice* volume_ = nullptr;
    wxTextCtrl* averages_ = nullptr;
    wxTextCtrl* status_ = nullptr;
    wxToggleButton* generate_ = nullptr;
    wxToggleButton* calibrate_ = nullptr;
    CPeakMeter* meter_ = nullptr;
    plat::PostTarget target_{this};
};

}  // namespace tumo
