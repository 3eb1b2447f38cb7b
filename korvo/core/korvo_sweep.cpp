/*
 * Measures a response curve with its harmonics by playing and recording one sine at a time. Start
 * builds the frequency list and launches the first Step, which works out the timing, loops the
 * tone and starts the record. The end of each record must reach OnRecordComplete, which cuts out
 * the settled part, analyses it into the curve and goes on through the pause hook or NextStep.
 * Between these calls stepFreq_ and timing_ describe the record in progress, and running_ together
 * with the measuring flag tells whether the run continues.
 */
#include "korvo/core/korvo_sweep.h"

#include <algorithm>
#include <cmath>

#include "audio/fr_comp.h"
#include "audio/measure_start.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_tone.h"
#include "platform/message_box.h"
#include "shell/ui/graph_helpers.h"

namespace {

constexpr int kAnalysisWindow = 2;
// Both floors mean -200 dB, as 20*log10(1e-10) for amplitudes and 10*log10(1e-20) for powers, and
// keep log10 away from zero.
constexpr double kTiny = 1e-10;
constexpr double kTinyPower = 1e-20;

double Db(double h) { return h < kTiny ? -200.0 : 20.0 * std::log10(h); }

// The compensation factor at f: 10^(-dB/20) while the switch is on and the spline ready.
float CompensationAt(float f) {
    // Used as a factor on amplitudes: a DbAt of 20 gives 0.1. Without a ready spline the factor 1
    // changes nothing.
    if (theFrComp.useComp == 0 || theFrComp.splineReady == 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, -theFrComp.DbAt(f) / 20.0));
}

}  // namespace

bool KorvoBuildFrequencyList(const KorvoRunSetup& run, std::vector<float>& list, std::string& error,
                             std::string& warning) {
    error.clear();
    warning.clear();
    // A resolution below 1 can only come from an edited profile: one step per octave.
    const int resolution = std::max(1, static_cast<int>(run.KorvoResolution));
    const double r = std::pow(2.0, 1.0 / resolution);
    const int rate = run.SampleRate;
    const double start = run.KorvoStartFr, stop = run.KorvoStopFr;
    if (stop < start) {
        error = kKorvoStartAboveStopText;
        return false;
    }
    // Only a warning; the list is still built, and its loop ends below half the rate. At 48000 Hz
    // and one step per octave r is 2, so a stop above 12000 Hz warns.
    if ((rate / 2) / r < stop) warning = kKorvoStopAboveHalfRateText;
    list.clear();
    // The start goes in unsnapped, so a successful call yields at least one entry; Start relies on
    // that for front().
    list.push_back(run.KorvoStartFr);
    const double half = rate / 2.0;
    double f = start * r;
    // The bound is one step past the stop, so the list can pass it. Leaving snapping aside, 100 to
    // 500 Hz by octaves gives 100, 200, 400 and 800.
    while (f < stop * r && static_cast<int>(list.size()) < kKorvoMaxFrequencies && f < half) {
        float s = KorvoSnapToBin(static_cast<float>(f), kKorvoListGrid, rate);
        // Below about ten hertz a step is smaller than a bin: skip the repeats.
        while (s <= list.back() && f < half) {
            f *= r;
            s = KorvoSnapToBin(static_cast<float>(f), kKorvoListGrid, rate);
        }
        // The grid's last bin lies below half the rate: there the list ends.
        if (s <= list.back()) break;
        list.push_back(s);
        // The next step is taken from the snapped value, the frequency actually listed.
        f = static_cast<double>(s) * r;
    }
    return true;
}

