/*
 * Computes test signals into float tables for looped playback, under one set of module settings
 * that the setters change and the generators read. Sines and two-tone signals pick a table length
 * holding whole cycles, or move the frequency to a bin of a given length, so the loop has no seam.
 * Noises and multitones are built as packed spectra, transformed back and scaled by the table
 * level. The MLS part shares one shift register between generation and correlation, so both must
 * use the same length, and the correlation divides by the level kept from the last GenMls.
 */
#include "audio/generator.h"

#include "audio/noise.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "dsp/fourier_math.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kTableClip = 0.9995f;

struct GenSettings {
    std::atomic<float> noiseLevel{1.0f};  // read by the output worker
    float tableLevel = 0.25f;
    float crestTarget = 3.0f;
    float pinkCutoff = 20.0f;
    bool dither = true;
    float ditherAmount = 1.0f / 32767.0f;
    // Amplitude of the last sequence from GenMls, kept apart from tableLevel so that a later level
    // change does not disturb GenMlsCorrelate.
    float mlsLevel = 0.2f;
    GenMlsRegister mls;
};

GenSettings& Settings()
{
    static GenSettings settings;
    return settings;
}

bool IsWhole(double f)
{
    return std::floor(f) == f;
}

// sin(2 pi c i / n) with the phase reduced exactly in integers.
double CycleSin(std::int64_t c, std::int64_t i, std::int64_t n)
{
    // The product is reduced before it becomes a double, so the angle stays below one turn and
    // late samples are as exact as early ones. With long tables c * i can pass 32 bits, hence the
    // 64-bit arguments.
    return std::sin(2.0 * kPi * static_cast<double>((c * i) % n) / static_cast<double>(n));
}

// Dither with clipping when the switch is on, otherwise only the clip.
void DitherOrClip(float* x, int n)
{
    if (Settings().dither)
        GenDither(x, n);
    else
        GenClip(x, n, kTableClip);
}

// Dither, clipped to the table limit or not.
void DitherTable(float* x, int n, bool clip)
{
    // GenDither both dithers and clips but does nothing when the switch is off, so clip alone does
    // not limit the table; GenSine has already held the level to 0.9995 by then.
    if (clip) {
        GenDither(x, n);
    } else if (Settings().dither) {
        for (int i = 0; i < n; ++i) x[i] = GenDitherSample(x[i]);
    }
}

// Scales x so that its largest magnitude equals peak.
void ScaleToPeak(float* x, int n, float peak)
{
    const GenStats s = GenSignalStats(x, n);
    if (s.peak <= 0.0f) return;
    const float g = peak / s.peak;
    for (int i = 0; i < n; ++i) x[i] *= g;
}

// Pink spectrum magnitudes of bins 1 ... n/2 - 1; m[0] unused.
std::vector<float> PinkMagnitudes(int n, int rate, float cutoff)
{
    std::vector<float> m(n / 2, 0.0f);
    GenPinkMagnitudes(n, rate, cutoff, m.data());
    return m;
}

// Second-order low-pass shape with its corner at 500 Hz, multiplied by a slow rise toward high
// frequencies. At 500 Hz u is 1 and the value is about 1.001 / 1.414 = 0.71; at 5000 Hz u is 100,
// the denominator about 100 and the rise 1.11, giving 0.011.
std::vector<float> SpeechMagnitudes(int n, int rate)
{
    std::vector<float> m(n / 2, 0.0f);
    for (int k = 1; k < n / 2; ++k) {
        const float f = static_cast<float>(static_cast<double>(k) * rate / n);
        const float u = static_cast<float>((f / 500.0) * (f / 500.0));
        const float rise = static_cast<float>(1.0 + (f / 15000.0) * (f / 15000.0));
        const float q = 0.707f;
        const float den = static_cast<float>(std::sqrt(u / (q * q) + (1.0 - u) * (1.0 - u)));
        m[k] = rise / den;
    }
    return m;
}

