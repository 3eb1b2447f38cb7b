// The analysis preparations of the impulse-response view against independent
// computations: FFTW's r2c for the transforms and the Hann-tail formula
// written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "shell/core/pir_analysis.h"
#include "shell/ui/graph_helpers.h"
#include "tests/support/fftw_packed.h"

namespace {

// Seeded normal noise under an exponential envelope. A decay of 0.001 lowers it by a factor e over
// 1,000 samples; 0 leaves the level constant.
std::vector<float> Noise(int n, unsigned seed, float decay = 0.0f) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = d(rng) * std::exp(-decay * i);
    return v;
}

// The falling half of a symmetric Hann window of L = n/4, n/2 or n over the
// end of the gate.
void HannTail(int type, std::vector<double>& x, int n) {
    // Type 0 gives a length of 0 and so leaves the gate as it is.
    int l = type == 1 ? n / 4 : type == 2 ? n / 2 : type == 3 ? n : 0;
    // A length of 1 would divide by zero in the step below.
    if (l < 2) return;
    for (int j = l / 2; j < l; ++j) {
        const double step = 2.0 * M_PI / double(l - 1);
        // For a gate of 1024 and type 1 the window length is 256 and samples 896 to 1023 are
        // changed, the last one to practically zero. The factor is rounded to float before it is
        // applied.
        x[n - l + j] *= static_cast<float>(0.5 - 0.5 * std::cos(step * j));
    }
}

// The window covers the gate and not the transform: with 700 samples in 1024 the fall ends at
// sample 699, and zeros follow.
std::vector<double> GatedCopy(const std::vector<float>& s, int start, int length, int n, int window) {
    std::vector<double> x(n, 0.0);
    for (int i = 0; i < length; ++i) x[i] = s[start + i];
    HannTail(window, x, length);
    return x;
}

// The tolerance is relative to the largest expected value, because bins close to zero would fail a
// comparison relative to themselves. The ASSERT leaves only this helper, so the calling test goes
// on after a mismatch.
void ExpectClose(const float* got, const std::vector<double>& want, double tolerance, const std::string& what) {
    double peak = 0.0;
    for (double v : want) peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_NEAR(got[i], want[i], tolerance * peak) << what << " at " << i;
    }
}

// Stands in for the user's answer where no question may come up. It records a failure but returns
// true, so the rest of the test still runs.
auto NoQuestion = [](const std::string&) -> bool {
    ADD_FAILURE() << "unexpected question";
    return true;
};

TEST(PirGateSingle, MatchesAnIndependentGateForEveryWindow) {
    const int count = 8192;
    const auto s = Noise(count, 1, 0.001f);
    // The fill value shows up in the comparison if the gate leaves part of the spectrum unwritten.
    std::vector<float> spectrum(kPirMaxSamples, 123.0f);
    // The gate runs from the smaller position up to but not including the larger one, so 300 and
    // 1000 give 700 samples in either order.
    struct Case {
        int cursor, marker, start, length;
    };
    // No marker: the fftLength samples from the cursor; a marker after or before the cursor.
    const Case cases[] = {{300, -1, 300, 1024}, {300, 1000, 300, 700}, {1000, 300, 300, 700}, {0, 1024, 0, 1024}};
    for (int window = 0; window <= 3; ++window) {
        for (const auto& c : cases) {
            PirAnalysisParams p;
            p.fftLength = 1024;
            p.gateWindow = window;
            // Set to the opposite beforehand, as is the message below, to show that a successful
            // single gate clears both.
            p.dualGate = 1;
            std::string message = "x";
            ASSERT_TRUE(PirGateSingle(s.data(), count, c.cursor, c.marker, p, spectrum.data(), message, NoQuestion));
            EXPECT_TRUE(message.empty());
            EXPECT_EQ(p.dualGate, 0);
            EXPECT_EQ(p.gatedLength, c.length);
            ExpectClose(spectrum.data(), testsupport::FftwPacked(GatedCopy(s, c.start, c.length, 1024, window)), 1e-5,
                        "window " + std::to_string(window) + " cursor " + std::to_string(c.cursor));
        }
    }
}

