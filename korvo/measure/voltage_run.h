// One voltage-stepped run of Korvo's displacement, distortion-against-
// amplitude or linearity window, without a window: for every voltage of a
// KorvoVoltagePlan (voltage_plan.h) it generates the step's tone, plays it
// and records both inputs through the play/record layer (korvo_playrec.h),
// analyses the finished record and writes the point into the kind's
// process-wide record (KorvoDisplaceData, KorvoDistortionData,
// KorvoLinearityData). The window owns one, forwards UM_RECORD_COMPLETE of
// the handle it passed to Start, runs the pause on a one-shot timer and then
// calls NextStep; closing the window calls Stop.
//
// GUI thread only. The device setup is read once, at Start.
#pragma once

#include <functional>
#include <string>

#include "korvo/measure/voltage_plan.h"
#include "platform/post.h"

class KorvoVoltageRun {
public:
    struct Hooks {
        std::function<void()> pointAdded;                 // the window repaints its graph
        std::function<void(const std::string&)> warn;    // the IMD message of a step
        std::function<void(int ms)> pause;                // the window's one-shot timer, then NextStep
        std::function<void()> ended;                      // "Record" unchecked
        std::function<void(int)> setMeasuring;  std::function<int()> isMeasuring;
    };
    // Without warn the message goes to a message box; without pause NextStep
    // follows at once; without setMeasuring / isMeasuring the run uses
    // KorvoSetMeasuring / KorvoIsMeasuring. ended is called whenever a run
    // ends other than by Stop: the last voltage done, the THD break reached,
    // a step that could not start (also the first, when Start fails).
    explicit KorvoVoltageRun(Hooks hooks);
    // starts step 0 and, once its devices have opened, resets the kind's
    // record and sets its header fields (frequencies as set); false,
    // measuring flag cleared and the record as it was, when the step cannot start
    bool Start(const KorvoVoltagePlan& plan, plat::WindowHandle notify);
    void OnRecordComplete();   // ignored while the measuring flag is clear
    void NextStep();
    void Stop();               // devices closed, flag cleared
    int StepIndex() const;

    // The plan of the current (or last) run, its tones as generated.
    const KorvoVoltagePlan& Plan() const { return plan_; }
    bool Running() const { return running_; }

private:
    bool Step();
    void Analyse(float* a, float* b, int n);
    bool Measuring() const;
    void SetMeasuring(bool on);
    void End();

    Hooks hooks_;
    KorvoVoltagePlan plan_;
    KorvoDeviceSetup device_{};
    plat::WindowHandle notify_{};
    int stepIndex_ = 0;
    float lastThd_ = 0.0f;   // displacement: the THD of the last step, against the break
    bool running_ = false;   // a step of this run is under way or pausing
};
