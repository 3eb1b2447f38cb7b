// The linearity window's rules: dialog values, the four axis modes, the refit
// of the excitation range, the legend, the overlay list and the setup check.
#include "korvo/measure/linearity_model.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double kDb2 = 20.0 * std::log10(2.0);  // 6.0206

// The record is filled by position, each maximum before its minimum, while the parameters here
// come minimum first; hence the swap of xmax and xmin. The response axis is fixed at -80 to 20 dB,
// and callers get log axes and absolute response unless they ask otherwise.
LinearityViewSetup ViewSetup(float xmin, float xmax, int logLog = 1, int rel = 0) {
    return LinearityViewSetup{20.0f, -80.0f, xmax, xmin, rel, logLog};
}

// Points go in through PushPoint so that the count follows them. The path is set only when one is
// given, and the cursor is left to the caller. The unique_ptr lets a test move the curve straight
// into an overlay list.
std::unique_ptr<LinearityKorvoData> Curve(std::vector<std::pair<float, float>> points, const std::string& path = "",
                                          const std::string& name = "") {
    auto c = std::make_unique<LinearityKorvoData>();
    for (auto [e, r] : points) c->PushPoint(e, r);
    if (!path.empty()) c->path = CPath(path);
    c->name = name;
    return c;
}

TEST(LinearityModel, DefaultSetupDrawsTenMicrovoltsToTenVoltsOnDecadesOnly) {
    LinearityViewSetupDefaults();
    LinearityGraphModel m(LinearityViewSetupGet());
    double x0, y0, x1, y1;
    // The limits are stored in dBV, but the log world is in decades: -80 dBV is 10^(-80/20) =
    // 0.0001 V, so -4, and 20 dBV is 10 V, so 1.
    m.World(x0, y0, x1, y1);
    EXPECT_NEAR(x0, -4, 1e-6);
    EXPECT_NEAR(y0, -4, 1e-6);
    EXPECT_NEAR(x1, 1, 1e-6);
    EXPECT_NEAR(y1, 1, 1e-6);
    EXPECT_TRUE(m.LogMode());
    EXPECT_FALSE(m.Relative());
    // 100000:1 is beyond three decades; three decades on a wide plot get fine labels.
    EXPECT_FALSE(m.FineXLabels(1000));
    // -40 to 20 dBV is 0.01 V to 10 V, exactly three decades, so the widest span that still gets
    // fine labels is tested together with the narrowest plot, 300.
    LinearityViewSetup three = ViewSetup(-40, 20);
    LinearityGraphModel t(&three);
    EXPECT_TRUE(t.FineXLabels(300));
    EXPECT_FALSE(t.FineXLabels(299));
}