TEST(PirGateSingle, Limits) {
    const int count = 4096;
    const auto s = Noise(count, 2);
    std::vector<float> spectrum(kPirMaxSamples);
    PirAnalysisParams p;
    p.fftLength = 1024;
    std::string message;
    // Exactly N samples after the cursor: accepted; one fewer: refused.
    EXPECT_TRUE(PirGateSingle(s.data(), count, count - 1024, -1, p, spectrum.data(), message, NoQuestion));
    // One sample later than the accepted start only 1,023 samples remain, and without a marker the
    // gate needs all 1,024.
    EXPECT_FALSE(PirGateSingle(s.data(), count, count - 1023, -1, p, spectrum.data(), message, NoQuestion));
    EXPECT_EQ(message, "FFT length exceeds number of samples");
    // A gate of minGateLength: accepted; one less: refused with the number.
    p.minGateLength = 200;
    EXPECT_TRUE(PirGateSingle(s.data(), count, 100, 300, p, spectrum.data(), message, NoQuestion));
    EXPECT_EQ(p.gatedLength, 200);
    EXPECT_FALSE(PirGateSingle(s.data(), count, 100, 299, p, spectrum.data(), message, NoQuestion));
    EXPECT_EQ(message, "Error:Gated length < 200 samples");
    // The same 199 samples with the marker first: the minimum applies to the distance, not to its
    // sign.
    EXPECT_FALSE(PirGateSingle(s.data(), count, 299, 100, p, spectrum.data(), message, NoQuestion));
    // Not a power of two: refused before anything is read.
    p.fftLength = 3000;
    // 3,000 samples are available from position 0, so only the length itself can cause the
    // refusal.
    EXPECT_FALSE(PirGateSingle(s.data(), count, 0, -1, p, spectrum.data(), message, NoQuestion));
    EXPECT_FALSE(message.empty());
}

TEST(PirGateSingle, LongGateIsCutOrStopped) {
    const int count = 8192;
    const auto s = Noise(count, 3);
    std::vector<float> spectrum(kPirMaxSamples);
    PirAnalysisParams p;
    p.fftLength = 1024;
    p.gateWarning = 0;
    std::string message;
    // The gate of 2,900 samples is cut to the transform length without asking, as the warning is
    // switched off.
    ASSERT_TRUE(PirGateSingle(s.data(), count, 100, 3000, p, spectrum.data(), message, NoQuestion));
    EXPECT_EQ(p.gatedLength, 1024);
    ExpectClose(spectrum.data(), testsupport::FftwPacked(GatedCopy(s, 100, 1024, 1024, 0)), 1e-5, "cut");

    p.gateWarning = 1;
    std::string asked;
    auto cancel = [&](const std::string& q) {
        asked = q;
        return false;
    };
    // A value no gate produces, to show that cancelling leaves the previous result in place.
    p.gatedLength = 7;
    EXPECT_FALSE(PirGateSingle(s.data(), count, 100, 3000, p, spectrum.data(), message, cancel));
    EXPECT_EQ(asked, "Gated length > FFT length!\nUse Gated length = FFT length?");
    // Cancelling returns false with an empty message. A caller can therefore tell the user's
    // choice from an error and need not report it.
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(p.gatedLength, 7);
    auto ok = [](const std::string&) { return true; };
    EXPECT_TRUE(PirGateSingle(s.data(), count, 3000, 100, p, spectrum.data(), message, ok));
    EXPECT_EQ(p.gatedLength, 1024);
    // With the marker first the cut keeps the samples from the marker onwards, not those next to
    // the cursor.
    ExpectClose(spectrum.data(), testsupport::FftwPacked(GatedCopy(s, 100, 1024, 1024, 0)), 1e-5, "marker first");
}

