// The distortion-against-frequency window's rules: range lists, autofits,
// axis labels, legend slots, read-out, key step, curves and the copy's file line.
#include "korvo/measure/dist_freq_rules.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/numbers.h"

namespace {

// dB below the fundamental of a percentage: the inverse of 100 * 10^(dB / 20).
float DbOfPercent(double pct) { return static_cast<float>(20.0 * std::log10(pct / 100.0)); }

// A curve of n points from f0 to f1 (log spaced) at 80 dB, with THD, D2 and
// D3 over the first dist points and D4 … D6+ over the first `high` points, at
// the given percentages; percentages computed as the window does.
std::unique_ptr<KorvoData> Curve(int n, float f0, float f1, int dist, int high, double thd = 3, double d2 = 2,
                                 double d3 = 1, double d456 = 0.05) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < n; ++i) {
        const float f = f0 * std::pow(f1 / f0, n > 1 ? float(i) / float(n - 1) : 0.0f);
        c->PushPoint(f, 80, 0);
        if (i < dist) {
            c->SetLastD2(80 + DbOfPercent(d2));
            c->SetLastD3(80 + DbOfPercent(d3));
            c->SetLastThd(80 + DbOfPercent(thd));
        }
        if (i < high) {
            c->SetLastD4(80 + DbOfPercent(d456));
            c->SetLastD5(80 + DbOfPercent(d456 / 2));
            c->SetLastD6Plus(80 + DbOfPercent(d456 / 4));
        }
    }
    c->ComputeDistortionPercent();
    return c;
}

DistGraphSetup AllOn() {
    DistGraphSetup s{20000, 20, 100, 0.00001f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return s;
}

DistGraphSetup AllOff() {
    DistGraphSetup s{20000, 20, 100, 0.00001f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return s;
}

TEST(DistFreqRules, ListIndexIsAnExactMatchElseTheFirst) {
    for (std::size_t i = 0; i < kDistBottomList.size(); ++i)
        EXPECT_EQ(DistListIndex(kDistBottomList, kDistBottomList[i]), int(i));
    for (std::size_t i = 0; i < kDistHighList.size(); ++i)
        EXPECT_EQ(DistListIndex(kDistHighList, kDistHighList[i]), int(i));
    // Near misses and values of another list are not in it.
    EXPECT_EQ(DistListIndex(kDistTopList, 1.0000001f), 0);
    EXPECT_EQ(DistListIndex(kDistLowList, 15), 0);
    EXPECT_EQ(DistListIndex(kDistLowList, 1000), 0);
    EXPECT_EQ(DistListIndex(kDistBottomList.data(), 5, 0.1f + 1e-9f), 0);
    EXPECT_EQ(DistListIndex(nullptr, 5, 0.1f), 0);
    EXPECT_EQ(DistListValue(kDistHighList, 6), 50000.0f);
    EXPECT_EQ(DistListValue(kDistHighList, 7), 1000.0f);
    EXPECT_EQ(DistListValue(kDistHighList, -1), 1000.0f);
    const char* texts[] = {"0.1", "0.01", "0.001", "0.0001", "0.00001"};
    for (std::size_t i = 0; i < kDistBottomList.size(); ++i) EXPECT_EQ(DistListText(kDistBottomList[i]), texts[i]);
    EXPECT_EQ(DistListText(100), "100");
    EXPECT_EQ(DistListText(50000), "50000");
}

TEST(DistFreqRules, PercentAutofitFromTheCurvesExtremes) {
    struct Case {
        double largest, smallest;
        float top, bottom;
    } cases[] = {
        {0.5, 0.002, 1, 0.001f},
        {150, 0.2, 100, 0.1f},        // above every top: the largest top
        {1, 0.1, 1, 0.1f},            // limits that lie on a list entry
        {10.5, 0.05, 100, 0.01f},
        {0.9, 0.000002, 1, 0.00001f},  // below every bottom: the smallest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        // THD holds the largest value, D4 … D6+ the smallest (D6+ is a quarter of d456).
        auto curve = Curve(12, 20, 20000, 12, 12, c.largest, c.largest / 2, c.largest / 3, c.smallest * 4);
        ASSERT_NEAR(curve->pctMax, c.largest, c.largest * 1e-5);
        ASSERT_NEAR(curve->pctMin, c.smallest, c.smallest * 1e-5);
        float top = 7, bottom = 7;
        // The extremes lie on list entries only up to float rounding: set them exactly.
        curve->pctMax = static_cast<float>(c.largest);
        curve->pctMin = static_cast<float>(c.smallest);
        ASSERT_TRUE(DistPercentAutofit(*curve, top, bottom));
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
    }
    // No distortion points: nothing changes.
    auto none = Curve(12, 20, 20000, 0, 0);
    float top = 7, bottom = 7;
    EXPECT_FALSE(DistPercentAutofit(*none, top, bottom));
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 7);
}

TEST(DistFreqRules, FrequencyAutofitFromTheDistortionPoints) {
    struct Case {
        float f0, f1;
        float low, high;
    } cases[] = {
        {20, 40000, 20, 50000},  // 96 kHz run
        {7, 15000, 5, 20000},
        {600, 900, 500, 1000},
        {3, 60000, 5, 50000},    // outside both lists
        {500, 1000, 500, 1000},  // limits on the entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f1);
        auto curve = Curve(30, c.f0, c.f1, 30, 0);
        float low = 0, high = 0;
        ASSERT_TRUE(DistFrequencyAutofit(*curve, low, high));
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // The last distortion point, not the last point, sets the upper limit.
    auto partial = Curve(30, 100, 40000, 10, 0);
    ASSERT_LT(partial->freq[9], 1000.0f);
    float low = 0, high = 0;
    ASSERT_TRUE(DistFrequencyAutofit(*partial, low, high));
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 1000);
    auto none = Curve(30, 100, 40000, 0, 0);
    low = high = 3;
    EXPECT_FALSE(DistFrequencyAutofit(*none, low, high));
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 3);
}

