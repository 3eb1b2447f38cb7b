// The distortion-against-amplitude window's rules: the axes in volts and
// percent, the read-out's number ladder and mode names, the cursor search
// over the x values shown, the fit of the voltage axis to an opened file, the
// legend, the overlay list, the setup check and the dialog values.
#include "korvo/measure/dist_vstep_model.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvo/measure/voltage_plan.h"

namespace {

DistVStepViewSetup View(float low, float high, int logX = 1, int logY = 1, int measured = 0, float top = 20,
                        int decades = 5) {
    return DistVStepViewSetup{top, low, high, measured, logX, logY, decades};
}

// Points (drive, level, distortion).
std::unique_ptr<DistortionKorvoData> Curve(const std::vector<std::array<float, 3>>& points,
                                           const std::string& path = "", const std::string& name = "") {
    auto c = std::make_unique<DistortionKorvoData>();
    for (const auto& p : points) c->PushPoint(p[0], p[1], p[2]);
    if (!path.empty()) c->path = CPath(path);
    c->name = name;
    return c;
}

TEST(DistVStepModel, AxesInVoltsAndPercentFromTheSettings) {
    // Log y: the nice value above the top, and the decades below it.
    DistVStepViewSetup s = View(0.1f, 1.0f);
    DistVStepGraphModel m(&s);
    EXPECT_DOUBLE_EQ(m.ymax, 100.0);
    EXPECT_NEAR(m.ymin, 0.001, 1e-12);
    EXPECT_NEAR(m.xmin, 0.1, 1e-7);
    EXPECT_NEAR(m.xmax, 1.0, 1e-7);
    EXPECT_TRUE(m.logX && m.logY);
    EXPECT_FALSE(m.xMeasured);
    EXPECT_EQ(m.decades, 5);

    // Linear axes: 0 to the top as it stands, the low limit as it stands.
    s = View(0.0f, 2.0f, 0, 0, 1, 20, 3);
    m.Rescale();
    EXPECT_DOUBLE_EQ(m.ymin, 0.0);
    EXPECT_NEAR(m.ymax, 20.0, 1e-6);
    EXPECT_DOUBLE_EQ(m.xmin, 0.0);
    EXPECT_TRUE(m.xMeasured);

    // A log x axis from a low limit of 0 starts at 1 mV.
    s = View(0.0f, 10.0f, 1, 1, 0, 3, 2);
    m.Rescale();
    EXPECT_DOUBLE_EQ(m.xmin, 0.001);
    EXPECT_DOUBLE_EQ(m.ymax, 10.0);
    EXPECT_NEAR(m.ymin, 0.1, 1e-12);

    // Fine labels: a wide plot over at most three decades.
    s = View(0.001f, 10.0f);
    m.Rescale();
    EXPECT_FALSE(m.FineXLabels(1000));
    s = View(0.01f, 10.0f);
    m.Rescale();
    EXPECT_TRUE(m.FineXLabels(300));
    EXPECT_FALSE(m.FineXLabels(299));
}

TEST(DistVStepModel, ReadOutLadderBelongsTheBoundaryToTheLowerRange) {
    DistVStepViewSetup s = View(0.001f, 10.0f);
    DistVStepGraphModel m(&s);
    EXPECT_EQ(m.ReadOut(DistortionKorvoData{}), "");
    struct Case {
        float x, d;
        const char* text;
    };
    const Case cases[] = {
        {1.5f, 2.26f, "Crsr:1.5V, THD:2.3%"},
        {1.0f, 1.0f, "Crsr:1.00V, THD:1.00%"},
        {0.1f, 0.1f, "Crsr:0.100V, THD:0.100%"},
        {0.01f, 0.01f, "Crsr:0.0100V, THD:0.0100%"},
        {0.001f, 0.001f, "Crsr:0.00100V, THD:0.00100%"},
        {0.0001f, 0.0001f, "Crsr:0.000100V, THD:0.000100%"},
        {0.0f, 0.0f, "Crsr:0.0V, THD:0.000000%"},
    };
    for (const Case& k : cases) {
        auto c = Curve({{k.x, k.x, k.d}});
        EXPECT_EQ(m.ReadOut(*c), k.text) << k.x;
    }
    // The mode names, and none for a mode outside them.
    const char* names[] = {", THD:", ", DIN IMD:", ", SMPTE IMD:", ", CCIF13 IMD:", ", CCIF19 IMD:"};
    auto c = Curve({{0.5f, 0.25f, 3.0f}});
    for (int mode = 0; mode < 5; ++mode) {
        c->mode = mode;
        EXPECT_EQ(m.ReadOut(*c), std::string("Crsr:0.50V") + names[mode] + "3.0%");
    }
    c->mode = 7;
    EXPECT_EQ(m.ReadOut(*c), "Crsr:0.50V3.0%");
    // The measured level on the x axis is the one read out.
    s.VStepDistXmeasured = 1;
    m.Rescale();
    c->mode = 0;
    EXPECT_EQ(m.ReadOut(*c), "Crsr:0.25V, THD:3.0%");
}

TEST(DistVStepModel, CursorSearchOverTheMeasuredLevelsIsTheRecordsRule) {
    // A device with a gain of 0.5: the levels are half the drive.
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 10; ++i) {
        const float v = 0.1f * std::pow(10.0f, i / 9.0f);
        points.push_back({v, 0.5f * v, 1.0f});
    }
    auto c = Curve(points);
    DistVStepViewSetup s = View(0.01f, 10.0f, 1, 1, 1);
    DistVStepGraphModel m(&s);
    EXPECT_EQ(m.XValues(*c), c->responseV);
    c->cursor = 3;
    const int k = m.FindCursor(*c, 0.5f);
    ASSERT_EQ(k, 9);
    EXPECT_EQ(c->cursor, 9);
    EXPECT_GE(c->responseV[k], 0.5f);
    EXPECT_LT(c->responseV[k - 1], 0.5f);
    EXPECT_NEAR(c->excitationV[k], 1.0f, 1e-5f);
    // Above the last level: none, the cursor stays.
    EXPECT_EQ(m.FindCursor(*c, 0.6f), -1);
    EXPECT_EQ(c->cursor, 9);