// The dual gate written out: long and short gate, FFTW, the crossover in double.
std::vector<double> DualReference(const std::vector<float>& s, int cursor, int m, int g1, int window) {
    const auto longGate = testsupport::FftwPacked(GatedCopy(s, cursor, m, m, window));
    const auto shortGate = testsupport::FftwPacked(GatedCopy(s, cursor, g1, m, window));
    std::vector<double> out(m);
    for (int j = 0; j < m / 2; ++j) {
        // The weights are equal at x = 1, that is at j = 8m / g1. With m = 16384 and g1 = 960 this
        // is bin 136.5, or 400 Hz at 48 kHz. Below it the long gate prevails, above it the short
        // one.
        const double x = double(j) * g1 / (8.0 * m);
        // At j = 0 the weight is exactly 1, so both values of the first pair come from the long
        // gate alone.
        const double c = 1.0 / (x * x + 1.0);
        out[2 * j] = shortGate[2 * j] * (1 - c) + longGate[2 * j] * c;
        out[2 * j + 1] = shortGate[2 * j + 1] * (1 - c) + longGate[2 * j + 1] * c;
    }
    return out;
}

// The result is the smallest power of two above the gate's sample count, up to the limit. An exact
// 4,096 samples is not below 4,096 and therefore doubles.
TEST(PirGateDual, FftLengthFollowsGate2) {
    EXPECT_EQ(PirDualGateFftLength(300.0f, 48.0f), 16384);   // 14,400 samples
    EXPECT_EQ(PirDualGateFftLength(70.0f, 48.0f), 4096);     // 3,360 samples
    EXPECT_EQ(PirDualGateFftLength(85.3333f, 48.0f), 4096);  // just below 4096 / 48 ms
    EXPECT_EQ(PirDualGateFftLength(4096.0f / 48.0f, 48.0f), 8192);  // not above: doubled
    EXPECT_EQ(PirDualGateFftLength(300.0f, 192.0f), 65536);
    EXPECT_EQ(PirDualGateFftLength(5000.0f, 192.0f), 131072);  // at most 131,072
}

TEST(PirGateDual, MatchesTheCrossoverOfTwoGates) {
    const int count = 40000;
    const auto s = Noise(count, 4, 0.0002f);
    std::vector<float> work(kPirMaxSamples);
    // One pass without a window and one with the half-length tail, which has to follow the length
    // of its own gate in both spectra.
    for (int window : {0, 2}) {
        PirAnalysisParams p;
        p.gate1Ms = 20.0f;
        p.gate2Ms = 300.0f;
        p.gateWindow = window;
        std::string message;
        ASSERT_TRUE(PirGateDual(s.data(), count, 500, -1, 48.0f, p, work.data(), message));
        EXPECT_EQ(p.dualGate, 1);
        EXPECT_EQ(p.dualFftLength, 16384);
        // 20 ms at 48 kHz is 960 samples. The 300 ms of gate 2 only choose the transform length,
        // and the long gate then fills all 16,384 samples.
        EXPECT_EQ(p.gatedLength, 960);
        ExpectClose(work.data(), DualReference(s, 500, 16384, 960, window), 2e-5, "window " + std::to_string(window));
        // A marker shortens gate 1.
        ASSERT_TRUE(PirGateDual(s.data(), count, 500, 1100, 48.0f, p, work.data(), message));
        // The marker at 1100 lies 600 samples after the cursor at 500, inside the 960 of gate 1.
        EXPECT_EQ(p.gatedLength, 600);
        ExpectClose(work.data(), DualReference(s, 500, 16384, 600, window), 2e-5, "marker");
    }
}

TEST(PirGateDual, AResponseEndingWithinGate1IsItsSingleGate) {
    const int count = 20000;
    auto s = Noise(count, 5);
    // Both gates now hold the same nonzero samples, so their spectra agree. As the two weights add
    // up to 1, the crossover has to give that spectrum back at any frequency.
    std::fill(s.begin() + 500 + 900, s.end(), 0.0f);  // ends before gate 1 (960 samples)
    std::vector<float> work(kPirMaxSamples);
    PirAnalysisParams p;
    p.gate2Ms = 300.0f;
    std::string message;
    ASSERT_TRUE(PirGateDual(s.data(), count, 500, -1, 48.0f, p, work.data(), message));
    ExpectClose(work.data(), testsupport::FftwPacked(GatedCopy(s, 500, 16384, 16384, 0)), 1e-5, "single gate");
}

