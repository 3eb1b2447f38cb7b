/*
 * Cuts the part of an impulse response marked by cursor and marker, and prepares it for the
 * spectrum, distortion, decay and burst analyses. The single, dual and transient gates copy
 * samples into the caller's buffers, window them and transform them in place. PirGateCsd and
 * PirGateBurst just store a pointer into the sample array with a length, so that array must
 * outlive the use of their parameter blocks. A negative marker means that none is set. The bool
 * functions return false with a message for the user, and some parameter fields may already have
 * been written by then.
 */
#include "shell/core/pir_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/fft.h"
#include "dsp/fourier_math.h"
#include "dsp/window.h"
#include "platform/numbers.h"
#include "shell/ui/graph_helpers.h"

namespace {

std::string Format(const char* format, int value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

constexpr char kFftExceeds[] = "FFT length exceeds number of samples";
constexpr char kGateTooShort[] = "Error:Gated length < %d samples";

bool UsableFftLength(int n) { return n >= 2 && n <= kPirMaxSamples && FftIsPowerOfTwo(n); }

// There is no lower bound on marker, because a negative one means no marker. count must be
// positive, so the cursor always has at least one sample to point to.
bool PositionsValid(const float* samples, int count, int cursor, int marker) {
    return samples && count > 0 && count <= kPirMaxSamples && cursor >= 0 && cursor < count && marker < count;
}

// The gate of the single-gate and transient analyses: from the cursor without
// a marker (n samples), else between cursor and marker. False with the message.
bool MarkerGate(int count, int cursor, int marker, int n, int minGate, int& start, int& length, std::string& message) {
    if (marker < 0) {
        // Without a marker the gate is one full FFT length, so that many samples must remain from
        // the cursor on.
        if (count - cursor < n) {
            message = kFftExceeds;
            return false;
        }
        start = cursor;
        length = n;
        return true;
    }
    // The later of the two positions is left out: cursor 300 and marker 100 give samples 100 to
    // 299, a length of 200. InclusiveGate counts both ends instead.
    length = std::abs(marker - cursor);
    start = std::min(cursor, marker);
    if (length < minGate) {
        message = Format(kGateTooShort, minGate);
        return false;
    }
    return true;
}

// The common start of the single-gate and transient analyses.
bool SingleGate(const float* samples, int count, int cursor, int marker, PirAnalysisParams& p, int& start, int& length,
                std::string& message) {
    message.clear();
    p.dualGate = 0;
    if (!UsableFftLength(p.fftLength)) {
        message = Format("Invalid FFT length %d", p.fftLength);
        return false;
    }
    if (!PositionsValid(samples, count, cursor, marker)) {
        message = kFftExceeds;
        return false;
    }
    return MarkerGate(count, cursor, marker, p.fftLength, p.minGateLength, start, length, message);
}

// From the cursor to the marker (or the last sample), both included.
void InclusiveGate(int count, int cursor, int marker, int& start, int& length) {
    const int end = marker >= 0 ? marker : count - 1;
    start = std::min(cursor, end);
    // The added 1 includes the end sample: cursor 100 and marker 355 give 256 samples.
    length = std::abs(end - cursor) + 1;
}

}  // namespace

bool PirNeedsImpulseResponse(const PirParams& header, std::string& message) {
    if (header.contentKind != 0) return true;
    message = "To use this analysis, record or import impulse response file!";
    return false;
}

bool PirGateSingle(const float* samples, int count, int cursor, int marker, PirAnalysisParams& p, float* spectrum,
                   std::string& message, const std::function<bool(const std::string&)>& ask) {
    const int n = p.fftLength;
    int start = 0, length = 0;
    if (!SingleGate(samples, count, cursor, marker, p, start, length, message)) return false;
    if (length > n) {
        // With the warning on, a missing ask callback counts as a refusal. With it off, the gate
        // is shortened without a question.
        if (p.gateWarning && !(ask && ask("Gated length > FFT length!\nUse Gated length = FFT length?"))) return false;
        // start stays as it is, so shortening drops the end of the gate. It also keeps the copy
        // within spectrum, which must hold n floats.
        length = n;
    }
    p.gatedLength = length;
    std::copy(samples + start, samples + start + length, spectrum);
    std::fill(spectrum + length, spectrum + n, 0.0f);
    // The window covers the gated samples alone, not the zeros behind them, and must be applied
    // before the transform overwrites the buffer.
    WinApplyHannTail(p.gateWindow, spectrum, length);
    FftRealForward(spectrum, n);
    return true;
}

// Doubles from 4096 until the block lasts longer than gate 2 or reaches kDualGateMaxFft. At 48
// kHz, 4096 samples last 85.3 ms, so a gate of 100 ms gives 8192. The rate is a divisor, and
// PirGateDual checks it before calling.
int PirDualGateFftLength(float gate2Ms, float sampleRateKhz) {
    int m = 4096;
    while (m < kDualGateMaxFft && !(static_cast<float>(m) / sampleRateKhz > gate2Ms)) m *= 2;
    return m;
}

bool PirGateDual(const float* samples, int count, int cursor, int marker, float sampleRateKhz, PirAnalysisParams& p,
                 float* work, std::string& message) {
    message.clear();
    p.dualGate = 1;
    if (!(sampleRateKhz > 0.0f) || !std::isfinite(sampleRateKhz)) {
        message = "Invalid sample rate";
        return false;
    }
    const int m = PirDualGateFftLength(p.gate2Ms, sampleRateKhz);
    p.dualFftLength = m;
    if (!PositionsValid(samples, count, cursor, marker) || count - cursor < m) {
        message = Format("At least %d samples after the cursor is needed for analysis!", m);
        return false;
    }
    const double g = std::trunc(static_cast<double>(p.gate1Ms) * sampleRateKhz);
    // Clamping to the range 0 to m before the cast keeps the conversion to int in range, and later
    // keeps the short copy within its m floats. 5 ms at 48 kHz gives 240 samples.
    int g1 = std::isfinite(g) ? static_cast<int>(std::clamp(g, 0.0, double(m))) : 0;
    if (marker >= 0) {
        // A marker before the cursor counts as a distance of 0. Otherwise the marker can shorten
        // gate 1 but not lengthen it.
        const int d = std::max(marker - cursor, 0);
        if (d < p.minGateLength) {
            message = Format(kGateTooShort, p.minGateLength);
            return false;
        }
        g1 = std::min(d, g1);
    }
    p.gatedLength = g1;

    float* longGate = work;
    // Both gates share work, so it must hold kDualGateShortOffset + m floats. The blended result
    // replaces the long gate in the first m floats.
    float* shortGate = work + kDualGateShortOffset;
    std::copy(samples + cursor, samples + cursor + m, longGate);
    std::copy(samples + cursor, samples + cursor + g1, shortGate);
    std::fill(shortGate + g1, shortGate + m, 0.0f);
    WinApplyHannTail(p.gateWindow, longGate, m);
    WinApplyHannTail(p.gateWindow, shortGate, g1);
    FftRealForward(longGate, m);
    // The short gate is padded to m as well, so both transforms have the same bin spacing and can
    // be blended bin by bin.
    FftRealForward(shortGate, m);

    // The long gate gives the low frequencies, the short one the high ones;
    // the crossover lies at 8 / (gate-1 duration).
    const float fs = sampleRateKhz * 1000.0f;
    // At 48000 Hz with g1 = 240 the crossover is 8 * 48000 / 240 = 1600 Hz.
    const float fc = 8.0f * fs / static_cast<float>(g1);
    const float binWidth = fs / static_cast<float>(m);
    for (int j = 0; j < m / 2; ++j) {
        const float x = static_cast<float>(j) * binWidth / fc;
        // c is the long gate's share: 1 at bin 0, 0.5 at the crossover and 0.2 at twice that
        // frequency. The two shares add up to 1, so equal spectra pass through unchanged.
        const float c = 1.0f / (x * x + 1.0f);
        longGate[2 * j] = shortGate[2 * j] * (1.0f - c) + longGate[2 * j] * c;
        longGate[2 * j + 1] = shortGate[2 * j + 1] * (1.0f - c) + longGate[2 * j + 1] * c;
    }
    return true;
}

bool PirGateTransient(const float* samples, int count, int cursor, int marker, PirAnalysisParams& p, float* frame,
                      float* power, std::string& message) {
    const int n = p.fftLength;
    int start = 0, length = 0;
    if (!SingleGate(samples, count, cursor, marker, p, start, length, message)) return false;
    p.gatedLength = length;
    constexpr float kFloor = 1e-24f;
    if (length <= n) {
        std::copy(samples + start, samples + start + length, frame);
        std::fill(frame + length, frame + n, 0.0f);
        WinApply(p.spectrumWindow, frame, length);
        FftRealForward(frame, n);
        SpecPower(n, frame, power, kFloor);
        return true;
    }
    // Frames of n with half overlap; the remainder is covered by the gate's
    // last n samples.
    int remaining = length, position = start, frameNumber = 1;
    // position + remaining stays equal to start + length, so a full frame fits whenever remaining
    // >= n. With n = 1024 and a gate of 1500, the first frame covers 0 to 1023, 988 samples
    // remain, and the last frame covers 476 to 1499.
    while (remaining > 0) {
        if (remaining >= n) {
            std::copy(samples + position, samples + position + n, frame);
            remaining -= n / 2;
            position += n / 2;
        } else {
            std::copy(samples + start + length - n, samples + start + length, frame);
            remaining = 0;
        }
        WinApply(p.spectrumWindow, frame, n);
        FftRealForward(frame, n);
        SpecPowerAverage(frameNumber++, n, frame, power, kFloor);
    }
    return true;
}

// Keeps the axis type in the group that suits the view: 2 and up when smoothed, 0 or 1 when not. A
// type already in the right group is kept, so switching smoothing on leaves 3 as 3, and switching
// it off turns 3 into 1.
void PirTransientAxisType(bool smoothed, TranSpectrumViewParams& view) {
    if (smoothed && view.freqAxisType < 2) view.freqAxisType = 2;
    if (!smoothed && view.freqAxisType > 1) view.freqAxisType = 1;
}

namespace {
constexpr const char* kSweepMessage =
    "To use this command:\n - PIR must be recorded with swept-sine\n - in single channel mode\n"
    " - with sequence length >= 64k\n - with option: Center peak of impulse response!";
}  // namespace

bool PirPrepareFrDist(const float* samples, const PirParams& header, const PirAnalysisParams& p, FrDistParams& out,
                      std::string& message) {
    message.clear();
    if (!PirNeedsImpulseResponse(header, message)) return false;
    const int count = header.sampleCount;
    // The peak is searched for only when the pointer and count are usable. Otherwise -1000 stands
    // in, which the centre test below refuses for any count that reaches it.
    const int peak = samples && count > 0 && count <= kPirMaxSamples ? FindAbsPeak(samples, count) : -1000;
    // The peak must lie within 100 samples of the middle: for 65536 samples, from 32668 to 32868.
    if (count < 65536 || peak < count / 2 - 100 || peak > count / 2 + 100) {
        message = kSweepMessage;
        return false;
    }
    // The values are built in a local object, so out is unchanged when the harmonic windows don't
    // fit.
    FrDistParams placed;
    placed.sampleRate = header.sampleRate;
    placed.responseLength = count;
    placed.fftLength = p.fftLength;
    placed.analysisLength = p.fftLength;
    placed.peakIndex = peak;
    placed.startFreq = 10.0f;
    placed.stopFreq = static_cast<float>(header.sampleRate) / 2.0f;
    placed.ComputeHarmonicWindows();
    // A rate far below any sound card's puts a window outside the response.
    if (!placed.WindowsFit(count)) {
        message = kSweepMessage;
        return false;
    }
    out = placed;
    return true;
}

int PirCsdPresetMode(const PirParams& header) { return header.contentKind == 0 ? 1 : 0; }

bool PirGateCsd(const float* samples, int count, int cursor, int marker, int sampleRate, const CsdSetupChoice& c,
                CsdParams& csd, std::string& message) {
    message.clear();
    csd.smooth = c.smooth;
    // Index 0 gives 1, and higher indexes give multiples of three, so index 4 gives 12.
    csd.smoothingRes = c.smoothingIndex == 0 ? 1 : c.smoothingIndex * 3;
    csd.logFrAxis = c.logFrAxis;
    csd.removeAntialias = c.removeAntialias;
    csd.fftLength = IndexToCsdFftLen(c.fftLenIndex);
    csd.dbRange = c.dbRange;
    csd.maxSlices = c.maxSlices;
    csd.riseTime = c.riseTime;
    csd.shift = c.shift;
    csd.useFrComp = c.useFrComp;
    csd.analysisMode = c.analysisMode;
    csd.sampleRate = static_cast<float>(sampleRate);
    // The upper limit stays a little under half the sample rate: 48000 Hz gives about 22857 Hz. A
    // choice below 1000 Hz is raised to 1000 afterwards.
    const float top = static_cast<float>(sampleRate) / 2.1f;
    csd.maxFrequency = c.maxFrequency < top ? c.maxFrequency : top;
    if (c.maxFrequency < 1000.0f) csd.maxFrequency = 1000.0f;
    if (!PositionsValid(samples, count, cursor, marker)) {
        message = "Gated time series length < fft_length/2!";
        return false;
    }
    int start = 0, length = 0;
    InclusiveGate(count, cursor, marker, start, length);
    csd.firstSample = samples + start;
    csd.gatedLength = length;
    if (length < csd.fftLength / 2) {
        message = "Gated time series length < fft_length/2!";
        return false;
    }
    // Flags a gate too short to hold a full FFT block plus the total shift. With fftLength 2048,
    // shift 10 and 100 slices, a gate under 3048 samples sets it.
    csd.shortGate = length < csd.fftLength + csd.shift * csd.maxSlices ? 1 : 0;
    return true;
}

bool PirGateBurst(const float* samples, int count, int cursor, int marker, int sampleRate, BurstDecayParams& b,
                  std::string& message) {
    message.clear();
    b.totalStepCount = b.numPeriods * b.stepCountPerPeriod;
    b.sampleRate = static_cast<float>(sampleRate);
    if (!PositionsValid(samples, count, cursor, marker)) {
        message = "Gated time series length < 256!";
        return false;
    }
    int start = 0, length = 0;
    InclusiveGate(count, cursor, marker, start, length);
    // The gate fields are filled in before the length test, so they describe the gate even when it
    // is refused as too short.
    b.markerGate = marker >= 0 ? 1 : 0;
    b.firstSample = samples + start;
    b.gatedLength = length;
    if (length < 256) {
        message = "Gated time series length < 256!";
        return false;
    }
    return true;
}

std::string PirInfoText(const std::string& path, const PirParams& h) {
    // A zero rate would divide by zero, so the length is then shown as 0. 65536 samples at 48000
    // Hz give 1365.333 ms.
    const double ms = h.sampleRate != 0 ? double(h.sampleCount) * 1000.0 / h.sampleRate : 0.0;
    std::string text = "File: " + path + "\n\n";
    text += " Samplerate: " + std::to_string(h.sampleRate) + " Hz\n Length in samples: " +
            std::to_string(h.sampleCount) + "\n Length in ms: " + plat::FormatFixed(ms, 3) + " ms\n Input Device: ";
    if (h.micUsed == 1)
        text += "Microphone\n Sensitivity: " + plat::FormatFixed(double(h.micSensVPa) * 1000.0, 1) + " mV/Pa";
    else
        text += "voltage probe";
    return text;
}