TEST(LinearityModel, FourModesMapTitleAndReadTheSamePoints) {
    struct Case {
        int logLog, rel;
        double y;  // world y of (1 V, 2 V)
        const char *yTitle, *xTitle, *readOut;
    };
    // The read-out is of the cursor point (0.5 V, 1 V).
    const Case cases[] = {
        {1, 0, std::log10(2.0), "Response (V rms)", "Excitation (V rms)", "Crsr:0.500000 V, 1.000000 V"},
        {1, 1, std::log10(2.0), "Response (V/V)", "Excitation (V rms)", "Crsr:0.500000 V, 2.000000 V/V"},
        {0, 0, kDb2, "Response (dBV rms)", "Excitation (dBV rms)", "Crsr:-6.02 dBV, 0.00 dBV"},
        {0, 1, kDb2, "Response (dBV/V)", "Excitation (dBV rms)", "Crsr:-6.02 dBV, 6.02 dBV/V"},
    };
    // At 1 V excitation the response and the ratio are both 2, so one expected y serves the
    // absolute and the relative mode. The second point tells them apart: its response is 1 V but
    // its ratio is 1 / 0.5 = 2.
    auto c = Curve({{1.0f, 2.0f}, {0.5f, 1.0f}});
    c->cursor = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.yTitle);
        LinearityViewSetup s = ViewSetup(-80, 20, k.logLog, k.rel);
        LinearityGraphModel m(&s);
        // Both start at values the point does not have, so a Point that returns true without
        // writing its outputs fails below.
        double x = 1, y = 0;
        ASSERT_TRUE(m.Point(1.0f, 2.0f, x, y));
        EXPECT_NEAR(x, 0, 1e-9);
        EXPECT_NEAR(y, k.y, 1e-6);
        EXPECT_EQ(m.YTitle(), k.yTitle);
        EXPECT_EQ(m.XTitle(), k.xTitle);
        EXPECT_EQ(m.ReadOut(*c), k.readOut);
        // Both modes show the same picture: the dB world is 20 times the log one.
        double wx0, wy0, wx1, wy1;
        m.World(wx0, wy0, wx1, wy1);
        const double scale = k.logLog ? 20.0 : 1.0;
        EXPECT_NEAR(wx0 * scale, -80, 1e-4);
        EXPECT_NEAR(wy1 * scale, 20, 1e-4);
        // The cursor by mouse: world x back to volts.
        EXPECT_NEAR(m.ExcitationAt(k.logLog ? std::log10(0.5) : 20 * std::log10(0.5)), 0.5f, 1e-6f);
        // Voltages not above 0 have no place.
        EXPECT_FALSE(m.Point(0.0f, 1.0f, x, y));
        EXPECT_FALSE(m.Point(1.0f, -1.0f, x, y));
        // NaN compares false with everything, so the check has to accept what is above 0; one that
        // rejects what is at or below 0 would let NaN through.
        EXPECT_FALSE(m.Point(NAN, 1.0f, x, y));
    }
}

TEST(LinearityModel, ReadOutOfAnEmptyOrSilentCurve) {
    // dB and relative, the mode in which a response of 0 V would end in log10(0).
    LinearityViewSetup s = ViewSetup(-80, 20, 0, 1);
    LinearityGraphModel m(&s);
    EXPECT_EQ(m.ReadOut(LinearityKorvoData{}), "");
    // A silent response has no ratio and no dB value: the voltages as they are.
    EXPECT_EQ(m.ReadOut(*Curve({{0.5f, 0.0f}})), "Crsr:0.500000 V, 0.000000 V");
}

TEST(LinearityModel, FitExcitationRangeOnlyWidensToPositiveEnds) {
    struct Case {
        float xmin, xmax, first;
        bool changed;
        float newMin, newMax;
    };
    // The last excitation is 2 V in each case, or 6.02 dBV. A first step of 0.01 V is -40 dBV, so
    // -20..0 grows at both ends, while -80..20 already holds the curve and stays. With a first
    // step of 3 V the ends run from high to low and the range is left alone, as it is when an end
    // has no logarithm.
    const Case cases[] = {
        {-20, 0, 0.01f, true, -40, float(kDb2)},
        {-80, 20, 0.01f, false, -80, 20},
        {-20, 0, 0.0f, false, -20, 0},     // a silent first step
        {-20, 0, -0.01f, false, -20, 0},   // hostile but readable
        {-20, 0, 3.0f, false, -20, 0},     // descending ends
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        LinearityViewSetup s = ViewSetup(k.xmin, k.xmax);
        // Kept to show that the refit touches the excitation limits only; the response limits must
        // come out bit for bit as they went in.
        const LinearityViewSetup before = s;
        // The model works on the caller's record through this pointer: the refit writes into s,
        // and World then reads the new limits from it. The record must therefore outlive the
        // model.
        LinearityGraphModel m(&s);
        auto c = Curve({{k.first, 0.1f}, {0.5f, 0.5f}, {2.0f, 1.0f}});
        EXPECT_EQ(m.FitExcitationRange(*c), k.changed);
        EXPECT_NEAR(s.LinearityDBxmin, k.newMin, 1e-3);
        EXPECT_NEAR(s.LinearityDBxmax, k.newMax, 1e-3);
        EXPECT_EQ(s.LinearityDBymin, before.LinearityDBymin);
        EXPECT_EQ(s.LinearityDBymax, before.LinearityDBymax);
        // The model draws what it stored.
        double x0, y0, x1, y1;
        m.World(x0, y0, x1, y1);
        EXPECT_NEAR(x0, std::log10(std::pow(10.0, k.newMin / 20.0)), 1e-4);
    }
    LinearityViewSetup s = ViewSetup(-20, 0);
    LinearityGraphModel m(&s);
    EXPECT_FALSE(m.FitExcitationRange(LinearityKorvoData{}));
}