std::vector<std::string> Labels(const std::vector<KorvoAxisLine>& lines) {
    std::vector<std::string> out;
    for (const KorvoAxisLine& l : lines)
        if (l.labelled) out.push_back(l.label);
    return out;
}

TEST(DistFreqRules, AxisLabels) {
    const auto y = DistPercentAxisLines(0.00001f, 100);
    EXPECT_EQ(Labels(y),
              (std::vector<std::string>{"0.00001", "0.0001", "0.001", "0.01", "0.1", "1.0", "10.0", "100.0"}));
    // Seven decades of sub-grid lines between the eight decade lines.
    EXPECT_EQ(y.size(), 8u + 7u * 8u);
    EXPECT_NEAR(y.front().position, -5, 1e-6);
    EXPECT_NEAR(y.back().position, 2, 1e-6);

    const std::vector<std::string> audio{"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    EXPECT_EQ(Labels(DistFrequencyAxisLines(20, 20000, 250)), audio);
    EXPECT_EQ(Labels(DistFrequencyAxisLines(20, 20000, 600)), audio);
    EXPECT_EQ(Labels(DistFrequencyAxisLines(5, 50000, 250)),
              (std::vector<std::string>{"5", "10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k",
                                        "50k"}));
    // A limit within a relative 1e-4 of a line keeps it; further off it does not.
    EXPECT_EQ(Labels(DistFrequencyAxisLines(20.0015f, 19998.5f, 600)), audio);
    EXPECT_EQ(Labels(DistFrequencyAxisLines(20.01f, 19990, 600)).front(), "50");

    struct Fine {
        float low, high;
        int width;
        bool fine;
    } fine[] = {{20, 20000, 250, true}, {5, 50000, 250, true}, {1, 20000, 10, true},
                {1, 20001, 299, false}, {1, 30000, 300, true}, {0.5f, 50000, 100, false}};
    for (const Fine& f : fine)
        EXPECT_EQ(DistFineLabels(f.low, f.high, f.width), f.fine) << f.high / f.low << " " << f.width;

    struct Text {
        float v;
        const char* text;
    } percent[] = {{100, "100.0"},     {0.1f, "0.1"},         {0.0989f, "0.10"},        {0.01f, "0.01"},
                   {0.001f, "0.001"},  {0.0001f, "0.0001"},   {0.00001f, "0.00001"},    {0.000001f, "0.000001"},
                   {0.0005f, "0.0005"},  {0, "0.000000"}},
      freq[] = {{999.5f, "1k"}, {999.4f, "999"}, {20, "20"}, {1500, "2k"}, {50000, "50k"}, {5, "5"}, {4.5f, "5"}};
    for (const Text& t : percent) EXPECT_EQ(DistPercentLabel(t.v), t.text) << t.v;
    for (const Text& t : freq) EXPECT_EQ(DistFrequencyLabel(t.v), t.text) << t.v;
}

struct Slot {
    std::string label;
    int slot, word;
};
std::vector<Slot> Slots(const std::vector<DistLegendEntry>& e) {
    std::vector<Slot> out;
    for (const DistLegendEntry& x : e) out.push_back({x.label, x.slot, x.colorWord});
    return out;
}
bool operator==(const Slot& a, const Slot& b) { return a.label == b.label && a.slot == b.slot && a.word == b.word; }
void PrintTo(const Slot& s, std::ostream* os) { *os << s.label << "@" << s.slot << "/" << s.word; }

TEST(DistFreqRules, LegendSlotsAndColours) {
    auto current = Curve(20, 20, 20000, 20, 20);
    auto overlay = Curve(20, 20, 20000, 20, 20);
    int last = 0;
    // All twelve: slots 1 to 13, slot 7 empty; THD in overlay colour 8, the
    // harmonics in plot colours 2 to 6, the overlay's in overlay colours 1 to 6.
    const std::vector<Slot> all{{"D2", 1, 1},   {"D3", 2, 2},   {"D4", 3, 3},   {"D5", 4, 4},   {"D6+", 5, 5},
                                {"THD", 6, 24}, {"D2o", 8, 18}, {"D3o", 9, 19}, {"D4o", 10, 20}, {"D5o", 11, 21},
                                {"D6o+", 12, 22}, {"THDo", 13, 17}};
    EXPECT_EQ(Slots(DistLegend(AllOn(), *current, overlay.get(), &last)), all);
    EXPECT_EQ(last, 13);

    // D2 of the current curve and the overlay's THD: two empty slots between.
    DistGraphSetup s = AllOff();
    s.showD2 = 1;
    s.showThdOvr = 1;
    EXPECT_EQ(Slots(DistLegend(s, *current, overlay.get(), &last)),
              (std::vector<Slot>{{"D2", 1, 1}, {"THDo", 4, 17}}));
    EXPECT_EQ(last, 4);
    // Without a shown overlay the counter does not move on.
    EXPECT_EQ(Slots(DistLegend(s, *current, nullptr, &last)), (std::vector<Slot>{{"D2", 1, 1}}));
    EXPECT_EQ(last, 2);

    // Counts of 0 leave their entries out: an overlay without D4 … D6+, a
    // current curve without distortion points.
    auto lowOverlay = Curve(20, 20, 20000, 20, 0);
    auto bare = Curve(20, 20, 20000, 0, 0);
    EXPECT_EQ(Slots(DistLegend(AllOn(), *bare, lowOverlay.get(), &last)),
              (std::vector<Slot>{{"D2o", 3, 18}, {"D3o", 4, 19}, {"THDo", 5, 17}}));
    EXPECT_EQ(last, 5);
    EXPECT_TRUE(DistLegend(AllOff(), *current, nullptr, nullptr).empty());
}

TEST(DistFreqRules, ProgramNameGoesVerticalOnlyWhereItFits) {
    // 5 letters of pitch 12: 60 pixels below the plot's top.
    EXPECT_TRUE(DistProgramNameVertical(50, 400, 13, 14, 14, 5));   // legend top 218 below 110
    EXPECT_FALSE(DistProgramNameVertical(50, 200, 13, 14, 14, 5));  // legend top 18
    EXPECT_FALSE(DistProgramNameVertical(50, 124, 1, 14, 14, 5));   // 110: not lower
    EXPECT_TRUE(DistProgramNameVertical(50, 125, 1, 14, 14, 5));
}

TEST(DistFreqRules, ReadOutAtTheCursor) {
    auto c = Curve(20, 20, 20000, 20, 10, 3, 2, 1, 0.05);
    c->d3Count = 8;  // D3 ends before D4 … D6+ here
    c->cursor = 9;
    DistGraphSetup s = AllOn();
    std::vector<std::string> r = DistReadOut(s, *c);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], plat::FormatPrintf("f: %.1fHz  ", double(c->freq[9])));
    // Beyond d3Count: THD and D2 but no D3; the closed form of the percentages.
    EXPECT_EQ(r[1], "THD:3.00000  D2:2.00000   %");
    EXPECT_EQ(r[2], "D4:0.05000  D5:0.02500  D6+:0.01250 %");
    c->cursor = 10;  // beyond d4Count … d6Count
    r = DistReadOut(s, *c);
    EXPECT_EQ(r[2], "");
    s.showThd = s.showD2 = 0;
    EXPECT_EQ(DistReadOut(s, *c)[1], "");
    c->cursor = 3;
    s.showD3 = 1;
    EXPECT_EQ(DistReadOut(s, *c)[1], "D3:1.00000 %");

    // No distortion points, or no points at all: no read-out.
    EXPECT_TRUE(DistReadOut(AllOn(), *Curve(20, 20, 20000, 0, 0)).empty());
    EXPECT_TRUE(DistReadOut(AllOn(), KorvoData()).empty());
}

