// The run bar's rules: what it shows, the start and stop spins over spin
// table 3 with their refusals, the step combo and the delay text.
#include "korvo/core/korvo_run_bar.h"

#include <gtest/gtest.h>

namespace {

KorvoRunSetup RunSetup(float start, float stop, int rate = 48000) {
    KorvoRunSetup s{};
    s.KorvoStartFr = start;
    s.KorvoStopFr = stop;
    s.SampleRate = rate;
    s.KorvoResolution = 12;
    s.KorvoIOdelay = 0.0015f;
    return s;
}

TEST(KorvoRunBar, ShowsTheSetup) {
    KorvoRunSetup s = RunSetup(20, 20000);
    s.autoOverlay = 1;
    const KorvoRunBarTexts t = KorvoFillRunBar(s);
    EXPECT_EQ(t.start, "      20");
    EXPECT_EQ(t.stop, "   20000");
    EXPECT_EQ(t.delayMs, "1.50");
    EXPECT_TRUE(t.autoOverlay);
    for (auto [resolution, index] : {std::pair{6, 0}, std::pair{12, 1}, std::pair{24, 2}, std::pair{36, 3}, std::pair{48, -1}, std::pair{0, -1}}) {
        s.KorvoResolution = resolution;
        EXPECT_EQ(KorvoFillRunBar(s).stepIndex, index) << resolution;
        if (index >= 0) {
            EXPECT_EQ(KorvoResolutionOfIndex(index), resolution);
        }
    }
}

TEST(KorvoRunBar, StartAndStopSpinsRefuseCrossingAndTheRateLimit) {
    KorvoRunSetup s = RunSetup(9000, 10000);
    EXPECT_TRUE(KorvoSpinStartFrequency(s, -1));  // up to 10000
    EXPECT_EQ(s.KorvoStartFr, 10000.0f);
    EXPECT_FALSE(KorvoSpinStartFrequency(s, -1));  // 15000 would pass the stop
    EXPECT_EQ(s.KorvoStartFr, 10000.0f);
    EXPECT_FALSE(KorvoSpinStopFrequency(s, 1));  // 9000 would fall below the start
    EXPECT_EQ(s.KorvoStopFr, 10000.0f);
    EXPECT_TRUE(KorvoSpinStopFrequency(s, -1));  // 15000
    EXPECT_TRUE(KorvoSpinStopFrequency(s, 0));   // 20000, below 48000 / 2.1
    EXPECT_FALSE(KorvoSpinStopFrequency(s, -1));  // 25000 is above 22857
    EXPECT_EQ(s.KorvoStopFr, 20000.0f);
    EXPECT_TRUE(KorvoSpinStartFrequency(s, 1));
    EXPECT_EQ(s.KorvoStartFr, 9000.0f);
    // At the table's foot the start stays at 5 Hz.
    s.KorvoStartFr = 5;
    EXPECT_TRUE(KorvoSpinStartFrequency(s, 1));
    EXPECT_EQ(s.KorvoStartFr, 5.0f);
    // At 96000 Hz the stop may reach 45000.
    KorvoRunSetup hi = RunSetup(20, 40000, 96000);
    EXPECT_TRUE(KorvoSpinStopFrequency(hi, -1));
    EXPECT_EQ(hi.KorvoStopFr, 45000.0f);
    EXPECT_FALSE(KorvoSpinStopFrequency(hi, -1));
}

TEST(KorvoRunBar, DelayText) {
    struct Case {
        const char* text;
        bool ok;
        float seconds;
    } cases[] = {{"1.5", true, 0.0015f}, {" 12 ", true, 0.012f}, {"", true, 0.0f},   {".", true, 0.0f},
                 {"1.2.3", true, 0.0012f}, {"1a", false, 0},     {"-1", false, 0}, {"1,5", false, 0},
                 {"1e3", false, 0}};
    for (const Case& k : cases) {
        float s = -1.0f;
        EXPECT_EQ(KorvoParseDelayText(k.text, s), k.ok) << k.text;
        EXPECT_FLOAT_EQ(s, k.ok ? k.seconds : -1.0f) << k.text;
    }
}

}  // namespace
