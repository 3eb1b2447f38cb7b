/*
 * Checks three parts of the shell core: the maps between list indexes and values, the global setup
 * records with their defaults copies, and the shared float buffers. Records and buffers are
 * process-wide state reached through getters, so tests that need a known start call
 * SorvRecordsReset or SorvBuffersFree first and do not depend on the order in which they run. The
 * record tests write through the setters and read the same state back through the getters'
 * pointers. The buffer tests hand SorvBuffersAlloc their own allocator, which lets them force a
 * failure or supply memory that is not zero.
 */
#include "shell/core/sorv_records.h"

#include <cmath>
#include <new>

#include <gtest/gtest.h>

namespace {

TEST(IndexMaps, TablesFallbacksAndAbsentValues) {
    // One row per pair of maps. The table lists the values by index, and fallback is what toValue
    // gives for an index outside it. The fallback need not be the first entry: for "fft" it is
    // 8192, which sits at index 1.
    struct Map {
        const char* name;
        int (*toIndex)(int);
        int (*toValue)(int);
        std::vector<int> table;
        int fallback;
    };
    const Map maps[] = {
        {"fft", FftSizeToIndex, IndexToFftSize, {4096, 8192, 16384, 32768, 65536, 131072, 262144}, 8192},
        {"mls", MlsLengthToIndex, IndexToMlsLength, {16383, 32767, 65535, 131071, 262143}, 32767},
        {"pir", PirLengthToIndex, IndexToPirLength, {16384, 32768, 65536, 131072, 262144}, 32768},
        {"rate", SampleRateToIndex, IndexToSampleRate,
         {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000}, 32000},
        {"octave", OctaveFractionToIndex, IndexToOctaveFraction, {1, 3, 6, 12, 24}, 3},
    };
    for (const Map& m : maps) {
        SCOPED_TRACE(m.name);
        const int n = static_cast<int>(m.table.size());
        // Checking both directions at each index fixes the order of the table as well as its
        // contents, so inserting a value in the middle shifts the later indexes and fails here.
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(m.toValue(i), m.table[static_cast<size_t>(i)]);
            EXPECT_EQ(m.toIndex(m.table[static_cast<size_t>(i)]), i);
        }
        // n is the first index past the table and -1 the last one below it; the bounds test has to
        // hold on both sides, or the lookup would read outside the table.
        EXPECT_EQ(m.toValue(n), m.fallback);
        EXPECT_EQ(m.toValue(-1), m.fallback);
        EXPECT_EQ(m.toValue(1 << 30), m.fallback);
        // 12345 is in none of the tables, and an unknown value maps to the table length. Going
        // back from there gives the fallback: for "rate", 12345 becomes index 10, and index 10
        // becomes 32000.
        EXPECT_EQ(m.toIndex(12345), n);
    }
    // The worked cases.
    EXPECT_EQ(IndexToSampleRate(10), 32000);
    EXPECT_EQ(SampleRateToIndex(12345), 10);
    EXPECT_EQ(FftSizeToIndex(1024), 7);
    EXPECT_EQ(IndexToFftSize(7), 8192);
}

TEST(IndexMaps, CsdAndAnalysisLengths) {
    const int csd[][2] = {{0, 128}, {1, 256}, {2, 512}, {3, 1024}, {4, 2048}};
    for (auto [i, len] : csd) {
        EXPECT_EQ(IndexToCsdFftLen(i), len);
        EXPECT_EQ(CsdFftLenToIndex(len), i);
    }
    EXPECT_EQ(IndexToCsdFftLen(5), 128);
    EXPECT_EQ(IndexToCsdFftLen(-1), 128);
    // These two maps differ from the table-driven ones: an unknown length gives index 0, not one
    // past the end, so 4096 goes to 0 and from there back to 128.
    EXPECT_EQ(CsdFftLenToIndex(4096), 0);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_EQ(IndexToAnalysisFftLen(i), 1024 << i);
        EXPECT_EQ(AnalysisFftLenToIndex(1024 << i), i);
    }
    EXPECT_EQ(IndexToAnalysisFftLen(9), 1024);
    EXPECT_EQ(IndexToAnalysisFftLen(-3), 1024);
    // 3000 lies between 2048 and 4096 but is not rounded to either; a length that does not match
    // exactly gives index 0.
    EXPECT_EQ(AnalysisFftLenToIndex(3000), 0);
    EXPECT_EQ(IndexToAnalysisFftLen(8), 262144);
}

