/*
 * Computes impedance from two input channels and a reference resistor, by FFT frames or by stepped
 * sine. The FFT path averages power and cross spectra over frames, forms a value per bin and
 * resamples these onto the curve's grid. The stepped path builds a frequency list, derives the
 * timing for a frequency and then analyses the samples recorded there. Both apply the calibration
 * spectrum to the right channel's side of the ratio and finish in TumoImpedanceOf and
 * TumoPrincipalPhaseDeg, so they judge missing current by the same limit.
 */
#include "tumo/tumo_impedance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/fft.h"
#include "korvo/core/korvo_tone.h"
#include "tumo/tumo_fft.h"

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr int kSnapGrid = 262144;
constexpr float kPowerFloor = 1e-30f;
constexpr double kNoCurrentRatio = 1e-5;

// The complex calibration value of bin k (left / right).
std::complex<double> CalValue(const TumoCalibration& cal, int k) {
    return {double(cal.spectrum[2 * k]), double(cal.spectrum[2 * k + 1])};
}

// The tone at f: RMS amplitude and the phase (degrees) of s[i] = A sin(i w0 + phase),
// from direct sums in double precision.
void Tone(const float* s, int n, double w0, double& rms, double& phaseDeg) {
    double c = 0.0, si = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = w0 * double(i);
        c += double(s[i]) * std::cos(a);
        si += double(s[i]) * std::sin(a);
    }
    // For a peak value a and phase p over whole cycles, c is (n/2) a sin p and si is (n/2) a cos
    // p. The peak is therefore 2 sqrt(c^2 + si^2) / n, and dividing by sqrt(2) gives this RMS
    // value; atan2(c, si) recovers p.
    rms = n > 0 ? std::sqrt(2.0 * (c * c + si * si)) / double(n) : 0.0;
    phaseDeg = std::atan2(c, si) * kDeg;
}

}  // namespace

bool TumoImpedanceOf(std::complex<double> p, std::complex<double> g, double rref, std::complex<double>& z) {
    const std::complex<double> d = p - g;
    // A difference at the rounding level of the spectra is no current at all
    // (an impedance above 1e5 Rref).
    if (!(std::abs(d) > kNoCurrentRatio * std::max(std::abs(p), std::abs(g)))) return false;
    z = rref * g / d;
    return true;
}

double TumoPrincipalPhaseDeg(std::complex<double> z) {
    // The phase is folded into -90 to 90 degrees, because the arctangent of the quotient loses the
    // quadrant: -1 + 1j gives -45, not 135. A zero real part is handled apart to avoid the
    // division.
    if (z.real() == 0.0) return z.imag() == 0.0 ? 0.0 : (z.imag() > 0.0 ? 90.0 : -90.0);
    return std::atan(z.imag() / z.real()) * kDeg;
}

// ---------------------------------------------------------------- FFT mode