TEST(DistFreqRules, KeyStepGrowsWhileHeld) {
    DistKeyStep k;
    EXPECT_EQ(k.Next(), 1);
    EXPECT_EQ(k.Next(), 2);
    EXPECT_EQ(k.Next(), 3);
    EXPECT_EQ(k.Next(), 4);
    k.Release();
    EXPECT_EQ(k.Next(), 1);
    EXPECT_EQ(k.Next(), 2);
}

TEST(DistFreqRules, CurvesOfTheSwitchesWithTheirPens) {
    auto c = Curve(20, 20, 20000, 20, 10);
    c->d3Count = 15;
    DistGraphSetup s = AllOff();
    s.showThd = s.showD3 = s.showD6 = 1;
    s.showD2Ovr = 1;
    const auto cur = DistCurves(s, *c, false);
    ASSERT_EQ(cur.size(), 3u);
    EXPECT_EQ(cur[0].pen, kKorvoPenOverlay1 + 7);
    EXPECT_EQ(cur[0].percent, c->thdPct);
    EXPECT_EQ(cur[0].count, 20);
    EXPECT_EQ(cur[1].pen, kKorvoPenPlot1 + 2);
    EXPECT_EQ(cur[1].count, 15);
    EXPECT_EQ(cur[2].pen, kKorvoPenPlot1 + 5);
    EXPECT_EQ(cur[2].percent, c->d6Pct);
    EXPECT_EQ(cur[2].count, 10);
    const auto ovr = DistCurves(s, *c, true);
    ASSERT_EQ(ovr.size(), 1u);
    EXPECT_EQ(ovr[0].pen, kKorvoPenOverlay1 + 1);
    EXPECT_EQ(ovr[0].percent, c->d2Pct);
    // A count beyond the arrays is held within them.
    c->d6Count = 5000;
    EXPECT_EQ(DistCurves(s, *c, false)[2].count, KorvoData::kMaxPoints);
    EXPECT_TRUE(DistCurves(AllOn(), *Curve(20, 20, 20000, 0, 0), false).empty());
}

TEST(DistFreqRules, CopyFileLine) {
    DistGraphSetup s = AllOn();
    s.showThdOvr = s.showD2Ovr = s.showD3Ovr = s.showD4Ovr = s.showD5Ovr = 0;
    EXPECT_TRUE(DistAnyOverlaySwitch(s));
    s.showD6Ovr = 0;
    EXPECT_FALSE(DistAnyOverlaySwitch(s));
    EXPECT_EQ(DistFooterFileText("woofer.hsw", nullptr), "File: woofer.hsw");
    const std::string ovr = "tweeter.hsw";
    EXPECT_EQ(DistFooterFileText("woofer.hsw", &ovr), "File: woofer.hsw  Ovr: tweeter.hsw");
    EXPECT_EQ(DistFooterDateX(100, 120, 500, 560), 380);  // right-aligned to the plot
    EXPECT_EQ(DistFooterDateX(400, 120, 500, 560), 410);  // after the text
    EXPECT_EQ(DistFooterDateX(430, 120, 500, 560), 440);  // ends at the graph's edge
    EXPECT_EQ(DistFooterDateX(431, 120, 500, 560), -1);   // does not fit: left out
}

}  // namespace
