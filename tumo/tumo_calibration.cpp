/*
 * Turns the summed captures of both inputs into a complex left/right ratio per bin, and keeps,
 * clears and describes the resulting calibration. TumoCalibrationCompute overwrites the two
 * captures and writes the spectrum only for an accepted result; TumoCalibrationStore puts such a
 * spectrum into a record together with the length and rate it belongs to. A length of 0 marks a
 * record as uncalibrated, so clearing leaves the old floats in place.
 */
#include "tumo/tumo_calibration.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "dsp/fft.h"
#include "platform/numbers.h"
#include "tumo/tumo_fft.h"

namespace {

// |R|^2 below this counts as this, as in the impedance estimator.
constexpr double kPowerFloor = 1e-38;

bool ValidLength(int n) { return n >= 64 && n <= kTumoCalSpectrumLength && FftIsPowerOfTwo(n); }

}  // namespace

TumoCalResult TumoCalibrationCompute(float* left, float* right, int n, int periods, float* spectrum) {
    TumoCalResult result{1.0f, 0.0f, false, false};
    if (!left || !right || !spectrum || !ValidLength(n)) {
        result.differenceDb = NAN;
        return result;
    }
    if (periods > 1) {
        const float scale = 1.0f / float(periods);
        for (int i = 0; i < n; ++i) {
            left[i] *= scale;
            right[i] *= scale;
        }
    }
    TumoRealFftForward(right, n);
    TumoRealFftForward(left, n);

    std::vector<float> c(std::size_t(n), 0.0f);
    c[0] = 1.0f;
    c[1] = 1.0f;
    bool finite = true;
    // l * conj(r) / |r|^2 equals l / r, and the floor keeps a zero r from dividing by zero: l = 2,
    // r = 1 gives C = 2, while r = 0 gives C = 0.
    for (int k = 1; k < n / 2; ++k) {
        const std::complex<double> l(left[2 * k], left[2 * k + 1]), r(right[2 * k], right[2 * k + 1]);
        const std::complex<double> v = l * std::conj(r) / std::max(std::norm(r), kPowerFloor);
        c[std::size_t(2 * k)] = float(v.real());
        c[std::size_t(2 * k + 1)] = float(v.imag());
        finite = finite && std::isfinite(c[std::size_t(2 * k)]) && std::isfinite(c[std::size_t(2 * k + 1)]);
    }
    double sum = 0.0;
    // The ratio is the RMS of |C| over a band: n = 65536 uses bins 5461 to 6552, and the smallest
    // length, 64, still leaves bin 5, so the divisor is never 0.
    const int first = n / 12, last = n / 10;  // bins first ... last - 1
    for (int k = first; k < last; ++k) sum += std::norm(std::complex<double>(c[std::size_t(2 * k)], c[std::size_t(2 * k + 1)]));
    const double ratio = std::sqrt(sum / double(last - first));
    result.ratio = float(ratio);
    result.differenceDb = float(std::fabs(20.0 * std::log10(ratio)));
    if (!finite || !std::isfinite(result.ratio) || !(result.ratio > 0.0f) || !std::isfinite(result.differenceDb))
        return result;  // a bad recording: neither warned about nor taken
    // The two limits overlap: 2.5 dB is both warned about and taken, while 3 dB is warned about
    // and refused.
    result.warn = result.differenceDb > 2.0f;
    result.taken = result.differenceDb < 3.0f;
    if (result.taken) std::copy(c.begin(), c.end(), spectrum);
    return result;
}

void TumoCalibrationStore(const float* spectrum, int n, int rate, float ratio, TumoCalibration& cal) {
    if (!spectrum || !cal.spectrum || !ValidLength(n)) {
        TumoCalibrationClear(cal);
        return;
    }
    // The source may already be the stored spectrum, and std::copy must not write to the start of
    // its own input range.
    if (spectrum != cal.spectrum) std::copy(spectrum, spectrum + n, cal.spectrum);
    cal.fftLength = n;
    cal.sampleRate = rate;
    cal.ratio = ratio;
}

void TumoCalibrationClear(TumoCalibration& cal) {
    cal.fftLength = 0;
    cal.ratio = 1.0f;
}

std::string TumoCalibrationStatus(int fftLength, int rate, float ratio) {
    if (fftLength == 0) return "Not calibrated!";
    return "Calibrated for:\r\n\r\nSeq.length: " + std::to_string(fftLength) + "\r\n\r\nFs: " + std::to_string(rate) +
           " Hz\r\n\r\nChannel diff: " + plat::FormatFixed(20.0 * std::log10(double(ratio)), 2) + "dB";
}

int TumoCalVolumeIndex(float genLevelDb) {
    const float index = -genLevelDb;
    // The negated test also sends NaN to index 0; -3.4 dB gives index 3 and -20 dB gives 12.
    if (!(index > 0.0f)) return 0;
    return std::min(int(std::lround(index)), kTumoCalVolumes - 1);
}
