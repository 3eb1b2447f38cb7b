// Signals of the frequency-response model tests: noise periods, circular
// convolution, packed spectra and FFTW's DFT as the oracle.
#pragma once

#include <complex>
#include <cstddef>
#include <random>
#include <vector>

#include <fftw3.h>

#include "dsp/fft.h"

namespace frsig {

// One period of uniform noise in (−1, 1), the same for the same seed.
inline std::vector<float> Noise(int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x) v = u(g);
    return x;
}

// y[i] = Σ h[j]·x[(i − j) mod n].
inline std::vector<float> Convolve(const std::vector<float>& x, const std::vector<float>& h) {
    const int n = int(x.size());
    std::vector<float> y(x.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = 0; j < int(h.size()); ++j) s += double(h[std::size_t(j)]) * x[std::size_t(((i - j) % n + n) % n)];
        y[std::size_t(i)] = float(s);
    }
    return y;
}

// The packed spectrum of our own transform.
inline std::vector<float> Packed(std::vector<float> x) {
    FftRealForward(x.data(), int(x.size()));
    return x;
}

// FFTW's unscaled DFT of h zero-padded to n points, bins 0 … n/2.
inline std::vector<std::complex<double>> Dft(const std::vector<float>& h, int n) {
    std::vector<double> in(std::size_t(n), 0.0);
    for (std::size_t i = 0; i < h.size(); ++i) in[i % std::size_t(n)] += h[i];
    std::vector<fftw_complex> out(std::size_t(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<std::complex<double>> r(out.size());
    for (std::size_t k = 0; k < out.size(); ++k) r[k] = {out[k][0], out[k][1]};
    return r;
}

// Bin k of a packed spectrum.
inline std::complex<double> Bin(const std::vector<float>& p, int k) {
    return {p[std::size_t(2 * k)], p[std::size_t(2 * k + 1)]};
}

}  // namespace frsig
