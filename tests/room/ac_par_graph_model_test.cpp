// The parameter graph's window-free rules: the axis on opening, Fit, the Top
// and Range spins, the band cursor and the curve as drawn.
#include "room/ac_par_graph_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/core/sorv_records.h"

namespace {

// An extended octave set (wideband, 63 … 8000 Hz), every band computed and
// measured, with the given values of one parameter in bands 1 … 8.
CRevEstData OctaveSet(int type, const std::vector<double>& values) {
    CRevEstData s;
    s.SetBands(1, 1);
    double* v = const_cast<double*>(AcParGraphModel::Values(s, type));
    for (int b = 0; b < s.bandCount; ++b) {
        s.computed[b] = s.c80Valid[b] = s.c50Valid[b] = s.d50Valid[b] = 1;
        v[b] = b == 0 ? values.front() : values[std::size_t(b - 1) % values.size()];
    }
    return s;
}

struct AxisCase {
    const char* name;
    int type;
    std::vector<double> values;  // bands 1 … 8 (repeated); the wideband entry takes the first
    double storedRange, storedBottom;
    bool fit;
    double bottom, top;
};

class AcParAxis : public ::testing::Test {
protected:
    void SetUp() override { *SorvAcParGraphParamsGet() = AcParGraphParams{}; }
};

TEST_F(AcParAxis, OpeningAndFitFollowTheStepTables) {
    const AxisCase cases[] = {
        {"C80 below the stored bottom", kAcC80, {-3.4, 0, 2, 5}, 50, 0, false, -4, 46},
        {"T30 fit", kAcT30, {0.8, 1.0, 1.35}, 2, 0, true, 0.35, 1.35},
        {"C50 fit of 9 dB", kAcC50, {-2, 3, 7}, 50, 0, true, -3, 7},
        {"C50 fit of 19 dB", kAcC50, {-12, 0, 7}, 50, 0, true, -13, 7},
        {"Ts fit", kAcTs, {40, 60, 75}, 100, 0, true, 25, 75},
        {"T20 fit keeps a bottom of 0", kAcT20, {0.1, 0.5}, 2, 0, true, 0, 0.5},
        {"D50 opens at 0 … 100", kAcD50, {30, 60}, 0, 0, false, 0, 100},
        {"D50 fit encloses the values", kAcD50, {30, 60}, 0, 0, true, 30, 60},
        {"D50 fit rounds out to whole percents", kAcD50, {46.3, 51, 55.6}, 0, 0, true, 46, 56},
        {"D50 fit of span 0 keeps the axis", kAcD50, {40}, 0, 0, true, 0, 100},
    };
    for (const AxisCase& c : cases) {
        SetUp();
        SorvAcParGraphRangeSet(c.type, c.storedRange, c.storedBottom);
        const CRevEstData s = OctaveSet(c.type, c.values);
        AcParGraphModel m;
        m.SetData(&s, c.type);
        if (c.fit) m.FitAxis();
        EXPECT_NEAR(m.bottom, c.bottom, 1e-9) << c.name;
        EXPECT_NEAR(m.top, c.top, 1e-9) << c.name;
        double range = 0, bottom = 0;
        SorvAcParGraphRangeGet(c.type, &range, &bottom);
        if (c.type == kAcD50) {
            EXPECT_EQ(range, 100.0) << c.name << ": never stored";
        } else {
            EXPECT_NEAR(range, c.top - c.bottom, 1e-9) << c.name;
            EXPECT_NEAR(bottom, c.bottom, 1e-9) << c.name;
        }
    }
}

// Values that are not available (a band not computed, a C80 whose window did
// not fit) take no part in the axis rules.
TEST_F(AcParAxis, UnavailableValuesAreIgnored) {
    CRevEstData s = OctaveSet(kAcC80, {1, 2, 3});
    s.c80[3] = -30;
    s.c80Valid[3] = 0;
    s.c80[6] = -40;
    s.computed[6] = 0;
    AcParGraphModel m;
    m.SetData(&s, kAcC80);
    EXPECT_EQ(m.bottom, 0.0);
    m.FitAxis();
    EXPECT_EQ(m.bottom, 0.0);  // 1 … 2 dB: range 2 of the dB table
    EXPECT_EQ(m.top, 2.0);
}

TEST_F(AcParAxis, Spins) {
    const CRevEstData ts = OctaveSet(kAcTs, {5});
    AcParGraphModel m;
    SorvAcParGraphRangeSet(kAcTs, 10, 0);
    m.SetData(&ts, kAcTs);
    for (double top : {20, 50, 100}) {
        m.StepRange(-1);
        EXPECT_EQ(m.top, top);
        EXPECT_EQ(m.bottom, 0);
    }
    for (double top : {50, 20, 10}) {
        m.StepRange(1);
        EXPECT_EQ(m.top, top);
    }
    EXPECT_EQ(SorvAcParGraphParamsGet()->rangeMs, 10);

    // Seconds at a bottom of 0: Top down stays put, Top up moves by a tenth.
    const CRevEstData t30 = OctaveSet(kAcT30, {0.5});
    m.SetData(&t30, kAcT30);
    ASSERT_EQ(m.top, 2);
    m.ShiftTop(-1);
    EXPECT_EQ(m.bottom, 0);
    EXPECT_EQ(m.top, 2);
    m.ShiftTop(1);
    EXPECT_NEAR(m.bottom, 0.2, 1e-12);
    EXPECT_NEAR(m.top, 2.2, 1e-12);
    // Range down from a top of 0.3 over a bottom of 0.2 would turn the axis over.
    m.bottom = 0.25;
    m.top = 0.3;
    m.StepRange(1);
    EXPECT_EQ(m.top, 0.3);

    // dB: the range steps and the top becomes whole; the bottom may go below 0.
    const CRevEstData c80 = OctaveSet(kAcC80, {0});
    m.SetData(&c80, kAcC80);
    ASSERT_EQ(m.top, 50);
    m.StepRange(1);
    EXPECT_EQ(m.top, 50);
    EXPECT_EQ(m.bottom, 30);
    m.ShiftTop(-1);
    EXPECT_EQ(m.top, 48);
    EXPECT_EQ(m.bottom, 28);

    // D50 moves under neither spin.
    const CRevEstData d50 = OctaveSet(kAcD50, {50});
    m.SetData(&d50, kAcD50);
    m.ShiftTop(1);
    m.StepRange(-1);
    m.StepRange(1);
    EXPECT_EQ(m.bottom, 0);
    EXPECT_EQ(m.top, 100);
}

TEST_F(AcParAxis, CursorStaysOnTheDrawnBands) {
    const CRevEstData s = OctaveSet(kAcT30, {1.0});
    AcParGraphModel m;
    m.SetData(&s, kAcT30);
    const struct {
        double f;
        int band;
    } picks[] = {{1000, 5}, {700, 5}, {20, 1}, {64, 2}, {20000, 8}};
    for (const auto& p : picks) {
        m.SetCursorFromFrequency(p.f);
        EXPECT_EQ(m.cursor, p.band) << p.f;
    }
    m.cursor = 1;
    m.CursorLeft();
    EXPECT_EQ(m.cursor, 1) << "never the wideband entry";
    m.cursor = 8;
    m.CursorRight();
    EXPECT_EQ(m.cursor, 8);
    m.CursorLeft();
    EXPECT_EQ(m.cursor, 7);
    EXPECT_EQ(m.ReadOut(), "Cursor:  4000.0 Hz, 1.00 s");
    EXPECT_EQ(m.Title(), "Reverberation time - T30(s)");
}

TEST(AcParCurve, StepsAndBreaks) {
    for (int bandType : {1, 3}) {
        CRevEstData s;
        s.SetBands(bandType, 1);
        for (int b = 0; b < s.bandCount; ++b) {
            s.computed[b] = s.c80Valid[b] = 1;
            s.c80[b] = b;
        }
        const double width = std::pow(2.0, 1.0 / bandType);
        const auto stepped = AcParGraphModel::Curve(s, kAcC80, true);
        ASSERT_EQ(stepped.size(), 1u);
        ASSERT_EQ(stepped[0].size(), std::size_t(2 * (s.bandCount - 1))) << "no step for the wideband entry";
        for (int k = 0; k + 1 < s.bandCount; ++k) {
            const AcParPoint a = stepped[0][std::size_t(2 * k)], b = stepped[0][std::size_t(2 * k + 1)];
            EXPECT_NEAR(b.frequency / a.frequency, width, 1e-12);
            EXPECT_NEAR(std::sqrt(a.frequency * b.frequency), s.centre[k + 1], 1e-9);
            EXPECT_EQ(a.value, k + 1);
            EXPECT_EQ(b.value, k + 1);
        }
        const auto plain = AcParGraphModel::Curve(s, kAcC80, false);
        ASSERT_EQ(plain.size(), 1u);
        ASSERT_EQ(plain[0].size(), std::size_t(s.bandCount - 1));
        EXPECT_EQ(plain[0][0].frequency, s.centre[1]);

        // An unmeasured C80 in band 4 breaks the line there.
        s.c80Valid[4] = 0;
        const auto broken = AcParGraphModel::Curve(s, kAcC80, false);
        ASSERT_EQ(broken.size(), 2u);
        EXPECT_EQ(broken[0].size(), 3u);
        EXPECT_EQ(broken[1].front().frequency, s.centre[5]);
        EXPECT_EQ(AcParGraphModel::Curve(s, kAcT30, false).size(), 1u) << "T30 of band 4 is there";
    }
}

}  // namespace

namespace {

// The graph setup's values reach the graph: the pair of the shown type, the
// stepped flag; D50 keeps its fixed axis.
TEST(AcParSetup, ApplyTakesThePairOfTheShownType) {
    AcParSetupValues v;
    v.rangeSec = 3;
    v.minSec = 0.5;
    v.rangeDb = 20;
    v.minDb = -10;
    v.stepped = false;
    AcParGraphModel m;
    m.type = kAcEdt;
    AcParSetupApply(v, m);
    EXPECT_EQ(m.bottom, 0.5);
    EXPECT_EQ(m.top, 3.5);
    EXPECT_FALSE(m.stepped);
    m.type = kAcD50;
    m.bottom = 0;
    m.top = 100;
    AcParSetupApply(v, m);
    EXPECT_EQ(m.top, 100);
    AcParGraphParams s;
    AcParSetupStore(v, s);
    EXPECT_EQ(AcParSetupFromSettings(s).rangeDb, 20);
    EXPECT_EQ(s.stepped, 0);
}

}  // namespace