TEST(PirGateDual, Refusals) {
    const int count = 20000;
    const auto s = Noise(count, 6);
    std::vector<float> work(kPirMaxSamples);
    PirAnalysisParams p;
    p.gate2Ms = 300.0f;
    std::string message;
    // Exactly 16,384 samples remain after the cursor. The next line has one fewer and is refused.
    EXPECT_TRUE(PirGateDual(s.data(), count, count - 16384, -1, 48.0f, p, work.data(), message));
    EXPECT_FALSE(PirGateDual(s.data(), count, count - 16383, -1, 48.0f, p, work.data(), message));
    EXPECT_EQ(message, "At least 16384 samples after the cursor is needed for analysis!");
    // The marker before the cursor: D = 0, shorter than the minimum.
    EXPECT_FALSE(PirGateDual(s.data(), count, 1000, 500, 48.0f, p, work.data(), message));
    EXPECT_EQ(message, "Error:Gated length < 128 samples");
    // The dual gate does not swap cursor and marker as the single gate does; it counts only
    // forward from the cursor. 127 samples are one too few, and 128 are accepted.
    EXPECT_FALSE(PirGateDual(s.data(), count, 1000, 1127, 48.0f, p, work.data(), message));
    EXPECT_TRUE(PirGateDual(s.data(), count, 1000, 1128, 48.0f, p, work.data(), message));
    EXPECT_EQ(p.gatedLength, 128);
}

// Hann window of the spectrum analyses written out (periodic, 0.5 - 0.5 cos).
std::vector<double> PowerOf(std::vector<double> x, int n, int windowLength) {
    // The divisor is the full length, which makes the window periodic, unlike the length minus 1
    // in HannTail.
    for (int i = 0; i < windowLength; ++i) x[i] *= 0.5 - 0.5 * std::cos(2.0 * M_PI * i / windowLength);
    const auto packed = testsupport::FftwPacked(x);
    std::vector<double> p(n / 2);
    // Bin k has its real part at 2k and its imaginary part at 2k + 1. The first pair is left out,
    // so the power at 0 stays zero.
    for (int k = 1; k < n / 2; ++k) p[k] = packed[2 * k] * packed[2 * k] + packed[2 * k + 1] * packed[2 * k + 1];
    return p;
}

TEST(PirGateTransient, FramesAndMeanPower) {
    const int n = 1024, count = 8192;
    const auto s = Noise(count, 7);
    std::vector<float> frame(n), power(n / 2);
    PirAnalysisParams p;
    p.fftLength = n;
    p.spectrumWindow = 1;
    std::string message;
    // L = 2N: frames at 0, N/2, N and the last N again.
    ASSERT_TRUE(PirGateTransient(s.data(), count, 100, 100 + 2 * n, p, frame.data(), power.data(), message));
    EXPECT_EQ(p.gatedLength, 2 * n);
    std::vector<double> mean(n / 2, 0.0);
    // Frames advance by half their length. The frame at N appears twice in the mean, so it has
    // double weight and the divisor is 4 and not 3.
    for (int at : {0, n / 2, n, n}) {
        std::vector<double> x(s.begin() + 100 + at, s.begin() + 100 + at + n);
        const auto one = PowerOf(x, n, n);
        for (int k = 0; k < n / 2; ++k) mean[k] += one[k] / 4.0;
    }
    EXPECT_EQ(power[0], 0.0f);
    for (int k = 1; k < n / 2; ++k) ASSERT_NEAR(power[k], mean[k], 1e-4 * mean[k] + 1e-12) << k;

    // L <= N: one zero-padded frame, windowed over L.
    ASSERT_TRUE(PirGateTransient(s.data(), count, 700, 100, p, frame.data(), power.data(), message));
    std::vector<double> x(n, 0.0);
    // Cursor 700 and marker 100 give 600 samples from 100. The window ends with them, and the rest
    // of the frame is zero.
    for (int i = 0; i < 600; ++i) x[i] = s[100 + i];
    const auto one = PowerOf(x, n, 600);
    // The expected power has a floor of 1e-24. The small absolute term keeps bins near zero from
    // demanding more than float precision.
    for (int k = 1; k < n / 2; ++k) ASSERT_NEAR(power[k], std::max(one[k], 1e-24), 1e-4 * one[k] + 1e-12) << k;

    EXPECT_FALSE(PirGateTransient(s.data(), count, count - 1023, -1, p, frame.data(), power.data(), message));
    EXPECT_EQ(message, "FFT length exceeds number of samples");
    EXPECT_FALSE(PirGateTransient(s.data(), count, 100, 227, p, frame.data(), power.data(), message));
    EXPECT_EQ(message, "Error:Gated length < 128 samples");
}

