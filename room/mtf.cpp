/*
 * Squares a band's impulse response, transforms that energy and divides by its sum to get the
 * modulation index m per bin. MtfSourceOf chooses samples and length, MtfRecord::Attach keeps them
 * beside a work buffer, and MtfBand filters and transforms a copy in the buffer it is given. The
 * closing functions turn the curve into single ratings.
 */
#include "room/mtf.h"

#include <algorithm>
#include <cmath>

#include "dsp/fft.h"
#include "dsp/filters.h"
#include "dsp/fourier_math.h"
#include "room/decay.h"
#include "shell/core/pir_params.h"

void MtfFromImpulseClamped(float* buffer, int n, float low, float high) {
    if (!FftIsPowerOfTwo(n)) return;
    float energy = 0.0f;
    for (int i = 0; i < n; ++i) {
        buffer[i] *= buffer[i];
        energy += buffer[i];
    }
    // The negated test also catches a NaN sum, which would otherwise reach the scale.
    if (!(energy > 0.0f) || !std::isfinite(energy)) {
        std::fill(buffer, buffer + n / 2, low);
        return;
    }
    FftRealForward(buffer, n);
    const float scale = float(n) / energy;
    for (int i = 0; i < n; ++i) buffer[i] *= scale;
    SpecMagnitude(n, buffer, buffer);
    for (int k = 0; k < n / 2; ++k) buffer[k] = std::clamp(buffer[k], low, high);
}

void MtfFromImpulse(float* buffer, int n) { MtfFromImpulseClamped(buffer, n, kMtfGraphLow, kMtfGraphHigh); }

void StiMtfFromImpulse(float* buffer, int n) { MtfFromImpulseClamped(buffer, n, kMtfStiLow, kMtfStiHigh); }

namespace {

MtfLength PowerOfTwoLength(int used) {
    MtfLength l;
    l.used = std::clamp(used, 0, kPirMaxSamples);
    l.fft = FftIsPowerOfTwo(l.used) ? l.used : int(FftNextPow2(unsigned(std::max(l.used, 2))));
    return l;
}

}  // namespace

// 1023 samples use 512 and need no padding; 1000 use all 1000, padded to 1024.
MtfLength MtfGraphLength(int count) { return PowerOfTwoLength(count % 2 ? (count + 1) / 2 : count); }

MtfLength MtfStiLength(int count) { return PowerOfTwoLength(count); }

MtfSource MtfSourceOf(const PirParams& header, const float* samples, bool sti) {
    MtfSource s;
    s.fs = float(header.sampleRate);
    if (!samples || !PirHeaderUsable(header)) return s;
    s.samples = samples;
    s.length = sti ? MtfStiLength(header.sampleCount) : MtfGraphLength(header.sampleCount);
    s.df = s.length.fft > 0 ? s.fs / float(s.length.fft) : 0.0f;
    return s;
}

const char* MtfSignalProblem(const MtfSource& s) {
    if (!s.samples || s.length.used <= 0) return nullptr;
    const float* end = s.samples + s.length.used;
    // Silence by the threshold of every room analysis (SampleHasEnergy), of the finite samples.
    if (std::none_of(s.samples, end, [](float v) { return std::isfinite(v) && SampleHasEnergy(v); }))
        return kRoomNoSignalText;
    // Reached only once some finite sample has energy, so a record of nothing but NaN counts as
    // silent.
    if (!std::all_of(s.samples, end, [](float v) { return std::isfinite(v); }))
        return "Error: The impulse response holds values that are not numbers!";
    return nullptr;
}

void MtfRecord::Attach(const PirParams& header, const float* samples, bool sti) {
    // The source keeps the pointer, not a copy, so the samples must outlive the record's use.
    source = MtfSourceOf(header, samples, sti);
    N = source.length.fft;
    fs = source.fs;
    df = source.df;
    work.assign(std::size_t(N), 0.0f);
}

void MtfBand(const float* samples, const MtfLength& length, float* work, float centre, float fs, bool sti) {
    std::copy(samples, samples + length.used, work);
    // Also clears what an earlier band left in the buffer.
    std::fill(work + length.used, work + length.fft, 0.0f);
    FiltBandForward(work, length.fft, 1, centre, fs);
    if (sti)
        StiMtfFromImpulse(work, length.fft);
    else
        MtfFromImpulse(work, length.fft);
}

float MtfValueAt(const float* mtf, int N, float df, float F) {
    if (!(df > 0.0f)) return 0.0f;
    const float q = F / df;
    // A NaN fails here too, and the upper bound keeps bin i + 1 below N/2. With df = 0.5, F = 1.3
    // gives q = 2.6, so bins 2 and 3 are averaged.
    if (!(q >= 0.0f) || q + 1.0f >= float(N / 2)) return 0.0f;
    const int i = int(q);
    return (mtf[i] + mtf[i + 1]) / 2.0f;
}

float MtfApparentSnrDb(float m) {
    // m at or beyond the ends (only unclamped input) takes the clamp it tends to.
    if (!(m > 0.0f)) return -15.0f;
    if (!(m < 1.0f)) return 15.0f;
    return std::clamp(10.0f * std::log10(m / (1.0f - m)), -15.0f, 15.0f);
}

// Maps -15 to 15 dB onto 0 to 1; m = 0.5 is 0 dB and gives 0.5.
float MtfTransmissionIndex(float m) { return (MtfApparentSnrDb(m) + 15.0f) / 30.0f; }
