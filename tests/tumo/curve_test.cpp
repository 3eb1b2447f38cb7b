// The impedance curve: its logarithmic grid, the projection of per-bin values
// onto it, appending, extremes and the nearest-point search.
#include "tumo/tumo_curve.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(TumoCurveGrid, CountsEndsAndConstantRatio) {
    struct Case {
        float fs;
        int n;
        float f1, f2;
        int count;
        double first, last;
    };
    const Case cases[] = {
        {48000, 32768, 20, 20000, 480, 20.0, 20000.0},
        // Reset's grid: twelve octaves from 5 Hz.
        {48000, 65536, 5, 20000, 576, 5.0, 20000.0},
        // No limits: two bins to 0.9070294784580499 fs/2; 14 octaves, held at 576.
        {44100, 65536, 0, 0, 576, 2.0 * 44100 / 65536, 0.9070294784580499 * 44100 / 2},
        // A low limit above the upper one: both limits ignored.
        {48000, 32768, 30000, 40000, 576, 2.0 * 48000 / 32768, 0.9070294784580499 * 24000},
        // One octave at most: never fewer than 48 points.
        {48000, 32768, 1000, 1500, 48, 1000.0, 1500.0},
    };
    for (const Case& c : cases) {
        TumoCurve curve;
        curve.SetGrid(c.fs, c.n, c.f1, c.f2);
        SCOPED_TRACE(c.f1);
        ASSERT_EQ(curve.count, c.count);
        EXPECT_EQ(curve.fftLength, c.n);
        EXPECT_EQ(curve.sampleRate, c.fs);
        EXPECT_NEAR(curve.frequency[0], c.first, c.first * 1e-6);
        EXPECT_NEAR(curve.frequency[c.count - 1], c.last, c.last * 1e-5);
        const double ratio = std::pow(c.last / c.first, 1.0 / (c.count - 1));
        for (int i = 1; i < c.count; ++i)
            ASSERT_NEAR(curve.frequency[i] / curve.frequency[i - 1], ratio, 1e-5) << i;
    }
    TumoCurve twenty;
    twenty.SetGrid(48000, 32768, 20, 20000);
    // 20 Hz to 20 kHz is three decades over 479 steps, a ratio of about 1.0145.
    EXPECT_NEAR(twenty.frequency[1] / twenty.frequency[0], std::pow(10.0, 3.0 / 479.0), 1e-6);
}

TEST(TumoCurveGrid, ResetZeroesAndStartsAtFiveHertz) {
    TumoCurve curve;
    curve.magnitude[3] = 7;
    // 575 is the last index of the 576-point grid, so the reset has to clear the arrays to their
    // end.
    curve.phase[575] = 8;
    curve.cursor = 99;
    curve.Reset();
    EXPECT_EQ(curve.count, 576);
    EXPECT_EQ(curve.cursor, 0);
    EXPECT_FLOAT_EQ(curve.frequency[0], 5.0f);
    EXPECT_EQ(curve.magnitude[3], 0.0f);
    EXPECT_EQ(curve.phase[575], 0.0f);
}

// Bins 0 .. n/2 - 1 of a function of frequency, in a vector of exactly that
// size, so a read past the spectrum is caught by the sanitizer.
std::vector<float> Bins(float fs, int n, double (*f)(double)) {
    std::vector<float> v(std::size_t(n / 2));
    // Bin k stands for k fs / n, which puts the bins 1.465 Hz apart at 48000 and 32768. The bin at
    // fs/2 is not included.
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = float(f(double(k) * fs / n));
    return v;
}

TEST(TumoCurveResample, ConstantLinesAndBandMeans) {
    const float fs = 48000;
    const int n = 32768;
    const double df = double(fs) / n;
    TumoCurve curve;
    // From 5 Hz to 20 kHz the points lie closer than the bins at the low end and about 195 bins
    // apart at the top, so both ways of resampling are used.
    curve.SetGrid(fs, n, 5, 20000);

    const auto four = Bins(fs, n, [](double) { return 4.0; });
    curve.Resample(four.data(), four.data());
    for (int p = 0; p < curve.count; ++p) ASSERT_NEAR(curve.magnitude[p], 4.0, 1e-5) << p;

    // Linear in frequency: Akima's interpolation reproduces the line; where a
    // point spans more than ten bins each side it takes the band's mean.
    auto line = [](double f) { return 3.0 + 0.01 * f; };
    const auto mag = Bins(fs, n, +[](double f) { return 3.0 + 0.01 * f; });
    const auto ph = Bins(fs, n, +[](double f) { return -80.0 + 0.004 * f; });
    curve.Resample(mag.data(), ph.data());
    int interpolated = 0, averaged = 0;
    auto bin = [&](int p) { return int(curve.frequency[p] / df + 0.5); };
    for (int p = 0; p < curve.count; ++p) {
        const double f = curve.frequency[p];
        // The first two points and the last are interpolated however wide their spacing.
        const bool inner = p > 1 && p < curve.count - 1;
        if (inner && bin(p) - bin(p - 1) > 10 && bin(p + 1) - bin(p - 1) > 10) {
            // The band runs between the midpoints to both neighbours, upper end excluded, so
            // adjoining bands share no bin: for bins 700, 711 and 722 it is 705 to 715, 11 bins.
            const int from = (bin(p - 1) + bin(p)) / 2, to = (bin(p) + bin(p + 1)) / 2;
            double m = 0;
            for (int k = from; k < to; ++k) m += mag[std::size_t(k)];
            ASSERT_NEAR(curve.magnitude[p], m / (to - from), 1e-3) << p;
            ++averaged;
        } else {
            // The tolerance is relative because the line climbs from about 3 to 203.
            ASSERT_NEAR(curve.magnitude[p], line(f), 2e-4 * line(f)) << p;
            ++interpolated;
        }
    }
    EXPECT_GT(interpolated, 100);
    EXPECT_GT(averaged, 100);
}