bool KorvoStepTimingFor(float f, int rate, float intgTime, float transTime, float ioDelay, float minTransient,
                        KorvoStepTiming& t) {
    // The negated test also refuses a NaN frequency.
    if (!(f > 0.0f) || rate <= 0) return false;
    float T = intgTime, Tt = transTime;
    // Enough whole periods of the lowest frequencies.
    if (rate > 100000 && f < 20.0f) T = std::max(T, 3.0f / f);
    else if (rate > 50000 && f < 20.0f) T = std::max(T, 4.0f / f);
    else T = std::max(T, 5.0f / f);
    int N = static_cast<int>(static_cast<double>(rate) * T);
    if (N < 2048) {
        N = 2048;
        T = 2048.0f / static_cast<float>(rate);
    }
    // Rounds up to whole periods, adding one if the time already fits. At 1000 Hz, 48000 samples/s
    // and 0.25 s this gives 251 periods, T = 0.251 s and N = 12048.
    T = (std::floor(T * f) + 1.0f) / f;
    N = static_cast<int>(static_cast<double>(rate) * T + 0.5);
    // The cap comes before the two lower limits, so they can exceed it: at 1 Hz two periods still
    // make 2 s.
    if (Tt > 1.0f) Tt = 1.0f;
    Tt = std::max(Tt, 2.0f / f);
    Tt = std::max(Tt, minTransient);
    // Integration, transient and device delay plus a tenth in reserve.
    const double length = (static_cast<double>(T) + Tt + ioDelay) * 1.1 * rate;
    t.T = T;
    t.N = N;
    t.Tt = Tt;
    t.transSamples = static_cast<int>(static_cast<double>(rate) * Tt);
    // A double beyond the int range has no defined conversion, so the length is capped first. t is
    // filled even when the result is false for length.
    t.L = length < 2147483647.0 ? static_cast<int>(length) : 2147483647;
    return t.L <= kKorvoBufferLength;
}

void KorvoAnalyseStep(float* response, float* reference, int N, float f, int rate, int channels, float compensation,
                      KorvoData& curve) {
    const bool two = channels != 1;
    // The window is applied in place, so the caller's buffers change; the harmonics are read from
    // the same windowed response.
    KorvoApplyWindow(kAnalysisWindow, reference, N);
    KorvoApplyWindow(kAnalysisWindow, response, N);
    float aRef = 0.0f, aResp = 0.0f;
    const float phRef = KorvoToneAmplitude(reference, f, rate, N, &aRef);
    const float phResp = KorvoToneAmplitude(response, f, rate, N, &aResp);
    // The level of a component relative to the reference (two channels) or in volts.
    auto relative = [&](float a) -> double {
        double h = a;
        // A silent reference gives 0, hence -200 dB, instead of a division by zero.
        if (two) h = aRef == 0.0f ? 0.0 : a / static_cast<double>(aRef);
        return h * compensation;
    };
    const double h = relative(aResp);
    const float phase = two ? KorvoWrapPhase(phResp, -phRef) : 0.0f;
    // If the curve takes no more points, the SetLast calls below would overwrite the previous one.
    if (!curve.PushPoint(f, static_cast<float>(Db(h)), phase)) return;

    auto harmonic = [&](int k) {
        float a = 0.0f;
        KorvoToneAmplitude(response, static_cast<float>(k) * f, rate, N, &a);
        return relative(a);
    };
    double sum = 0.0;
    for (int k = 2; k <= 5; ++k) {
        // Harmonic k counts only while k*f lies below half the rate: at 48000 Hz the third needs f
        // below 8000 Hz.
        if (!(f < static_cast<float>(rate) / (2 * k))) continue;
        const double hk = harmonic(k);
        sum += hk * hk;
        const float db = static_cast<float>(Db(hk));
        switch (k) {
            case 2: curve.SetLastD2(db); break;
            case 3: curve.SetLastD3(db); break;
            case 4: curve.SetLastD4(db); break;
            default: curve.SetLastD5(db); break;
        }
    }
    // Below rate/16 harmonics 6 to 8 always fit; 9 to 11 are tested one by one. At 48000 Hz and f
    // = 2500 Hz the ninth still counts, the tenth does not.
    if (f < static_cast<float>(rate) / 16) {
        double s6 = 0.0;
        for (int k = 6; k <= 11; ++k) {
            if (!(f < static_cast<float>(rate) / (2 * k))) continue;
            const double hk = harmonic(k);
            s6 += hk * hk;
            sum += hk * hk;
        }
        curve.SetLastD6Plus(static_cast<float>(s6 < kTinyPower ? -200.0 : 10.0 * std::log10(s6)));
    }
    // Below rate/4 at least the second harmonic is in the sum. Harmonics of 0.003 and 0.004 add as
    // powers to 2.5e-5, about -46 dB.
    if (f < static_cast<float>(rate) / 4)
        curve.SetLastThd(static_cast<float>(sum < kTinyPower ? -200.0 : 10.0 * std::log10(sum)));
    curve.CursorToLast();
}

