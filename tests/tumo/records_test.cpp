// Tumo's records: buffers, built-in defaults and default copies, the colour
// schemes with their desktop words, and the tables of the dialogs.
#include "tumo/tumo_records.h"

#include <gtest/gtest.h>

#include "korvo/core/korvo_records.h"

namespace {

// Pins the process-wide records and the lookup tables of tumo to literal values, so that a changed
// default or table entry is noticed. The fixture clears the records and fills them with defaults
// before each of its tests; the defaults also exist as separate copies, and tests compare the live
// record with both the literals and its copy. Desktop colours come through a replaceable source,
// which has to be installed before the schemes are computed. The table tests at the end only call
// lookups and need no fixture.
class TumoRecords : public ::testing::Test {
protected:
    void SetUp() override {
        TumoRecordsReset();
        TumoSetRecordDefaults();
    }
    // The colour source is global and outlives a test, so it is dropped here; otherwise the fake
    // colours of one test would reach the defaults computed in the next.
    void TearDown() override {
        TumoRecordsReset();
        KorvoSetDesktopColorSource(nullptr);
    }
};

TEST_F(TumoRecords, BuffersAreSixAndTheMarkedOnesZeroed) {
    ASSERT_EQ(TumoBuffersAlloc(), 1);
    // These five float buffers and the calibration spectrum, which has its own length, make up the
    // six.
    for (float* b : {TumoGenBuffer(), TumoCaptureLeft(), TumoCaptureRight(), TumoStepLeft(), TumoStepRight()})
        ASSERT_NE(b, nullptr);
    ASSERT_NE(TumoCalSpectrum(), nullptr);
    // Steps of 997 sample the buffers instead of reading each element. The two step buffers are
    // left out because zeroed content is not promised for them.
    for (int i = 0; i < kTumoBufferLength; i += 997) {
        ASSERT_EQ(TumoGenBuffer()[i], 0.0f);
        ASSERT_EQ(TumoCaptureLeft()[i], 0.0f);
        ASSERT_EQ(TumoCaptureRight()[i], 0.0f);
    }
    // Reading the last element checks the spectrum's length as well as its zeroing.
    EXPECT_EQ(TumoCalSpectrum()[kTumoCalSpectrumLength - 1], 0.0f);
    TumoStepLeft()[kTumoBufferLength - 1] = 1.0f;  // the whole length is there
    TumoBuffersFree();
    EXPECT_EQ(TumoGenBuffer(), nullptr);
}

TEST_F(TumoRecords, DefaultsOfAFirstRun) {
    const TumoMeasureSetup& m = *TumoMeasureSetupGet();
    EXPECT_EQ(m.SteppedSineMode, 0);
    EXPECT_EQ(m.ReferenceResistor, 100.0f);
    EXPECT_EQ(m.FFTLength, 32768);
    EXPECT_EQ(m.NumAverages, 100);
    EXPECT_EQ(m.AvgType, 0);
    EXPECT_EQ(m.skipFirstPeriod, 1);
    EXPECT_EQ(m.RefChannel, 1);
    EXPECT_EQ(m.SampleRate, 48000);
    EXPECT_EQ(m.SwResolution, 24);
    EXPECT_EQ(m.GeneratorLevel, -3.0f);
    EXPECT_EQ(m.LowCutOffHz, 20.0f);
    EXPECT_EQ(m.HighCutOffHz, 20000.0f);
    EXPECT_EQ(m.IntgTime, 0.2f);
    EXPECT_EQ(m.TransitTime, 0.1f);
    EXPECT_EQ(m.IntraDelay, 0.1f);
    EXPECT_EQ(m.genBits, 16);
    EXPECT_EQ(m.genFormat, 2);
    EXPECT_EQ(m, *TumoMeasureSetupDefault());

    const TumoGenSetup& g = *TumoGenSetupGet();
    EXPECT_EQ(g.GeneratorType, kTumoGenPinkPeriodic);
    EXPECT_EQ(g.GenLevel, 0.0f);
    EXPECT_EQ(g.PinkCutOff, 100.0f);
    EXPECT_EQ(g.sequenceLength, 32768);
    EXPECT_EQ(g.sineFrequency, 1000.0f);
    EXPECT_EQ(g, *TumoGenSetupDefault());

    const TumoAcqInfo& a = *TumoAcqInfoGet();
    // Pins the record at 52 bytes, so a change of its size fails here.
    EXPECT_EQ(sizeof a, 52u);
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.fftLength, 32768);
    EXPECT_EQ(a.spareGain[2], 1.0f);
    EXPECT_EQ(a.spareFlag, 1);

