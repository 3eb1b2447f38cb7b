/*
 * Drives real-time acquisition block by block on program-wide records and buffers. RecorderRun
 * checks the setup, fills the records, starts the generator if needed and then the block input.
 * For a finished block OnInputBlockReady copies the samples, decides whether recording goes on,
 * and turns the document's copy into spectra before the views update. SetTarget and SetWindow
 * belong before a run, since the copies, hooks and window handle are taken from there.
 */
#include "shell/acq_loop.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "audio/bridge.h"
#include "audio/fr_comp.h"
#include "audio/gen_start.h"
#include "audio/generator.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "dsp/window.h"
#include "platform/ui.h"
#include "shell/core/mic_comp_table.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

// The range test also keeps out 0, which would pass the bit test. 4096 & 4095 is 0, so 4096
// passes; 6000 & 5999 is 5984, so 6000 fails.
bool AcqFftLengthUsable(int n) {
    return n >= kAcqMinFftLength && n <= kAcqMaxFftLength && (n & (n - 1)) == 0;
}

AnalyzerSetup& AcqLoop::SetupOf(AcqMode mode) {
    return mode == AcqMode::kSpectrum ? *SorvSpectrumSetupGet() : *SorvTfSetupGet();
}

int AcqLoop::GeneratorKindOf(AcqMode mode) {
    const GenParams& g = *SorvGenParamsGet();
    return mode == AcqMode::kSpectrum ? g.spectrumGenType : g.tfGenType;
}

namespace {

// Relies on the periodic kinds lying without gaps between these two values.
bool PeriodicNoise(int kind) { return kind >= kGenPnWhite && kind <= kGenPnSpeech; }

}  // namespace

bool AcqLoop::RecorderRun(AcqMode mode) {
    AnalyzerSetup& setup = SetupOf(mode);
    AcqInfo& acq = *SorvAcqInfoGet();
    GenParams& gen = *SorvGenParamsGet();
    const SorvDeviceSetup& dev = *SorvDeviceSetupGet();
    const int n = setup.fftLength;
    // The input blocks and tables hold at most 131,072 floats, and the
    // bridge's blocks are whole 4096-frame buffers.
    if (!AcqFftLengthUsable(n)) {
        plat::MessageBox(kAcqBadFftLengthText, wxOK | wxICON_EXCLAMATION);
        return false;
    }
    const int kind = GeneratorKindOf(mode);

    acq.blockLength = n;
    acq.inputChannel = setup.inputChannel;
    acq.sampleRate = setup.sampleRate;
    acq.sampleRateKhz = static_cast<float>(setup.sampleRate) / 1000.0f;
    acq.channels = 2;
    acq.sampleFormat = dev.pcmFormat;
    acq.extLeftGain = dev.extLeftGain;
    acq.extRightGain = dev.extRightGain;
    acq.powerAmpGain = dev.powerAmpGain;
    acq.inFullScaleV = dev.lineInFullScaleMv / 1000.0f;
    acq.in2FullScaleV = dev.lineIn2FullScaleMv / 1000.0f;
    acq.outFullScaleV = dev.lineOutFullScaleMv / 1000.0f;
    acq.micUsed = dev.useMic != 0 ? 1 : 0;
    acq.micSensVPa = dev.useMic != 0 ? dev.micSensMvPa / 1000.0f : 1.0f;
    acq.micChannel = dev.micChannel;
    acq.generatorType = kind;

    const bool outputWasOpen = audio::WaveIsOutputOpen() != 0;
    // An output already playing keeps its settings; they are filled in just when this run may
    // start the generator below.
    if (!outputWasOpen) {
        gen.noiseLength = n;
        gen.channels = 2;
        gen.sampleRate = setup.sampleRate;
        gen.sampleFormat = dev.pcmFormat;
    }
    if (theFrComp.useComp) FrCompFillMicCompTable(n, static_cast<float>(setup.sampleRate));
    // Same condition as in OnInputBlockReady, which multiplies by this table; changing one alone
    // would apply a stale window.
    if (setup.windowType != 0 && mode != AcqMode::kFr1) WinMake(setup.windowType, SorvWindowTableGet(), n);

    if (mode == AcqMode::kFr1 && !PeriodicNoise(kind)) {
        plat::MessageBox(kAcqFr1GeneratorText, wxOK | wxICON_EXCLAMATION);
        return false;
    }
    if (mode == AcqMode::kFr2 && (kind == kGenSine || kind == kGenTwoSine || kind == kGenMultitone)) {
        plat::MessageBox(kAcqFr2GeneratorText, wxOK | wxICON_EXCLAMATION);
        return false;
    }
    if (!outputWasOpen && kind != kGenExternal && !GenStart(gen, kind)) return false;

    // kFr1 runs aligned and without delay. In kFr2 the kinds up to kGenPinkNoise use the delay,
    // periodic noise uses delay and pre-averaging, and other kinds use neither. The spectrum mode
    // leaves all three at zero.
    int aligned = 0, preAveraging = 0;
    double delayMs = 0.0;
    if (mode == AcqMode::kFr1) {
        aligned = 1;
        preAveraging = setup.preAveraging;
    } else if (mode == AcqMode::kFr2) {
        if (kind <= kGenPinkNoise) {
            delayMs = setup.delayMs;
        } else if (PeriodicNoise(kind)) {
            preAveraging = setup.preAveraging;
            delayMs = setup.delayMs;
        }
    }
    if (!AudioRecBlockStart(n, 2, setup.sampleRate, dev.pcmFormat, window_, aligned, preAveraging, delayMs)) {
        GenStopOutput();
        return false;
    }
    // Copied after the input has started, so a failed run leaves the document's records as they
    // were.
    if (target_.acquisition) *target_.acquisition = acq;
    if (target_.generator) *target_.generator = gen;
    ResetAveraging(mode);
    unconvertedFr = 1;
    return true;
}