// Gives random phases the magnitudes m. Clipping lowers the peaks but spreads energy between bins,
// so the magnitudes are imposed a second time before GenShapeNoise returns to the time domain and
// sets the RMS. It gets 0 for reduce, because the passes there renormalise the magnitudes and
// would lose the shape in m.
int ShapedNoise(int n, float* table, const std::vector<float>& m)
{
    std::vector<float> bins(n);
    GenRandomSpectrum(bins.data(), n);
    GenImposeMagnitudes(bins.data(), n, m.data());
    // One crest-reduction pass: the clip leaves an almost two-level signal
    // whose phases are kept.
    FftRealInverse(bins.data(), n);
    GenClip(bins.data(), n, kTableClip);
    FftRealForward(bins.data(), n);
    GenImposeMagnitudes(bins.data(), n, m.data());
    GenShapeNoise(bins.data(), n, table, 0);
    GenClip(table, n, kTableClip);
    return 1;
}

bool ValidFftLength(int n)
{
    return n >= 4 && FftIsPowerOfTwo(n);
}

}  // namespace

// ---------------------------------------------------------------- settings

void GenStopOutput()
{
    if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
}

void GenSetLevelDb(float dB)
{
    Settings().noiseLevel.store(static_cast<float>(std::pow(10.0, dB / 20.0)), std::memory_order_relaxed);
}

float GenGetLevel()
{
    return Settings().noiseLevel.load(std::memory_order_relaxed);
}

// The noises and multitones use this as an RMS target, the MLS as its amplitude and the sweeps as
// a base for theirs. Scale 0.25 at -20 dB gives 0.1 * 0.25 = 0.025.
void GenSetPeakLevel(float scale, float dB)
{
    Settings().tableLevel = static_cast<float>(std::pow(10.0, dB / 20.0)) * scale;
}

float GenGetPeakLevel()
{
    return Settings().tableLevel;
}

void GenSetPinkCutoff(float hz)
{
    Settings().pinkCutoff = hz;
}

float GenGetPinkCutoff()
{
    return Settings().pinkCutoff;
}

void GenSetDither(int on)
{
    Settings().dither = on != 0;
}

// Zero turns the switch off and keeps the stored amount; a nonzero amount is stored without
// turning the switch on again.
void GenSetDitherAmount(float amplitude)
{
    if (amplitude == 0.0f)
        Settings().dither = false;
    else
        Settings().ditherAmount = amplitude;
}

void GenSetDitherType(int ditherType)
{
    float a;
    // The amount is the full width of the random offset: type 1 spans one 16-bit step, type 2 a
    // quarter of it. Type 0 takes the default branch too, but the switch below is off for it.
    switch (ditherType) {
    case 1: a = 1.0f / 32767.0f; break;
    case 2: a = static_cast<float>(1.0 / (4.0 * 32767.0)); break;
    case 3: a = static_cast<float>(1.0 / (16.0 * 32767.0)); break;
    default: a = static_cast<float>(1.0 / (256.0 * 32767.0)); break;
    }
    Settings().ditherAmount = a;
    Settings().dither = ditherType != 0;
}

bool GenDitherOn()
{
    return Settings().dither;
}

float GenDitherAmount()
{
    return Settings().ditherAmount;
}

int GenIsDither()
{
    return Settings().dither ? 1 : 0;
}

float GenDitherSample(float x)
{
    return static_cast<float>(x + (RngUniform() - 0.5) * Settings().ditherAmount);
}

float GenGetMlsLevel()
{
    return Settings().mlsLevel;
}

void GenResetSettings()
{
    GenSettings& s = Settings();
    s.noiseLevel.store(1.0f);
    s.tableLevel = 0.25f;
    s.crestTarget = 3.0f;
    s.pinkCutoff = 20.0f;
    s.dither = true;
    s.ditherAmount = 1.0f / 32767.0f;
    s.mlsLevel = 0.2f;
}

// ---------------------------------------------------------------- helpers

GenStats GenSignalStats(const float* x, int n)
{
    GenStats s;
    if (n <= 0) return s;
    double sum = 0.0;
    float hi = x[0], lo = x[0];
    for (int i = 0; i < n; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        hi = std::max(hi, x[i]);
        lo = std::min(lo, x[i]);
    }
    s.rms = static_cast<float>(std::sqrt(sum / n));
    s.peak = std::max(hi, -lo);
    s.crest = s.rms > 0.0f ? s.peak / s.rms : 0.0f;
    return s;
}

void GenClip(float* x, int n, float level)
{
    const float l = std::fabs(level);
    for (int i = 0; i < n; ++i) x[i] = std::clamp(x[i], -l, l);
}

void GenDither(float* x, int n)
{
    if (!Settings().dither) return;
    for (int i = 0; i < n; ++i) x[i] = std::clamp(GenDitherSample(x[i]), -kTableClip, kTableClip);
}