    // On the drive voltages the model finds what the record finds, for
    // values below, between and above the points.
    s.VStepDistXmeasured = 0;
    m.Rescale();
    EXPECT_EQ(m.XValues(*c), c->excitationV);
    for (float x : {0.01f, 0.1f, 0.11f, 0.125f, 0.2f, 0.5f, 1.0f, 1.1f}) {
        DistortionKorvoData a = *c, b = *c;
        EXPECT_EQ(m.FindCursor(a, x), b.FindCursor(x)) << x;
        EXPECT_EQ(a.cursor, b.cursor) << x;
    }
}

TEST(DistVStepModel, FitToDataWidensToPositiveVoltagesAndStoresThem) {
    struct Case {
        float low, high, first, last;
        int measured;
        bool changed;
        float newLow, newHigh;
    };
    const Case cases[] = {
        {0.1f, 1.0f, 0.01f, 2.0f, 0, true, 0.01f, 2.0f},
        {0.1f, 1.0f, 0.2f, 2.0f, 1, true, 0.2f, 2.0f},     // the voltages also while levels are shown
        {0.01f, 10.0f, 0.1f, 1.0f, 0, false, 0.01f, 10.0f},  // inside: unchanged
        {0.1f, 1.0f, 0.0f, 2.0f, 0, false, 0.1f, 1.0f},     // a zero first voltage
        {0.1f, 1.0f, -0.5f, 2.0f, 0, false, 0.1f, 1.0f},
        {0.1f, 1.0f, 2.0f, 0.05f, 0, true, 0.05f, 2.0f},    // descending: the ends in order
        {0.1f, 1.0f, 5.0f, 5.0f, 0, false, 0.1f, 1.0f},     // no span
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        DistVStepViewSetup s = View(k.low, k.high, 1, 1, k.measured);
        DistVStepGraphModel m(&s);
        auto c = Curve({{k.first, 0.001f, 1.0f}, {0.5f, 0.02f, 1.0f}, {k.last, 0.03f, 1.0f}});
        EXPECT_EQ(m.FitToData(*c), k.changed);
        EXPECT_FLOAT_EQ(s.VStepDistVlow, k.newLow);
        EXPECT_FLOAT_EQ(s.VStepDistVhigh, k.newHigh);
        EXPECT_NEAR(m.xmin, k.newLow, 1e-7);
        EXPECT_NEAR(m.xmax, k.newHigh, 1e-7);
    }
    DistVStepViewSetup s = View(0.1f, 1.0f);
    DistVStepGraphModel m(&s);
    EXPECT_FALSE(m.FitToData(DistortionKorvoData{}));
}

