// Triggered signal recording in Sorv's windows: the controls of dialog 257
// ("Signal recording" and "Trigger") with the run over the window-free
// TriggeredRecorder (audio/triggered_rec.h), as one panel that both the
// measurement sheet's "External excitation" page (CTransientRecPage) and the
// "Signal Recording" dialog (CSigRecDlg, dialog 291) hold; the dialog is
// opened by the impulse-response view's record-signal command (37851).
//
// One event is assembled in the first half of the signal buffer, the average
// in its second half; the pre-trigger history is the recorder's own. The
// document changes only when the caller takes the result after OK.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "audio/sample_ring.h"
#include "audio/triggered_rec.h"
#include "platform/messages.h"
#include "shell/pir_meas_pages.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"

class CPeakMeter;
class CPirView;
class wxStaticText;
class wxToggleButton;

namespace transient_id {
inline constexpr int kInputChannel = 1069, kLength = 1459, kSampleRate = 1000, kInvert = 1090, kAverages = 1017,
                     kTriggerChannel = 1149, kSlope = 1261, kLevel = 1461, kPreDelay = 1509, kWaitTime = 1462,
                     kWaitForTrigger = 1463, kCloseAfter = 1528, kRecord = 1460, kTimeLabel = 1105,
                     kMeter = 1115, kDefault = 1111;
}

// The controls and the run. The owner decides what "Close after recording"
// does (the sheet's or the dialog's OK) and whether the time label counts the
// events during a run.
class CTransientRecPanel : public wxPanel {
public:
    CTransientRecPanel(wxWindow* parent, bool showEventCount, std::function<void()> closeAfterRecording,
                       TriggeredRecorder::Clock clock = {});
    ~CTransientRecPanel() override;

    // Controls from the settings copy (taken from thePirMeasParams), Record
    // released, nothing recorded yet.
    void ShowSettings(const PirMeasParams& s);
    // Runs the range checks, then reads every control into the settings
    // copy; false (after the range message) leaves the copy as it was.
    bool ReadControls();
    void EnableControls(bool on);
    // Closes a running input; an unfinished event is lost.
    void StopRecording();
    // "Default": the controls from thePirMeasParamsDefaults, except "Wait for
    // trigger" and the waiting time.
    void OnDefault(wxCommandEvent&);

    const PirMeasParams& Settings() const { return settings_; }
    bool Running() const { return running_; }
    // The hand-over: a finished record in volts at the input.
    bool DataReady() const { return dataReady_ != 0; }
    const PirParams& Block() const { return block_; }
    const float* Result() const;
    float PeakLeft() const { return peakLeft_; }
    float PeakRight() const { return peakRight_; }
    const TriggeredRecorder& Recorder() const { return recorder_; }
    // Called with false when a run starts (the result is about to be
    // overwritten) and with true when a record is finished, before "Close
    // after recording".
    void SetOnDataReady(std::function<void(bool)> changed) { dataReadyChanged_ = std::move(changed); }

private:
    void OnRecord(wxCommandEvent&);
    // The input opened, then the run's header, the result and peaks cleared.
    void StartRecording(const PirParams& block);
    void FinishRecording();
    void OnInputBlockReady(plat::PostedMessageEvent&);
    void OnPeakLevels(plat::PostedMessageEvent&);
    void OnOverrun(plat::PostedMessageEvent&);
    void ShowControls(const PirMeasParams& s, bool withWait);
    void OnTimeSetting(wxCommandEvent&);
    void ShowTimeLabel();
    void TakePeaks(float floor);

    bool showEventCount_;
    std::function<void()> closeAfterRecording_;
    std::function<void(bool)> dataReadyChanged_;
    PirMeasParams settings_;
    PirParams block_{};
    SampleRing left_, right_;
    TriggeredRecorder recorder_;
    int dataReady_ = 0;
    bool running_ = false;
    float peakLeft_ = 0.00001f, peakRight_ = 0.00001f;
    CPeakMeter* meter_ = nullptr;
    wxToggleButton* record_ = nullptr;
    wxStaticText* timeLabel_ = nullptr;
    plat::PostTarget post_{this};
};

// "External excitation" (dialog 257), the measurement sheet's last page on
// Record: the panel, handing its record over as the sheet's pages do
// (contentKind 0, averages 1). Leaving the page never refuses: a running
// input is closed, Record released and the controls enabled.
class CTransientRecPage : public CPirMeasPage {
public:
    static constexpr int kTemplateId = 257;
    explicit CTransientRecPage(wxWindow* parent, TriggeredRecorder::Clock clock = {});

    void OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;
    void ReadControls() override;
    void ShowSettings(const PirMeasParams& s) override;
    void EnableControls(bool on) override;

    CTransientRecPanel& Panel() { return *panel_; }

protected:
    void OnRecord(wxCommandEvent&) override {}
    void OnMeasurementDone(plat::PostedMessageEvent&) override {}
    void OnInputBlockReady(plat::PostedMessageEvent&) override {}

private:
    CTransientRecPanel* panel_ = nullptr;
};

// "Signal Recording" (dialog 291): the panel with OK and Cancel. OK reads the
// controls and stores them in thePirMeasParams (a value out of range keeps
// the dialog open), closes the input and ends with wxID_OK; Cancel closes the
// input and stores nothing.
class CSigRecDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 291;
    explicit CSigRecDlg(wxWindow* parent, TriggeredRecorder::Clock clock = {});

    CTransientRecPanel& Panel() { return *panel_; }

private:
    void OnOk(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);

    CTransientRecPanel* panel_ = nullptr;
    plat::PostTarget post_{this};
};

// The view's record-signal command: runs the dialog and, after OK with a
// finished record, renews the view's document ("Untitled") with the block and
// samples, shows the peaks in the main frame and redraws. True when a record
// was handed over. parent: the window the dialog is modal over (null: the
// view's frame).
bool SorvSignalRecording(CPirView& view, wxWindow* parent = nullptr);
