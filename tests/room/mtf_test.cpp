/*
 * Checks the modulation transfer function against closed forms and worked tables, from single
 * steps up to a whole STI. The transform works in place: a buffer of samples goes in, and its
 * lower half comes back holding one clamped value per bin. The last test runs the full chain: a
 * length rule sizes the work buffer, the band step fills it, values are read off at 14
 * frequencies, turned into transmission indices and weighted into one figure.
 */
#include "room/mtf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Samples whose energy is a^i fall 60 dB in T seconds; their MTF is
// m_k = (1 − a)/|1 − a·e^(−j2πk/N)| exactly, close to [1 + (2πF·T/13.8)²]^(−½).
TEST(Mtf, ExponentialEnergyMatchesTheClosedForm) {
    const int fs = 8000, N = 16384;
    const double T = 0.4;
    // Energy factor per sample: after T·fs = 3200 samples a^3200 = 10^-6, which is 60 dB down. The
    // samples below take the square root, a^(i/2), because the transform squares them.
    const double a = std::pow(10.0, -6.0 / (T * fs));
    std::vector<float> buf(N);
    for (int i = 0; i < N; ++i) buf[i] = float(std::pow(a, i / 2.0));
    MtfFromImpulse(buf.data(), N);
    const double df = double(fs) / N;
    for (int k = 1; k < N / 2; k += 37) {
        const std::complex<double> e = std::polar(1.0, -2 * std::numbers::pi * k / N);
        const double exact = (1 - a) / std::abs(1.0 - a * e);
        // The finite length costs no accuracy: the factor 1 − a^N appears in both the bin's sum
        // and the total energy, so it cancels.
        ASSERT_NEAR(buf[k], std::max(exact, double(kMtfGraphLow)), 2e-4 * exact + 1e-6) << k;
        const double F = k * df;
        if (F < 20) {
            // The continuous formula holds only well below the sample rate. With df = 0.488 Hz the
            // stride of 37 reaches just bins 1 and 38 (18.6 Hz) here.
            ASSERT_NEAR(buf[k], 1 / std::sqrt(1 + std::pow(2 * std::numbers::pi * F * T / 13.8, 2)), 0.01);
        }
    }
    EXPECT_EQ(buf[0], kMtfGraphLow);
}

TEST(Mtf, ClampsAndDegenerateBuffers) {
    // One non-zero sample: m = 1 at every bin, so the upper clamp.
    for (bool sti : {false, true}) {
        std::vector<float> b(1024, 0.0f);
        // Position and sign must not matter: squaring removes the sign, and a shift changes only
        // the phase of each bin.
        b[17] = -3.0f;
        sti ? StiMtfFromImpulse(b.data(), 1024) : MtfFromImpulse(b.data(), 1024);
        EXPECT_EQ(b[0], sti ? kMtfStiLow : kMtfGraphLow);
        for (int k = 1; k < 512; ++k) ASSERT_EQ(b[k], sti ? kMtfStiHigh : kMtfGraphHigh) << k;
    }
    // A band without energy: the lower clamp throughout, never NaN.
    std::vector<float> zero(256, 0.0f);
    StiMtfFromImpulse(zero.data(), 256);
    for (int k = 0; k < 128; ++k) ASSERT_EQ(zero[k], kMtfStiLow);
    // A length that is not a power of two is left alone.
    std::vector<float> odd(1000, 2.0f);
    MtfFromImpulse(odd.data(), 1000);
    EXPECT_EQ(odd[0], 2.0f);
}

TEST(Mtf, LengthRules) {
    // The graph rule halves an odd count, rounding up, before padding to a power of two: 1001
    // gives 501, then 512. The STI rule keeps all 1001 samples and pads to 1024.
    const struct {
        int count, graphUsed, graphFft, stiFft;
    } rows[] = {{32767, 16384, 16384, 32768}, {65536, 65536, 65536, 65536}, {1000, 1000, 1024, 1024},
                {1001, 501, 512, 1024},      {262143, 131072, 131072, 262144}};
    for (const auto& r : rows) {
        const MtfLength g = MtfGraphLength(r.count), s = MtfStiLength(r.count);
        EXPECT_EQ(g.used, r.graphUsed) << r.count;
        EXPECT_EQ(g.fft, r.graphFft) << r.count;
        EXPECT_EQ(s.used, r.count);
        EXPECT_EQ(s.fft, r.stiFft) << r.count;
    }
}