void KorvoInputScales(const KorvoDeviceSetup& dev, float& left, float& right) {
    // A gain of 0 counts as 1, which avoids a division by zero. With 1000 mV full scale and a gain
    // of 10 the left scale is 0.1.
    const float leftGain = dev.ExtLeftGain != 0.0f ? dev.ExtLeftGain : 1.0f;
    const float rightGain = dev.ExtRightGain != 0.0f ? dev.ExtRightGain : 1.0f;
    left = dev.LineInFSmV * 0.001f / leftGain;
    right = static_cast<float>(dev.LineInFSmV * 0.001 * std::pow(10.0, dev.LRdiffdB / 20.0) / rightGain);
}

// ---------------------------------------------------------------- the run

KorvoSweep::KorvoSweep(Hooks hooks) : hooks_(std::move(hooks)) {}

bool KorvoSweep::Measuring() const { return hooks_.isMeasuring ? hooks_.isMeasuring() != 0 : KorvoIsMeasuring() != 0; }

void KorvoSweep::SetMeasuring(bool on) {
    // running_ and the measuring flag change together here; the flag can also be lowered
    // elsewhere, which Measuring() detects.
    running_ = on;
    if (hooks_.setMeasuring) hooks_.setMeasuring(on ? 1 : 0);
    else KorvoSetMeasuring(on ? 1 : 0);
}

bool KorvoSweep::Start(KorvoData& curve, plat::WindowHandle notify) {
    const KorvoRunSetup& run = *KorvoRunSetupGet();
    const KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    std::vector<float> list;
    std::string error, warning;
    if (!KorvoBuildFrequencyList(run, list, error, warning)) {
        plat::MessageBox(error, plat::kBoxOk | plat::kBoxIconWarning);
        return false;
    }
    if (!warning.empty()) plat::MessageBox(warning, plat::kBoxOk | plat::kBoxIconWarning);
    // Must precede the first analysis, since CompensationAt returns 1 until the spline is ready.
    if (theFrComp.useComp != 0) theFrComp.PrepareSpline();
    list_ = std::move(list);
    notify_ = notify;
    stepIndex_ = 0;
    stepFreq_ = list_.front();
    // The document and its curve are replaced only once the first step's
    // devices have opened: a refused start leaves them as they were.
    const bool started = audio::StartMeasurement([this] { return Step(); }, [&] {
        if (hooks_.prepareDocument) hooks_.prepareDocument();
        // Only the address is kept, so the caller's curve must outlive the run.
        curve_ = &curve;
        curve.Reset();
        curve.SetMicSensitivity(dev.MicSens / 1000.0f);
        curve.SetResolution(run.KorvoResolution);
        curve.SetChannels(run.NumChannels);
        curve.SetFileName("Untitled");
        int micMode = 0;
        // 2 when the microphone is on the response channel; otherwise 0 with one channel and 1
        // with two. Without a microphone it stays 0.
        if (dev.UseMic != 0) micMode = dev.micChannel == run.ResponseChannel ? 2 : (run.NumChannels == 1 ? 0 : 1);
        curve.SetMicMode(micMode);
        KorvoInputScales(dev, leftScale_, rightScale_);
    });
    SetMeasuring(started);
    return running_;
}

bool KorvoSweep::Step() {
    const KorvoRunSetup& run = *KorvoRunSetupGet();
    const KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    const int rate = run.SampleRate;
    const float f = stepFreq_;
    if (!KorvoStepTimingFor(f, rate, run.KorvoIntgTime, run.KorvoTransientTime, run.KorvoIOdelay,
                            kKorvoRunMinTransient, timing_)) {
        plat::MessageBox(kKorvoRecordTooLongText, plat::kBoxOk | plat::kBoxIconWarning);
        return false;
    }
    // The tone must stop before its buffer is refilled.
    KorvoPlayStop();
    // The frequency returned by the generator replaces the requested one, and the analysis uses
    // it. A level of -20 dB gives an amplitude of 0.1.
    stepFreq_ = KorvoGenSine(f, static_cast<float>(std::pow(10.0, run.KorvoGenLevel / 20.0)), KorvoGenBuffer(), rate,
                             kKorvoBufferLength);
    if (!KorvoPlayLoop(1, dev.PcmFormat, KorvoGenBuffer(), kKorvoBufferLength, rate)) {
        KorvoPlayStop();
        return false;
    }
    recordLength_ = timing_.L;
    if (!KorvoRecStart(timing_.L, 2, rate, dev.PcmFormat, notify_, run.KorvoIOdelay * 1000.0, run.ResponseChannel)) {
        KorvoPlayStop();
        KorvoRecStop();
        return false;
    }
    return true;
}

