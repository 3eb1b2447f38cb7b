/*
 * Runs the impedance measurement in one of two modes, driven by the message that a record is
 * complete. In FFT mode StartFft opens the devices, and FftFrame copies each record into the
 * document, arranges the next one, transforms the data and reports the frame. In stepped mode
 * StartStep plays and records one tone, StepAnalysis turns it into a curve point, and NextStep
 * moves on after a pause. fftRunning_ and stepping_ tell whether a run is alive; the handlers test
 * them so that late messages and ticks have no effect.
 */
#include "tumo/tumo_measurement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/measure_start.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_sweep.h"
#include "korvo/core/korvo_tone.h"
#include "platform/message_box.h"
#include "shell/ui/graph_helpers.h"
#include "tumo/tumo_capture.h"
#include "tumo/tumo_fft.h"
#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"

TumoMeasurement::TumoMeasurement(TumoDocModel& doc, Hooks hooks) : doc_(doc), hooks_(std::move(hooks)) {}

TumoMeasurement::~TumoMeasurement() {
    if (Running()) Stop();
}

void TumoMeasurement::Warn(const std::string& text) {
    if (hooks_.warn) hooks_.warn(text);
    else plat::MessageBox(text, plat::kBoxOk | plat::kBoxIconWarning);
}

void TumoMeasurement::CloseDevices() {
    TumoRecStop();
    TumoPlayStop();
}

bool TumoMeasurement::RecordUsable(const float* left, const float* right, int n) {
    const char* why = nullptr;
    // Checked before the peak, since comparisons with NaN say nothing about the level. Only the
    // reference side is tested for silence: a silent loudspeaker side is a valid short, with Z =
    // 0.
    if (!ArrayAllFinite(left, n) || !ArrayAllFinite(right, n)) why = kKorvoNonFiniteText;
    else if (KorvoPeakAbs(TumoMeasureSetupGet()->RefChannel == 1 ? right : left, n) < kTumoSilentPeak)
        why = kTumoNoSignalText;
    if (!why) return true;
    // The run is over before the message appears. A record message handled while the box is open
    // then finds the flags cleared.
    CloseDevices();
    fftRunning_ = false;
    stepping_ = false;
    Warn(why);
    return false;
}

void TumoMeasurement::ClearDocument() {
    if (hooks_.newDocument) hooks_.newDocument();
    else doc_.New();
}

bool TumoMeasurement::Start(plat::WindowHandle notify) {
    if (Running()) Stop();
    notify_ = notify;
    // Kept for the whole run: OnRecordComplete chooses the handler by this copy, so a later change
    // of the setup cannot send a record to the wrong one.
    steppedMode_ = TumoMeasureSetupGet()->SteppedSineMode != 0;
    return steppedMode_ ? StartStepped() : StartFft();
}

void TumoMeasurement::Stop() {
    CloseDevices();
    fftRunning_ = false;
    stepping_ = false;
}

void TumoMeasurement::ResetAverages() {
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    if (s.SteppedSineMode != 0 || s.AvgType == 0) return;
    frameCount_ = 0;
    if (hooks_.resetAverages) hooks_.resetAverages();
}

void TumoMeasurement::OnRecordComplete() {
    if (steppedMode_) StepAnalysis();
    else FftFrame();
}

// ---------------------------------------------------------------- FFT mode

bool TumoMeasurement::BeginRecord() {
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    return TumoRecBeginAveraged(s.FFTLength, 2, s.SampleRate, TumoDeviceSetupGet()->format, notify_,
                                s.skipFirstPeriod) != 0;
}

