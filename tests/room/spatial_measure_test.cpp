// The two-channel measurement's finish against known responses convolved with
// a noise period (direct circular convolution in double), and the dialog's
// field rules.
#include "room/spatial_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "shell/core/pir_meas_fields.h"

namespace {

constexpr int kN = 32768;

// A decaying oscillation from `onset` on: its first sample is the peak, so
// the onset is exactly that sample; little DC and Nyquist content.
std::vector<float> Burst(int onset, double cyclesPerSample, double decay, double amplitude) {
    std::vector<float> h(kN, 0.0f);
    for (int j = 0; j < 200; ++j)
        h[std::size_t(onset + j)] = float(amplitude * std::exp(-j / decay) * std::cos(2 * M_PI * cyclesPerSample * j));
    return h;
}

std::vector<float> Noise(unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 0.2f);
    std::vector<float> x(kN);
    for (float& v : x) v = g(rng);
    return x;
}

// periods × the circular convolution of h and x, as the recorder sums it.
std::vector<float> Sum(const std::vector<float>& h, const std::vector<float>& x, int periods) {
    std::vector<int> taps;
    for (int i = 0; i < kN; ++i)
        if (h[std::size_t(i)] != 0.0f) taps.push_back(i);
    std::vector<float> y(kN);
    for (int j = 0; j < kN; ++j) {
        double s = 0;
        for (int i : taps) s += double(h[std::size_t(i)]) * x[std::size_t((j - i + kN) % kN)];
        y[std::size_t(j)] = float(s);
    }
    std::vector<float> sum(kN, 0.0f);
    for (int p = 0; p < periods; ++p)
        for (int j = 0; j < kN; ++j) sum[std::size_t(j)] += y[std::size_t(j)];
    return sum;
}

// The largest deviation of got from h rotated left by `rotation` and scaled,
// in dB re the expected peak.
double ErrorDb(const std::vector<float>& got, const std::vector<float>& h, int rotation, double scale) {
    double err = 0, peak = 0;
    for (int i = 0; i < kN; ++i) {
        const double want = scale * h[std::size_t((i + rotation) % kN)];
        err = std::max(err, std::fabs(got[std::size_t(i)] - want));
        peak = std::max(peak, std::fabs(want));
    }
    return 20 * std::log10(err / peak);
}

struct Finish {
    std::vector<float> left = std::vector<float>(kN), right = std::vector<float>(kN),
                       scratch = std::vector<float>(kN);
    void Run(const std::vector<float>& sumL, const std::vector<float>& sumR, const std::vector<float>& x, int periods,
             float leftScale, float rightScale, float differenceDb) {
        SpatialMeasureFinish(sumL.data(), sumR.data(), x.data(), kN, periods, leftScale, rightScale, differenceDb,
                             left.data(), right.data(), scratch.data());
    }
};

// Onsets at 1000 and 1024: both rotated left by 700, the interaural delay
// kept, each scaled, the right one divided by 10^(6/20) ≈ 1.995.
TEST(SpatialMeasureFinish, DeconvolvesScalesAndPlacesTheEarlierOnsetAt300) {
    const std::vector<float> x = Noise(7);
    const std::vector<float> hl = Burst(1000, 0.2, 30, 0.8), hr = Burst(1024, 0.13, 40, 0.5);
    const std::vector<float> sumL = Sum(hl, x, 3), sumR = Sum(hr, x, 3);
    const std::vector<float> keep = sumL;
    Finish f;
    f.Run(sumL, sumR, x, 3, 0.2f, 0.0375f, 6.0f);
    EXPECT_LT(ErrorDb(f.left, hl, 700, 0.2), -80.0);
    EXPECT_LT(ErrorDb(f.right, hr, 700, 0.0375 / std::pow(10.0, 6.0 / 20)), -80.0);
    EXPECT_EQ(std::max_element(f.left.begin(), f.left.end()) - f.left.begin(), 300);
    EXPECT_EQ(std::max_element(f.right.begin(), f.right.end()) - f.right.begin(), 324);
    EXPECT_EQ(sumL, keep) << "the sums are read only";

    // The later onset on the left: the right one goes to 300.
    f.Run(sumR, sumL, x, 3, 1.0f, 1.0f, 0.0f);
    EXPECT_LT(ErrorDb(f.left, hr, 700, 1.0), -80.0);
    EXPECT_LT(ErrorDb(f.right, hl, 700, 1.0), -80.0);
}

