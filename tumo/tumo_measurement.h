// Tumo's impedance measurement without a window: both modes on the capture
// engine (tumo_capture.h) with the setup records of tumo_records.h.
//
// FFT mode: the periodic pink noise plays in a loop; each UM_RECORD_COMPLETE
// brings one period of both inputs, which goes into the document's channel
// arrays as spectra (the view's TumoImpedanceEstimator averages them). The
// run ends on Stop, or after "Max averages" frames when averaging is on.
//
// Stepped sine: one frequency of the list after the other; each record's
// steady part is analysed (TumoAnalyseStep) and appended to the document's
// curve; the pause between steps is the owner's (hooks.pause, after which it
// calls NextStep). A record that completes after Stop stores nothing.
//
// GUI thread only; the owner forwards UM_RECORD_COMPLETE of the window it
// passed to Start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/post.h"
#include "tumo/tumo_doc_model.h"
#include "tumo/tumo_impedance.h"

// A record whose reference (generator-side) input stays below this peak
// holds no signal to measure with: the run stops and stores nothing.
inline constexpr float kTumoSilentPeak = 1e-6f;
inline constexpr const char* kTumoNoSignalText =
    "No signal at the reference input: check the generator, the output level and the connections.";

class TumoMeasurement {
public:
    struct Hooks {
        std::function<void()> newDocument;                 // New, title "Untitled", modified (the devices opened)
        std::function<void()> frameReady;                  // FFT mode: doc arrays hold the spectra
        std::function<void()> pointAdded;                  // stepped sine: a point appended
        std::function<void(float left, float right)> showLevels;
        std::function<void(int ms)> pause;                 // the frame's timer then calls NextStep
        std::function<void(const std::string&)> warn;      // e.g. "Maybe you need to exchange input channels"
        std::function<void()> resetAverages;               // FFT mode: the view restarts its average
    };
    TumoMeasurement(TumoDocModel& doc, Hooks hooks);
    ~TumoMeasurement();
    TumoMeasurement(const TumoMeasurement&) = delete;
    TumoMeasurement& operator=(const TumoMeasurement&) = delete;

    // By TumoMeasureSetup's stepped-sine flag; false when nothing runs.
    bool Start(plat::WindowHandle notify);
    void OnRecordComplete();
    void NextStep();
    // Record > Stop: devices closed, run flag cleared.
    void Stop();
    bool Running() const { return fftRunning_ || stepping_; }
    bool SteppedRunning() const { return stepping_; }
    // FFT mode's frames counted for the averages since the start.
    int FrameCount() const { return frameCount_; }
    // FFT mode with averaging: the frame counter back to 0 and the view told.
    void ResetAverages();
    // The stepped-sine run's frequencies and the current step.
    const std::vector<float>& Frequencies() const { return list_; }
    int StepIndex() const { return index_; }
    float CurrentFrequency() const { return current_; }
    const TumoStepTiming& Timing() const { return timing_; }

private:
    // The document cleared for the run: the replace step of
    // audio::StartMeasurement, so a start the devices refuse leaves it as it was.
    void ClearDocument();
    bool StartFft();
    bool StartStepped();
    bool StartStep(float f);
    // The FFT-mode record of one period (after the first period's blocks when set).
    bool BeginRecord();
    void FftFrame();
    void StepAnalysis();
    void Warn(const std::string& text);
    // False, the run stopped and the user told why, when n samples of the
    // inputs hold a value that is not a finite number or the reference input
    // is silent; nothing of such a record is stored.
    bool RecordUsable(const float* left, const float* right, int n);
    void CloseDevices();

    TumoDocModel& doc_;
    Hooks hooks_;
    plat::WindowHandle notify_{};
    bool steppedMode_ = false;
    bool fftRunning_ = false;
    bool stepping_ = false;
    int frameCount_ = 0;
    std::vector<float> list_;
    int index_ = 0;
    float current_ = 0.0f;
    TumoStepTiming timing_{};
};