bool TumoMeasurement::StartFft() {
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    const TumoDeviceSetup& dev = *TumoDeviceSetupGet();
    if (std::find(kTumoFftLengths.begin(), kTumoFftLengths.end(), s.FFTLength) == kTumoFftLengths.end()) {
        Warn("The FFT length must be 32768, 65536 or 131072.");
        return false;
    }
    TumoAcqInfo& acq = *TumoAcqInfoGet();
    acq.fftLength = s.FFTLength;
    acq.channels = 2;
    acq.sampleRate = s.SampleRate;
    acq.format = dev.format;
    acq.bits = dev.bits;
    // An excitation already playing is kept, and its generator record is left as it is.
    const bool playing = audio::WaveIsOutputOpen() != 0;
    TumoGenSetup& gen = *TumoGenSetupGet();
    if (!playing) {
        gen.sequenceLength = s.FFTLength;
        gen.channels = 2;
        gen.sampleRate = s.SampleRate;
        gen.format = s.genFormat;
        gen.bits = s.genBits;
    }
    auto open = [&] {
        // An excitation that does not play (its message said why) measures nothing.
        if (!playing && gen.GeneratorType != kTumoGenNone && (!TumoGenStart(gen) || !audio::WaveIsOutputOpen()))
            return false;
        return BeginRecord();
    };
    // Clearing the document is kept out of `open`, so a failed attempt to open the devices does
    // not itself discard the old data.
    return audio::StartMeasurement(open, [&] {
        ClearDocument();
        doc_.sampleCount = s.FFTLength;
        doc_.acq = acq;
        fftRunning_ = true;
        // Set here as well, because ResetAverages returns early when averaging is off.
        frameCount_ = 0;
        ResetAverages();
    }, [this] { CloseDevices(); });
}

void TumoMeasurement::FftFrame() {
    if (!fftRunning_) return;  // stopped: a record already on its way stores nothing
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    const int n = std::min(s.FFTLength, kTumoChannelLength);
    if (!RecordUsable(TumoCaptureLeft(), TumoCaptureRight(), n)) return;
    std::copy(TumoCaptureLeft(), TumoCaptureLeft() + n, doc_.left.begin());
    std::copy(TumoCaptureRight(), TumoCaptureRight() + n, doc_.right.begin());
    const bool averaging = s.AvgType == 1 || s.AvgType == 2;
    if (averaging) ++frameCount_;
    doc_.newData = true;
    // With NumAverages 4, three frames keep the run going and the fourth closes the devices.
    // Without averaging this test never ends the run.
    if (averaging && frameCount_ >= s.NumAverages) {
        CloseDevices();
        fftRunning_ = false;
    } else if (s.FrAveraging) {
        // A new noise sequence for every average.
        CloseDevices();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        TumoGenSetup& gen = *TumoGenSetupGet();
        if (gen.GeneratorType != kTumoGenNone) TumoGenStart(gen);
        // If the next record cannot start, the run ends, but the frame already copied is still
        // transformed and shown below.
        if (!BeginRecord()) {
            CloseDevices();
            fftRunning_ = false;
        }
    } else {
        // The excitation goes on unchanged; the open input is only made active again for the next
        // record.
        TumoRecSetActive(1);
    }
    // The peaks must be taken now: the transforms below replace the time samples with spectra in
    // the same arrays.
    if (hooks_.showLevels) hooks_.showLevels(KorvoPeakAbs(doc_.left.data(), n), KorvoPeakAbs(doc_.right.data(), n));
    TumoRealFftForward(doc_.left.data(), n);
    TumoRealFftForward(doc_.right.data(), n);
    if (hooks_.frameReady) hooks_.frameReady();
}

// ---------------------------------------------------------------- stepped sine

bool TumoMeasurement::StartStepped() {
    std::string error, warning;
    if (!TumoBuildFrequencyList(*TumoMeasureSetupGet(), list_, error, warning)) {
        Warn(error);
        return false;
    }
    if (!warning.empty()) Warn(warning);
    index_ = 0;
    current_ = list_.front();
    stepping_ = audio::StartMeasurement([this] { return StartStep(current_); }, [this] {
        ClearDocument();
        doc_.curve.count = 0;
        doc_.curve.cursor = 0;
    });
    return stepping_;
}