TEST(PirAnalysisChecks, AxisTypePreconditionAndFrDist) {
    TranSpectrumViewParams v;
    // The third column does not hold for a start value of 0, which the second call leaves at 0.
    const int table[][3] = {{0, 2, 1}, {1, 2, 1}, {2, 2, 1}, {3, 3, 1}};  // start, after 32836, after 32822
    for (const auto& row : table) {
        v.freqAxisType = row[0];
        PirTransientAxisType(true, v);
        EXPECT_EQ(v.freqAxisType, row[1]);
        v.freqAxisType = row[0];
        PirTransientAxisType(false, v);
        EXPECT_EQ(v.freqAxisType, row[0] == 0 ? 0 : row[2]);
    }

    PirParams h;
    std::string message;
    h.contentKind = 0;
    EXPECT_FALSE(PirNeedsImpulseResponse(h, message));
    EXPECT_EQ(message, "To use this analysis, record or import impulse response file!");
    h.contentKind = 2;
    EXPECT_TRUE(PirNeedsImpulseResponse(h, message));

    // 65,536 samples are enough for the distortion analysis, as the loop below shows, and two
    // fewer are refused further down.
    const int count = 65536;
    std::vector<float> s(count, 0.0f);
    h.sampleRate = 48000;
    h.sampleCount = count;
    PirAnalysisParams p;
    p.fftLength = 8192;
    FrDistParams fd;
    // The peak may lie up to 100 samples from the middle on either side, both limits included.
    for (int peak : {count / 2 - 100, count / 2 + 100}) {
        std::fill(s.begin(), s.end(), 0.0f);
        // A negative peak shows that the search goes by magnitude.
        s[peak] = -1.0f;
        ASSERT_TRUE(PirPrepareFrDist(s.data(), h, p, fd, message)) << peak;
        FrDistParams want;
        want.sampleRate = 48000;
        want.responseLength = count;
        want.fftLength = want.analysisLength = 8192;
        want.peakIndex = peak;
        want.startFreq = 10.0f;
        want.stopFreq = 24000.0f;
        // The windows are derived from the fields set above, so this has to be the last step
        // before the comparison.
        want.ComputeHarmonicWindows();
        EXPECT_EQ(fd, want);
    }
    for (int peak : {count / 2 - 101, count / 2 + 101}) {
        std::fill(s.begin(), s.end(), 0.0f);
        s[peak] = 1.0f;
        EXPECT_FALSE(PirPrepareFrDist(s.data(), h, p, fd, message)) << peak;
        // Only the beginning of the message is compared; its further text may change without
        // failing here.
        EXPECT_EQ(message.rfind("To use this command:\n - PIR must be recorded with swept-sine", 0), 0u);
    }
    h.sampleCount = count - 2;  // shorter than 64k, peak centred
    std::fill(s.begin(), s.end(), 0.0f);
    // The peak is in the middle of the shorter record, which leaves the length as the only ground
    // for refusal. It stays within the limit when the count is restored below, so there only the
    // content kind can refuse.
    s[h.sampleCount / 2] = 1.0f;
    EXPECT_FALSE(PirPrepareFrDist(s.data(), h, p, fd, message));
    h.sampleCount = count;
    h.contentKind = 0;
    EXPECT_FALSE(PirPrepareFrDist(s.data(), h, p, fd, message));
    EXPECT_EQ(message, "To use this analysis, record or import impulse response file!");
}