// The spectrum buffer ends up holding the time signal. With reduce set, clipping and renormalising
// alternate until the crest factor falls below crestTarget or 29 passes are done; each clip level
// comes from the peak just measured.
void GenShapeNoise(float* spectrum, int n, float* out, int reduce)
{
    FftRealInverse(spectrum, n);
    GenStats st = GenSignalStats(spectrum, n);
    if (reduce) {
        for (int pass = 1; pass <= 29; ++pass) {
            GenClip(spectrum, n, (pass <= 9 ? 0.85f : 0.9f) * st.peak);
            FftRealForward(spectrum, n);
            SpecNormalizeMagnitude(n, spectrum);
            FftRealInverse(spectrum, n);
            st = GenSignalStats(spectrum, n);
            if (st.crest < Settings().crestTarget) break;
        }
    }
    const float g = st.rms > 0.0f ? Settings().tableLevel / st.rms : 0.0f;
    for (int i = 0; i < n; ++i) out[i] = g * spectrum[i];
}

void GenRandomSpectrum(float* bins, int n)
{
    for (int i = 0; i < n; ++i) bins[i] = static_cast<float>(RngUniform() - 0.5);
    FftRealForward(bins, n);
}

void GenPinkMagnitudes(int n, int rate, float cutoff, float* m)
{
    // At least 2, since the factor at k = 1 is sqrt(1 - 1) = 0 and would wipe out all later bins.
    // Example: 48000 Hz, n = 32768 and cutoff 20 give 1.465 Hz per bin and c = 13, so m[12] is 1
    // and m[48] is sqrt(12 / 48) = 0.5.
    const int c = std::max(2, static_cast<int>(cutoff / (static_cast<double>(rate) / n)));
    float v = 1.0f;
    m[0] = 0.0f;
    for (int k = 1; k < n / 2; ++k) {
        if (k >= c) v = static_cast<float>(v * std::sqrt(1.0 - 1.0 / k));
        m[k] = v;
    }
}

void GenImposeMagnitudes(float* bins, int n, const float* m)
{
    for (int k = 1; k < n / 2; ++k) {
        const double phase = std::atan2(bins[2 * k + 1], bins[2 * k]);
        bins[2 * k] = static_cast<float>(m[k] * std::cos(phase));
        bins[2 * k + 1] = static_cast<float>(m[k] * std::sin(phase));
    }
    bins[0] = 0.0f;
    // In the packed layout slot 0 is DC and slot 1 the real Nyquist value, so neither has a phase
    // to keep.
    bins[1] = n >= 4 ? m[n / 2 - 1] : 0.0f;
}

void GenHadamard(float* w, int m)
{
    const std::size_t size = std::size_t{1} << m;
    for (std::size_t h = 1; h < size; h <<= 1) {
        for (std::size_t x = 0; x < size; ++x) {
            // Indexes with bit h set are the upper partners of pairs already handled; starting
            // from them would pair wrong elements and run past the array.
            if (x & h) continue;
            const float a = w[x], b = w[x + h];
            w[x] = a + b;
            w[x + h] = a - b;
        }
    }
}

// ---------------------------------------------------------------- sines

float GenSineWhole(float freq, float level, int& count, float* table, int rate, int minLength, bool clip)
{
    const auto f = static_cast<std::int64_t>(freq);
    const std::int64_t g = std::gcd(static_cast<std::int64_t>(rate), f);
    std::int64_t n = g > 0 ? rate / g : 0;
    std::int64_t c = g > 0 ? f / g : 0;
    if (n <= 0) {
        count = 0;
        return freq;
    }
    // Doubling n and c together keeps the frequency. For 1000 Hz at 48000, n = 48 and c = 1 grow
    // in twelve steps to 196608 and 4096. With the default minimum a doubled length stays below
    // kGenMaxTable.
    while (n < minLength) {
        n *= 2;
        c *= 2;
    }
    for (std::int64_t i = 0; i < n; ++i) table[i] = static_cast<float>(level * CycleSin(c, i, n));
    DitherTable(table, static_cast<int>(n), clip);
    count = static_cast<int>(n);
    return freq;
}