void TumoImpedanceEstimator::Process(const Frame& f, const TumoCalibration& cal, TumoCurve& curve) {
    const int n = f.n;
    // A rejected frame changes neither the averages nor the curve, and a requested reset stays
    // pending.
    if (n < 8 || n > kSnapGrid || !FftIsPowerOfTwo(n) || !f.left || !f.right) return;
    const int half = n / 2;
    // Setting the count to 0 is enough to restart. Type 1 raises it to 1, at which the averaging
    // calls take the plain spectrum, and type 2 tests for 0 itself, so the old sums need no
    // clearing.
    if (resetRequested_ || f.avgType != avgType_ || n != n_ || f.rate != rate_) {
        count_ = 0;
        resetRequested_ = false;
    }
    avgType_ = f.avgType;
    n_ = n;
    rate_ = f.rate;
    // resize keeps the averages while the length is unchanged. The per-bin results are assigned
    // anew instead, so bins skipped further down hold 0.
    power_.resize(std::size_t(half));
    cross_.resize(std::size_t(n));
    magnitude_.assign(std::size_t(half), 0.0f);
    phase_.assign(std::size_t(half), 0.0f);

    // The right input brought to the left one's gain and delay.
    right_.assign(f.right, f.right + n);
    // Bins of another length or rate would stand for other frequencies, so such a calibration is
    // not applied. The first two floats hold the packed bins 0 and n/2 and are left alone, as the
    // loops here start at bin 1.
    if (cal.fftLength == n && cal.sampleRate == f.rate && cal.spectrum) {
        for (int k = 1; k < half; ++k) {
            const std::complex<double> r(right_[std::size_t(2 * k)], right_[std::size_t(2 * k + 1)]);
            const std::complex<double> v = r * CalValue(cal, k);
            right_[std::size_t(2 * k)] = float(v.real());
            right_[std::size_t(2 * k + 1)] = float(v.imag());
        }
    }
    // x is the reference channel and y the load. Power is taken from x alone, so swapping them
    // would invert the ratio.
    const float* x = f.refChannel == 1 ? right_.data() : f.left;
    const float* y = f.refChannel == 1 ? f.left : right_.data();

    switch (f.avgType) {
    case 1:
        // Frame number a enters with weight 1/a, so after four frames each counts for a quarter.
        ++count_;
        TumoCrossAverage(count_, n, x, y, cross_.data());
        TumoPowerAverage(count_, n, x, power_.data(), kPowerFloor);
        break;
    case 2:
        if (count_ == 0) {
            TumoCrossSpectrum(n, x, y, cross_.data());
            TumoPowerSpectrum(n, x, power_.data(), kPowerFloor);
            // The count stays at 5 from here on: a new frame weighs 1/5 and the past 4/5, so old
            // frames fade exponentially.
            count_ = 5;
        } else {
            TumoCrossAverage(count_, n, x, y, cross_.data());
            TumoPowerAverage(count_, n, x, power_.data(), kPowerFloor);
        }
        break;
    default:
        TumoCrossSpectrum(n, x, y, cross_.data());
        TumoPowerSpectrum(n, x, power_.data(), kPowerFloor);
        break;
    }

    noCurrent_ = false;
    const double df = double(f.rate) / n;
    for (int k = 1; k < half; ++k) {
        const std::complex<double> g(cross_[std::size_t(2 * k)], cross_[std::size_t(2 * k + 1)]);
        std::complex<double> z;
        // A bin without current matters only where the curve can use it. With bins 1 Hz apart and
        // a range of 20 to 20000 Hz, those are bins 19 to 20001; elsewhere the bin just keeps its
        // 0.
        if (!TumoImpedanceOf(double(power_[std::size_t(k)]), g, f.rref, z)) {
            // The curve's interpolation reaches a bin either side of its range.
            if (double(k + 1) * df >= f.low && double(k - 1) * df <= f.high) noCurrent_ = true;
            continue;
        }
        magnitude_[std::size_t(k)] = float(std::abs(z));
        phase_[std::size_t(k)] = float(TumoPrincipalPhaseDeg(z));
    }
    if (noCurrent_) {
        // No value rather than a plausible one: the curve holds no points.
        curve.count = 0;
        curve.cursor = 0;
        return;
    }
    curve.SetGrid(float(f.rate), n, f.low, f.high);
    curve.Resample(magnitude_.data(), phase_.data());
}

// ---------------------------------------------------------------- stepped sine

bool TumoBuildFrequencyList(const TumoMeasureSetup& s, std::vector<float>& list, std::string& error,
                            std::string& warning) {
    list.clear();
    error.clear();
    warning.clear();
    // The resolution counts steps per octave, with 24 standing in for zero or less; 24 makes r
    // about 1.0293.
    const double perOctave = s.SwResolution > 0 ? s.SwResolution : 24;
    const double r = std::pow(2.0, 1.0 / perOctave);
    const double low = s.LowCutOffHz, high = s.HighCutOffHz, fs = s.SampleRate;
    if (high < low) {
        error = kTumoStartAboveStopText;
        return false;
    }
    if (!(low > 0.0) || !(fs > 0.0)) {
        error = "The start frequency and the sampling rate must be positive.";
        return false;
    }
    // This is a warning only: the list is still built, and the limit on g in the loop ends it near
    // half the rate.
    if (high > fs / 2.0 / r) warning = kTumoStopAboveHalfRateText;
    // The start frequency enters as given. Later values are snapped to the 262144-point grid,
    // whose bins lie about 0.183 Hz apart at 48000 Hz.
    list.push_back(s.LowCutOffHz);
    const int rate = s.SampleRate;
    double g = r * low;
    // Running to r * high lets the last value reach the stop frequency or pass it by up to about a
    // step: at 24 per octave, a stop of 1000 Hz may end near 1029 Hz.
    while (g < r * high && int(list.size()) < kTumoSteppedPoints && g < fs / 2.0) {
        float v = KorvoSnapToBin(float(g), kSnapGrid, rate);
        // Near half the rate the snapped bin stops rising: the list ends there.
        while (!(v > list.back()) && g < fs / 2.0) {
            // At low frequencies a step can be smaller than a bin: at 1 Hz it is about 0.03 Hz. g
            // therefore advances until the snapped value changes, which keeps the list strictly
            // ascending.
            g *= r;
            v = KorvoSnapToBin(float(g), kSnapGrid, rate);
        }
        if (!(v > list.back())) break;
        list.push_back(v);
        g = r * double(v);
    }
    return true;
}