// A phase beyond 90 degrees moves by 180: 100 becomes -80, and -100 becomes 80. The input is
// constant, so interpolated and averaged points must agree.
TEST(TumoCurveResample, PhaseFoldsIntoPlusMinusNinety) {
    TumoCurve curve;
    curve.SetGrid(48000, 32768, 20, 20000);
    const auto mag = Bins(48000, 32768, [](double) { return 1.0; });
    const auto plus = Bins(48000, 32768, [](double) { return 100.0; });
    const auto minus = Bins(48000, 32768, [](double) { return -100.0; });
    curve.Resample(mag.data(), plus.data());
    for (int p = 0; p < curve.count; ++p) ASSERT_NEAR(curve.phase[p], -80.0f, 1e-4) << p;
    curve.Resample(mag.data(), minus.data());
    for (int p = 0; p < curve.count; ++p) ASSERT_NEAR(curve.phase[p], 80.0f, 1e-4) << p;
}

TEST(TumoCurveResample, TheTopPointsFourBinsLieInsideTheSpectrum) {
    for (float fs : {8000.0f, 44100.0f, 96000.0f})
        for (int n : {32768, 65536, 131072}) {
            TumoCurve curve;
            curve.SetGrid(fs, n, 0, 0);
            const double df = double(fs) / n;
            // r is the lowest of the four bins around the top point. At n = 32768 the top lies at
            // bin 14860.77, so r = 14859 and the highest is 14862, below the last bin, 16383.
            const int r = int(std::floor(curve.frequency[curve.count - 1] / df)) - 1;
            EXPECT_LE(r + 3, n / 2 - 1) << fs << " " << n;
            const auto v = Bins(fs, n, [](double) { return 1.0; });
            curve.Resample(v.data(), v.data());  // the sanitizer sees any read past the bins
        }
}

TEST(TumoCurvePoints, AppendExtremesCursorAndNearest) {
    TumoCurve curve;
    // An empty curve answers with 0 for both extremes and -1 for the search, so a caller must test
    // for -1 before using the result as an index.
    curve.count = 0;
    EXPECT_EQ(curve.MinMagnitude(), 0.0f);
    EXPECT_EQ(curve.MaxMagnitude(), 0.0f);
    EXPECT_EQ(curve.FindNearest(100), -1);
    for (int i = 0; i < kTumoSteppedPoints; ++i) ASSERT_EQ(curve.Append(float(10 + i), float(i % 7) + 2, 0), 1);
    // A full curve refuses the point and stays as it was: the refused magnitude 1 would otherwise
    // be the new minimum.
    EXPECT_EQ(curve.Append(1e5f, 1, 1), 0);
    EXPECT_EQ(curve.count, kTumoSteppedPoints);
    EXPECT_EQ(curve.MinMagnitude(), 2.0f);
    EXPECT_EQ(curve.MaxMagnitude(), 8.0f);
    curve.cursor = 570;
    curve.CursorRight(10);
    // The cursor is clamped: 570 + 10 stops at 574, and a step of 1000 to the left stops at 0.
    EXPECT_EQ(curve.cursor, 574);
    curve.CursorLeft(1000);
    EXPECT_EQ(curve.cursor, 0);

    TumoCurve four;
    four.count = 4;
    const float f[] = {100, 200, 300, 400};
    std::copy(f, f + 4, four.frequency);
    // Halfway values go to the upper point, 150 to index 1; values outside the range go to the end
    // points, 50 to 0 and 500 to 3.
    const struct {
        float at;
        int index;
    } cases[] = {{100, 0}, {50, 0}, {140, 0}, {150, 1}, {160, 1}, {200, 1}, {251, 2}, {350, 3}, {301, 3}, {500, 3}};
    for (const auto& c : cases) {
        four.cursor = -5;
        EXPECT_EQ(four.FindNearest(c.at), c.index) << c.at;
        EXPECT_EQ(four.cursor, c.index) << c.at;
    }
}

TEST(TumoCurvePoints, CopyTakesTheCountedPoints) {
    TumoCurve a;
    a.SetGrid(44100, 65536, 20, 20000);
    a.magnitude[5] = 3;
    a.cursor = 7;
    a.pointsPerOctave = 48;
    TumoCurve b;
    b.CopyFrom(a);
    EXPECT_EQ(b.count, a.count);
    EXPECT_EQ(b.cursor, 7);
    EXPECT_EQ(b.fftLength, 65536);
    EXPECT_EQ(b.sampleRate, 44100.0f);
    // pointsPerOctave is not carried over: the source holds 48 and the copy reads 24.
    EXPECT_EQ(b.pointsPerOctave, 24);
    EXPECT_EQ(b.magnitude[5], 3.0f);
    EXPECT_EQ(b.frequency[a.count - 1], a.frequency[a.count - 1]);
}

}  // namespace
