/*
 * Plays a repeating noise sequence, shows the input levels and measures the two input channels
 * over a number of averages. The buttons start the devices; messages posted during capture then
 * update the meter, count the periods and end the measurement. A result stays in the dialog's held
 * fields and reaches the shared calibration record only on OK, so Cancel leaves that record alone.
 * The generator buffer serves twice: playback starts at its beginning, while the calibration data
 * sits from offset fftLength_ and must still be there when OK stores it.
 */
#include "tumo/tumo_calibrate_dlg.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_messages.h"
#include "platform/message_box.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/peak_meter.h"
#include "tumo/tumo_calibration.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_setup_dlg.h"

namespace tumo {

namespace {

constexpr int kFormat16 = 2;  // the dialog plays and records 16-bit samples
constexpr int kAveragesLo = 1, kAveragesHi = 1000;

}  // namespace

// The FFT length is held to 64..kTumoCalSpectrumLength, so a caller passing 32 gets 64. Length and
// rate are shown read-only, as both stay fixed while the dialog is up.
CCalibrateDlg::CCalibrateDlg(wxWindow* parent, int rate, int fftLength)
    : wxDialog(parent, 146, wxS("Calibrate Input Channels")),
      rate_(rate),
      fftLength_(std::clamp(fftLength, 64, kTumoCalSpectrumLength)) {
    auto* grid = new wxFlexGridSizer(2, 5, 10);
    auto row = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0, wxEXPAND);
    };
    row(wxS("Seq. length"), new wxTextCtrl(this, kLength, wxString::FromUTF8(std::to_string(fftLength_)), wxDefaultPosition, wxSize(90, -1),
                                      wxTE_READONLY));
    row(wxS("Sampling rate"), new wxTextCtrl(this, kRate, wxString::FromUTF8(std::to_string(rate_)), wxDefaultPosition, wxSize(90, -1),
                                        wxTE_READONLY));
    volume_ = new wxChoice(this, kVolume);
    // Entry i reads as -i dB and StartGenerator negates the index, so entry 6, "-6dB", plays at
    // level -6.
    for (int i = 0; i < kTumoCalVolumes; ++i) volume_->Append(wxString::Format(wxS("%ddB"), -i));
    volume_->SetSelection(TumoCalVolumeIndex(TumoGenSetupGet()->GenLevel));
    row(wxS("Output volume (dB)"), volume_);
    auto* averagesRow = new wxBoxSizer(wxHORIZONTAL);
    averages_ = new wxTextCtrl(this, kAverages, wxS("1"), wxDefaultPosition, wxSize(70, -1));
    averagesRow->Add(averages_, 1, wxEXPAND);
    averagesRow->Add(new wxSpinButton(this, kAveragesSpin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                     wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, wxS("Number of averages")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(averagesRow, 0, wxEXPAND);

    generate_ = new wxToggleButton(this, kGenerate, wxS("Generate"));
    calibrate_ = new wxToggleButton(this, kCalibrate, wxS("Calibrate"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(generate_, 0, wxRIGHT, 6);
    buttons->Add(calibrate_, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kUncalibrate, wxS("Uncalibrate")), 0);

    status_ = new wxTextCtrl(this, kStatus, wxS(""), wxDefaultPosition, wxSize(230, 150),
                             wxTE_MULTILINE | wxTE_READONLY);
    meter_ = new CPeakMeter(this, kMeter, wxDefaultPosition, wxSize(300, 40));
    meter_->SetRange(0, 90, 0);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(grid, 0, wxALL, 10);
    left->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(left, 0);
    middle->Add(status_, 1, wxEXPAND | wxALL, 10);
    auto* ok = new wxBoxSizer(wxHORIZONTAL);
    ok->AddStretchSpacer();
    ok->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxRIGHT, 4);
    ok->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(middle, 0, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kTumoCalHint)), 0, wxLEFT | wxRIGHT, 10);
    top->Add(meter_, 0, wxEXPAND | wxALL, 10);
    top->Add(ok, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);

    const TumoCalibration& cal = *TumoCalibrationGet();
    // A stored length of 0 means no calibration; the held fields then keep their initial values.
    if (cal.fftLength != 0) {
        heldLength_ = cal.fftLength;
        heldRate_ = cal.sampleRate;
        heldRatio_ = cal.ratio;
    }
    ShowStatus();

    Bind(wxEVT_TOGGLEBUTTON, &CCalibrateDlg::OnGenerate, this, kGenerate);
    Bind(wxEVT_TOGGLEBUTTON, &CCalibrateDlg::OnCalibrate, this, kCalibrate);
    Bind(wxEVT_CHOICE, &CCalibrateDlg::OnVolume, this, kVolume);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnUncalibrate, this, kUncalibrate);
    // The veto keeps the button's own position still, so it cannot run into the end of its range
    // and stop sending clicks; the number lives in the text box.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnSpin(1); e.Veto(); }, kAveragesSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnSpin(-1); e.Veto(); }, kAveragesSpin);
    Bind(wxEVT_BUTTON, &CCalibrateDlg::OnOk, this, wxID_OK);
    // Skip lets wxDialog's own handling end the dialog once the devices are closed; the close
    // handler below relies on the same.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        CloseDevices();
        e.Skip();
    }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        CloseDevices();
        e.Skip();
    });
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnLevels(); }, int(UM_LEVELS_UPDATE));
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { ++periods_; }, int(UM_RECORD_COMPLETE));
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnCaptureEnd(); }, int(UM_CAPTURE_END));
    Bind(plat::EVT_POSTED_MESSAGE, [this](plat::PostedMessageEvent&) { OnDeviceStopped(); },
         int(audio::UM_DEVICE_STOPPED));
    CentreOnParent();
}