bool TumoStepTimingFor(float f, const TumoMeasureSetup& s, TumoStepTiming& t) {
    const double fs = s.SampleRate;
    double T = s.IntgTime;
    // The integration covers at least five periods and, by the next test, at least 2048 samples.
    if (T < 5.0 / f) T = 5.0 / f;
    double N = std::trunc(fs * T);
    if (N < 2048.0) T = 2048.0 / fs;
    // Stretches T to a whole number of periods, always the next one up: 100 Hz and 0.2 s make 20
    // periods, which become 21, or 0.21 s.
    T = (std::floor(f * T) + 1.0) / f;
    t.T = float(T);
    t.N = int(std::lround(fs * T));
    // The cap of 1 s applies to the setting only. The floors of two periods and 10 ms come after
    // it, so at 1 Hz the transient is 2 s.
    double transient = std::min<double>(s.TransitTime, 1.0);
    transient = std::max(transient, 2.0 / f);
    transient = std::max(transient, 0.01);
    t.transient = float(transient);
    t.transientSamples = int(std::trunc(fs * transient));
    // The record has a tenth to spare and may hold 262144 samples at most. At 48000 Hz that allows
    // about 4.96 s for transient and integration together; beyond it the result is false.
    const double record = std::trunc((transient + T) * 1.1 * fs);
    if (!(record < 262145.0)) {
        t.recordLength = 0;
        return false;
    }
    t.recordLength = int(record);
    return true;
}

TumoStepPoint TumoAnalyseStep(float* left, float* right, int N, float f, int rate, float rref, int refChannel,
                              const TumoCalibration& cal) {
    // Both windows work in place, so the caller's samples are changed. As the two channels get the
    // same window, its gain cancels in the ratio h.
    KorvoApplyWindow(2, left, N);
    KorvoApplyWindow(2, right, N);
    const double w0 = 2.0 * std::numbers::pi * f / rate;
    double ampL = 0, phL = 0, ampR = 0, phR = 0;
    Tone(left, N, w0, ampL, phL);
    Tone(right, N, w0, ampR, phR);
    const bool refRight = refChannel == 1;
    const double ampRef = refRight ? ampR : ampL, ampLoad = refRight ? ampL : ampR;
    // The floor avoids a division by zero when the load channel is silent; with a signal at the
    // reference, the impedance then comes out near 0.
    double h = ampRef / std::max(ampLoad, 1e-30);
    double phi = refRight ? phR - phL : phL - phR;
    if (cal.fftLength > 0 && cal.spectrum && cal.sampleRate / 2.2 > f) {
        // Rounds to the nearest calibration bin: at 48000 Hz and length 32768, 1000 Hz lies at
        // 682.67 and takes bin 683.
        const int b = int(std::trunc(f / (double(cal.sampleRate) / cal.fftLength) + 0.5));
        if (b >= 1 && b < cal.fftLength / 2) {
            const std::complex<double> c = CalValue(cal, b);
            // The full angle: a few samples between the inputs turn C past 90 degrees.
            const double angle = std::atan2(c.imag(), c.real()) * kDeg, magnitude = std::abs(c);
            // The calibration factor belongs to the right channel. As reference that channel is
            // the numerator of h, so the factor multiplies and its angle is added; as load it is
            // the denominator, so both are reversed.
            if (refRight) {
                phi += angle;
                h *= magnitude;
            } else if (magnitude > 0.0) {
                phi -= angle;
                h /= magnitude;
            }
        }
    }
    // Z = rref / (h e^(j phi) - 1), written as G / (P - G) with P = h and G = e^(-j phi).
    std::complex<double> z;
    // For h = 2 and phi = 0 the quotient is 1 / (2 - 1), so Z equals rref. Without current,
    // magnitude and phase are 0 and the flag is set, while both channel levels are still returned.
    if (!TumoImpedanceOf(h, std::polar(1.0, -phi / kDeg), rref, z))
        return {0.0f, 0.0f, float(ampRef), float(ampLoad), true};
    return {float(std::abs(z)), float(TumoPrincipalPhaseDeg(z)), float(ampRef), float(ampLoad), false};
}
