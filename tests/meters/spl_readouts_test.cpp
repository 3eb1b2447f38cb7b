// The meter window's read-outs, its logging-time spins and the graph setup's
// values as plain functions.
#include <gtest/gtest.h>

#include "meters/spl_graph_setup.h"
#include "meters/spl_readouts.h"

TEST(SplReadouts, TextsByTheChosenWeightings) {
    SplMeterEngine e;
    e.leqLetter = 'A';
    e.levelLetter = 'C';
    e.leq = 90.97f;
    e.lcpkSecond = 93.98f;
    e.lcpkMax = 101.5f;
    e.lf = 88.0f, e.lfMax = 95.0f, e.lfMin = 60.0f;
    e.ls = 87.0f, e.lsMax = 94.0f, e.lsMin = 59.0f;
    e.li = 89.0f, e.liMax = 96.0f, e.liMin = 61.0f;
    // The whole seconds are 3600 + 120 + 3, and the read-out drops the fraction: 3723.9 s shows as
    // 1:02:03, not 1:02:04.
    e.elapsed = 3723.9;
    struct Case {
        int timeLetter;
        const char *level, *max, *min;
    };
    // The unknown letter 'x' gets the same texts as 'I', so an odd setting still shows levels.
    const Case cases[] = {{'F', "LCF 88.00 dB", "LCmax  95.00 dB", "LCmin  60.00 dB"},
                          {'S', "LCS 87.00 dB", "LCmax  94.00 dB", "LCmin  59.00 dB"},
                          {'I', "LCI 89.00 dB", "LCmax  96.00 dB", "LCmin  61.00 dB"},
                          {'x', "LCI 89.00 dB", "LCmax  96.00 dB", "LCmin  61.00 dB"}};
    // One engine serves all rows and only its time letter changes, so the Leq, peak and time texts
    // must stay the same.
    for (const Case& c : cases) {
        e.timeLetter = c.timeLetter;
        const SplReadouts r = SplMeterReadouts(e);
        EXPECT_EQ(r.leq, "LAeq 90.97 dB");
        EXPECT_EQ(r.peakSecond, "LCpk 93.98 dB");
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(r.levelMax, c.max);
        EXPECT_EQ(r.levelMin, c.min);
        EXPECT_EQ(r.peakMax, "LCpk,max  101.50 dB");
        EXPECT_EQ(r.time, "Time: 1:02:03");
    }
    SplMeterEngine fresh;  // before any block: −200 dB and the extremes' start values
    fresh.ResetMeasurement();
    EXPECT_EQ(SplMeterReadouts(fresh).leq, "LAeq -200.00 dB");
    EXPECT_EQ(SplMeterReadouts(fresh).levelMin, "LAmin  200.00 dB");
    EXPECT_EQ(SplMeterReadouts(fresh).time, "Time: 0:00:00");
}

TEST(SplReadouts, SpinsOfTheLoggingTimeAndTheGraphWindow) {
    struct Case {
        int (*step)(int, int);
        int value, delta, out;
    };
    // Hours stop at 0 and 24, while the wrap step runs round between 59 and 0. The 999 row shows
    // that a step down takes one off without first pulling the value into range.
    const Case cases[] = {{SplLoggingHoursStep, 24, 1, 24},  {SplLoggingHoursStep, 0, -1, 0},
                          {SplLoggingHoursStep, 23, 1, 24},  {SplLoggingHoursStep, 999, -1, 998},
                          {SplLoggingWrapStep, 59, 1, 0},    {SplLoggingWrapStep, 0, -1, 59},
                          {SplLoggingWrapStep, 30, 1, 31},   {SplLoggingWrapStep, 30, -1, 29}};
    for (const Case& c : cases) EXPECT_EQ(c.step(c.value, c.delta), c.out) << c.value << " " << c.delta;
    // The last argument picks the upper limit, 24 for true and 59 for false. Unlike the wrap step
    // above, 59 stays at 59 here.
    EXPECT_EQ(SplGraphSetupSpin(24, 1, true), 24);
    EXPECT_EQ(SplGraphSetupSpin(59, 1, false), 59);
    EXPECT_EQ(SplGraphSetupSpin(0, -1, false), 0);
    EXPECT_EQ(SplGraphSetupSpin(3, 1, true), 4);
}

TEST(SplGraphSetup, OpensFromTheSettingsAndStoresBeforeItComplains) {
    SplMeterParams s;
    s.timeStart = 3725;  // 1:02:05
    s.timeSpan = 120;
    s.showLI = 0;
    SplGraphSetupValues v = SplGraphSetupFrom(s);
    EXPECT_EQ(v.minHours, 1);
    EXPECT_EQ(v.minMinutes, 2);
    EXPECT_EQ(v.minSeconds, 5);
    // The end is start plus span: 3725 + 120 = 3845 s, which is 1:04:05.
    EXPECT_EQ(v.maxMinutes, 4);
    EXPECT_FALSE(v.li);
    EXPECT_EQ(SplGraphSetupFrom(SplMeterParams{}), SplGraphSetupValues{});  // Default

    v.top = 100;
    v.displayMode = 3;
    // An empty text means no complaint. The span is worked out again from the two times, 3845 −
    // 3725 = 120 s.
    EXPECT_EQ(SplGraphSetupStore(v, s), "");
    EXPECT_EQ(s.magnTop, 100.0f);
    EXPECT_EQ(s.displayMode, 3);
    EXPECT_EQ(s.timeStart, 3725);
    EXPECT_EQ(s.timeSpan, 120);

    v.maxHours = 1, v.maxMinutes = 2, v.maxSeconds = 5;  // end = start
    v.range = 50;
    EXPECT_EQ(SplGraphSetupStore(v, s), "Please increase Max Time");
    // End minus start is 0 s, so a span of 60 s is stored in its place, along with the message.
    EXPECT_EQ(s.timeSpan, 60);
    EXPECT_EQ(s.magnRange, 50.0f);  // stored all the same

    v.maxMinutes = 3, v.maxSeconds = 0;
    v.leq = v.lf = v.ls = v.li = v.lcpk = false;
    v.thickLines = true;
    // The complaint holds nothing back: thick lines are stored, and so is the new span, 1:03:00 −
    // 1:02:05 = 55 s.
    EXPECT_EQ(SplGraphSetupStore(v, s), "Please choose at least one SPL curve!");
    EXPECT_EQ(s.showLeq, 0);
    EXPECT_EQ(s.showThickLine, 1);
    EXPECT_EQ(s.timeSpan, 55);
}