TEST(DistVStepModel, PointsWithoutPlaceOnALogAxis) {
    DistVStepViewSetup s = View(0.01f, 1.0f, 1, 1);
    DistVStepGraphModel m(&s);
    EXPECT_TRUE(m.HasPlace(0.5, 1.0));
    EXPECT_FALSE(m.HasPlace(0.0, 1.0));   // a silent input's level
    EXPECT_FALSE(m.HasPlace(0.5, 0.0));   // no distortion at all
    EXPECT_FALSE(m.HasPlace(NAN, 1.0));
    s = View(0.0f, 1.0f, 0, 0);
    m.Rescale();
    EXPECT_TRUE(m.HasPlace(0.0, 0.0));
    EXPECT_FALSE(m.HasPlace(0.5, INFINITY));
}

TEST(DistVStepModel, LegendAndOverlays) {
    DistVStepViewSetup s = View(0.1f, 1.0f);
    DistVStepGraphModel m(&s);
    auto cur = Curve({{0.1f, 0.05f, 1.0f}, {1.0f, 0.5f, 2.0f}}, "/m/amp one.vsd");
    cur->shown = 0;
    cur->colorIndex = 9;
    cur->mode = 3;
    cur->f1 = 13000;
    cur->f2 = 14000;
    std::vector<std::unique_ptr<DistortionKorvoData>> list;
    EXPECT_TRUE(m.Legend(*cur, list, 10).empty());  // no legend at all without overlays

    for (int i = 0; i < 16; ++i) EXPECT_EQ(DistVStepAddOverlay(list, *cur), 1);
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[14]->colorIndex, 14);
    EXPECT_EQ(list[15]->colorIndex, 0);  // the 16th shares the first one's colour
    const DistortionKorvoData& o = *list[1];
    EXPECT_EQ(o.name, "amp one");
    EXPECT_EQ(o.path.GetFullPath(), "");
    EXPECT_EQ(o.shown, 1);
    EXPECT_EQ(o.count, 2);
    EXPECT_EQ(o.mode, 3);
    EXPECT_EQ(o.f2, 14000);
    EXPECT_EQ(o.distortionPct[1], 2.0f);

    // Legend: the current title, then the shown overlays with 17 + colour mod 15, up to the rows that fit.
    list[1]->shown = 0;
    list[2]->colorIndex = 18;
    auto rows = m.Legend(*cur, list, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "amp one");
    EXPECT_EQ(rows[0].colorWord, 0);
    EXPECT_EQ(rows[1].colorWord, 17);
    EXPECT_EQ(rows[2].colorWord, 17 + 3);
    EXPECT_EQ(rows[3].colorWord, 17 + 3);
    EXPECT_EQ(m.Legend(*cur, list, 100).size(), 16u);
    EXPECT_TRUE(m.Legend(*cur, list, 0).empty());

    // Replace keeps the colour, takes the current name and shows the overlay again.
    auto other = Curve({{0.2f, 0.1f, 5.0f}}, "/m/other.vsd");
    list[4]->shown = 0;
    list[4]->name = "edited";
    DistVStepReplaceOverlay(list, 4, *other);
    EXPECT_EQ(list[4]->name, "other");
    EXPECT_EQ(list[4]->colorIndex, 4);
    EXPECT_EQ(list[4]->shown, 1);
    EXPECT_EQ(list[4]->count, 1);
    for (int bad : {-1, 16, 99}) DistVStepReplaceOverlay(list, bad, *other);
    EXPECT_EQ(list.size(), 16u);

    // The manager's delete of rows 1 and 3 of four leaves rows 0 and 2.
    list.resize(4);
    for (int i = 0; i < 4; ++i) list[std::size_t(i)]->name = std::string(1, char('a' + i));
    DistVStepOverlayList view(list);
    OverlayManagerModel manager(view);
    EXPECT_TRUE(manager.ToggleVisible(2));
    EXPECT_EQ(list[2]->shown, 0);
    manager.CheckAll();
    EXPECT_EQ(list[2]->shown, 1);
    manager.DeleteSelection({1, 3});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(list[1]->name, "c");
}