float GenSineBin(float freq, float level, int& count, float* table, int rate, int sineLength, bool clip)
{
    if (sineLength <= 0 || rate <= 0) {
        count = 0;
        return freq;
    }
    const double delta = static_cast<double>(rate) / sineLength;
    // Nearest bin, but not bin 0, which would be silence. For 997.5 Hz at 48000 with 131072
    // samples a bin is 0.3662 Hz wide, so n = 2724 and 997.56 Hz is returned.
    const std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(freq / delta + 0.5));
    for (int i = 0; i < sineLength; ++i) table[i] = static_cast<float>(level * CycleSin(n, i, sineLength));
    DitherTable(table, sineLength, clip);
    count = sineLength;
    return static_cast<float>(n * delta);
}

float GenSine(float& freq, float level, int& count, float* table, int rate, int sineLength)
{
    // The upper limit lies below Nyquist: at 48000 it is 22857.1 Hz, so a request for 23000 comes
    // out near that value.
    double f = std::min<double>(freq, rate / 2.1);
    f = std::max(f, rate / 65536.0);
    level = std::min(level, kTableClip);
    float actual;
    // A whole frequency whose exact period would not fit the table is bin-fitted.
    const bool whole = IsWhole(f) && f > 0 && rate / std::gcd(rate, static_cast<int>(f)) <= kGenMaxTable;
    if (whole)
        actual = GenSineWhole(static_cast<float>(f), level, count, table, rate);
    else
        actual = GenSineBin(static_cast<float>(f), level, count, table, rate, sineLength);
    freq = actual;
    return actual;
}

int GenTwoSineWhole(float& freq1, float& freq2, float level, float ratio, int& count, float* table, int rate)
{
    const int half = rate / 2;
    if (freq1 >= half) freq1 = static_cast<float>(half - 128);
    if (freq2 >= half) freq2 = static_cast<float>(half - 128);
    const auto f1 = static_cast<std::int64_t>(freq1), f2 = static_cast<std::int64_t>(freq2);
    // The common divisor of all three numbers gives the shortest shared period: 13000 and 14000 Hz
    // at 48000 give g = 1000 and n = 48 with 13 and 14 cycles, later doubled to 196608 samples.
    const std::int64_t g = std::gcd(std::gcd(static_cast<std::int64_t>(rate), f1), f2);
    std::int64_t n = g > 0 ? rate / g : 0;
    std::int64_t c1 = g > 0 ? f1 / g : 0, c2 = g > 0 ? f2 / g : 0;
    if (n <= 0) {
        count = 0;
        return 0;
    }
    while (n < kGenMinWholeTable) {
        n *= 2;
        c1 *= 2;
        c2 *= 2;
    }
    for (std::int64_t i = 0; i < n; ++i)
        table[i] = static_cast<float>(ratio * CycleSin(c1, i, n) + CycleSin(c2, i, n));
    ScaleToPeak(table, static_cast<int>(n), std::min(level, kTableClip));
    DitherOrClip(table, static_cast<int>(n));
    count = static_cast<int>(n);
    return 1;
}

int GenTwoSine(float& freq1, float& freq2, float level, float ratio, int& count, float* table, int rate,
               int sineLength)
{
    if (rate <= 0) {
        count = 0;
        return 0;
    }
    if (IsWhole(freq1) && IsWhole(freq2)) {
        // Fits the table unless the rate itself is larger than the table.
        if (rate <= kGenMaxTable) return GenTwoSineWhole(freq1, freq2, level, ratio, count, table, rate);
    }
    if (sineLength <= 0) {
        count = 0;
        return 0;
    }
    const double delta = static_cast<double>(rate) / sineLength;
    const std::int64_t k1 = std::max<std::int64_t>(1, static_cast<std::int64_t>(freq1 / delta + 0.5));
    const std::int64_t k2 = std::max<std::int64_t>(1, static_cast<std::int64_t>(freq2 / delta + 0.5));
    freq1 = static_cast<float>(k1 * delta);
    freq2 = static_cast<float>(k2 * delta);
    for (int i = 0; i < sineLength; ++i)
        table[i] = static_cast<float>(ratio * CycleSin(k1, i, sineLength) + CycleSin(k2, i, sineLength));
    ScaleToPeak(table, sineLength, std::min(level, kTableClip));
    DitherOrClip(table, sineLength);
    count = sineLength;
    return 1;
}

// ---------------------------------------------------------------- noises

