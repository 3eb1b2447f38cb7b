/*
 * Runs a list of voltages as a chain driven by window messages. Start launches the first Step and
 * returns, the end of the record brings OnRecordComplete, which copies the samples, closes the
 * devices and analyses them, and NextStep, called directly or after the window's pause, launches
 * the following Step or ends the run. Two flags steer the chain: running_ belongs to this object,
 * while the measuring flag can be cleared from outside and is therefore read again before a record
 * is used and before a step begins. stepIndex_ selects the voltage for both playing and analysis,
 * so it changes only between steps.
 */
#include "korvo/measure/voltage_run.h"

#include <algorithm>

#include "audio/generator.h"
#include "audio/measure_start.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_sub_data.h"
#include "korvo/core/korvo_tone.h"
#include "platform/message_box.h"

KorvoVoltageRun::KorvoVoltageRun(Hooks hooks) : hooks_(std::move(hooks)) {}

int KorvoVoltageRun::StepIndex() const { return stepIndex_; }

bool KorvoVoltageRun::Measuring() const {
    return hooks_.isMeasuring ? hooks_.isMeasuring() != 0 : KorvoIsMeasuring() != 0;
}

void KorvoVoltageRun::SetMeasuring(bool on) {
    running_ = on;
    if (hooks_.setMeasuring) hooks_.setMeasuring(on ? 1 : 0);
    else KorvoSetMeasuring(on ? 1 : 0);
}

// Closes no devices itself: a failed Step and OnRecordComplete have done so before calling it. The
// flag falls first, so the ended hook already finds the run over.
void KorvoVoltageRun::End() {
    SetMeasuring(false);
    if (hooks_.ended) hooks_.ended();
}

bool KorvoVoltageRun::Start(const KorvoVoltagePlan& plan, plat::WindowHandle notify) {
    plan_ = plan;
    device_ = *KorvoDeviceSetupGet();
    notify_ = notify;
    stepIndex_ = 0;
    lastThd_ = 0.0f;
    // An empty voltage list skips this message and is refused by the start callback below, before
    // Step could index the list.
    if (!plan_.volts.empty() && plan_.timing.L > kKorvoBufferLength) {
        plat::MessageBox(kKorvoRecordTooLongText, plat::kBoxOk | plat::kBoxIconWarning);
        End();
        return false;
    }
    // The kind's record is replaced only once the first step's devices have
    // opened: a refused start leaves the points measured before. The header
    // keeps the frequencies as set (the step snaps the tone's).
    const bool ok = audio::StartMeasurement([this] { return !plan_.volts.empty() && Step(); }, [&plan] {
        switch (plan.kind) {
            case KorvoVoltageKind::Displacement: {
                DisplaceKorvoData& r = KorvoDisplaceData();
                r.Reset();
                r.freq1 = plan.f1;
                r.freq2 = plan.f2;
                r.displacementMeasured = plan.sensor ? 1 : 0;
                r.imdMeasured = plan.imd ? 1 : 0;
                r.cursor = 0;
                break;
            }
            case KorvoVoltageKind::Distortion: {
                DistortionKorvoData& r = KorvoDistortionData();
                r.Reset();
                r.mode = plan.mode;
                r.f0 = r.f1 = plan.f1;
                r.f2 = plan.f2;
                r.cursor = 0;
                break;
            }
            case KorvoVoltageKind::Linearity: {
                LinearityKorvoData& r = KorvoLinearityData();
                r.Reset();
                r.frequency = plan.f1;
                r.cursor = 0;
                break;
            }
        }
    });
    // OnRecordComplete drops a record while running_ is false, so the flag has to be up before the
    // first completion is handled.
    if (!ok) End();
    else SetMeasuring(true);
    return ok;
}

bool KorvoVoltageRun::Step() {
    KorvoPlayStop();
    const int rate = plan_.rate;
    // By the declared formula, 1 V rms of a sine with a gain of 10 and a full scale of 2000 mV
    // gives 1.4142 / 10 / 2 = 0.0707 of full scale. stepIndex_ must lie inside volts; Start and
    // NextStep see to that.
    const float peak = KorvoStepPeak(plan_, device_, plan_.volts[static_cast<std::size_t>(stepIndex_)]);
    float* buffer = KorvoGenBuffer();
    int length = kKorvoBufferLength;
    if (plan_.twoTone) {
        if (!GenTwoSine(plan_.f1, plan_.f2, peak, plan_.ratio, length, buffer, rate, kKorvoBufferLength)) return false;
    } else {
        // The generated frequency replaces the planned one, so the analysis, which reads plan_,
        // looks for the tone that was really played.
        plan_.f1 = KorvoGenSine(plan_.f1, peak, buffer, rate, kKorvoBufferLength);
    }
    // The tone loops from before the record starts until it is stopped, so it lasts through the
    // transient and the analysed samples. Each failure below closes what was opened, leaving the
    // caller only the flags to clear.
    if (!KorvoPlayLoop(1, device_.PcmFormat, buffer, length, rate)) {
        KorvoPlayStop();
        return false;
    }
    if (!KorvoRecStart(plan_.timing.L, 2, rate, device_.PcmFormat, notify_, plan_.ioDelay * 1000.0,
                       plan_.responseChannel)) {
        KorvoPlayStop();
        KorvoRecStop();
        return false;
    }
    return true;
}

