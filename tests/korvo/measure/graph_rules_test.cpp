// The graph family's margins, axis lines and caption height.
#include "korvo/measure/korvo_graph_rules.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Checks the rules behind the graph windows with plain numbers, so no window or device context is
// needed. Expected values are written out by hand or, for the log axis, rebuilt in the test from
// the rule and compared line by line. The drawable check and the two line functions belong
// together: limits that the check refuses must also give an empty list of lines, so both agree on
// what is left out.
TEST(KorvoGraphRules, MarginsAndClassesOfTheFourKinds) {
    struct Case {
        KorvoGraphKind kind;
        const char* cls;
        const char* sample;
        int cx;
        KorvoMargins m;
    } cases[] = {
        // cy = 13: 3.5 cy = 45.5, rounded down.
        {KorvoGraphKind::Displace, "DisplaceCtrlClass", "12345678", 60, {62, 62, 45, 45}},
        {KorvoGraphKind::DistVStep, "DistVStepCtrlClass", "12345678", 60, {62, 62, 39, 39}},
        {KorvoGraphKind::Linearity, "LinearityCtrlClass", "12345678", 60, {62, 62, 39, 39}},
        // Right: 5/6 of 61 = 50.8, rounded down.
        {KorvoGraphKind::DistGraph, "DistGraphClass", "123456789", 61, {61, 50, 45, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_STREQ(KorvoGraphClassName(c.kind), c.cls);
        EXPECT_STREQ(KorvoGraphSampleText(c.kind), c.sample);
        // 13 is the text height. Three kinds add 2 to the sample width at both sides (60 + 2 =
        // 62), while the last takes 61 unchanged at the left; 39 is three text heights.
        const KorvoMargins m = KorvoGraphMargins(c.kind, c.cx, 13);
        EXPECT_EQ(m.left, c.m.left);
        EXPECT_EQ(m.right, c.m.right);
        EXPECT_EQ(m.top, c.m.top);
        EXPECT_EQ(m.bottom, c.m.bottom);
    }
}

TEST(KorvoGraphRules, LogAxisFromTwoHundredthsToThreeHundred) {
    // The rule written out: m * 10^k inside [0.02, 300]; decades grid and
    // labelled, 2 and 5 labelled with fine labels only.
    const std::map<double, std::string> labels = {
        {0.02, "0.02"}, {0.05, "0.05"}, {0.1, "0.1"}, {0.2, "0.2"}, {0.5, "0.5"}, {1, "1.0"},
        {2, "2.0"},     {5, "5.0"},     {10, "10.0"}, {20, "20.0"}, {50, "50.0"}, {100, "100.0"},
        {200, "200.0"}};
    for (bool fine : {false, true}) {
        SCOPED_TRACE(fine);
        std::vector<KorvoAxisLine> expect;
        for (int k = -2; k <= 2; ++k)
            for (int m = 1; m <= 9; ++m) {
                const double v = m * std::pow(10.0, k);
                // Cuts k = -2 down to 0.02-0.09 and k = 2 to 100-300. The relative slack keeps a
                // limit whose product rounds a hair outside the range.
                if (v < 0.02 * (1 - 1e-12) || v > 300 * (1 + 1e-12)) continue;
                const bool labelled = m == 1 || (fine && (m == 2 || m == 5));
                // The map is keyed by exact doubles, so m * 10^k has to equal the literal; at()
                // throws on a value that has no entry.
                expect.push_back({std::log10(v), m == 1, labelled, labelled ? labels.at(v) : ""});
            }
        const auto got = KorvoLogAxisLines(0.02, 300, fine);
        ASSERT_EQ(got.size(), expect.size());
        EXPECT_EQ(got.size(), 8u + 9 + 9 + 9 + 3);  // 0.02-0.09, 0.1-0.9, 1-9, 10-90, 100-300
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].position, expect[i].position, 1e-12) << i;
            EXPECT_EQ(got[i].decade, expect[i].decade) << i;
            EXPECT_EQ(got[i].labelled, expect[i].labelled) << i;
            EXPECT_EQ(got[i].label, expect[i].label) << i;
        }
    }
    // Limits on decades are lines themselves.
    const auto decades = KorvoLogAxisLines(1, 1000, false);
    ASSERT_FALSE(decades.empty());
    EXPECT_DOUBLE_EQ(decades.front().position, 0);
    EXPECT_NEAR(decades.back().position, 3, 1e-12);
    EXPECT_EQ(decades.back().label, "1000.0");
    // A limit from a float record (0.1f lies a little above 0.1) keeps its decade.
    const auto fromFloat = KorvoLogAxisLines(0.1f, 100.0f, false);
    ASSERT_FALSE(fromFloat.empty());
    EXPECT_EQ(fromFloat.front().label, "0.1");
}

TEST(KorvoGraphRules, LinearAxisDivisions) {
    // Eleven lines make ten gaps over a span of 50, so the step is 5 and index 3 sits at -20 + 15
    // = -5.
    const auto y = KorvoLinearAxisLines(-20, 30, kKorvoVerticalDivisions);
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y.front().label, "-20.0");
    EXPECT_DOUBLE_EQ(y[3].position, -5);
    EXPECT_EQ(y.back().label, "30.0");
    const auto x = KorvoLinearAxisLines(0, 1, kKorvoHorizontalDivisions);
    ASSERT_EQ(x.size(), 6u);
    EXPECT_EQ(x[1].label, "0.2");
    for (const auto& l : x) EXPECT_TRUE(l.labelled && l.decade);
}

TEST(KorvoGraphRules, SetupRefusesALowNotBelowTheHigh) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(KorvoLowHighCheck(1e-7, 1000), "");
    // Comparisons with NaN are false, so a test for low >= high would let it pass; the rule has to
    // be "not low < high". Equal limits are refused too.
    for (auto [lo, hi] : {std::pair{5.0, 5.0}, {10.0, 1.0}, {nan, 1.0}, {0.0, nan}})
        EXPECT_EQ(KorvoLowHighCheck(lo, hi), "Low value must be lower than high value!") << lo << " " << hi;
}

TEST(KorvoGraphRules, AxesThatCannotBeMappedDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double lo, hi;
        bool log, drawable;
    } cases[] = {{1, 10, true, true},   {0, 10, true, false},   {-1, 10, true, false}, {-5, 5, false, true},
                 {5, 5, false, false},  {10, 5, false, false},  {nan, 5, false, false}, {1, inf, true, false},
                 {1e-30, 1e30, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(KorvoAxisDrawable(c.lo, c.hi, c.log), c.drawable) << c.lo << ".." << c.hi << " log " << c.log;
        if (!c.drawable) {
            // The refused pairs in the table are all bad on a log axis as well, so this check
            // needs no condition. 0..10 and -1..10 are fine on a linear axis, hence the condition
            // on the next one.
            EXPECT_TRUE(KorvoLogAxisLines(c.lo, c.hi, true).empty());
            if (!c.log) EXPECT_TRUE(KorvoLinearAxisLines(c.lo, c.hi, 10).empty());
        }
    }
}

TEST(KorvoGraphRules, CaptionHeight) {
    // The strip is its text lines plus 4, added once: 15 + 4 = 19 for either line, 2 * 15 + 4 = 34
    // for both, and 0 without a line.
    EXPECT_EQ(KorvoCaptionExtraHeight(false, false, 15), 0);
    EXPECT_EQ(KorvoCaptionExtraHeight(true, false, 15), 19);
    EXPECT_EQ(KorvoCaptionExtraHeight(false, true, 15), 19);
    EXPECT_EQ(KorvoCaptionExtraHeight(true, true, 15), 34);
}

}  // namespace
