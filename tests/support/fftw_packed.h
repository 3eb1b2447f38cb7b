// The tests' independent reference for the real forward FFT: FFTW's transform
// in double precision, packed like FftRealForward (DC, Nyquist, then the real
// and imaginary parts of bins 1 … n/2 − 1) and scaled by 1/n. Header-only; a
// test that includes it links FFTW.
#pragma once

#include <fftw3.h>

#include <complex>
#include <vector>

namespace testsupport {

// Bins 0 … n/2 of X = Σ x·e^(−2πijk/n), unscaled.
template <typename T>
std::vector<std::complex<double>> FftwBins(const std::vector<T>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<double> in(x.begin(), x.end());
    std::vector<std::complex<double>> out(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

template <typename T>
std::vector<double> FftwPacked(const std::vector<T>& x) {
    const int n = static_cast<int>(x.size());
    const std::vector<std::complex<double>> out = FftwBins(x);
    std::vector<double> packed(static_cast<std::size_t>(n));
    packed[0] = out[0].real() / n;
    packed[1] = out[static_cast<std::size_t>(n / 2)].real() / n;
    for (int k = 1; k < n / 2; ++k) {
        packed[2 * k] = out[k].real() / n;
        packed[2 * k + 1] = out[k].imag() / n;
    }
    return packed;
}

}  // namespace testsupport