    // Records without a default copy are compared whole. The braces fill the fields by position,
    // so reordering fields in the struct changes what these lines check.
    EXPECT_EQ(*TumoDeviceSetupGet(), (TumoDeviceSetup{1000.0f, 1000.0f, 1.0f, 1.0f, 1.0f, 16, 2, 5.0f, 0, 0, 0}));
    EXPECT_EQ(*TumoTspSetupGet(), (TumoTspSetup{4.0f, 15.0f, 10.0f, 10.0f}));
    EXPECT_EQ(TumoCalibrationGet()->fftLength, 0);
    EXPECT_EQ(TumoCalibrationGet()->ratio, 1.0f);
    EXPECT_EQ(TumoCalibrationGet()->sampleRate, 44100);
    EXPECT_EQ(*TumoGraphRangeGet(), (TumoGraphRange{20000.0f, 20.0f, 0, 50.0f, 0.0f, 1}));
    EXPECT_EQ(*TumoClipOptionsGet(), (TumoClipOptions{0, 0}));
    EXPECT_EQ(TumoGridStyle(), 0);
    EXPECT_EQ(TumoThickPen(), 1);
    EXPECT_EQ(TumoDecimalSep(), '.');
}

TEST_F(TumoRecords, ColourSchemesAndTheirDesktopWords) {
    // All six channel values differ, so a swapped channel or a swap of the two colours shows. The
    // first colour is expected in kArea, the second in the three text words.
    KorvoSetDesktopColorSource([] { return KorvoDesktopColors{MakeColorRef(1, 2, 3), MakeColorRef(4, 5, 6)}; });
    // SetUp has already computed the schemes without this source, so they must be computed again
    // for the fake colours to appear.
    TumoColorsDefaults();
    const TumoColors& c = *TumoColorsNormal();
    EXPECT_EQ(c.words[TumoColors::kPlot1], MakeColorRef(0, 255, 0));
    EXPECT_EQ(c.words[TumoColors::kOverlay], MakeColorRef(192, 192, 0));
    EXPECT_EQ(c.words[TumoColors::kGraphBkg], MakeColorRef(0, 0, 0));
    EXPECT_EQ(c.words[TumoColors::kArea], MakeColorRef(1, 2, 3));
    EXPECT_EQ(c.words[TumoColors::kAxisText], MakeColorRef(4, 5, 6));
    EXPECT_EQ(c.words[TumoColors::kTitleText], MakeColorRef(4, 5, 6));
    EXPECT_EQ(c.words[TumoColors::kLabelText], MakeColorRef(4, 5, 6));
    EXPECT_EQ(c.words[TumoColors::kSpare], MakeColorRef(192, 192, 192));
    // The default copy is rebuilt together with the live scheme and holds the same desktop
    // colours.
    EXPECT_EQ(c, *TumoColorsNormalDefault());
    const TumoColors& bw = *TumoColorsBW();
    EXPECT_EQ(bw.words[TumoColors::kOverlay], MakeColorRef(0, 128, 128));
    EXPECT_EQ(bw.words[TumoColors::kGraphBkg], MakeColorRef(255, 255, 255));
    // The second scheme takes no desktop colours: its label stays (192, 0, 0) although the source
    // offers (4, 5, 6).
    EXPECT_EQ(bw.words[TumoColors::kLabelText], MakeColorRef(192, 0, 0));
    EXPECT_EQ(bw, *TumoColorsBWDefault());

    // Black button text gives a red label; a desktop change reaches only the normal scheme.
    KorvoSetDesktopColorSource([] { return KorvoDesktopColors{MakeColorRef(9, 9, 9), MakeColorRef(0, 0, 0)}; });
    TumoColorsRefreshSystem();
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kArea], MakeColorRef(9, 9, 9));
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kLabelText], MakeColorRef(192, 0, 0));
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kPlot1], MakeColorRef(0, 255, 0));
    EXPECT_EQ(*TumoColorsBW(), *TumoColorsBWDefault());
}