bool TumoMeasurement::StartStep(float f) {
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    if (!TumoStepTimingFor(f, s, timing_)) {
        CloseDevices();
        Warn(kTumoStepTooLongText);
        return false;
    }
    TumoPlayStop();
    // Decibels to a linear factor: a GeneratorLevel of -20 gives 0.1, and 0 gives 1.
    const float amplitude = float(std::pow(10.0, s.GeneratorLevel / 20.0));
    // The returned value replaces the requested f: it is the frequency that StepAnalysis analyses
    // and stores in the curve.
    current_ = KorvoGenSine(f, amplitude, TumoGenBuffer(), s.SampleRate, kTumoBufferLength);
    const int format = TumoDeviceSetupGet()->format;
    if (!TumoPlayLoop(2, format, TumoGenBuffer(), kTumoBufferLength, s.SampleRate)) {
        CloseDevices();
        return false;
    }
    // The tone is already playing when the record starts; StepAnalysis drops the first
    // transientSamples, so the settling does not enter the result.
    if (!TumoRecStart(timing_.recordLength, 2, s.SampleRate, format, notify_)) {
        CloseDevices();
        return false;
    }
    return true;
}

void TumoMeasurement::StepAnalysis() {
    const int n = timing_.N, skip = timing_.transientSamples;
    // With 4800 transient samples and N = 48000, samples 4800 to 52799 are used; the sum must stay
    // within the capture buffer. The part is copied because TumoAnalyseStep windows its input in
    // place.
    const bool fits = n > 0 && skip >= 0 && skip + n <= kTumoBufferLength;
    if (fits) {
        std::copy(TumoCaptureRight() + skip, TumoCaptureRight() + skip + n, TumoStepRight());
        std::copy(TumoCaptureLeft() + skip, TumoCaptureLeft() + skip + n, TumoStepLeft());
    }
    CloseDevices();
    if (!stepping_ || !fits) return;  // Stop was pressed
    if (!RecordUsable(TumoStepLeft(), TumoStepRight(), n)) return;
    if (hooks_.showLevels) hooks_.showLevels(KorvoPeakAbs(TumoStepLeft(), n), KorvoPeakAbs(TumoStepRight(), n));
    const TumoMeasureSetup& s = *TumoMeasureSetupGet();
    const TumoStepPoint p = TumoAnalyseStep(TumoStepLeft(), TumoStepRight(), n, current_, s.SampleRate,
                                            s.ReferenceResistor, s.RefChannel, *TumoCalibrationGet());
    if (p.noCurrent) {
        // Every further step would meet the same open circuit: the run ends with the points so far.
        stepping_ = false;
        Warn(kTumoNoCurrentText);
        return;
    }
    // The reference input sees Rref and the load together, so its tone should be the larger one.
    // Tested at the first point only, so the hint appears once and the run goes on.
    if (index_ == 0 && p.ampRef <= p.ampLoad) Warn(kTumoExchangeChannelsText);
    if (doc_.curve.Append(current_, p.magnitude, p.phase)) doc_.curve.cursor = doc_.curve.count - 1;
    if (hooks_.pointAdded) hooks_.pointAdded();
    // An IntraDelay of 0.5 s gives 510 ms; the extra 10 keep the timer's interval above zero when
    // the delay is 0.
    const int ms = int(s.IntraDelay * 1000.0f) + 10;
    if (hooks_.pause) hooks_.pause(ms);
    else NextStep();
}

void TumoMeasurement::NextStep() {
    // Ignores a tick that comes after the run has ended.
    if (!stepping_) return;
    ++index_;
    // With 40 frequencies the index runs from 0 to 39, and the call that makes it 40 ends the run.
    // A step that cannot start ends it too, and the points measured so far stay in the curve.
    if (index_ < int(list_.size())) stepping_ = StartStep(list_[std::size_t(index_)]);
    else stepping_ = false;
    if (!stepping_) CloseDevices();
}