void KorvoVoltageRun::OnRecordComplete() {
    // A record's end is posted after its recording flag went down: while the
    // flag is up, the message is an earlier run's and this record goes on.
    if (running_ && KorvoRecIsActive()) return;
    // The first transSamples of the record are left out while the tone settles: with 2400 of them
    // and N = 32768, samples 2400 to 35167 are analysed.
    const int n = plan_.timing.N, skip = plan_.timing.transSamples;
    float* a = KorvoAnalysisA();
    float* b = KorvoAnalysisB();
    // Keeps the copy within kKorvoBufferLength; a message that arrives after the run has ended
    // copies nothing, but the devices are still closed below.
    const bool fits = running_ && n > 0 && skip >= 0 && skip + n <= kKorvoBufferLength;
    if (fits) {
        std::copy(KorvoCaptureRight() + skip, KorvoCaptureRight() + skip + n, a);
        std::copy(KorvoCaptureLeft() + skip, KorvoCaptureLeft() + skip + n, b);
    }
    KorvoPlayStop();
    KorvoRecStop();
    if (!running_) return;
    if (!Measuring()) {  // stopped meanwhile: the step is discarded
        running_ = false;
        return;
    }
    if (!fits) {
        End();
        return;
    }
    Analyse(a, b, n);
    if (hooks_.pointAdded) hooks_.pointAdded();
    // Seconds to whole milliseconds plus one: 0.2 s gives 201, and a pause of 0 still gives 1.
    const int ms = static_cast<int>(plan_.pause * 1000.0f + 1.0f);
    if (hooks_.pause) hooks_.pause(ms);
    else NextStep();
}

// a holds the right input and b the left. Both are scaled in place and then windowed in place by
// the analysis, so the raw samples are gone afterwards.
void KorvoVoltageRun::Analyse(float* a, float* b, int n) {
    for (int i = 0; i < n; ++i) {
        b[i] *= plan_.scaleLeft;
        a[i] *= plan_.scaleRight;
    }
    float* response = plan_.responseChannel != 0 ? a : b;
    float* other = plan_.responseChannel != 0 ? b : a;
    const float volts = plan_.volts[static_cast<std::size_t>(stepIndex_)];
    switch (plan_.kind) {
        case KorvoVoltageKind::Displacement: {
            const KorvoDisplaceStep s = KorvoAnalyseDisplaceStep(plan_, response, other, n);
            DisplaceKorvoData& r = KorvoDisplaceData();
            r.PushVoltage(volts);
            if (plan_.sensor) r.SetLastDisplacement(s.displacement);
            if (s.hasD2) r.PushD2(s.d2);
            if (s.hasD3) r.PushD3(s.d3);
            r.SetLastThd(s.thd);
            // The message does not end the run: md2 and md3 are stored for this step as well.
            if (plan_.imd) {
                if (s.imdWarning) {
                    if (hooks_.warn) hooks_.warn(kKorvoImdAboveHalfRateText);
                    else plat::MessageBox(kKorvoImdAboveHalfRateText, plat::kBoxOk | plat::kBoxIconWarning);
                }
                r.SetLastMd2(s.md2);
                r.SetLastMd3(s.md3);
            }
            r.CursorToLast();
            lastThd_ = s.thd;
            break;
        }
        case KorvoVoltageKind::Distortion: {
            const KorvoDistortionStep s = KorvoAnalyseDistortionStep(plan_, response, n);
            DistortionKorvoData& r = KorvoDistortionData();
            r.PushPoint(volts, s.levelV, s.percent);
            r.CursorToLast();
            break;
        }
        case KorvoVoltageKind::Linearity: {
            // Both coordinates are measured: the excitation comes from the other input, not from
            // the planned voltage.
            const KorvoLinearityStep s = KorvoAnalyseLinearityStep(plan_, response, other, n);
            LinearityKorvoData& r = KorvoLinearityData();
            r.PushPoint(s.excitationV, s.responseV);
            r.CursorToLast();
            break;
        }
    }
}

void KorvoVoltageRun::NextStep() {
    if (!running_) return;
    if (!Measuring()) {
        running_ = false;
        return;
    }
    ++stepIndex_;
    const bool more = stepIndex_ < static_cast<int>(plan_.volts.size());
    // Written as a negated comparison so that a THD that is not a number also ends the run. With a
    // break of 100, 99.9 goes on and 100 stops.
    const bool broken = plan_.kind == KorvoVoltageKind::Displacement && !(lastThd_ < plan_.thdBreak);
    // Step is tried only when a voltage is left and the break was not reached; if it fails, the
    // run ends like a finished one.
    if (more && !broken && Step()) return;
    End();
}

// Unlike End this does not call the ended hook. A pause timer that still fires afterwards finds
// running_ false, and NextStep returns at once.
void KorvoVoltageRun::Stop() {
    KorvoPlayStop();
    KorvoRecStop();
    running_ = false;
    SetMeasuring(false);
}
