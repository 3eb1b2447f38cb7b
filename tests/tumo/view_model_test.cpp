// The impedance graph's rules without a window: the four range operations
// and fit against values worked by hand from their rules, labels and
// frequency lines, the phase scale, read-outs, the setup check and the
// cursor keys' step.
#include "tumo/tumo_view_model.h"

#include <gtest/gtest.h>

namespace {

// Each case builds its own ranges, applies one operation once, and checks the returned flag and
// the limit that operation changes. The other three limits are not compared.
TEST(TumoViewRanges, TheFourOperations) {
    enum Op { kTop, kBottom, kLow, kHigh };
    struct Case {
        Op op;
        float low, high, bottom, top;
        // The sign runs opposite ways: -1 raises the top and both frequencies but lowers the
        // bottom, and 1 does the reverse.
        int d;
        // False means the step was refused, and then the expected value is the starting one.
        bool taken;
        float expected;  // the changed value
    };
    const Case cases[] = {
        {kTop, 20, 20000, 0, 3, -1, true, 3.5f},      // a range below 5: half an ohm, to tenths
        {kTop, 20, 20000, 0, 50, -1, true, 60},       // range 50: step 10
        {kTop, 20, 20000, 0, 12, -1, true, 14},       // range 12: step 2
        {kTop, 20, 20000, 0, 3, 1, true, 2.5f},
        {kTop, 20, 20000, 2.45f, 2.6f, 1, false, 2.6f},   // never below bottom + 0.1
        {kTop, 20, 20000, 0, 999999.5f, -1, false, 999999.5f},  // never above 1e6
        {kBottom, 20, 20000, 10, 50, -1, true, 8},    // the bottom's own value 10: step 2
        {kBottom, 20, 20000, 0.3f, 50, -1, false, 0.3f},  // never below 0
        {kBottom, 20, 20000, 1, 50, 1, true, 1.5f},
        {kBottom, 20, 20000, 2, 2.3f, 1, false, 2},   // never above top - 0.1
        {kLow, 20, 20000, 0, 50, -1, true, 30},
        {kLow, 10000, 20000, 0, 50, -1, false, 10000},  // Ctrl+Left at 10 kHz / 20 kHz
        {kLow, 20, 20000, 0, 50, 1, true, 10},
        {kHigh, 20, 20000, 0, 50, -1, true, 30000},
        {kHigh, 20, 20000, 0, 50, 1, true, 10000},
        {kHigh, 5000, 10000, 0, 50, 1, false, 10000},  // never below twice the low one
    };
    for (const Case& c : cases) {
        // The initializer takes the top before the bottom, the reverse of the order in Case;
        // swapping them would still compile.
        TumoViewRanges r{c.low, c.high, c.top, c.bottom, true};
        bool taken = false;
        float value = 0;
        switch (c.op) {
            // The comma operator finishes the call before the limit is read, so value holds the
            // result of the step.
            case kTop: taken = TumoRangeTop(r, c.d), value = r.top; break;
            case kBottom: taken = TumoRangeBottom(r, c.d), value = r.bottom; break;
            case kLow: taken = TumoRangeLowFreq(r, c.d), value = r.frLow; break;
            case kHigh: taken = TumoRangeHighFreq(r, c.d), value = r.frHigh; break;
        }
        EXPECT_EQ(taken, c.taken) << int(c.op) << " " << c.d;
        EXPECT_FLOAT_EQ(value, c.expected) << int(c.op) << " " << c.d;
    }
}

TEST(TumoViewRanges, FitAboveTheMaximum) {
    TumoCurve c;
    c.count = 3;
    c.magnitude[0] = 6.2f, c.magnitude[1] = 40.0f, c.magnitude[2] = 7.0f;
    TumoViewRanges r{20, 20000, 50, 10, true};
    // With the phase shown the top leaves a fifth more room: 40 * 1.2 = 48, and floor(48) + 1 =
    // 49. The bottom drops from 10 to 6, the whole ohm below 6.2.
    TumoFitRange(r, c);
    EXPECT_EQ(r.top, 49.0f);
    EXPECT_EQ(r.bottom, 6.0f);
    r.showPhase = false;
    r.bottom = 2;
    // Without the phase there is no extra room: floor(40) + 1 = 41.
    TumoFitRange(r, c);
    EXPECT_EQ(r.top, 41.0f);
    EXPECT_EQ(r.bottom, 2.0f);  // lowered only
}

TEST(TumoViewLabels, MagnitudeAndFrequency) {
    // A range of 3 gets two decimals and a range of 50 one; both are padded on the left to seven
    // characters.
    const TumoViewRanges three{20, 20000, 3, 0, true}, fifty{20, 20000, 50, 0, true};
    EXPECT_EQ(TumoMagnitudeLabel(0, three), "   0.00");
    EXPECT_EQ(TumoMagnitudeLabel(3, three), "   3.00");
    EXPECT_EQ(TumoMagnitudeLabel(0, fifty), "    0.0");
    EXPECT_EQ(TumoMagnitudeLabel(50, fifty), "   50.0");
    EXPECT_EQ(TumoFrequencyLabel(100), "100");
    EXPECT_EQ(TumoFrequencyLabel(2000), "2k");
    EXPECT_EQ(TumoFrequencyLabel(20000), "20k");

    // Collects only the lines that carry a label, since the narrower graph keeps its decade labels
    // alone.
    auto labels = [](int width) {
        std::vector<std::string> out;
        for (const TumoAxisLine& l : TumoFrequencyLines(TumoViewRanges{}, width))
            if (!l.label.empty()) out.push_back(l.label);
        return out;
    };
    EXPECT_EQ(labels(600), (std::vector<std::string>{"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}));
    EXPECT_EQ(labels(299), (std::vector<std::string>{"100", "1k", "10k"}));
    const auto lines = TumoFrequencyLines(TumoViewRanges{}, 600);
    // The 25 are eight lines in each of three decades (20 to 90, 200 to 900, 2k to 9k) plus 20k.
    EXPECT_EQ(lines.size(), 3u + 25);  // decades 100..10k; 2..9 times 10..1k, and 20k
}

TEST(TumoViewLabels, PhaseScaleReadOutsAndCheck) {
    // The axis spans 450 degrees, from 90 at the top to -360 at the bottom. Over 50 ohm that is 9
    // degrees an ohm, so -90 lies 20 below the top, at 30.
    const TumoViewRanges r{20, 20000, 50, 0, true};
    EXPECT_DOUBLE_EQ(TumoPhaseWorldY(90, r), 50.0);
    EXPECT_DOUBLE_EQ(TumoPhaseWorldY(-90, r), 30.0);
    EXPECT_DOUBLE_EQ(TumoPhaseWorldY(-360, r), 0.0);

    TumoCurve c;
    c.count = 2;
    c.cursor = 1;
    c.frequency[1] = 1234.5f, c.magnitude[1] = 7.126f, c.phase[1] = -33.26f;
    EXPECT_EQ(TumoCursorText(c, true), "Cursor: 1234.50 Hz, 7.13 Ohm, -33.3 deg");
    EXPECT_EQ(TumoCursorText(c, false), "Cursor: 1234.50 Hz, 7.13 Ohm");
    // The cursor and the stored point stay as they were; the count alone must make the read-out
    // zero.
    c.count = 0;
    EXPECT_EQ(TumoCursorText(c, true), "Cursor: 0.00 Hz, 0.00 Ohm, 0.0 deg");
    EXPECT_EQ(TumoAverageText(2, 5), "Avg:Exp");
    EXPECT_EQ(TumoAverageText(1, 17), "Avg:17");

    EXPECT_EQ(TumoViewParCheck(10, 10), "Max value must be greater than min value!");
    // A maximum above the minimum is not enough: a gap of 0.05 is refused, while 0.2 passes.
    EXPECT_EQ(TumoViewParCheck(10, 9.95f), "Max value must be greater than min value!");
    EXPECT_EQ(TumoViewParCheck(10, 9.8f), "");
}

TEST(TumoViewLayout, FontsPlotAndKeys) {
    EXPECT_EQ(TumoFontSizeFor(499, 600), TumoFontSize::Small);
    // Either dimension can force the small font: here the width would do, but the height is too
    // low.
    EXPECT_EQ(TumoFontSizeFor(600, 349), TumoFontSize::Small);
    EXPECT_EQ(TumoFontSizeFor(799, 600), TumoFontSize::Medium);
    EXPECT_EQ(TumoFontSizeFor(800, 500), TumoFontSize::Large);
    // Opposite margins are equal: 68 is 64 + 4, and 42 is three times 14.
    const TumoPlotRect p = TumoPlotLayout(800, 500, 64, 14);
    EXPECT_EQ(p.left, 68);
    EXPECT_EQ(p.right, 800 - 68);
    EXPECT_EQ(p.top, 42);
    EXPECT_EQ(p.bottom, 500 - 42);
    // The step grows with each call until Release, so the order of these calls matters. Three
    // steps move 1 + 2 + 3 = 6 points in all.
    TumoCursorKeys keys;
    EXPECT_EQ(keys.Step(), 1);
    EXPECT_EQ(keys.Step(), 2);
    EXPECT_EQ(keys.Step(), 3);
    keys.Release();
    EXPECT_EQ(keys.Step(), 1);
}

}  // namespace
