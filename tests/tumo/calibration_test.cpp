// The channel calibration against its closed form: a pink period on the left
// and the same period on the right at gain g and d samples late gives
// C[k] = (1/g) e^(+2 pi i k d / n) in every bin, the channel ratio 1/g, and
// the 2 dB warning and 3 dB refusal by that ratio.
#include "tumo/tumo_calibration.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "tumo/tumo_generator.h"
#include "tumo/tumo_records.h"

namespace {

constexpr int kN = 32768;

struct Captures {
    std::vector<float> left, right;
};

// `periods` summed periods of pink noise; the right one at `gainDb` and `delay` samples late.
Captures Pink(double gainDb, int delay, int periods) {
    std::vector<float> x(kN);
    TumoGeneratorReset();
    TumoSetNoiseLevel(0.0f);
    EXPECT_EQ(TumoPinkNoisePeriodic(kN, x.data(), 48000), 1);
    const double g = std::pow(10.0, gainDb / 20.0);
    Captures c{std::vector<float>(kN), std::vector<float>(kN)};
    for (int i = 0; i < kN; ++i) {
        c.left[std::size_t(i)] = float(periods) * x[std::size_t(i)];
        c.right[std::size_t(i)] = float(periods * g) * x[std::size_t((i - delay + kN) % kN)];
    }
    return c;
}

TEST(TumoCalibrationCompute, GainAndDelayGiveTheClosedFormInEveryBin) {
    struct Case {
        double gainDb;
        int delay, periods;
    };
    for (const Case& c : {Case{-1.0, 3, 4}, Case{0.7, 0, 1}, Case{-0.2, 17, 2}}) {
        SCOPED_TRACE(c.delay);
        Captures cap = Pink(c.gainDb, c.delay, c.periods);
        std::vector<float> spectrum(kN, -5.0f);
        const TumoCalResult r = TumoCalibrationCompute(cap.left.data(), cap.right.data(), kN, c.periods, spectrum.data());
        const double inv = std::pow(10.0, -c.gainDb / 20.0);
        EXPECT_NEAR(r.ratio, inv, 1e-5);
        EXPECT_NEAR(r.differenceDb, std::fabs(c.gainDb), 1e-4);
        EXPECT_FALSE(r.warn);
        EXPECT_TRUE(r.taken);
        EXPECT_EQ(spectrum[0], 1.0f);
        EXPECT_EQ(spectrum[1], 1.0f);
        for (int k = 1; k < kN / 2; ++k) {
            const std::complex<double> expected = std::polar(inv, 2 * std::numbers::pi * k * c.delay / kN);
            ASSERT_NEAR(spectrum[std::size_t(2 * k)], expected.real(), 1e-4) << k;
            ASSERT_NEAR(spectrum[std::size_t(2 * k + 1)], expected.imag(), 1e-4) << k;
        }
    }
}

TEST(TumoCalibrationCompute, DifferenceWarnsAboveTwoAndRefusesFromThreeDb) {
    struct Case {
        double db;
        bool warn, taken;
    };
    for (const Case& c : {Case{1.5, false, true}, Case{-1.5, false, true}, Case{2.5, true, true},
                          Case{3.0, true, false}, Case{-4.0, true, false}}) {
        SCOPED_TRACE(c.db);
        Captures cap = Pink(c.db, 0, 1);
        std::vector<float> held(kN, 0.25f);  // a calibration held from before
        const TumoCalResult r = TumoCalibrationCompute(cap.left.data(), cap.right.data(), kN, 1, held.data());
        EXPECT_NEAR(r.differenceDb, std::fabs(c.db), 1e-3);
        EXPECT_EQ(r.warn, c.warn);
        EXPECT_EQ(r.taken, c.taken);
        // A refused attempt leaves the held calibration as it was.
        EXPECT_EQ(held[100] == 0.25f, !c.taken);
    }
}

TEST(TumoCalibrationCompute, ASilentRightInputIsABadRecording) {
    {
        Captures cap = Pink(0.0, 0, 1);
        for (float& v : cap.right) v = 0.0f;
        std::vector<float> held(kN, 0.25f);
        const TumoCalResult r = TumoCalibrationCompute(cap.left.data(), cap.right.data(), kN, 1, held.data());
        EXPECT_FALSE(r.taken);
        EXPECT_FALSE(r.warn);
        for (float v : held) ASSERT_EQ(v, 0.25f);
    }
}

TEST(TumoCalibrationStore, StoresTheSpectrumAndClearGoesBackToUncalibrated) {
    ASSERT_EQ(TumoBuffersAlloc(), 1);
    TumoCalibrationDefaults();
    TumoCalibration& cal = *TumoCalibrationGet();
    std::vector<float> s(kN);
    for (int i = 0; i < kN; ++i) s[std::size_t(i)] = float(i) * 0.5f;
    TumoCalibrationStore(s.data(), kN, 44100, 1.122f, cal);
    EXPECT_EQ(cal.fftLength, kN);
    EXPECT_EQ(cal.sampleRate, 44100);
    EXPECT_EQ(cal.ratio, 1.122f);
    EXPECT_EQ(cal.spectrum, TumoCalSpectrum());
    for (int i = 0; i < kN; ++i) ASSERT_EQ(cal.spectrum[i], s[std::size_t(i)]);
    EXPECT_EQ(TumoCalibrationStatus(cal.fftLength, cal.sampleRate, cal.ratio),
              "Calibrated for:\r\n\r\nSeq.length: 32768\r\n\r\nFs: 44100 Hz\r\n\r\nChannel diff: 1.00dB");
    TumoCalibrationClear(cal);
    EXPECT_EQ(cal.fftLength, 0);
    EXPECT_EQ(cal.ratio, 1.0f);
    EXPECT_EQ(TumoCalibrationStatus(cal.fftLength, cal.sampleRate, cal.ratio), "Not calibrated!");
    // A length the stored spectrum cannot hold is no calibration.
    TumoCalibrationStore(s.data(), kN, 44100, 1.0f, cal);
    TumoCalibrationStore(s.data(), 2 * kTumoCalSpectrumLength, 44100, 1.0f, cal);
    EXPECT_EQ(cal.fftLength, 0);
    TumoBuffersFree();
    TumoRecordsReset();
}

TEST(TumoCalibrationDialogValues, VolumeIndexIsMinusTheLevelWithinTheList) {
    const std::pair<float, int> cases[] = {{0.0f, 0}, {-5.0f, 5}, {-12.0f, 12}, {-13.0f, 12}, {-20.0f, 12}, {3.0f, 0}};
    for (auto [level, index] : cases) EXPECT_EQ(TumoCalVolumeIndex(level), index) << level;
}

}  // namespace