int GenPeriodicWhite(int n, float* table)
{
    if (!ValidFftLength(n)) return 0;
    std::vector<float> bins(n);
    GenRandomSpectrum(bins.data(), n);
    SpecNormalizeMagnitude(n, bins.data());
    // A flat spectrum survives the renormalising passes, so white noise can use the crest
    // reduction that the shaped noises leave out.
    GenShapeNoise(bins.data(), n, table, 1);
    GenClip(table, n, kTableClip);
    return 1;
}

int GenPeriodicPink(int n, float* table, int rate)
{
    if (!ValidFftLength(n) || rate <= 0) return 0;
    return ShapedNoise(n, table, PinkMagnitudes(n, rate, Settings().pinkCutoff));
}

int GenPeriodicSpeech(int n, float* table, int rate)
{
    if (!ValidFftLength(n) || rate <= 0) return 0;
    return ShapedNoise(n, table, SpeechMagnitudes(n, rate));
}

int GenMultitone(int type, int n, float* table, int rate, std::int32_t* toneCount, float* toneFreqs)
{
    if (!ValidFftLength(n) || rate <= 0) return 0;
    const double delta = static_cast<double>(rate) / n;
    const float top = rate >= 44100 ? 20000.0f : static_cast<float>(0.9 * (rate / 2));
    float f[kGenMaxTones] = {};
    double phase[kGenMaxTones] = {};
    int count = 0;
    bool fixedPhases = false;
    switch (type) {
    case 0:
        count = 40;
        SpecLogFrequencies(count, f, static_cast<float>(std::max(20.0, 20.0 * delta)), top);
        break;
    case 1: {
        static constexpr float kSpeech[] = {100,  200,  300,  400,  500,  630,  800,  1000, 1250,
                                            1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};
        // The list is cut so that its last tone stays below half the rate: 6300 Hz at a rate of
        // 16000, 4000 at 11025 and 3150 at 8000.
        count = rate > 16000 ? 17 : rate > 11025 ? 16 : rate > 8000 ? 14 : 13;
        std::copy(kSpeech, kSpeech + count, f);
        break;
    }
    case 2: {
        static constexpr int kM[38] = {4, 0, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1, 3, 5, 0, 2, 6, 2, 5,
                                       1, 4, 0, 4, 1, 5, 2, 4, 2, 0, 5, 3, 4, 3, 2, 1, 0, 2, 6};
        count = 38;
        for (int i = 0; i < count; ++i) {
            f[i] = 100.0f * (i + 1);
            phase[i] = -2.0 * kPi * kM[i] / 7.0;
        }
        fixedPhases = true;
        break;
    }
    case 3:
        count = 13;
        if (100.0 / delta < 20.0)
            SpecLogFrequencies(count, f, static_cast<float>(20.0 * delta), static_cast<float>(200.0 * delta));
        else
            SpecLogFrequencies(count, f, 100.0f, 1000.0f);
        break;
    case 4:
        count = 13;
        SpecLogFrequencies(count, f, top / 10.0f, top);
        break;
    default: {
        const double limit = rate <= 8000 ? 3200.0 : rate <= 11250 ? 4100.0 : rate <= 16000 ? 5100.0 : 8100.0;
        for (int k = 0; count < kGenMaxTones; ++k) {
            const double fk = 100.0 * std::pow(2.0, k / 3.0);
            if (fk > limit) break;
            f[count++] = static_cast<float>(fk);
        }
        break;
    }
    }
    std::vector<float> bins(n, 0.0f);
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<std::int64_t>(f[i] / delta + 0.5);
        // The rounded frequency is reported even for a tone that is then skipped, so the list
        // matches the tone count. 1000 Hz with n = 32768 at 48000 lands on bin 683, which is
        // 1000.49 Hz.
        toneFreqs[i] = static_cast<float>(b * delta);
        if (b < 1 || b >= n / 2) continue;  // outside the spectrum: nothing to place
        const double ph = fixedPhases ? phase[i] : kPi * i * std::log(i + 1.0);
        bins[2 * b] = static_cast<float>(std::cos(ph));
        bins[2 * b + 1] = static_cast<float>(std::sin(ph));
    }
    *toneCount = count;
    FftRealInverse(bins.data(), n);
    const GenStats st = GenSignalStats(bins.data(), n);
    float s = st.rms > 0.0f ? Settings().tableLevel / st.rms : 0.0f;
    // A crest factor above 3 lowers the gain until the peak is 3 * tableLevel: at level 0.25 and
    // crest 4 the RMS drops to 0.1875 and the peak is 0.75.
    if (st.crest > 3.0f) s = s * 3.0f / st.crest;
    for (int i = 0; i < n; ++i) table[i] = std::clamp(s * bins[i], -kTableClip, kTableClip);
    return 1;
}