// The body runs before the members are destroyed, so the capture is stopped while target_ still
// exists, whichever way the dialog ended.
CCalibrateDlg::~CCalibrateDlg() { CloseDevices(); }

// Also runs when the devices are already closed, for instance from the destructor after OK.
void CCalibrateDlg::CloseDevices() {
    TumoRecStop();
    TumoPlayStop();
}

bool CCalibrateDlg::ReadAverages(int& averages) { return DlgReadInt(averages_, kAveragesLo, kAveragesHi, averages); }

void CCalibrateDlg::ShowStatus() {
    status_->ChangeValue(wxString::FromUTF8(TumoCalibrationStatus(heldLength_, heldRate_, heldRatio_)));
}

void CCalibrateDlg::ResetPeaks() {
    heldLeft_ = heldRight_ = 0.00001f;
    meter_->ResetPeaks();
}

// Starts the noise, or restarts it with the current volume. An unusable number of averages refuses
// the start too, although only the capture uses it. Playback stops first because the buffer it was
// given is refilled here.
bool CCalibrateDlg::StartGenerator() {
    int averages = 1;
    if (!ReadAverages(averages)) return false;
    TumoPlayStop();
    wxMilliSleep(50);
    // No selection is -1 and counts as entry 0, full level.
    TumoSetNoiseLevel(-float(std::max(volume_->GetSelection(), 0)));
    TumoSetPinkCorner(TumoGenSetupGet()->PinkCutOff);
    // The loop is as long as the capture's FFT, so a captured block spans one whole period of the
    // noise wherever it begins.
    if (!TumoPinkNoisePeriodic(fftLength_, TumoGenBuffer(), rate_)) return false;
    return TumoPlayLoop(2, kFormat16, TumoGenBuffer(), fftLength_, rate_) != 0;
}

// Releasing the button stops both devices, even during a calibration, and so must also release
// Calibrate and unlock the volume. Pressing it starts the noise and an input monitor that feeds
// the meter.
void CCalibrateDlg::OnGenerate(wxCommandEvent&) {
    if (!generate_->GetValue()) {
        CloseDevices();
        calibrate_->SetValue(false);
        volume_->Enable();
        return;
    }
    // The noise may already be playing when the monitor fails, so a failure closes both.
    if (!StartGenerator() || !TumoMonitorStart(kFormat16, rate_, target_.Handle())) {
        CloseDevices();
        generate_->SetValue(false);
        return;
    }
    ResetPeaks();
}

// A new level needs a restart of the noise; with nothing playing, the next start reads it.
void CCalibrateDlg::OnVolume(wxCommandEvent&) {
    if (audio::WaveIsOutputOpen() && !StartGenerator()) {
        CloseDevices();
        generate_->SetValue(false);
    }
}