TEST(Mtf, ValueAtAFrequencyAndTransmissionIndex) {
    std::vector<float> m(64);
    for (int k = 0; k < 64; ++k) m[k] = 0.01f * k;
    const float df = 0.5f;
    EXPECT_FLOAT_EQ(MtfValueAt(m.data(), 128, df, 2.0f), (0.04f + 0.05f) / 2);  // on bin 4: bins 4 and 5
    // 2.3 / 0.5 = 4.6 still reads bins 4 and 5: the position is cut down, and the two are averaged
    // without interpolation.
    EXPECT_FLOAT_EQ(MtfValueAt(m.data(), 128, df, 2.3f), (0.04f + 0.05f) / 2);
    EXPECT_FLOAT_EQ(MtfValueAt(m.data(), 128, df, 31.0f), (0.62f + 0.63f) / 2);  // bins 62 and 63
    EXPECT_EQ(MtfValueAt(m.data(), 128, df, 31.5f), 0.0f);                      // bin 64 is scratch
    EXPECT_EQ(MtfValueAt(m.data(), 128, 0.0f, 1.0f), 0.0f);

    // For m = 0.9 the apparent SNR is 10·lg(0.9/0.1) = 9.54 dB, and (9.54 + 15)/30 = 0.818. Ratios
    // beyond ±15 dB saturate at 1 or 0, as do m = 1 and m = 0.
    const struct {
        float m, ti;
    } rows[] = {{0.5f, 0.5f}, {0.9f, 0.81808f}, {0.9999f, 1.0f}, {0.0001f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (auto r : rows) EXPECT_NEAR(MtfTransmissionIndex(r.m), r.ti, 1e-5) << r.m;
    EXPECT_NEAR(MtfApparentSnrDb(0.9f), 9.5424f, 1e-4);
}

// STI (male weights) of exponentially decaying noise against the values of
// the ideal exponential decay.
TEST(Mtf, StiOfDecayingNoise) {
    const float freqs[14] = {0.63f, 0.8f, 1, 1.25f, 1.6f, 2, 2.5f, 3.15f, 4, 5, 6.3f, 8, 10, 12.5f};
    const float bands[7] = {125, 250, 500, 1000, 2000, 4000, 8000};
    const double alpha[7] = {0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173};
    const double beta[6] = {0.085, 0.078, 0.065, 0.011, 0.047, 0.095};
    const int fs = 48000, count = 120000;
    const MtfLength len = MtfStiLength(count);
    ASSERT_EQ(len.fft, 131072);
    // The bin width follows the padded length, 48000/131072 = 0.366 Hz; dividing by count would
    // give 0.4 Hz and read the wrong bins.
    const float df = float(fs) / len.fft;
    const struct {
        double t, sti;
    } rows[] = {{0.5, 0.736}, {1.0, 0.588}, {2.0, 0.437}};
    for (const auto& row : rows) {
        double m[7][14] = {};
        std::vector<float> work(len.fft);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 gen(seed);
            std::normal_distribution<double> g(0.0, 1.0);
            std::vector<float> x(count);  // exactly the record: padding goes into work only
            for (int i = 0; i < count; ++i) x[i] = float(g(gen) * std::pow(10.0, -3.0 * i / fs / row.t));
            for (int b = 0; b < 7; ++b) {
                MtfBand(x.data(), len, work.data(), bands[b], float(fs), true);
                // Averages m over the four seeds before the index is taken, since the index is not
                // linear in m.
                for (int j = 0; j < 14; ++j) m[b][j] += MtfValueAt(work.data(), len.fft, df, freqs[j]) / 4;
            }
        }
        double mti[7] = {}, sti = 0;
        for (int b = 0; b < 7; ++b) {
            for (int j = 0; j < 14; ++j) mti[b] += MtfTransmissionIndex(float(m[b][j])) / 14;
            sti += alpha[b] * mti[b];
        }
        // Neighbouring bands share information, so their geometric mean is subtracted. The alphas
        // sum to 1.381 and the betas to 0.381, so seven perfect bands give exactly 1.
        for (int b = 0; b < 6; ++b) sti -= beta[b] * std::sqrt(mti[b] * mti[b + 1]);
        EXPECT_NEAR(sti, row.sti, 0.02) << "T " << row.t;
    }
}

}  // namespace