// ---------------------------------------------------------------- jitter test

int GenJitterTest(float /*level*/, int& count, float* table, int rate)
{
    for (int i = 0; i < kGenJitterLength; ++i) {
        std::int16_t v = (i & 2) ? -16384 : 16384;
        // Multiples of 192 fall on the positive half, so v changes from 16384 to 16385 there. The
        // table length is a multiple of 192, which keeps the spacing across the loop; dither could
        // hide so small a change.
        if (i % 192 == 0) v = static_cast<std::int16_t>(v ^ 1);
        table[i] = static_cast<float>(v / 32767.0);
    }
    count = kGenJitterLength;
    return rate / 4;
}

// ---------------------------------------------------------------- MLS

GenMlsRegister GenMlsSetup(int length)
{
    struct Row {
        int length, m, taps[4], tapCount;
    };
    static constexpr Row kRows[] = {
        {8191, 13, {1, 3, 4, 13}, 4},      {16383, 14, {1, 11, 12, 14}, 4}, {32767, 15, {8, 15, 0, 0}, 2},
        {65535, 16, {4, 13, 15, 16}, 4},   {131071, 17, {9, 13, 14, 17}, 4}, {262143, 18, {7, 18, 0, 0}, 2},
        {524287, 19, {1, 5, 6, 19}, 4},
    };
    const Row* row = &kRows[0];
    for (const Row& r : kRows)
        if (r.length == length) row = &r;
    GenMlsRegister reg;
    reg.length = row->length;
    reg.m = row->m;
    reg.tapCount = row->tapCount;
    reg.mask = 0;
    for (int k = 0; k < 4; ++k) {
        reg.taps[k] = row->taps[k];
        // Tap t reads bit m - t. For length 32767 the taps 8 and 15 set bits 7 and 0, so the mask
        // is 0x81.
        if (k < row->tapCount) reg.mask |= 1u << (row->m - row->taps[k]);
    }
    Settings().mls = reg;
    return reg;
}

namespace {

// Shifts right and puts the parity of the tapped bits in at the top. The top bit is the newest
// sequence bit, and bit m - 1 - j holds the one from j steps earlier, which the lag indexes in
// GenMlsCorrelate build on.
std::uint32_t MlsStep(std::uint32_t s, const GenMlsRegister& reg)
{
    const std::uint32_t feedback = std::popcount(s & reg.mask) & 1u;
    return (s >> 1) | (feedback << (reg.m - 1));
}

}  // namespace

void GenMls(int length, float* table)
{
    const GenMlsRegister reg = GenMlsSetup(length);
    const float a = Settings().tableLevel;
    Settings().mlsLevel = a;
    const std::uint32_t top = 1u << (reg.m - 1);
    std::uint32_t s = top;
    for (int k = 0; k < reg.length; ++k) {
        // A set bit means minus, the sign a Hadamard row gives to odd parity; swapping the signs
        // would invert the measured response.
        table[k] = (s & top) ? -a : a;
        s = MlsStep(s, reg);
    }
}

// Correlates y with the sequence at all lags through one Hadamard transform instead of L separate
// sums. It walks the same states from the same start as GenMls, so the two must change together.
// Feeding the sequence itself back gives 1 at lag 0 and -1 / L elsewhere.
void GenMlsCorrelate(float* y, float* w, int length)
{
    const GenMlsRegister reg = GenMlsSetup(length);
    const int L = reg.length;
    const std::uint32_t top = 1u << (reg.m - 1);
    // Permute the recorded samples to the register states.
    w[0] = 0.0f;
    std::uint32_t s = top;
    for (int k = 0; k < L; ++k) {
        w[s] = y[k];
        s = MlsStep(s, reg);
    }
    GenHadamard(w, reg.m);
    // Lag indices: r_k = 2^(m-1-k) for k < m, then the register's recurrence.
    std::vector<std::uint32_t> r(static_cast<std::size_t>(L));
    for (int k = 0; k < L; ++k) {
        if (k < reg.m) {
            r[k] = 1u << (reg.m - 1 - k);
        } else {
            // The feedback rule solved for its oldest bit: for m = 15 with taps 8 and 15, r[k] =
            // r[k - 15] ^ r[k - 7]. The taps used are below m, so the entries read are already
            // computed.
            std::uint32_t v = r[k - reg.m];
            for (int t = 0; t < reg.tapCount; ++t)
                if (reg.taps[t] != reg.m) v ^= r[k - reg.m + reg.taps[t]];
            r[k] = v;
        }
    }
    const double scale = 1.0 / (static_cast<double>(Settings().mlsLevel) * L);
    for (int k = 0; k < L; ++k) y[k] = static_cast<float>(w[r[k]] * scale);
}