TEST(LinearityModel, LegendRowsAndColourWords) {
    LinearityViewSetup s = ViewSetup(-80, 20);
    LinearityGraphModel m(&s);
    // The current curve is named in the legend after its file without folder and extension, the
    // overlays by their name field.
    auto cur = Curve({{1, 1}}, "/data/amp.vsl");
    std::vector<std::unique_ptr<LinearityKorvoData>> overlays;
    EXPECT_TRUE(m.Legend(*cur, overlays, 10).empty());  // no legend without overlays
    overlays.push_back(Curve({}, "", "a"));
    overlays.push_back(Curve({}, "", "b"));
    overlays.push_back(Curve({}, "", "c"));
    overlays[0]->colorIndex = 3;
    // A hidden overlay takes no legend row, so "c" moves up to the third one.
    overlays[1]->shown = 0;
    overlays[2]->colorIndex = 16;  // taken mod 15
    const auto rows = m.Legend(*cur, overlays, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "amp");
    EXPECT_EQ(rows[0].colorWord, 0);
    EXPECT_EQ(rows[1].text, "a");
    EXPECT_EQ(rows[1].colorWord, 17 + 3);
    EXPECT_EQ(rows[2].text, "c");
    EXPECT_EQ(rows[2].colorWord, 17 + 1);
    // The row limit counts the current curve too: with 2 rows, only the first shown overlay still
    // fits.
    const auto two = m.Legend(*cur, overlays, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].text, "a");
}

TEST(LinearityModel, AddAndReplaceOverlays) {
    std::vector<std::unique_ptr<LinearityKorvoData>> list;
    auto cur = Curve({{0.1f, 0.05f}, {1.0f, 0.5f}}, "/m/speaker one.vsl");
    // Hidden and with a colour of its own, so the checks below prove that an overlay starts shown
    // and gets its colour from its place in the list, not from the curve it copies.
    cur->shown = 0;
    cur->colorIndex = 9;
    cur->frequency = 1000;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(LinearityAddOverlay(list, *cur), 1);
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[14]->colorIndex, 14);
    EXPECT_EQ(list[15]->colorIndex, 0);  // the 16th starts the colours again
    const LinearityKorvoData& o = *list[1];
    EXPECT_EQ(o.name, "speaker one");
    EXPECT_EQ(o.path.GetFullPath(), "");
    EXPECT_EQ(o.shown, 1);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.responseV[1], 0.5f);
    EXPECT_EQ(o.frequency, 1000);

    // Replacing takes the points and the name from the new curve and shows the overlay again, even
    // if it was hidden or renamed, but the row keeps its colour.
    auto other = Curve({{0.2f, 0.2f}}, "/m/other.vsl");
    list[4]->shown = 0;
    list[4]->name = "edited";
    EXPECT_EQ(LinearityReplaceOverlay(list, 4, *other), 1);
    EXPECT_EQ(list[4]->name, "other");
    EXPECT_EQ(list[4]->colorIndex, 4);
    EXPECT_EQ(list[4]->shown, 1);
    EXPECT_EQ(list[4]->count, 1);
    // The list holds 16 overlays, so 15 is the last valid index and 16 is one past the end. A bad
    // index returns 0 and leaves the size as it is.
    for (int bad : {-1, 16, 99}) EXPECT_EQ(LinearityReplaceOverlay(list, bad, *other), 0) << bad;
    EXPECT_EQ(list.size(), 16u);
}