void KorvoSweep::OnRecordComplete() {
    // A record's end is posted after its recording flag went down. While the
    // flag is up, the message is an earlier record's (a run stopped and
    // started again before it arrived) and the current record goes on.
    if (running_ && KorvoRecIsActive()) return;
    KorvoPlayStop();
    KorvoRecStop();
    if (!running_ || !curve_) return;  // not this run's record
    const KorvoRunSetup& run = *KorvoRunSetupGet();
    // The first skip samples are the transient and stay out of the analysis.
    const int n = timing_.N, skip = timing_.transSamples;
    float* a = KorvoAnalysisA();
    float* b = KorvoAnalysisB();
    const bool fits = n > 0 && skip >= 0 && skip + n <= kKorvoBufferLength;
    const bool two = run.NumChannels != 1;
    const bool responseRight = run.ResponseChannel != 0;
    if (fits) {
        const float* left = KorvoCaptureLeft() + skip;
        const float* right = KorvoCaptureRight() + skip;
        // a always holds the right channel and b the left. With one channel the other buffer gets
        // a copy of the generator signal, so scaling leaves the playing tone alone.
        if (two) {
            std::copy(right, right + n, a);
            std::copy(left, left + n, b);
        } else if (!responseRight) {
            std::copy(left, left + n, b);
            std::copy(KorvoGenBuffer(), KorvoGenBuffer() + n, a);
        } else {
            std::copy(right, right + n, a);
            std::copy(KorvoGenBuffer(), KorvoGenBuffer() + n, b);
        }
    }
    // Stopped meanwhile: the step is discarded.
    if (!Measuring() || !fits) {
        running_ = false;
        // If the run was stopped elsewhere the flag is already down; only a record that does not
        // fit has to lower it here.
        if (!fits) SetMeasuring(false);
        return;
    }
    if (!ArrayAllFinite(a, n) || !ArrayAllFinite(b, n)) {
        running_ = false;
        SetMeasuring(false);
        plat::MessageBox(kKorvoNonFiniteText, plat::kBoxOk | plat::kBoxIconWarning);
        return;
    }
    // Peaks are shown before scaling, left first.
    if (hooks_.showLevels) hooks_.showLevels(KorvoPeakAbs(b, n), KorvoPeakAbs(a, n));
    for (int i = 0; i < n; ++i) {
        b[i] *= leftScale_;
        a[i] *= rightScale_;
    }
    float* response = responseRight ? a : b;
    float* reference = responseRight ? b : a;
    KorvoAnalyseStep(response, reference, n, stepFreq_, run.SampleRate, two ? 2 : 1, CompensationAt(stepFreq_),
                     *curve_);
    if (hooks_.pointAdded) hooks_.pointAdded();
    // The added millisecond keeps the pause above zero: 0.5 s gives 501. With a pause hook nothing
    // here calls NextStep, so the hook's owner must do so.
    const int ms = static_cast<int>(run.KorvoIntraPause * 1000.0f + 1.0f);
    if (hooks_.pause) hooks_.pause(ms);
    else NextStep();
}

void KorvoSweep::NextStep() {
    if (!running_) return;
    if (!Measuring()) {
        running_ = false;
        return;
    }
    ++stepIndex_;
    if (stepIndex_ < static_cast<int>(list_.size())) {
        stepFreq_ = list_[static_cast<std::size_t>(stepIndex_)];
        // A step that fails to start ends the run through the same call.
        SetMeasuring(Step());
    } else {
        SetMeasuring(false);
    }
}

void KorvoSweep::Abort() {
    KorvoPlayStop();
    KorvoRecStop();
    // Both devices are stopped in any case, but the flag is lowered only for a run of this object.
    if (running_) SetMeasuring(false);
    running_ = false;
}