TEST(PirAnalysisChecks, CsdAndBurstGates) {
    const int count = 10000;
    std::vector<float> s(count, 0.5f);
    PirParams h;
    EXPECT_EQ(PirCsdPresetMode(h), 1);
    h.contentKind = 1;
    EXPECT_EQ(PirCsdPresetMode(h), 0);

    CsdSetupChoice c;
    c.smoothingIndex = 0;
    c.fftLenIndex = 2;  // 512
    c.maxFrequency = 30000.0f;
    c.shift = 4;
    c.maxSlices = 50;
    CsdParams csd;
    std::string message;
    // Whole record without a marker: cursor to the last sample, inclusive.
    ASSERT_TRUE(PirGateCsd(s.data(), count, 100, -1, 48000, c, csd, message));
    // The parameters point into the record and hold no copy, so the record has to outlive them.
    EXPECT_EQ(csd.firstSample, s.data() + 100);
    EXPECT_EQ(csd.gatedLength, count - 100);
    EXPECT_EQ(csd.smoothingRes, 1);
    EXPECT_EQ(csd.fftLength, 512);
    // The requested 30 kHz is limited to the rate divided by 2.1, about 22,857 Hz.
    EXPECT_FLOAT_EQ(csd.maxFrequency, 48000.0f / 2.1f);
    EXPECT_EQ(csd.shortGate, 0);
    c.smoothingIndex = 2;
    c.maxFrequency = 500.0f;
    ASSERT_TRUE(PirGateCsd(s.data(), count, 500, 100, 48000, c, csd, message));  // marker before the cursor
    EXPECT_EQ(csd.firstSample, s.data() + 100);
    // Here both ends belong to the gate: 500 - 100 + 1 = 401. The spectrum gates above leave the
    // end position out.
    EXPECT_EQ(csd.gatedLength, 401);
    EXPECT_EQ(csd.smoothingRes, 6);
    // The requested 500 Hz is raised to the lower limit.
    EXPECT_EQ(csd.maxFrequency, 1000.0f);
    // The gate counts as short when it cannot hold the transform and the shifts of all slices, 712
    // samples here. That sets a flag but does not refuse the gate.
    EXPECT_EQ(csd.shortGate, 1);  // 401 < 512 + 4 * 50
    EXPECT_TRUE(PirGateCsd(s.data(), count, 100, 355, 48000, c, csd, message));  // 256 = 512 / 2
    // One sample less leaves 255, below half the transform length.
    EXPECT_FALSE(PirGateCsd(s.data(), count, 100, 354, 48000, c, csd, message));
    EXPECT_EQ(message, "Gated time series length < fft_length/2!");

    BurstDecayParams b;
    b.numPeriods = 20;
    b.stepCountPerPeriod = 4;
    ASSERT_TRUE(PirGateBurst(s.data(), count, 1000, 1255, 44100, b, message));  // exactly 256
    // 20 periods with 4 steps each.
    EXPECT_EQ(b.totalStepCount, 80);
    EXPECT_EQ(b.sampleRate, 44100.0f);
    EXPECT_EQ(b.markerGate, 1);
    EXPECT_EQ(b.gatedLength, 256);
    EXPECT_FALSE(PirGateBurst(s.data(), count, 1000, 1254, 44100, b, message));
    EXPECT_EQ(message, "Gated time series length < 256!");
    ASSERT_TRUE(PirGateBurst(s.data(), count, 9000, -1, 44100, b, message));
    EXPECT_EQ(b.markerGate, 0);
    // Without a marker the gate runs to the end of the record: 10,000 - 9,000 samples.
    EXPECT_EQ(b.gatedLength, 1000);
    EXPECT_EQ(b.firstSample, s.data() + 9000);
}

}  // namespace