void AcqLoop::GeneratorRun(AcqMode mode) {
    const AnalyzerSetup& setup = SetupOf(mode);
    GenParams& gen = *SorvGenParamsGet();
    gen.channels = 2;
    gen.sampleRate = setup.sampleRate;
    gen.noiseLength = setup.fftLength;
    gen.sampleFormat = SorvDeviceSetupGet()->pcmFormat;
    const int kind = GeneratorKindOf(mode);
    if (kind != kGenExternal) GenStart(gen, kind);
    ResetAveraging(mode);
}

void AcqLoop::RecorderStop() {
    if (audio::WaveIsInputOpen()) audio::WaveInClose();
    if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
}

void AcqLoop::GeneratorStop(AcqMode mode) {
    GenStopOutput();
    ResetAveraging(mode);
}

void AcqLoop::Restart(AcqMode mode, bool inputWasOpen, bool outputWasOpen) {
    if (inputWasOpen) {
        RecorderRun(mode);
        // RecorderRun resets the averaging just on success; this covers a failed start too.
        ResetAveraging(mode);
    } else if (outputWasOpen) {
        GeneratorRun(mode);
    }
}

void AcqLoop::ResetAveraging(AcqMode mode) {
    if (SetupOf(mode).averagingType == 0) return;
    // Starts at 1 and is raised before the limit test. With maxAverages 4 the fourth block makes
    // it 5, and 5 > 4 ends the run after four blocks.
    averageCount = 1;
    if (target_.resetView) target_.resetView();
}

void AcqLoop::OnInputBlockReady(AcqMode mode) {
    // A block that arrives while another is being handled, as when a hook lets messages through,
    // is dropped and the recorder armed again.
    if (busy_.exchange(1) != 0) {
        AudioRecSetArmed(1);
        return;
    }
    const AnalyzerSetup& setup = SetupOf(mode);
    const AcqInfo& acq = *SorvAcqInfoGet();
    // n follows the current setup, b the length the run started with; they can differ once the
    // setup is edited. Both are clamped to what the buffers hold.
    const int n = std::clamp(setup.fftLength, 0, kAcqMaxFftLength);
    const int b = std::clamp(acq.blockLength, 0, kAcqMaxFftLength);
    float* blockLeft = SorvInputBlockLeftGet();
    float* blockRight = SorvInputBlockRightGet();
    // Copied before the recorder is armed again, so a new recording can't change the block under
    // the code below.
    std::memcpy(blockLeft, SorvRecordLeftGet(), sizeof(float) * static_cast<std::size_t>(b));
    std::memcpy(blockRight, SorvRecordRightGet(), sizeof(float) * static_cast<std::size_t>(b));

    if (setup.averagingType != 0) ++averageCount;
    const int kind = GeneratorKindOf(mode);
    // Types 1 and 3 stop at the limit, others run on. The last block is still processed below.
    if (averageCount > setup.maxAverages && (setup.averagingType == 1 || setup.averagingType == 3)) {
        audio::WaveInClose();
        audio::WaveOutClose();
    } else if (mode == AcqMode::kFr2 && PeriodicNoise(kind) && setup.freqDomainAveraging) {
        // Every average with a freshly generated periodic noise.
        audio::WaveInClose();
        audio::WaveOutClose();
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        GenParams& gen = *SorvGenParamsGet();
        GenStart(gen, gen.tfGenType);
        AudioRecBlockStart(acq.blockLength, acq.channels, acq.sampleRate, acq.sampleFormat, window_, 0,
                           setup.preAveraging, setup.delayMs);
    } else {
        AudioRecSetArmed(1);
    }

    float* left = target_.left;
    float* right = target_.right;
    if (left && right && n > 0) {
        std::memcpy(left, blockLeft, sizeof(float) * static_cast<std::size_t>(b));
        std::memcpy(right, blockRight, sizeof(float) * static_cast<std::size_t>(b));
        // Peaks are taken before window and inversion, so the levels show the signal as recorded.
        lastPeakLeft = ArrayPeakAbs(left, n);
        lastPeakRight = ArrayPeakAbs(right, n);
        if (target_.acquisition) {
            target_.acquisition->peakLeft = lastPeakLeft;
            target_.acquisition->peakRight = lastPeakRight;
        }
        if (target_.showLevels) target_.showLevels(lastPeakLeft, lastPeakRight);
        if (setup.windowType != 0 && mode != AcqMode::kFr1) {
            const float* w = SorvWindowTableGet();
            for (int i = 0; i < n; ++i) {
                left[i] *= w[i];
                right[i] *= w[i];
            }
        }
        // Inversion touches the measured input alone. In kFr1 that channel alone is transformed as
        // well; the other keeps its time samples.
        float* input = setup.inputChannel == 0 ? left : right;
        if (setup.invertPhase && mode != AcqMode::kSpectrum)
            for (int i = 0; i < n; ++i) input[i] = -input[i];
        if (mode == AcqMode::kFr1) {
            FftRealForward(input, n);
        } else {
            FftRealForward(left, n);
            FftRealForward(right, n);
        }
    }
    ++blocksProcessed;
    if (target_.newData) *target_.newData = 1;
    if (target_.updateViews) target_.updateViews();
    busy_.store(0);
}