// ---------------------------------------------------------------- sweeps

int GenTestPulse(float* table, float amplitude, int rate)
{
    const float dt = static_cast<float>(1.0 / rate);
    const int p = static_cast<int>(0.04 / static_cast<double>(dt));
    double sum = 0.0;
    for (int i = 0; i < p; ++i) {
        table[i] = amplitude * std::fabs(std::cos(1842.3f * dt * static_cast<float>(i)));
        sum += table[i];
    }
    const float mean = p > 0 ? static_cast<float>(sum / p) : 0.0f;
    for (int i = 0; i < p; ++i) table[i] -= mean;
    return p;
}

namespace {

// The lead, the optional pulse and the sweep of total / 2 samples; sweep(i)
// gives the faded sweep sample i. Nothing is written beyond total.
template <class Sweep>
void LayOutSweep(int total, int lead, float* table, int rate, int pulse, float amplitude, Sweep sweep)
{
    if (total <= 0 || rate <= 0) return;
    lead = std::clamp(lead, 0, total);
    std::fill(table, table + lead, 0.0f);
    int p = 0;
    if (pulse && lead + static_cast<int>(0.04 * rate) + 1 < total) p = GenTestPulse(table + lead, amplitude, rate);
    const int n = total / 2;
    const int start = lead + p;
    // Without a pulse, total 65536 and lead 1000 place the sweep at 1000 to 33767. A long lead
    // cuts the sweep off at total, and the cut part takes the fade-out with it.
    const int end = std::min(total, start + n);
    for (int i = 0; start + i < end; ++i) table[start + i] = sweep(i, n);
    std::fill(table + end, table + total, 0.0f);
}

double FadeOut(int i, int n)
{
    // Raised cosine over the last 100 samples: 1 at n - 100, 0.5 at n - 50 and nearly 0 at n - 1.
    return i > n - 100 ? (1.0 - std::cos(2.0 * kPi * (i - n + 200) / 200.0)) / 2.0 : 1.0;
}

}  // namespace

void GenSweepLog(int total, int lead, float* table, int rate, int pulse)
{
    const float a = Settings().tableLevel * 1.412f;
    const int n = total / 2;
    const double t = static_cast<double>(n) / rate;
    const double lambda = std::log(rate / 20.0);
    // With this k the sweep starts at 10 Hz and its frequency grows exponentially by the factor
    // rate / 20, ending at half the rate, 24000 Hz at 48000.
    const double k = 2.0 * kPi * 10.0 * t / lambda;
    const long fade = std::lround(0.05f * static_cast<float>(rate));
    LayOutSweep(total, lead, table, rate, pulse, a, [&](int i, int len) {
        double s = std::sin(k * (std::exp(i * lambda / len) - 1.0));
        if (i <= fade) s *= (1.0 - std::cos(2.0 * kPi * i / (2.0 * fade - 1.0))) / 2.0;
        s *= FadeOut(i, len);
        return static_cast<float>(a * s);
    });
}

void GenSweepLinear(int total, int lead, float* table, int rate, int pulse)
{
    const float a = 2.0f * Settings().tableLevel;
    const int n = total / 2;
    const double t = static_cast<double>(n) / rate;
    const double w0 = 2.0 * kPi * rate / n;
    // The phase w0 * t + beta * t^2 has the angular frequency w0 + 2 * beta * t, so this beta
    // reaches pi * rate, half the sample rate, at the sweep's end.
    const double beta = (kPi * rate - w0) / (2.0 * t);
    LayOutSweep(total, lead, table, rate, pulse, a, [&](int i, int len) {
        const double ti = static_cast<double>(i) / rate;
        const auto s = static_cast<float>(std::sin(ti * (w0 + beta * ti)) * FadeOut(i, len));
        return a * s;
    });
}
