// Korvo's stepped-sine run without a window: the frequency list, each step's
// timing, playing the sine and recording both inputs through the play/record
// layer (korvo_playrec.h), the analysis of a finished record (fundamental on
// both channels, harmonics 2 to 11 on the response channel) and the chain of
// steps. The owner (the main frame) keeps one KorvoSweep, forwards
// UM_RECORD_COMPLETE of the window it passed to Start, runs the pause between
// steps on a timer and then calls NextStep. What the run needs of the
// document, the status bar and the measuring flag goes through its Hooks.
//
// GUI thread only. The capture, analysis and generator buffers are Korvo's
// (korvo_records.h); the setup comes from KorvoRunSetupGet() and
// KorvoDeviceSetupGet() when the run starts and at every step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "korvo/core/korvo_data.h"
#include "korvo/core/korvo_records.h"
#include "platform/post.h"

inline constexpr int kKorvoListGrid = 262144;   // the bin grid of the list's frequencies
inline constexpr int kKorvoMaxFrequencies = 1023;
inline constexpr float kKorvoRunMinTransient = 0.02f;  // s, the run's shortest transient
inline constexpr const char* kKorvoStartAboveStopText = "Start frequency greater than stop frequency!";
inline constexpr const char* kKorvoStopAboveHalfRateText = "Stop frequency greater than half of the sampling rate!";
// A stepped-sine step (Korvo's or Tumo's) whose record holds a sample that is
// not a finite number ends the run with this and stores nothing of it.
inline constexpr const char* kKorvoNonFiniteText =
    "The input delivered samples that are not numbers: the run stops and the step is not stored.";
inline constexpr const char* kKorvoRecordTooLongText = "Intg. time + i/o delay large for current buffer! ";

// The run's frequencies: the start frequency unchanged, then every step of
// 2^(1/resolution) moved to a bin of the 262,144-point grid, each strictly
// above the one before, below half the rate, at most 1023 of them; the list
// may end one step above the stop frequency. False, with the message, when
// the run must not start; warning: the half-rate warning when due.
bool KorvoBuildFrequencyList(const KorvoRunSetup& run, std::vector<float>& list, std::string& error,
                             std::string& warning);

struct KorvoStepTiming {
    float T;           // integration time, s: one period more than the whole periods that fit
    int N;             // samples analysed
    float Tt;          // transient time, s
    int transSamples;  // samples skipped before the analysis
    int L;             // samples recorded per channel
};
// The step timing of every Korvo stepped-sine measurement (this run and the
// voltage-stepped windows, which pass their own times and 0.05 s); the run:
// its record's values and 0.02 s. False: L > 262,144.
bool KorvoStepTimingFor(float f, int rate, float intgTime, float transTime, float ioDelay, float minTransient,
                        KorvoStepTiming& t);

// Steps 6-15 of a step's analysis on the scaled copies (windowed in place):
// the point with its harmonics appended to curve, the cursor on it. A
// compensation factor of 1 leaves the levels as measured. A full curve takes
// nothing (no harmonic overwrites the last point's).
void KorvoAnalyseStep(float* response, float* reference, int N, float f, int rate, int channels, float compensation,
                      KorvoData& curve);

// Volts per full-scale unit of the left and right input: the input full
// scale over the external gain, on the right also LRdiffdB.
void KorvoInputScales(const KorvoDeviceSetup& dev, float& left, float& right);

class KorvoSweep {
public:
    struct Hooks {
        std::function<void()> prepareDocument;             // automatic overlay, New, modified (the devices opened)
        std::function<void(float left, float right)> showLevels;
        std::function<void()> pointAdded;                  // the document updates its views
        std::function<void(int ms)> pause;                 // the frame's timer then calls NextStep
        std::function<void(int)> setMeasuring;
        std::function<int()> isMeasuring;
    };
    explicit KorvoSweep(Hooks hooks);

    // From KorvoRunSetupGet() and KorvoDeviceSetupGet(): the list (false,
    // nothing touched, when it aborts), the first step, then, only once its
    // devices have opened, prepareDocument, the curve's settings and the
    // scales (a start the devices refuse leaves the curve, the document's
    // name and modified flag as they were); setMeasuring. True when the
    // first step runs.
    bool Start(KorvoData& curve, plat::WindowHandle notify);
    // UM_RECORD_COMPLETE: devices stopped; the step analysed and the pause
    // asked for, or, after Stop, discarded.
    void OnRecordComplete();
    // After the pause: the next frequency, or the end of the run.
    void NextStep();
    // Closes both devices (the frame closing during a run); the flag cleared.
    void Abort();
    int RecordLength() const { return recordLength_; }  // 0 before the first step

    const std::vector<float>& Frequencies() const { return list_; }
    int StepIndex() const { return stepIndex_; }
    float StepFrequency() const { return stepFreq_; }
    const KorvoStepTiming& Timing() const { return timing_; }
    float LeftScale() const { return leftScale_; }
    float RightScale() const { return rightScale_; }

private:
    // Starts playing and recording the current step; false after its message.
    bool Step();
    bool Measuring() const;
    void SetMeasuring(bool on);

    Hooks hooks_;
    KorvoData* curve_ = nullptr;
    plat::WindowHandle notify_{};
    std::vector<float> list_;
    int stepIndex_ = 0;
    float stepFreq_ = 0.0f;
    KorvoStepTiming timing_{};
    int recordLength_ = 0;
    float leftScale_ = 1.0f, rightScale_ = 1.0f;
    bool running_ = false;  // a step of this run is under way or pausing
};
