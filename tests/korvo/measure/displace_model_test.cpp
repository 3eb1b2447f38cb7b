// The displacement window's rules: dialog values, the crest and the stop
// limit, the empty record's header, the axes, the refit of the voltage axis,
// the legend, the curves, the read-outs, the right axis and the setup check.
#include "korvo/measure/displace_model.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvo/measure/korvo_graph_rules.h"
#include "korvo/measure/voltage_plan.h"

namespace {

// The model keeps the address of its settings and reads them again later, so each test holds the
// returned record in a local that outlives the model.
DisplaceViewSetup View(int logX = 0, int logY = 0, int showD2D3 = 0) {
    // top 20 %, 10 mm, 0.1 V to 10 V, 3 decades
    return DisplaceViewSetup{20.0f, 10.0f, 0.1f, 10.0f, 3, logX, logY, showD2D3};
}

// A record of n steps from `from` volts, doubling, with THD 0.5 % + i,
// D2 = THD / 2, D3 = THD / 4, MD2 = 3 %, MD3 = 0.25 %, displacement 0.1 i mm.
DisplaceKorvoData Record(int n, float from = 0.1f, bool displacement = true, bool imd = true) {
    DisplaceKorvoData d;
    d.displacementMeasured = displacement ? 1 : 0;
    d.imdMeasured = imd ? 1 : 0;
    float v = from;
    for (int i = 0; i < n; ++i, v *= 2) {
        // The voltage opens a new step and must come first, because the SetLast calls write into
        // the last step. D2 and D3 are pushed with counts of their own, which lets a test shorten
        // one of them.
        d.PushVoltage(v);
        const float thd = 0.5f + float(i);
        d.SetLastThd(thd);
        d.PushD2(thd / 2);
        d.PushD3(thd / 4);
        d.SetLastMd2(3.0f);
        d.SetLastMd3(0.25f);
        // Step 0 gets a displacement of 0 mm, a value that has no place on a log axis.
        d.SetLastDisplacement(0.1f * float(i));
    }
    return d;
}

// Comparing the formatted text checks the limit to the three decimals that the window's caption
// shows.
std::string Fmt(const char* f, double v) {
    char s[64];
    std::snprintf(s, sizeof s, f, v);
    return s;
}

TEST(DisplaceModel, DialogValuesConvertTimesAndRateAndKeepTheOtherSettings) {
    DisplaceSetupDefaults();
    // A copy of the shared record, so that the changes below do not reach other tests.
    DisplaceSetup s = *DisplaceSetupGet();
    DisplaceDlgValues v = DisplaceValuesFrom(s);
    // The record holds seconds and the dialog milliseconds: 0.3 s shows as 300. Store divides
    // again, so 120 ms becomes 0.12 s.
    EXPECT_FLOAT_EQ(v.intgMs, 300.0f);
    EXPECT_FLOAT_EQ(v.transMs, 50.0f);
    EXPECT_EQ(v.rateIndex, 3);  // 48000
    EXPECT_EQ(v.sensor, 1);
    EXPECT_EQ(v.imd, 1);
    EXPECT_FLOAT_EQ(v.sensitivity, 30.0f);
    EXPECT_FLOAT_EQ(v.thdBreak, 15.0f);
    EXPECT_FLOAT_EQ(v.f1, 50.0f);

    v.intgMs = 120.0f;
    v.transMs = 0.0f;
    v.rateIndex = 5;
    v.respCh = 1;
    v.imd = 0;
    v.stop = 2.5f;
    // Set after the dialog values were taken, so these two can only survive if Store leaves them
    // alone.
    s.DisplacementIODelay = 0.01f;
    s.DisplacementIntraDelay = 0.5f;
    DisplaceValuesStore(v, s);
    EXPECT_FLOAT_EQ(s.DisplacementIntgTime, 0.12f);
    EXPECT_FLOAT_EQ(s.DisplacementTransitTime, 0.0f);
    EXPECT_EQ(s.DisplacementSamplerate, 96000);
    EXPECT_EQ(s.DisplacementResponseChannel, 1);
    EXPECT_EQ(s.DisplacementMeasureIMD, 0);
    EXPECT_FLOAT_EQ(s.DisplacementVoltageStop, 2.5f);
    // No control: kept.
    EXPECT_FLOAT_EQ(s.DisplacementIODelay, 0.01f);
    EXPECT_FLOAT_EQ(s.DisplacementIntraDelay, 0.5f);
    // And back again.
    const DisplaceDlgValues back = DisplaceValuesFrom(s);
    EXPECT_FLOAT_EQ(back.intgMs, 120.0f);
    EXPECT_EQ(back.rateIndex, 5);
}

TEST(DisplaceModel, CrestFollowsTheImdSwitchAndSetsTheStopLimit) {
    // Two tones together peak higher than one sine of the same rms voltage. The full scale is a
    // limit on the peak, so the larger crest lowers the allowed stop voltage: 1000 / 1.718 / 1120
    // = 0.520 V against 1000 / 1.4142 / 1120 = 0.631 V.
    EXPECT_FLOAT_EQ(DisplaceCrest(true), 1.718f);
    EXPECT_FLOAT_EQ(DisplaceCrest(false), 1.4142135f);
    // Default devices: 1000 mV full scale, gain 1: 1000 / c / 1120.
    KorvoDeviceSetupDefaults();
    const KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    EXPECT_EQ(Fmt("%.3f", KorvoStopVoltageLimit(dev, DisplaceCrest(true))), "0.520");
    EXPECT_EQ(Fmt("%.3f", KorvoStopVoltageLimit(dev, DisplaceCrest(false))), "0.631");
}

TEST(DisplaceModel, EmptyRecordTakesTheFieldsAndARecordWithStepsIsLeftAlone) {
    DisplaceDlgValues v{};
    v.f1 = 40.0f;
    v.sensor = 0;
    v.imd = 1;
    DisplaceKorvoData empty;
    // The cursor and both flags start opposite to what is expected, so each has to be written by
    // the call.
    empty.cursor = 7;
    empty.displacementMeasured = 1;
    empty.imdMeasured = 0;
    DisplacePrepareEmpty(v, empty);
    EXPECT_FLOAT_EQ(empty.freq1, 40.0f);
    EXPECT_EQ(empty.displacementMeasured, 0);
    EXPECT_EQ(empty.imdMeasured, 1);
    EXPECT_EQ(empty.cursor, 0);

    // Once steps exist, the header describes how they were measured. Taking over new field values
    // would label old data with a wrong frequency or wrong flags.
    DisplaceKorvoData full = Record(3);
    full.freq1 = 50.0f;
    full.cursor = 2;
    DisplacePrepareEmpty(v, full);
    EXPECT_FLOAT_EQ(full.freq1, 50.0f);
    EXPECT_EQ(full.displacementMeasured, 1);
    EXPECT_EQ(full.cursor, 2);
}

TEST(DisplaceModel, RescaleTakesTheSettingsWithLogAxesOfNiceTopsAndDecades) {
    // With a log y axis each top goes up to the next power of ten and the bottom lies the set
    // number of decades below it. 3 mm becomes 10, and 2 decades down is 0.1 mm; 10 mm is a power
    // of ten already and stays. Linear axes start at 0 and keep the top as set.
    struct Case {
        DisplaceViewSetup v;
        double xmin, xmax, y1min, y1max, y2min, y2max;
    } const cases[] = {
        {View(), 0.1, 10, 0, 20, 0, 10},
        // top 20 %, 10 mm, 3 decades: 100 to 0.1 % and 10 to 0.01 mm
        {View(0, 1), 0.1, 10, 0.1, 100, 0.01, 10},
        {{0.5f, 3.0f, 0.1f, 10.0f, 2, 0, 1, 0}, 0.1, 10, 0.01, 1, 0.1, 10},
        {{20.0f, 10.0f, 0.1f, 10.0f, 7, 0, 1, 0}, 0.1, 10, 1e-5, 100, 1e-6, 10},
        // a log x axis from 0 V starts at 1 mV; a linear one keeps 0
        {{20.0f, 10.0f, 0.0f, 10.0f, 3, 1, 0, 0}, 0.001, 10, 0, 20, 0, 10},
        {{20.0f, 10.0f, 0.0f, 10.0f, 3, 0, 0, 0}, 0, 10, 0, 20, 0, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        DisplaceViewSetup v = k.v;
        // The constructor already computes the axes, so no Rescale is needed before reading them.
        DisplaceGraphModel m(&v);
        EXPECT_NEAR(m.xmin, k.xmin, 1e-7);
        EXPECT_NEAR(m.xmax, k.xmax, 1e-6);
        // The bottoms are compared as fractions of the top, since on log axes they span several
        // powers of ten.
        EXPECT_NEAR(m.y1min / k.y1max, k.y1min / k.y1max, 1e-7);
        EXPECT_NEAR(m.y1max, k.y1max, 1e-6);
        EXPECT_NEAR(m.y2min / k.y2max, k.y2min / k.y2max, 1e-7);
        EXPECT_NEAR(m.y2max, k.y2max, 1e-6);
        EXPECT_EQ(m.logX, v.DisplacementLogXaxis != 0);
        EXPECT_EQ(m.logY, v.DisplacementLogYaxis != 0);
        EXPECT_EQ(m.decades, v.DisplacementNumDecadesYaxis);
    }
    // A changed settings record shows at the next Rescale.
    DisplaceViewSetup v = View();
    DisplaceGraphModel m(&v);
    v.DisplacementVoltHigh = 40.0f;
    // The axes are kept as computed; a changed setting has no effect until Rescale reads the
    // record again.
    EXPECT_DOUBLE_EQ(m.xmax, 10.0);
    m.Rescale();
    EXPECT_DOUBLE_EQ(m.xmax, 40.0);
}

TEST(DisplaceModel, FitToDataWidensToTheFileAndStoresBothLimitsOnlyWhenOutside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fit needs both voltages positive, finite and in rising order, and at least one of them
    // outside the present axis. It then takes both: 0.05 to 5 V on an axis of 0.1 to 10 V also
    // pulls the high end in to 5.
    struct Case {
        float first, last;
        bool fits;
    } const cases[] = {
        {0.05f, 20.0f, true},  // both outside
        {0.05f, 5.0f, true},   // the first alone: both ends taken
        {0.2f, 20.0f, true},   // the last alone
        {0.2f, 5.0f, false},   // inside
        {0.1f, 10.0f, false},  // on the limits
        {0.0f, 20.0f, false},  {-1.0f, 20.0f, false}, {0.05f, 0.0f, false},
        {nan, 20.0f, false},   {0.05f, nan, false},   {20.0f, 0.05f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        DisplaceViewSetup v = View();
        DisplaceGraphModel m(&v);
        DisplaceKorvoData d;
        d.PushVoltage(k.first);
        // Inside the axis in every case, so the outcome rests on the first and last voltage.
        d.PushVoltage(1.0f);
        d.PushVoltage(k.last);
        EXPECT_EQ(m.FitToData(d), k.fits);
        EXPECT_FLOAT_EQ(v.DisplacementVoltLow, k.fits ? k.first : 0.1f);
        EXPECT_FLOAT_EQ(v.DisplacementVoltHigh, k.fits ? k.last : 10.0f);
        // Settings and axes must agree after a refusal as well as after a fit.
        EXPECT_DOUBLE_EQ(m.xmin, v.DisplacementVoltLow);
        EXPECT_DOUBLE_EQ(m.xmax, v.DisplacementVoltHigh);
        EXPECT_TRUE(std::isfinite(v.DisplacementVoltLow) && std::isfinite(v.DisplacementVoltHigh));
        // What was stored is what the next paint reads.
        m.Rescale();
        EXPECT_DOUBLE_EQ(m.xmin, v.DisplacementVoltLow);
    }
    // The settings are read again before the test: a Low raised meanwhile counts.
    DisplaceViewSetup v = View();
    DisplaceGraphModel m(&v);
    // 0.2 V lies inside the 0.1 to 10 V the model computed at first, but outside the 0.5 to 10 V
    // now in the record. Only a fit that reads the settings first returns true.
    v.DisplacementVoltLow = 0.5f;
    DisplaceKorvoData d;
    d.PushVoltage(0.2f);
    d.PushVoltage(5.0f);
    EXPECT_TRUE(m.FitToData(d));
    EXPECT_FLOAT_EQ(v.DisplacementVoltLow, 0.2f);
    DisplaceKorvoData none;
    // Without steps there is no first or last voltage to use.
    EXPECT_FALSE(m.FitToData(none));
}

TEST(DisplaceModel, ReadOutLineOneTakesTheFormatOfItsRangeWithBoundariesBelow) {
    // A value on a boundary takes the format of the range below it, with more decimals: 1.0 prints
    // as 1.000, while 2.5 prints as 2.50. The limits have to be compared as floats, because 0.1f
    // is slightly more than the double 0.1 and would otherwise print as 0.100. A voltage of zero
    // has a format of its own, a THD of zero does not.
    struct Case {
        float volts, thd;
        const char* line;
    } const cases[] = {
        {2.5f, 12.0f, "Crsr:2.50V, THD:12.00%"},
        {1.0f, 1.0f, "Crsr:1.000V, THD:1.000%"},
        {0.5f, 0.5f, "Crsr:0.500V, THD:0.500%"},
        {0.1f, 0.1f, "Crsr:0.1000V, THD:0.1000%"},
        {0.05f, 0.05f, "Crsr:0.0500V, THD:0.0500%"},
        {0.01f, 0.01f, "Crsr:0.01000V, THD:0.01000%"},
        {0.005f, 0.005f, "Crsr:0.00500V, THD:0.00500%"},
        {0.001f, 0.001f, "Crsr:0.001000V, THD:0.001000%"},
        {0.0005f, 0.0f, "Crsr:0.000500V, THD:0.000000%"},
        {0.0f, 2.0f, "Crsr:0.0V, THD:2.00%"},
    };
    DisplaceViewSetup v = View();
    const DisplaceGraphModel m(&v);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        DisplaceKorvoData d;
        d.displacementMeasured = 0;
        d.imdMeasured = 0;
        d.PushVoltage(k.volts);
        d.SetLastThd(k.thd);
        const auto lines = m.ReadOut(d);
        // The second line is present even when it has no text, so a caller can index both.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], k.line);
        EXPECT_EQ(lines[1], "");
        // With displacement: ", Dx:" follows.
        d.displacementMeasured = 1;
        d.SetLastDisplacement(1.234f);
        EXPECT_EQ(m.ReadOut(d)[0], std::string(k.line) + ", Dx:1.23mm ");
    }
    // No steps: nothing to read.
    DisplaceKorvoData empty;
    EXPECT_EQ(m.ReadOut(empty), (std::vector<std::string>{"", ""}));
}

TEST(DisplaceModel, ReadOutLineTwoHoldsTheHarmonicsWithTheSwitchAndTheProductsWithImd) {
    // Cursor on step 1: THD 1.5, D2 0.75, D3 0.375, MD2 3, MD3 0.25.
    struct Case {
        // The harmonics follow the view's switch, the products follow the record's IMD flag, and
        // neither depends on the other.
        int showD2D3;
        bool imd;
        int d3Count;  // D3 of fewer steps than the cursor's
        const char* line;
    } const cases[] = {
        {0, false, 3, ""},
        {0, true, 3, "MD2:3.00%, MD3:0.25000%"},
        {1, false, 3, "D2:0.75000%, D3:0.37500%, "},
        {1, true, 3, "D2:0.75000%, D3:0.37500%, MD2:3.00%, MD3:0.25000%"},
        {1, true, 1, "D2:0.75000%MD2:3.00%, MD3:0.25000%"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        DisplaceViewSetup v = View(0, 0, k.showD2D3);
        const DisplaceGraphModel m(&v);
        DisplaceKorvoData d = Record(3, 0.1f, true, k.imd);
        // With a count of 1 the cursor's step 1 has no D3. The commas on both sides belong to the
        // D3 part and go with it, so D2 and MD2 then stand directly together.
        d.d3Count = k.d3Count;
        d.cursor = 1;
        EXPECT_EQ(m.ReadOut(d)[1], k.line);
    }
    // Above 1 %: two decimals for D2 and D3 too.
    DisplaceViewSetup v = View(0, 0, 1);
    const DisplaceGraphModel m(&v);
    // Step 3 lies at 0.1 * 8 = 0.8 V. The format is chosen for each value separately: D2 at 1.75
    // gets two decimals, while D3 at 0.875 on the same line keeps five.
    DisplaceKorvoData d = Record(4, 0.1f, false, false);
    d.cursor = 3;  // THD 3.5, D2 1.75, D3 0.875
    EXPECT_EQ(m.ReadOut(d)[1], "D2:1.75%, D3:0.87500%, ");
    EXPECT_EQ(m.ReadOut(d)[0], "Crsr:0.800V, THD:3.50%");
}

TEST(DisplaceModel, LegendRowsFollowTheFlagsWithTheirPlotPens) {
    using Rows = std::vector<std::pair<std::string, int>>;
    // A row needs its flag, and D2 and D3 also need points. The pen belongs to the quantity and
    // not to its position: without D2 points D3 moves up a row but keeps pen 3.
    struct Case {
        int showD2D3;
        bool imd, displacement;
        int d2Count;
        Rows rows;
    } const cases[] = {
        {0, false, false, 3, {{"THD", 1}}},
        {1, false, false, 3, {{"THD", 1}, {"D2", 2}, {"D3", 3}}},
        {1, false, false, 0, {{"THD", 1}, {"D3", 3}}},
        {0, true, false, 3, {{"THD", 1}, {"MD2", 4}, {"MD3", 5}}},
        {0, false, true, 3, {{"THD", 1}, {"Dx", 6}}},
        {1, true, true, 3, {{"THD", 1}, {"D2", 2}, {"D3", 3}, {"MD2", 4}, {"MD3", 5}, {"Dx", 6}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        DisplaceViewSetup v = View(0, 0, k.showD2D3);
        const DisplaceGraphModel m(&v);
        DisplaceKorvoData d = Record(3, 0.1f, k.displacement, k.imd);
        d.d2Count = k.d2Count;
        Rows rows;
        for (const auto& r : m.Legend(d)) rows.emplace_back(r.text, r.plotPen);
        EXPECT_EQ(rows, k.rows);
    }
    // An empty record prepared without sensor and IMD: THD alone, D2 and D3 without points.
    DisplaceViewSetup v = View(0, 0, 1);
    const DisplaceGraphModel m(&v);
    DisplaceKorvoData empty;
    empty.displacementMeasured = 0;
    empty.imdMeasured = 0;
    // THD has its row even without steps, while Curves returns nothing for such a record.
    ASSERT_EQ(m.Legend(empty).size(), 1u);
    EXPECT_TRUE(m.Curves(empty).empty());
}

TEST(DisplaceModel, CurvesLeaveOutValuesWithoutPlaceOnLogAxes) {
    DisplaceKorvoData d = Record(4, 0.1f, true, true);
    d.d2Pct[1] = 0.0f;           // a D2 of 0 %
    d.displacementMm[0] = 0.0f;  // as Record makes it
    {
        DisplaceViewSetup v = View(1, 1, 1);
        const DisplaceGraphModel m(&v);
        const auto curves = m.Curves(d);
        ASSERT_EQ(curves.size(), 6u);
        const int pens[] = {1, 2, 3, 4, 5, 6};
        // The curves use the same pens as the legend rows. Displacement, the last one, alone is
        // plotted against the right axis, in millimetres.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(curves[std::size_t(i)].plotPen, pens[i]);
            EXPECT_EQ(curves[std::size_t(i)].rightAxis, i == 5);
        }
        EXPECT_EQ(curves[0].points.size(), 4u);
        // On log axes the points hold logarithms, so step 2 lies at log10 of 0.4 V and of 2.5 %
        // THD.
        EXPECT_NEAR(curves[0].points[2].first, std::log10(0.4), 1e-6);
        EXPECT_NEAR(curves[0].points[2].second, std::log10(2.5), 1e-6);
        // D2's step 1 and the first displacement are left out, the rest joined.
        ASSERT_EQ(curves[1].points.size(), 3u);
        // With step 1 gone, the second point is step 2 at 0.4 V.
        EXPECT_NEAR(curves[1].points[1].first, std::log10(0.4), 1e-6);
        ASSERT_EQ(curves[5].points.size(), 3u);
        EXPECT_NEAR(curves[5].points[0].second, std::log10(0.1), 1e-6);
        // The logarithm of zero is minus infinity, which has no pixel position.
        for (const auto& c : curves)
            for (const auto& p : c.points) EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));
    }
    {
        // Linear axes keep the zeros; without the switch, IMD and sensor: THD alone.
        DisplaceViewSetup v = View(0, 0, 1);
        const DisplaceGraphModel m(&v);
        const auto curves = m.Curves(d);
        ASSERT_EQ(curves.size(), 6u);
        EXPECT_EQ(curves[1].points.size(), 4u);
        EXPECT_DOUBLE_EQ(curves[1].points[1].second, 0.0);
        EXPECT_EQ(curves[5].points.size(), 4u);
        d.displacementMeasured = 0;
        d.imdMeasured = 0;
        v.DisplacementShowD2D3 = 0;
        // A new model on the changed settings, with the switch now off; the record's flags were
        // cleared above.
        DisplaceGraphModel plain(&v);
        ASSERT_EQ(plain.Curves(d).size(), 1u);
        EXPECT_EQ(plain.Curves(d)[0].plotPen, 1);
    }
}

TEST(DisplaceModel, RightAxisLabelsTheDisplacementRangeOnlyWithDisplacement) {
    DisplaceKorvoData d = Record(2);
    {
        DisplaceViewSetup v = View(0, 1);  // 10 mm, 3 decades: 0.01 to 10
        const DisplaceGraphModel m(&v);
        // Three decades have four ends, and each gets a label. The positions are logarithms, from
        // log10(0.01) = -2 to log10(10) = 1.
        EXPECT_EQ(m.RightAxisLabels(d), (std::vector<std::string>{"0.01", "0.1", "1.0", "10.0"}));
        const auto axis = m.RightAxis(d);
        ASSERT_EQ(axis.size(), 4u);
        EXPECT_NEAR(axis[0].position, -2.0, 1e-9);
        EXPECT_NEAR(axis[3].position, 1.0, 1e-9);
    }
    {
        // Linear: eleven labels beside the distortion grid, 0 to 10 mm.
        DisplaceViewSetup v = View();
        const DisplaceGraphModel m(&v);
        const auto labels = m.RightAxisLabels(d);
        // Ten divisions of 1 mm, counted with both ends.
        ASSERT_EQ(labels.size(), 11u);
        EXPECT_EQ(labels.front(), "0.0");
        EXPECT_EQ(labels[5], "5.0");
        EXPECT_EQ(labels.back(), "10.0");
        // Clearing this one flag must remove the displacement everywhere at once: the axis and its
        // labels, the legend row and the read-out.
        d.displacementMeasured = 0;
        EXPECT_TRUE(m.RightAxisLabels(d).empty());
        EXPECT_TRUE(m.RightAxis(d).empty());
        for (const auto& r : m.Legend(d)) EXPECT_NE(r.text, "Dx");
        EXPECT_EQ(m.ReadOut(d)[0].find(", Dx:"), std::string::npos);
    }
}

TEST(DisplaceModel, SetupCheckRefusesALowLimitNotBelowTheHigh) {
    // Equal limits are refused, as they leave the axis no width, but any positive difference will
    // do. A low limit of 0 is accepted, since Rescale starts a log axis at 1 mV in that case.
    struct Case {
        float low, high;
        bool accepted;
    } const cases[] = {{0.1f, 10.0f, true}, {0.0f, 1e-6f, true}, {10.0f, 10.0f, false}, {20.0f, 10.0f, false}};
    for (const Case& k : cases) {
        DisplaceViewSetup v = View();
        v.DisplacementVoltLow = k.low;
        v.DisplacementVoltHigh = k.high;
        // An empty text means accepted; otherwise the text is the message to show.
        EXPECT_EQ(DisplaceSetupCheck(v), k.accepted ? "" : "Low value must be lower than high value!") << k.low;
    }
}

}  // namespace