// Onsets at or before 300 stay where they are; one period's sum is taken as
// it is (so is a count of 0).
TEST(SpatialMeasureFinish, EarlyOnsetsAreNotRotatedAndOnePeriodIsNotDivided) {
    const std::vector<float> x = Noise(8);
    struct Case {
        int onsetL, onsetR, periods, summed;
    };
    for (const Case c : {Case{200, 250, 1, 1}, Case{300, 2000, 1, 1}, Case{250, 260, 0, 1}, Case{100, 120, 2, 2}}) {
        const std::vector<float> hl = Burst(c.onsetL, 0.2, 30, 1.0), hr = Burst(c.onsetR, 0.1, 30, 1.0);
        Finish f;
        f.Run(Sum(hl, x, c.summed), Sum(hr, x, c.summed), x, c.periods, 1.0f, 1.0f, 0.0f);
        EXPECT_LT(ErrorDb(f.left, hl, 0, 1.0), -80.0) << c.onsetL << " " << c.periods;
        EXPECT_LT(ErrorDb(f.right, hr, 0, 1.0), -80.0) << c.onsetR << " " << c.periods;
    }
}

TEST(SpatialMeasureFields, ReadingTheControls) {
    struct Case {
        std::string averages, pink, difference;
        int wantAverages;
        float wantPink, wantDifference;
        std::string shownAverages, shownPink, shownDifference;
    };
    const Case cases[] = {
        {"0", "5", "80", 1, 20, 50, "1", "   20", "50.000000"},
        {"-3", "5000", "-80", 1, 2000, -50, "1", " 2000", "-50.000000"},
        {"4", " 120", "6.5", 4, 120, 6.5f, "4", " 120", "6.5"},
        {"x", "", "dB", 1, 20, 0, "1", "   20", "0.000000"},
    };
    for (const Case& c : cases) {
        SpatialMeasFields f;
        f.averages = c.averages;
        f.pinkCutoff = c.pink;
        f.channelDifference = c.difference;
        SpatialMeasParams s;
        const SpatialMeasRewrites r = SpatialReadFields(f, s);
        EXPECT_EQ(s.averages, c.wantAverages) << c.averages;
        EXPECT_EQ(s.pinkCutoffHz, c.wantPink) << c.pink;
        EXPECT_EQ(s.channelDifferenceDb, c.wantDifference) << c.difference;
        EXPECT_EQ(f.averages, c.shownAverages);
        EXPECT_EQ(f.pinkCutoff, c.shownPink);
        EXPECT_EQ(f.channelDifference, c.shownDifference);
        EXPECT_EQ(r.averages, c.averages != c.shownAverages);
        EXPECT_EQ(r.channelDifference, c.difference != c.shownDifference);
    }
}

TEST(SpatialMeasureFields, CombosMapToLengthsRatesAndLevels) {
    const int lengths[] = {65536, 131072, 262144};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SpatialLengthFromItem(i), lengths[i]);
        EXPECT_EQ(SpatialLengthItem(lengths[i]), i);
    }
    EXPECT_EQ(SpatialLengthFromItem(-1), 32768) << "no selection";
    EXPECT_EQ(SpatialLengthItem(32768), 0);
    const int rates[] = {32000, 44100, 48000, 88200, 96000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SpatialRateFromItem(i), rates[i]);
        EXPECT_EQ(SpatialRateItem(rates[i]), i);
    }
    EXPECT_EQ(SpatialRateFromItem(-1), 48000);
    EXPECT_EQ(SpatialRateItem(22050), 0) << "selects \"32000\"";
    EXPECT_EQ(SpatialLevelItem(-20.0f), 20);
    EXPECT_EQ(SpatialLevelItem(0.0f), 0);

    SpatialMeasFields f;
    f.lengthItem = 1;
    f.rateItem = 4;
    f.levelItem = 7;
    SpatialMeasParams s;
    SpatialReadFields(f, s);
    EXPECT_EQ(s.sequenceLength, 131072);
    EXPECT_EQ(s.sampleRate, 96000);
    EXPECT_EQ(s.outputLevelDb, -7.0f);

    // Opening: the defaults as the controls show them, and the period label.
    const SpatialMeasFields shown = SpatialShowFields(SpatialMeasParams{});
    EXPECT_EQ(shown.lengthItem, 0);
    EXPECT_EQ(shown.rateItem, 2);
    EXPECT_EQ(shown.averages, "1");
    EXPECT_EQ(shown.pinkCutoff, "   50");
    EXPECT_EQ(shown.channelDifference, "0.00");
    EXPECT_EQ(PirPeriodLabel(65536, 48000), "1365.33 ms");
}

}  // namespace