TEST(Records, SetDefaultsFillLiveAndDefaultsCopies) {
    SorvRecordsReset();
    EXPECT_EQ(SorvTfSetupGet()->fftLength, 0);  // zero until start-up
    // These calls write the live record and its defaults copy together, which is what the
    // comparisons below rely on.
    SorvSpectrumSetupSetDefaults();
    SorvTfSetupSetDefaults();
    SorvFrViewParamsSetDefaults();
    SorvFour2ViewParamsSetDefaults();
    SorvFour1ViewParamsSetDefaults();
    EXPECT_EQ(*SorvSpectrumSetupGet(), *SorvSpectrumSetupDefaultsGet());
    EXPECT_EQ(*SorvTfSetupGet(), *SorvTfSetupDefaultsGet());
    EXPECT_EQ(*SorvFrViewParamsGet(), *SorvFrViewParamsDefaultsGet());
    EXPECT_EQ(*SorvFour1ViewParamsGet(), *SorvFour1ViewParamsDefaultsGet());
    EXPECT_EQ(*SorvFour2ViewParamsGet(), *SorvFour2ViewParamsDefaultsGet());
    // Initialised records match their defaults copies from the start.
    EXPECT_EQ(*SorvVamViewParamsGet(), *SorvVamViewParamsDefaultsGet());
    EXPECT_EQ(*SorvPirMeasParamsGet(), *SorvPirMeasParamsDefaultsGet());
    EXPECT_EQ(*SorvPirAnalysisParamsGet(), *SorvPirAnalysisParamsDefaultsGet());
    EXPECT_EQ(*SorvCsdParamsGet(), *SorvCsdParamsDefaultsGet());
    EXPECT_EQ(*SorvGenParamsGet(), *SorvGenParamsDefaultsGet());

    const AnalyzerSetup& sp = *SorvSpectrumSetupGet();
    const AnalyzerSetup& tf = *SorvTfSetupGet();
    struct {
        int got, want;
    } fields[] = {
        {sp.fftLength, 8192}, {tf.fftLength, 16384}, {sp.maxAverages, 100}, {tf.maxAverages, 1000},
        {sp.windowType, 1},   {tf.windowType, 0},    {sp.generatorType, 6}, {tf.generatorType, 4},
        {sp.sampleRate, 48000}, {tf.freqDomainAveraging, 1}, {tf.preAveraging, 1}, {sp.preAveraging, 0},
    };
    // The streamed index tells which row of the table failed, since the values alone do not name
    // the field.
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i].got, fields[i].want) << i;

    EXPECT_EQ(SorvFrViewParamsGet()->magnRange, 50.0f);
    EXPECT_EQ(SorvFour1ViewParamsGet()->magnRange, 100.0f);
    EXPECT_EQ(SorvFrViewParamsGet()->showHarmonic3, 1);
    EXPECT_EQ(SorvFour2ViewParamsGet()->showHarmonic3, 0);
    EXPECT_EQ(SorvFrViewParamsGet()->distMagnRange, 80.0f);
    EXPECT_EQ(SorvFour2ViewParamsGet()->distMagnTop, 0.0f);
    EXPECT_EQ(SorvFour2ViewParamsGet()->smoothing, 3);

    // The magnitude is a linear factor, not decibels: 10 to the power -0.15 is about 0.708, that
    // is -3 dB.
    EXPECT_FLOAT_EQ(SorvGenParamsGet()->sineMagnitude, static_cast<float>(std::pow(10.0, -0.15)));
    EXPECT_EQ(SorvBurstDecayParamsDefaultsGet()->totalStepCount, 30 * 3);
    EXPECT_EQ(SorvSplMeterParamsGet()->intgTimeChar, 'F');
    EXPECT_EQ(SorvSpatialMeasParamsGet()->sequenceLength, 65536);
}

TEST(Records, AcParGraphRangesPairByUnit) {
    SorvRecordsReset();
    // The arguments are the range, then the minimum. Parameters with the same unit share one pair,
    // so the value set through kAcT20 is read back below through kAcEdt, and the one set through
    // kAcC80 through kAcC50.
    SorvAcParGraphRangeSet(kAcT20, 3.0, 0.5);   // seconds
    SorvAcParGraphRangeSet(kAcC80, 40.0, -10);  // dB
    SorvAcParGraphRangeSet(kAcTs, 250.0, 20);   // ms
    SorvAcParGraphRangeSet(kAcD50, 1, 1);       // percent: fixed
    SorvAcParGraphRangeSet(42, 1, 1);           // unknown: ignored
    const AcParGraphParams& p = *SorvAcParGraphParamsGet();
    EXPECT_EQ(p.rangeSec, 3.0);
    EXPECT_EQ(p.rangeDb, 40.0);
    EXPECT_EQ(p.minDb, -10.0);
    EXPECT_EQ(p.rangeMs, 250.0);
    double r = -1, m = -1;
    SorvAcParGraphRangeGet(kAcC50, &r, &m);
    EXPECT_EQ(r, 40.0);
    EXPECT_EQ(m, -10.0);
    SorvAcParGraphRangeGet(kAcEdt, &r, &m);
    EXPECT_EQ(r, 3.0);
    SorvAcParGraphRangeGet(kAcTs, &r, &m);
    EXPECT_EQ(r, 250.0);
    // The percent axis reports 0 to 100 even though 1 and 1 were passed for it above.
    SorvAcParGraphRangeGet(kAcD50, &r, &m);
    EXPECT_EQ(r, 100.0);
    EXPECT_EQ(m, 0.0);
    // An unknown parameter must leave the output untouched, so the marker -7 has to survive the
    // call.
    r = -7;
    SorvAcParGraphRangeGet(-1, &r, &m);
    EXPECT_EQ(r, -7);
    SorvRecordsReset();
}