TEST(LinearityModel, DialogValuesRoundTripAndTieTheChannels) {
    LinearitySetupDefaults();
    // A copy, so the values stored below do not reach the program-wide setup.
    LinearitySetup s = *LinearitySetupGet();
    LinearityDlgValues v = LinearityValuesFrom(s);
    EXPECT_EQ(v.rateIndex, 3);  // 48000
    // The dialog shows times in milliseconds and the setup keeps seconds: 0.3 s reads 300 here,
    // and 1250 ms is stored as 1.25 s below.
    EXPECT_FLOAT_EQ(v.intgMs, 300);
    EXPECT_FLOAT_EQ(v.transMs, 50);
    EXPECT_EQ(v.respY, 0);
    EXPECT_EQ(v.respX, 1);
    v.rateIndex = 6;
    v.intgMs = 1250;
    v.transMs = 0;
    v.stop = 0.5f;
    LinearityValuesStore(v, s);
    EXPECT_EQ(s.LinearitySampleRate, 192000);
    EXPECT_FLOAT_EQ(s.LinearityIntgTime, 1.25f);
    EXPECT_FLOAT_EQ(s.LinearityTransTime, 0.0f);
    EXPECT_FLOAT_EQ(s.LinearityStop, 0.5f);
    EXPECT_FLOAT_EQ(s.intraPause, 0.2f);  // no control: kept
    EXPECT_EQ(LinearityValuesFrom(s).rateIndex, 6);

    // Left for X sets Y to Right, and back.
    v.respX = 0;
    // The flag names the channel the user has just picked, which stays while the other gives way:
    // false keeps X, true keeps Y. Without it, two equal channels would not tell which one to
    // move.
    LinearityTieChannels(v, false);
    EXPECT_EQ(v.respY, 1);
    v.respY = 0;
    LinearityTieChannels(v, true);
    EXPECT_EQ(v.respX, 1);
}

TEST(LinearityModel, SetupCheckRefusesLimitsWithoutSpan) {
    struct Case {
        float ymax, ymin, xmax, xmin;
        bool ok;
    };
    // Equal limits are refused like reversed ones, and a reversed pair on either axis is enough.
    // The last row passes with a span of just 1 dB on both axes.
    const Case cases[] = {{20, -80, 20, -80, true}, {0, 0, 20, -80, false}, {20, -80, -90, -80, false},
                          {-100, -80, 20, -80, false}, {-199, -200, 200, 199, true}};
    for (const Case& k : cases) {
        const LinearityViewSetup v{k.ymax, k.ymin, k.xmax, k.xmin, 0, 1};
        EXPECT_EQ(LinearitySetupCheck(v), k.ok ? "" : "Min. value must be lower than max. value!")
            << k.ymax << " " << k.ymin << " " << k.xmax << " " << k.xmin;
    }
}

TEST(LinearityModel, TheOverlayManagerSeesShownAsVisibleAndDeletesOnlySelectedRows) {
    std::vector<std::unique_ptr<LinearityKorvoData>> list;
    for (const char* n : {"a", "b", "c", "d"}) list.push_back(Curve({}, "", n));
    // The view works on the list itself, so what the manager model does is checked in the curves
    // directly.
    LinearityOverlayList view(list);
    OverlayManagerModel model(view);
    EXPECT_TRUE(model.ToggleVisible(2));
    EXPECT_EQ(list[2]->shown, 0);
    model.CheckAll();
    EXPECT_EQ(list[2]->shown, 1);
    // Both numbers mean rows as they were before the deletion. If row 1 went first and the rest
    // were not allowed for, "d" would have moved from row 3 to row 2 and been missed.
    model.DeleteSelection({1, 3});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(list[1]->name, "c");
}

}  // namespace