TEST(DistVStepModel, SetupCheckRefusesALowNotBelowTheHigh) {
    const std::pair<float, float> cases[] = {{0.1f, 1.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {1e-7f, 1000.0f}};
    for (auto [low, high] : cases)
        EXPECT_EQ(DistVStepSetupCheck(View(low, high)), low < high ? "" : "Low value must be lower than high value!")
            << low << " " << high;
}

TEST(DistVStepModel, CrestFactorsAndTheStopLimitOfEachMode) {
    KorvoDeviceSetupDefaults();
    struct Case {
        int mode;
        float crest;
        const char* vmax;
    };
    // Vmax = LineOutFSmV * PowerAmpGain / crest / 1120 with the default devices.
    const Case cases[] = {{0, 1.4142135f, "0.631"}, {1, 1.718f, "0.520"}, {2, 1.718f, "0.520"},
                          {3, 2.0f, "0.446"}, {4, 2.0f, "0.446"}};
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(DistVStepCrest(k.mode), k.crest) << k.mode;
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", double(KorvoStopVoltageLimit(*KorvoDeviceSetupGet(), k.crest)));
        EXPECT_STREQ(text, k.vmax) << k.mode;
    }
}

TEST(DistVStepModel, DialogValuesRoundTrip) {
    DistVStepSetupDefaults();
    DistVStepSetup s = *DistVStepSetupGet();
    DistVStepDlgValues v = DistVStepValuesFrom(s);
    EXPECT_EQ(v.mode, 0);
    EXPECT_EQ(v.rateIndex, 3);  // 48000
    EXPECT_FLOAT_EQ(v.intgMs, 300);
    EXPECT_FLOAT_EQ(v.transMs, 50);
    EXPECT_EQ(v.numSteps, 10);
    v.mode = 4;
    v.respCh = 1;
    v.rateIndex = 2;
    v.intgMs = 1250;
    v.transMs = 0;
    v.fo = 2000;
    DistVStepValuesStore(v, s);
    EXPECT_EQ(s.VStepDistortionMode, 4);
    EXPECT_EQ(s.VStepDistRespCh, 1);
    EXPECT_EQ(s.VStepDistSampleRate, 44100);
    EXPECT_FLOAT_EQ(s.VStepDistIntgTime, 1.25f);
    EXPECT_FLOAT_EQ(s.VStepDistTransTime, 0.0f);
    EXPECT_FLOAT_EQ(s.VStepDistFo, 2000.0f);
    EXPECT_FLOAT_EQ(s.intraPause, 0.2f);  // no control: kept
    EXPECT_FLOAT_EQ(s.ioDelay, 0.0f);
    EXPECT_EQ(DistVStepValuesFrom(s).rateIndex, 2);
}

}  // namespace
