/*
 * Exercises the plain helper functions behind the graphs: stepping a value through fixed lists,
 * rounding an axis maximum, formatting labels and CSV numbers, searching peaks, rotating arrays,
 * splitting times and placing harmonic windows. Much of it is table driven, with the failing input
 * streamed into the message because the loops have no other way to tell cases apart. Two tests
 * change state that the whole process shares, the decimal separator and the TZ variable. They save
 * the old value first and put it back at the end, so later tests start from the same settings.
 */
#include "shell/ui/graph_helpers.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ui/graph_style.h"

namespace {

// The function pointer lets a single loop run different step functions; the name identifies the
// failing row.
struct StepCase {
    const char* name;
    float (*fn)(float);
    float in, out;
};

TEST(StepLists, BothEndsAndInteriorSteps) {
    const StepCase cases[] = {
        {"dB up at top", StepUpDbRange, 200, 200},
        {"dB up past top", StepUpDbRange, 500, 200},
        {"dB down at bottom", StepDownDbRange, 0.5f, 0.5f},
        {"dB down below bottom", StepDownDbRange, 0.1f, 0.5f},
        {"dB down between", StepDownDbRange, 12, 10},
        {"dB up between", StepUpDbRange, 12, 15},
        {"dB up from entry", StepUpDbRange, 50, 60},
        {"wide down bottom", StepDownWideRange, 5, 5},
        {"wide up top", StepUpWideRange, 1000000, 1000000},
        {"wide up", StepUpWideRange, 720, 1000},
        {"wide down", StepDownWideRange, 1000, 720},
        {"phase up top", StepUpPhaseRange, 720, 720},
        {"phase down", StepDownPhaseRange, 360, 180},
        {"phase down bottom", StepDownPhaseRange, 1, 5},
        {"decade up", StepUpDecadeValue, 0.9f, 1},
        {"decade up in decade", StepUpDecadeValue, 300, 400},
        {"decade down", StepDownDecadeValue, 1000, 900},
        {"decade down bottom", StepDownDecadeValue, 0.1f, 0.1f},
        {"decade up top", StepUpDecadeValue, 100000, 100000},
        {"decade up near top", StepUpDecadeValue, 90000, 100000},
        {"125 up", StepUp125Value, 0.002f, 0.005f},
        {"125 down", StepDown125Value, 1, 0.5f},
        {"125 down bottom", StepDown125Value, 0.001f, 0.001f},
        {"125 up top", StepUp125Value, 100000, 100000},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.fn(c.in), c.out) << c.name;
}

// The count proves that no entry is skipped or repeated: six decades of nine values, 0.1 to 90000,
// plus 100000 make 55 entries and so 54 steps.
TEST(StepLists, WalkingUpVisitsEveryEntryOnce) {
    // The decade list has 55 entries from 0.1 to 100000.
    int steps = 0;
    // Ends only if the step function returns a larger entry every time; one that gave back its
    // input would loop forever.
    for (float v = 0.1f; v < 100000; v = StepUpDecadeValue(v)) ++steps;
    EXPECT_EQ(steps, 54);
    steps = 0;
    // 33 steps from 200 down to 0.5 mean 34 entries, both ends included.
    for (float v = 200; v > 0.5f; v = StepDownDbRange(v)) ++steps;
    EXPECT_EQ(steps, 33);
}

// The reference chooses the step and the value is then raised to a multiple of it. With reference
// 25, 41 becomes 60 while 40 stays, which fits a step of 20. Up means towards positive infinity,
// so -47 becomes -40 rather than -50.
TEST(RoundAxisMax, RoundsUpToTheReferenceStep) {
    struct {
        float value, reference, out;
    } cases[] = {
        {47, 10, 50},   {0.33f, 0.6f, 0.4f}, {41, 25, 60},     {40, 25, 40},   {3.2f, 7, 5},
        {3.2f, 1, 4},   {0.31f, 0.2f, 0.4f}, {0.3f, 0.2f, 0.3f}, {0.012f, 0.05f, 0.02f},
        {0.0012f, 0.001f, 0.002f}, {-47, 10, -40}, {0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RoundAxisMax(c.value, c.reference), c.out, 1e-6) << c.value << " " << c.reference;
}

// Rounding happens before the choice of unit: 999.5 becomes "1k", not "1000". Whole kilohertz lose
// detail, so 1500 reads "2k".
TEST(FormatFreqLabel, Table) {
    struct {
        float f;
        const char* text;
    } cases[] = {{0.05f, "0.05"}, {0.5f, "0.5"}, {499.6f, "500"}, {999.5f, "1k"},
                 {20000, "20k"}, {1500, "2k"},  {31.5f, "32"},   {0.0999f, "0.10"}};
    // Shared by the cases, so the function has to replace the old text and not append to it.
    std::string s;
    for (const auto& c : cases) {
        FormatFreqLabel(s, c.f);
        EXPECT_EQ(s, c.text) << c.f;
    }
}

// The two replacements must not feed each other: turning points into commas first and then every
// comma into a semicolon would give "1;5;2;5".
TEST(CsvLocalizeNumber, CommaSeparatorSwapsBothMarks) {
    std::string line = "1.5,2.5";
    CsvLocalizeNumber(line, ',');
    EXPECT_EQ(line, "1,5;2,5");
    line = "1.5,2.5";
    CsvLocalizeNumber(line, '.');
    EXPECT_EQ(line, "1.5,2.5");

    // The form without a separator argument reads this process-wide setting, so it is saved here
    // and restored below. A failed EXPECT does not leave the test, so the restore still runs.
    const int saved = SorvDecimalSeparatorGet();
    EXPECT_EQ(saved, '.');
    SorvDecimalSeparatorSet(44);
    line = "-0.25,1e-3";
    CsvLocalizeNumber(line);
    EXPECT_EQ(line, "-0,25;1e-3");
    SorvDecimalSeparatorSet(saved);
}

TEST(PeakSearch, AbsPeakAndOnset) {
    std::vector<float> x(3000, 0.0f);
    EXPECT_EQ(FindAbsPeak(x.data(), 0), 0);
    EXPECT_EQ(FindAbsPeak(x.data(), 3000), 0);  // ties keep the first

    // With ratio 10 the threshold is 1.0 / 10 = 0.1, so 0.05 is passed over and 0.2 at 1990 is the
    // onset. Magnitudes count, not signs.
    x[2000] = -1.0f;
    x[1995] = 0.05f;   // below a tenth of the peak
    x[1990] = -0.2f;   // first above it
    x[500] = 0.5f;     // more than 1000 before the peak: not searched
    EXPECT_EQ(FindAbsPeak(x.data(), 3000), 2000);
    EXPECT_EQ(FindOnset(x.data(), 3000, 10), 1990);
    EXPECT_EQ(FindOnset(x.data(), 3000, 1), 2000);  // nothing exceeds the peak itself

    // The peak is the first element, so the search has no earlier samples to look back on.
    std::vector<float> first = {4, 1, -3, 2};
    EXPECT_EQ(FindOnset(first.data(), 4, 10), 0);
    x[2001] = 1.0f;  // equal magnitude later: the first stays
    EXPECT_EQ(FindAbsPeak(x.data(), 3000), 2000);
}

TEST(ArrayHelpers, ExtremesAndRotations) {
    std::vector<float> a = {3, -7, 5, 1};
    EXPECT_EQ(ArrayMax(a.data(), 4), 5);
    EXPECT_EQ(ArrayMin(a.data(), 4), -7);
    EXPECT_EQ(ArrayPeakAbs(a.data(), 4), 7);
    EXPECT_EQ(ArrayPeakAbs(a.data(), 0), 0);
    EXPECT_EQ(ArrayMax(a.data(), 0), 0);

    // Counts from 1 to the length rotate, and a full turn of 5 changes nothing. Counts outside
    // that are ignored, not wrapped: 6 would otherwise act like 1.
    struct {
        bool left;
        int k;
        std::vector<float> out;
    } cases[] = {
        {true, 1, {1, 2, 3, 4, 0}},  {true, 4, {4, 0, 1, 2, 3}},  {true, 5, {0, 1, 2, 3, 4}},
        {true, 0, {0, 1, 2, 3, 4}},  {true, 6, {0, 1, 2, 3, 4}},  {true, -1, {0, 1, 2, 3, 4}},
        {false, 1, {4, 0, 1, 2, 3}}, {false, 2, {3, 4, 0, 1, 2}}, {false, 6, {0, 1, 2, 3, 4}},
        {false, 0, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<float> v(5);
        std::iota(v.begin(), v.end(), 0.0f);
        if (c.left) ArrayRotateLeft(v.data(), 5, c.k);
        else ArrayRotateRight(v.data(), 5, c.k);
        EXPECT_EQ(v, c.out) << (c.left ? "left " : "right ") << c.k;
    }
}

TEST(TimeHelpers, SplitAndJoin) {
    int h, m, s, c;
    // 3725.9 = 3600 + 2 * 60 + 5.9; the fraction is cut off, not rounded, so the seconds are 5.
    SecondsToHms(3725.9, h, m, s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    SecondsToHmsHundredths(59.257, h, m, s, c);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(c, 25);
    SecondsToHms(90061, h, m, s);  // 25 h 1 min 1 s: hours are not wrapped
    EXPECT_EQ(h, 25);
    EXPECT_EQ(HmsToSeconds(h, m, s), 90061.0);
    SecondsToHms(std::nan(""), h, m, s);
    EXPECT_EQ(h + m + s, 0);
}

TEST(TimeHelpers, AddLocalTimeInAFixedZone) {
    // Copied into a string because setenv may invalidate the text that getenv returned. Afterwards
    // the pointer is only compared with null.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC+2", 1);  // POSIX: two hours behind UTC
    // Makes the C library read TZ again; it is needed after the restore below as well.
    tzset();
    // 1970-01-02 00:59:30 UTC is 22:59:30 local time.
    const std::int64_t t = 86400 + 59 * 60 + 30;
    int h = 1, m = 0, s = 45;
    AddLocalTimeToHms(t, h, m, s);
    // 45 + 30 s = 1:15 -> s 15, carry 1; 0 + 59 + 1 = 60 -> m 0, carry 1; 1 + 22 + 1 = 24 -> 0
    EXPECT_EQ(s, 15);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(h, 0);
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(FrDistParams, HarmonicWindowsOfTheWorkedExample) {
    FrDistParams p;
    p.sampleRate = 48000;
    p.responseLength = 65536;
    p.fftLength = 16384;
    p.peakIndex = 32768;
    p.startFreq = 10.0f;
    p.stopFreq = 24000.0f;
    // Both input and output: it enters as the longest length wanted and the call may shorten it,
    // so it must be set before each computation.
    p.analysisLength = p.fftLength;
    p.ComputeHarmonicWindows();
    EXPECT_EQ(p.fundamentalPos, 32768);
    // The windows open 100 samples before their peaks. In an exponential sweep harmonic k leads by
    // 65536 * ln(k) / ln(24000 / 10) samples. For k = 2 that is 5836 after truncation, giving
    // 32768 - 5836 - 100 = 26832.
    EXPECT_EQ(p.fundamentalStart, 32668);
    EXPECT_EQ(p.harmonicStart[0], 26832);
    EXPECT_EQ(p.harmonicStart[1], 23418);
    EXPECT_EQ(p.harmonicStart[2], 20996);
    EXPECT_EQ(p.analysisLength, 2048);  // g = 2322 -> 4096 / 2

    // A shorter analysis length is kept.
    p.peakIndex = 32768;
    p.analysisLength = 1024;
    p.ComputeHarmonicWindows();
    EXPECT_EQ(p.analysisLength, 1024);

    // A degenerate sweep (start = stop) does not crash.
    p.stopFreq = p.startFreq;
    // Equal limits make ln(stop / start) zero, the divisor in the harmonic spacing.
    p.ComputeHarmonicWindows();
    EXPECT_EQ(p.fundamentalPos, 32768);
}

}  // namespace

// Both comparisons strict: an exact entry steps to its neighbour; past an
// end the end entry comes back.
TEST(StepLists, TableValueBelowAndAbove) {
    const double table[] = {1, 2, 5, 10};
    const struct {
        double x, below, above;
    } cases[] = {
        {0.5, 1, 1}, {1, 1, 2}, {2, 1, 5}, {3, 2, 5}, {10, 5, 10}, {20, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableValueBelow(c.x, table, 4), c.below) << c.x;
        EXPECT_EQ(TableValueAbove(c.x, table, 4), c.above) << c.x;
    }
}
