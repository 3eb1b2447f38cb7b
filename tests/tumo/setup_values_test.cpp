// The measurement and generator setups without their dialogs: what the
// dialogs show of the records, what OK copies back (times in seconds, the
// resolution, the skip flag, the table indexes), the generator's level, type
// and stepped-sine flag kept together, and the test sine on whole periods.
#include "tumo/tumo_setup_values.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the plain values that stand between the setup records and their dialogs. A From call
// turns a record into values, a test edits them, Apply writes them back, and a second From call
// must show the same values again. The fixture resets the shared records and loads the defaults
// before each test, so the first expectations rest on those defaults, while the edits go to local
// copies of the records.
struct TumoSetupValues : ::testing::Test {
    void SetUp() override {
        TumoRecordsReset();
        TumoSetRecordDefaults();
    }
    void TearDown() override { TumoRecordsReset(); }
};

TEST_F(TumoSetupValues, MeasurementSetupShowsTheRecordAndOkCopiesItBack) {
    TumoMeasureSetup s = *TumoMeasureSetupGet();
    const TumoAnalysisSetupValues v = TumoAnalysisSetupFrom(s);
    EXPECT_EQ(v.refChannel, 1);
    EXPECT_EQ(v.rateIndex, 6);  // 48000
    EXPECT_EQ(v.fftIndex, 0);   // 32768
    EXPECT_EQ(v.resolutionIndex, 0);
    EXPECT_FLOAT_EQ(v.intgTimeMs, 200.0f);
    EXPECT_FLOAT_EQ(v.transientMs, 100.0f);
    EXPECT_EQ(v.maxAverages, 100);

    TumoAnalysisSetupValues w = v;
    w.refChannel = 0;
    w.referenceResistor = 47;
    w.rateIndex = 5;
    w.fftIndex = 2;
    w.resolutionIndex = 1;
    w.intgTimeMs = 350;
    w.transientMs = 20;
    w.pauseMs = 0;
    w.avgType = 2;
    w.maxAverages = 12;
    w.asynchronous = true;
    // Cleared beforehand, since nothing set in w names this flag: the 1 expected below can then
    // only come from Apply.
    s.skipFirstPeriod = 0;
    TumoAnalysisSetupApply(w, s);
    EXPECT_EQ(s.RefChannel, 0);
    EXPECT_EQ(s.ReferenceResistor, 47.0f);
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.FFTLength, 131072);
    EXPECT_EQ(s.SwResolution, 48);
    // 350 ms divided by 1000; the float comparison allows for rounding.
    EXPECT_FLOAT_EQ(s.IntgTime, 0.35f);
    EXPECT_FLOAT_EQ(s.TransitTime, 0.02f);
    EXPECT_EQ(s.IntraDelay, 0.0f);
    EXPECT_EQ(s.AvgType, 2);
    EXPECT_EQ(s.NumAverages, 12);
    EXPECT_EQ(s.FrAveraging, 1);
    EXPECT_EQ(s.skipFirstPeriod, 1);
    EXPECT_EQ(TumoAnalysisSetupFrom(s), w);

    // A rate outside the table shows no entry; 32 points per octave show as 1/24.
    s.SampleRate = 12345;
    s.SwResolution = 32;
    EXPECT_EQ(TumoAnalysisSetupFrom(s).rateIndex, 9);
    EXPECT_EQ(TumoAnalysisSetupFrom(s).resolutionIndex, 0);
}

TEST_F(TumoSetupValues, GeneratorLevelTypeAndSteppedSineFlagGoTogether) {
    TumoGenSetup gen = *TumoGenSetupGet();
    TumoMeasureSetup m = *TumoMeasureSetupGet();
    TumoGenDlgValues v = TumoGenDlgFrom(gen);
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(v.levelIndex, 0);
    EXPECT_EQ(v.pinkCorner, 100.0f);
    struct Case {
        int type, level;
        int genType, flag;
        float genLevel, sineLevel;
    };
    // The same gen and m go through all three cases, so the stepped-sine flag must be set, cleared
    // and set again. The index is the level with its sign turned, and the sine level is 0.95 times
    // that level: 20 gives -20 and -19, 6 gives -6 and -5.7.
    for (const Case& c : {Case{1, 20, kTumoGenSine, 1, -20.0f, -19.0f}, Case{0, 0, kTumoGenPinkPeriodic, 0, 0.0f, 0.0f},
                          Case{1, 6, kTumoGenSine, 1, -6.0f, -5.7f}}) {
        v.type = c.type;
        v.levelIndex = c.level;
        v.pinkCorner = 250;
        TumoGenDlgApply(v, gen, m);
        EXPECT_EQ(gen.GeneratorType, c.genType);
        EXPECT_EQ(m.SteppedSineMode, c.flag);
        EXPECT_EQ(gen.GenLevel, c.genLevel);
        EXPECT_FLOAT_EQ(m.GeneratorLevel, c.sineLevel);
        EXPECT_EQ(gen.PinkCutOff, 250.0f);
        EXPECT_EQ(TumoGenDlgFrom(gen).levelIndex, c.level);
        EXPECT_EQ(TumoGenDlgFrom(gen).type, c.type);
    }
}

TEST_F(TumoSetupValues, TheTestSinePlaysWholePeriodsOfTheFftLength) {
    TumoGenDlgValues v;
    v.sineFrequency = 1000;
    v.levelIndex = 0;
    std::vector<float> out(32768);
    // 1000 Hz would fit 682.67 periods into 32768 samples at 48000 Hz, so the frequency moves to
    // 683 whole ones and the buffer can repeat without a jump at its seam.
    const float f = TumoGenTestSine(v, out.data(), 48000, 32768);
    EXPECT_FLOAT_EQ(f, 683 * 48000.0f / 32768);  // 1000.488 Hz
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(peak, 0.95f, 0.001f);
}

}  // namespace
