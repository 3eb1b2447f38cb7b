// The band meters' filter bank behind their 5 Hz high-pass, against the
// double-precision closed form of that chain (the high-pass times the
// third-order Butterworth band-pass by the bilinear transform): a sine at each
// band's centre and at its two edges reads the chain's response within
// 0.1 dB at 96 kHz, where the low bands run decimated; up to 48 kHz every
// band runs at the full rate. Then the meters end to end at 96 kHz on their
// lowest bands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "meters/band_filter_bank.h"
#include "meters/meter_stream.h"
#include "meters/octave_spl_data.h"
#include "meters/octave_spl_meter.h"
#include "meters/third_oct_spl_data.h"
#include "meters/third_oct_spl_meter.h"
#include "tests/meters/weighting_closed_forms.h"

using testmeters::BandPassDb;
using testmeters::BandwidthOf;
using testmeters::HighPassDb;
using testmeters::kPi;

namespace {

// Each band of bank at fs: a sine of amplitude 1 at its centre and at its
// edges through the meter's high-pass into the bank (one second to settle,
// then the linear mean of the next second), against the closed form.
template <int N>
void ExpectBandsFollowTheChain(const double* centres, int bandsPerOctave, int fs) {
    const double bw = BandwidthOf(bandsPerOctave);
    const double edge = std::pow(2.0, 0.5 / bandsPerOctave);
    const double pole = MeterHighPassPole(fs);
    auto bank = std::make_unique<BandFilterBank<N>>();
    double meanSquare[N];
    for (int k = 0; k < N; ++k) {
        const double fc = centres[k];
        if (fc * edge * 2.2 > fs / 2.0) continue;  // a band the rate cannot hold
        for (double f : {fc / edge, fc, fc * edge}) {
            bank->SetAveragers(fs, 0, 3);  // user time 0: the mean of the whole run
            bank->Design(centres, bandsPerOctave, fs);
            bank->Reset();
            double xp = 0, yp = 0;
            long long i = 0;
            auto run = [&](int samples) {
                for (int s = 0; s < samples; ++s, ++i) {
                    const double x = std::sin(2 * kPi * f * double(i) / fs);
                    const double y = x - xp + pole * yp;
                    xp = x;
                    yp = y;
                    bank->Process(static_cast<float>(y), meanSquare);
                }
            };
            run(fs);
            bank->SetAveragers(fs, 0, 3);  // the filters keep their state
            run(fs);
            const double read = 10 * std::log10(meanSquare[k] / 0.5);
            const double want = HighPassDb(f, fs) + BandPassDb(f, fc, fs, bw);
            EXPECT_NEAR(read, want, 0.1) << fs << " Hz, band " << fc << " Hz at " << f << " Hz";
        }
    }
}

}  // namespace

TEST(BandFilterBank, EveryBandFollowsTheDoublePrecisionChainAt96kHz) {
    const CThirdOctSplData third;
    ExpectBandsFollowTheChain<OctaveSplEngine::kBands>(kOctaveSplBands, 1, 96000);
    ExpectBandsFollowTheChain<ThirdOctSplEngine::kBands>(third.bandFreqs, 3, 96000);
}

TEST(BandFilterBank, BandsRunAtTheFullRateUpTo48kHzAndLowOnesDecimatedAbove) {
    const CThirdOctSplData third;
    auto bank = std::make_unique<BandFilterBank<ThirdOctSplEngine::kBands>>();
    for (int fs : {44100, 48000}) {
        bank->Design(third.bandFreqs, 3, fs);
        for (int k = 0; k < ThirdOctSplEngine::kBands; ++k) EXPECT_EQ(bank->BandRate(k), fs) << fs << " " << k;
    }
    bank->Design(third.bandFreqs, 3, 96000);
    EXPECT_EQ(bank->BandRate(0), 1500.0);  // 20 Hz: six halvings
    EXPECT_EQ(bank->BandRate(ThirdOctSplEngine::kBands - 1), 96000.0);
}

TEST(BandFilterBank, TheMetersReadTheirLowestBandsAt96kHz) {
    // The cases that read +1.95 dB (20 Hz), +0.96 dB (25 Hz) and +0.17 dB
    // (31.5 Hz, octave): full scale, 140 dB offset, Slow over eight seconds.
    constexpr int fs = 96000;
    const float offset = MeterSplOffsetDb(1000.0f, 1.0f, 5.0f);
    std::vector<float> block(fs / 10);
    auto feed = [&](double f, auto& engine, auto& record) {
        long long i = 0;
        for (int b = 0; b < 80; ++b) {
            for (float& x : block) x = float(std::sin(2 * kPi * f * double(i++) / fs));
            engine.ProcessBlock(block.data(), int(block.size()), offset, record);
        }
    };
    const double full = 140 + 10 * std::log10(0.5);
    for (int band : {0, 1}) {
        auto e = std::make_unique<ThirdOctSplEngine>();
        e->fs = fs;
        e->SetupAveragers(fs);
        e->DesignFilters(fs);
        e->ResetProcessing();
        CThirdOctSplData r;
        const double f = r.bandFreqs[band];
        feed(f, *e, r);
        EXPECT_NEAR(r.bandLevels[band], full + HighPassDb(f, fs), 0.1) << f;
    }
    auto e = std::make_unique<OctaveSplEngine>();
    e->fs = fs;
    e->SetCoefficients(fs);
    e->DesignFilters(fs);
    e->ResetMeasurement();
    COctaveSplData r;
    feed(31.5, *e, r);
    EXPECT_NEAR(r.bandLevels[0], full + HighPassDb(31.5, fs), 0.1);
}