// Nine rates have indices 0 to 8. An unknown rate such as 192000 gives 9, one past the end, and
// index 9 gives 32000, so an unknown rate does not survive the trip there and back.
TEST(TumoTables, RatesAndFftLengthsWithTheirFallbacks) {
    EXPECT_EQ(TumoRateToIndex(44100), 5);
    EXPECT_EQ(TumoRateToIndex(8000), 0);
    EXPECT_EQ(TumoRateToIndex(96000), 8);
    EXPECT_EQ(TumoRateToIndex(192000), 9);
    EXPECT_EQ(TumoIndexToRate(5), 44100);
    for (int bad : {9, 100, -1, -1000}) EXPECT_EQ(TumoIndexToRate(bad), 32000) << bad;
    // The round trip over all nine indices also shows that no rate is listed twice.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(TumoRateToIndex(TumoIndexToRate(i)), i);

    EXPECT_EQ(TumoFftLenToIndex(65536), 1);
    // 4096 is not among the three lengths and gives 3, one past the last index. Callers can
    // therefore test for a known length with "index < 3", as the settings tests do.
    EXPECT_EQ(TumoFftLenToIndex(4096), 3);
    EXPECT_EQ(TumoIndexToFftLen(2), 131072);
    for (int bad : {3, 4, -1}) EXPECT_EQ(TumoIndexToFftLen(bad), 65536) << bad;
}

// Lower gives the nearest entry strictly below x, Higher the nearest strictly above, and both stop
// at the ends of the table. With 90, 100 and 10000, 15000 as entries, Lower(100) is 90, Lower(150)
// is 100 and Higher(10000) is 15000; Higher(50000) stays at 50000, and Lower(1) is raised to the
// first entry, 2.
TEST(TumoTables, SpinTablesAtTheirEndsAndBetweenEntries) {
    ASSERT_EQ(TumoFreqSpinSize(), 38);
    ASSERT_EQ(TumoRangeSpinSize(), 46);
    EXPECT_EQ(TumoFreqSpinTable()[0], 2.0f);
    EXPECT_EQ(TumoFreqSpinTable()[37], 50000.0f);
    EXPECT_EQ(TumoRangeSpinTable()[45], 100000.0f);
    // The order must rise strictly: with an equal pair, a step from one entry to the next would
    // not change the value.
    for (int i = 1; i < 38; ++i) EXPECT_LT(TumoFreqSpinTable()[i - 1], TumoFreqSpinTable()[i]);
    for (int i = 1; i < 46; ++i) EXPECT_LT(TumoRangeSpinTable()[i - 1], TumoRangeSpinTable()[i]);
    // Holding the function in the case lets one list drive all four lookups.
    struct Case {
        float (*f)(float);
        float x, expected;
    };
    const Case cases[] = {
        {TumoFreqSpinLower, 2, 2},         {TumoFreqSpinLower, 1, 2},          {TumoFreqSpinLower, 100, 90},
        {TumoFreqSpinLower, 150, 100},     {TumoFreqSpinLower, 1e6f, 50000},   {TumoFreqSpinLower, 12000, 10000},
        {TumoFreqSpinHigher, 50000, 50000}, {TumoFreqSpinHigher, 1e6f, 50000}, {TumoFreqSpinHigher, 0, 2},
        {TumoFreqSpinHigher, 2, 5},        {TumoFreqSpinHigher, 10000, 15000}, {TumoFreqSpinHigher, 25, 30},
        {TumoRangeSpinLower, 1, 1},        {TumoRangeSpinLower, 20, 10},       {TumoRangeSpinLower, 25, 20},
        {TumoRangeSpinHigher, 20, 30},     {TumoRangeSpinHigher, 25, 30},      {TumoRangeSpinHigher, 100000, 100000},
        {TumoRangeSpinHigher, 9, 10},      {TumoRangeSpinLower, 0.5f, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.f(c.x), c.expected) << c.x;
}

}  // namespace