void CCalibrateDlg::OnCalibrate(wxCommandEvent&) {
    if (!calibrate_->GetValue()) {
        // Only asks the capture to stop: the devices stay open until UM_CAPTURE_END brings
        // OnCaptureEnd, which computes from the periods counted so far.
        if (audio::WaveIsInputOpen()) TumoRequestCaptureStop();
        return;
    }
    const bool playing = audio::WaveIsOutputOpen();
    // Ends the level monitor, as the capture needs the input. Noise already playing goes on;
    // otherwise it is started below.
    TumoRecStop();
    int averages = 1;
    if (!ReadAverages(averages) || (!playing && !StartGenerator())) {
        CloseDevices();
        calibrate_->SetValue(false);
        generate_->SetValue(false);
        return;
    }
    // Must precede the start, since each UM_RECORD_COMPLETE adds one.
    periods_ = 0;
    ResetPeaks();
    if (!TumoFftCaptureStart(kFormat16, rate_, fftLength_, averages, target_.Handle())) {
        plat::MessageBox(kTumoCalBadRecording, plat::kBoxOk, this);
        CloseDevices();
        calibrate_->SetValue(false);
        generate_->SetValue(false);
        return;
    }
    // A volume change would restart the noise in the middle of the capture. Every path that ends
    // the capture enables the choice again.
    volume_->Disable();
}

void CCalibrateDlg::OnCaptureEnd() {
    CloseDevices();
    const TumoCalResult r =
        TumoCalibrationCompute(TumoCaptureLeft(), TumoCaptureRight(), fftLength_, periods_, TumoGenBuffer() + fftLength_);
    // The two flags are tested separately: a result can bring the warning and still be taken,
    // while one with neither flag counts as a bad recording.
    if (!r.taken && !r.warn) plat::MessageBox(kTumoCalBadRecording, plat::kBoxOk, this);
    if (r.warn) plat::MessageBox(kTumoCalDifferenceWarning, plat::kBoxOk | plat::kBoxIconWarning, this);
    // SetValue sends no toggle event, so OnGenerate and OnCalibrate do not run again here.
    generate_->SetValue(false);
    calibrate_->SetValue(false);
    volume_->Enable();
    if (r.taken) {
        heldLength_ = fftLength_;
        heldRate_ = rate_;
        heldRatio_ = r.ratio;
        // Tells OnOk that the generator buffer holds data measured in this dialog, which may be
        // stored.
        measuredHere_ = true;
        ShowStatus();
    }
}

// The device went away: a capture with a summed period ends with it, as
// releasing Calibrate would; otherwise generator and capture just stop.
void CCalibrateDlg::OnDeviceStopped() {
    // The message can arrive after the devices were closed here; then there is nothing to end or
    // report.
    if (!audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen()) return;
    // periods_ keeps its count after a run until the next one starts, so the button must also show
    // that a calibration is under way.
    if (calibrate_->GetValue() && periods_ >= 1) {
        OnCaptureEnd();
    } else {
        CloseDevices();
        generate_->SetValue(false);
        calibrate_->SetValue(false);
        volume_->Enable();
    }
    plat::MessageBox(audio::WaveStoppedText(), plat::kBoxOk | plat::kBoxIconError, this);
}

// Changes only the held values; length 0 makes OnOk clear the shared record.
void CCalibrateDlg::OnUncalibrate(wxCommandEvent&) {
    heldLength_ = 0;
    heldRatio_ = 1.0f;
    measuredHere_ = false;
    ShowStatus();
}

// Text that is no number counts as 1, so "abc" stepped up gives 2; 1000 stepped up stays 1000.
void CCalibrateDlg::OnSpin(int delta) {
    long value = 1;
    if (!averages_->GetValue().ToLong(&value)) value = 1;
    value = std::clamp(value + delta, long(kAveragesLo), long(kAveragesHi));
    averages_->ChangeValue(wxString::FromUTF8(std::to_string(value)));
}

void CCalibrateDlg::OnLevels() { TumoShowInputLevels(meter_, heldLeft_, heldRight_); }

// Length 0 clears the record and a measurement made here replaces it; otherwise the earlier
// calibration stays untouched. A capture still running is dropped, not waited for.
void CCalibrateDlg::OnOk(wxCommandEvent&) {
    TumoCalibration& cal = *TumoCalibrationGet();
    if (heldLength_ == 0) TumoCalibrationClear(cal);
    else if (measuredHere_) TumoCalibrationStore(TumoGenBuffer() + heldLength_, heldLength_, heldRate_, heldRatio_, cal);
    CloseDevices();
    EndModal(wxID_OK);
}

}  // namespace tumo