TEST(Buffers, AFailedAllocationReportsFailure) {
    SorvBuffersFree();  // whatever ran before
    int calls = 0;
    // The third request throws after two have succeeded. The exception must not leave
    // SorvBuffersAlloc; it is turned into the result 0.
    EXPECT_EQ(SorvBuffersAlloc([&](std::size_t n) -> float* {
                  if (++calls == 3) throw std::bad_alloc();
                  return new float[n];
              }),
              0);
    // A null pointer counts as failure too. Getting 0 here also shows that the failed call above
    // did not leave the buffers marked as allocated, since a call on existing buffers returns 1.
    EXPECT_EQ(SorvBuffersAlloc([](std::size_t) -> float* { return nullptr; }), 0);
    SorvBuffersFree();  // a later test allocates afresh
}

TEST(Buffers, SevenZeroedBuffersAndTheirViews) {
    // Dirty memory shows that every buffer, the tables included, is cleared;
    // buffers another test left (in whatever order they run) are freed first.
    SorvBuffersFree();
    ASSERT_EQ(SorvBuffersAlloc([](std::size_t n) {
                  auto* p = new float[n];
                  std::fill(p, p + n, 7.0f);
                  return p;
              }),
              1);
    struct {
        float* base;
        std::size_t floats;
    } buffers[] = {{SorvSignalBufferGet(), kBigBufferFloats},       {SorvRecordLeftGet(), kBigBufferFloats},
                   {SorvRecordRightGet(), kBigBufferFloats},        {SorvInputBlockLeftGet(), kBlockBufferFloats},
                   {SorvInputBlockRightGet(), kBlockBufferFloats},  {SorvWindowTableGet(), kBlockBufferFloats},
                   {SorvMicCompTableGet(), kBlockBufferFloats}};
    for (auto& b : buffers) {
        ASSERT_NE(b.base, nullptr);
        EXPECT_EQ(b.base[0], 0.0f);
        EXPECT_EQ(b.base[b.floats - 1], 0.0f);
        b.base[b.floats - 1] = 1.0f;  // the whole length is ours (the sanitizer checks)
    }
    // The views are offsets into the big buffers, not memory of their own: halves start at 262144
    // floats and quarters are 131072 long, so quarter 4 starts at 3 x 131072 = 393216.
    EXPECT_EQ(SorvSignalBufferHalf2Get(), SorvSignalBufferGet() + 262144);
    EXPECT_EQ(SorvSignalBufferQuarter2Get(), SorvSignalBufferGet() + 131072);
    EXPECT_EQ(SorvSignalBufferQuarter4Get(), SorvSignalBufferGet() + 393216);
    EXPECT_EQ(SorvRecordLeftHalf2Get(), SorvRecordLeftGet() + 262144);
    EXPECT_EQ(SorvRecordRightHalf2Get(), SorvRecordRightGet() + 262144);
    EXPECT_EQ(SorvRecordLeftQuarter2Get(), SorvRecordLeftGet() + 131072);
    EXPECT_EQ(SorvRecordRightQuarter2Get(), SorvRecordRightGet() + 131072);

    // Allocated once: a second call keeps the buffers.
    float* signal = SorvSignalBufferGet();
    EXPECT_EQ(SorvBuffersAlloc(), 1);
    EXPECT_EQ(SorvSignalBufferGet(), signal);

    SorvGenParamsAttachBuffer();
    EXPECT_EQ(SorvGenParamsGet()->signal, signal);
    EXPECT_EQ(SorvGenParamsDefaultsGet()->signal, signal);
    // The reset restores the records but has to keep the signal pointer in both copies, because
    // the buffer it points to stays allocated.
    SorvRecordsReset();
    EXPECT_EQ(SorvGenParamsGet()->signal, signal);
    EXPECT_EQ(SorvGenParamsDefaultsGet()->signal, signal);
}

}  // namespace
