#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "meters/noise_rating.h"
#include "meters/octave_spl_data.h"

namespace {

// A record whose bands 0 … 8 hold the given levels (16 kHz at 140 dB, which
// must change nothing).
COctaveSplData Record(const double (&l)[9]) {
    COctaveSplData r;
    for (int k = 0; k < 9; ++k) r.bandLevels[k] = l[k];
    r.bandLevels[9] = 140;
    r.ComputeRatings();
    return r;
}

template <int N>
void Fill(double (&l)[9], const int (&curve)[N], int first) {
    for (int k = 0; k < 9; ++k) l[k] = -200;
    for (int k = 0; k < N; ++k) l[first + k] = curve[k];
}

TEST(NoiseRating, NrOfSpectraOnTheCurves) {
    for (int n = 0; n <= 130; ++n) {
        double l[9];
        for (int k = 0; k < 9; ++k) l[k] = kNrA[k] + kNrB[k] * n;
        EXPECT_NEAR(RateNR(l), n, 1e-9) << n;
    }
    double silent[9];
    for (double& v : silent) v = -200;
    EXPECT_EQ(RateNR(silent), 0);
}

// The display table is a + b·N rounded half away from zero, computed here in
// exact decimal integers (thousandths), except NR90 at 500 Hz, which is 93.
TEST(NoiseRating, NrDisplayTableIsThePrintedOne) {
    const long a1000[9] = {55400, 35500, 22000, 12000, 4800, 0, -3500, -6100, -8000};
    const long b1000[9] = {681, 790, 870, 930, 974, 1000, 1015, 1025, 1030};
    for (int c = 0; c < 14; ++c)
        for (int k = 0; k < 9; ++k) {
            const long v = a1000[k] + b1000[k] * 10 * c;  // thousandths of a dB
            long rounded = v >= 0 ? (v + 500) / 1000 : -((-v + 500) / 1000);
            if (c == 9 && k == 4) {
                EXPECT_EQ(rounded, 92);
                rounded = 93;
            }
            EXPECT_EQ(kNrDisplayCurves[c][k], rounded) << "NR" << 10 * c << " band " << k;
        }
}

TEST(NoiseRating, SpectraOnTheNcAndPncCurvesRateTheirNumber) {
    for (int c = 0; c < 12; ++c) {
        double l[9];
        Fill(l, kNcCurves[c], 1);
        EXPECT_EQ(RateNC(l + 1), 15 + 5 * c);
        EXPECT_EQ(Record(l).nc, 15 + 5 * c);
    }
    for (int c = 0; c < 11; ++c) {
        double l[9];
        Fill(l, kPncCurves[c], 0);
        EXPECT_EQ(RatePNC(l), 15 + 5 * c);
        EXPECT_EQ(Record(l).pnc, 15 + 5 * c);
    }
    // Every column of both tables rises from curve to curve (no division by 0).
    for (int c = 1; c < 12; ++c)
        for (int k = 0; k < 8; ++k) EXPECT_GT(kNcCurves[c][k], kNcCurves[c - 1][k]);
    for (int c = 1; c < 11; ++c)
        for (int k = 0; k < 9; ++k) EXPECT_GT(kPncCurves[c][k], kPncCurves[c - 1][k]);
}

TEST(NoiseRating, SpectraOnTheRcAndNcbCurvesRateTheirNumberWithVibrationOnly) {
    for (int c = 0; c < 6; ++c) {
        const int rc = 25 + 5 * c;
        double l[9];
        for (int k = 0; k < 9; ++k) l[k] = RcCurveLevel(rc, k);
        std::int32_t flags = -1;
        EXPECT_EQ(RateRC(l, &flags), rc);
        const bool v = l[0] > 65 || l[1] > 70;
        EXPECT_EQ(flags, v ? kRatingVibration : 0) << rc;
        EXPECT_EQ(NoiseRatingReadout(kRatingRC, rc, flags), "RC " + std::to_string(rc) + (v ? "(V)" : ""));
    }
    for (int c = 0; c < 12; ++c) {
        const int ncb = 10 + 5 * c;
        double l[9];
        Fill(l, kNcbCurves[c], 0);
        std::int32_t flags = -1;
        EXPECT_EQ(RateNCB(l, &flags), ncb);
        const bool v = l[0] > 65 || l[1] > 70;
        EXPECT_EQ(flags, v ? kRatingVibration : 0) << ncb;
        const COctaveSplData r = Record(l);
        EXPECT_EQ(r.ncb, ncb);
        EXPECT_EQ(r.ncbFlags, flags);
    }
}

TEST(NoiseRating, EdgeCases) {
    double l[9];
    // One band 1 dB above NC70: 200, shown "NC > 75".
    Fill(l, kNcCurves[11], 1);
    l[4] += 1;
    EXPECT_EQ(RateNC(l + 1), 200);
    EXPECT_EQ(NoiseRatingReadout(kRatingNC, RateNC(l + 1), 0), "NC > 75");
    // Below NC15 everywhere: 15, not less.
    for (double& v : l) v = 0;
    EXPECT_EQ(RateNC(l + 1), 15);
    EXPECT_EQ(RatePNC(l), 15);
    // A band raising the index makes later bands judged against the higher curve:
    // 63 Hz on NC30, 125 Hz on NC15 → NC30 with 63 Hz critical.
    Fill(l, kNcCurves[0], 1);
    l[1] = kNcCurves[3][0];
    EXPECT_EQ(RateNC(l + 1), 30);
    // Interpolation: 63 Hz halfway between NC30 (57) and NC35 (60) → 32.5 → 33.
    l[1] = 58.5;
    EXPECT_EQ(RateNC(l + 1), 33);

    // RC from the 500–2000 Hz mean: 24.6 → 25 with letters, 24.4 → 24 without.
    std::int32_t flags = 0;
    for (double& v : l) v = -200;
    l[0] = 70;  // vibration
    l[4] = l[5] = l[6] = 24.6;
    EXPECT_EQ(RateRC(l, &flags), 25);
    EXPECT_TRUE(flags & kRatingVibration);  // letters judged
    l[4] = l[5] = l[6] = 24.4;
    EXPECT_EQ(RateRC(l, &flags), 24);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(NoiseRatingReadout(kRatingRC, 24, flags), "RC < 25");
    // RC30 with 50.0 dB at 125 Hz: no rumble; 50.1 dB: rumble.
    for (int k = 0; k < 9; ++k) l[k] = RcCurveLevel(30, k);
    l[2] = 50.0;
    EXPECT_EQ(RateRC(l, &flags), 30);
    EXPECT_EQ(flags, 0);
    l[2] = 50.1;
    RateRC(l, &flags);
    EXPECT_EQ(flags, kRatingRumble);
    EXPECT_EQ(NoiseRatingReadout(kRatingRC, 30, flags), "RC 30(R)");

    // NCB 35 with rumble and vibration.
    Fill(l, kNcbCurves[5], 0);
    l[0] = 80;  // > 71 + 5: rumble, > 65: vibration
    EXPECT_EQ(RateNCB(l, &flags), 35);
    EXPECT_EQ(flags, kRatingRumble | kRatingVibration);
    EXPECT_EQ(NoiseRatingReadout(kRatingNCB, 35, flags), "NCB 35(RV)");
    // Hiss against a spectrum whose 125–500 Hz mean lies above every row: the
    // top row serves, so the NCB65 curve itself is not hissy.
    Fill(l, kNcbCurves[11], 0);
    l[0] = 60;
    l[1] = 60;
    EXPECT_EQ(RateNCB(l, &flags), 65);
    EXPECT_EQ(flags, 0);
    l[7] += 0.5;  // 4 kHz above the NCB65 row: hiss
    RateNCB(l, &flags);
    EXPECT_EQ(flags, kRatingHiss);

    // Silence.
    for (double& v : l) v = -200;
    const COctaveSplData s = Record(l);
    EXPECT_EQ(s.nr, 0);
    EXPECT_EQ(s.nc, 15);
    EXPECT_EQ(s.pnc, 15);
    EXPECT_EQ(s.rcFlags, 0);
    EXPECT_EQ(s.ncbFlags, 0);
    EXPECT_EQ(NoiseRatingReadout(kRatingRC, s.rc, s.rcFlags), "RC < 25");
    EXPECT_EQ(NoiseRatingReadout(kRatingNCB, s.ncb, s.ncbFlags), "NCB < 10");
}

// Each of the 56 fine rows: a band 4.99 dB above the row is no rumble, 5.01 dB is.
TEST(NoiseRating, NcbRumbleThresholdOfEveryFineRow) {
    InitNoiseRatingTables();
    InitNoiseRatingTables();  // idempotent
    for (int ncb = 10; ncb <= 65; ++ncb) {
        const double* row = NcbFineRow(ncb - 10);
        if ((ncb - 10) % 5 == 0) {
            for (int k = 0; k < 9; ++k) EXPECT_EQ(row[k], kNcbCurves[(ncb - 10) / 5][k]);
        }
        for (int band = 0; band < 4; ++band) {
            SCOPED_TRACE(testing::Message() << "NCB" << ncb << " band " << band);
            double l[9] = {-200, -200, -200, -200, double(ncb), double(ncb), double(ncb), double(ncb), -200};
            std::int32_t flags = 0;
            l[band] = row[band] + 4.99;
            EXPECT_EQ(RateNCB(l, &flags), ncb);
            EXPECT_FALSE(flags & kRatingRumble);
            l[band] = row[band] + 5.01;
            EXPECT_EQ(RateNCB(l, &flags), ncb);
            EXPECT_TRUE(flags & kRatingRumble);
        }
    }
    // Rows between curves are the linear interpolation.
    EXPECT_DOUBLE_EQ(NcbFineRow(1)[0], 59 + 2 * 1 / 5.0);
    EXPECT_DOUBLE_EQ(NcbFineRow(53)[3], 67 + (71 - 67) * 3 / 5.0);
}

// NaN levels count as −200 dB; +∞ rates above the table. Nothing reads past a
// table (the sanitizer build watches) and nothing is NaN.
TEST(NoiseRating, NonFiniteLevels) {
    double l[9];
    for (double& v : l) v = NAN;
    const COctaveSplData n = Record(l);
    EXPECT_EQ(n.nr, 0);
    EXPECT_EQ(n.nc, 15);
    EXPECT_EQ(n.pnc, 15);
    EXPECT_EQ(n.rc, -200);
    EXPECT_EQ(n.ncb, -200);
    for (double& v : l) v = 30;
    l[5] = INFINITY;
    const COctaveSplData i = Record(l);
    EXPECT_EQ(i.nc, 200);
    EXPECT_EQ(i.pnc, 200);
    EXPECT_EQ(NoiseRatingReadout(kRatingNR, i.nr, 0), "NR > 130");
    EXPECT_EQ(NoiseRatingReadout(kRatingRC, i.rc, i.rcFlags), "RC > 50");
    l[6] = -INFINITY;  // +∞ and −∞ in one mean: still a number
    const COctaveSplData m = Record(l);
    EXPECT_FALSE(std::isnan(m.rc));
    EXPECT_FALSE(std::isnan(m.ncb));
    EXPECT_EQ(NoiseRatingReadout(kRatingPNC, NAN, 0), "PNC > 65");
}

TEST(NoiseRating, ReadoutsMarksAndLabels) {
    struct Case { int scheme; double value; std::int32_t flags; const char* text; };
    const Case cases[] = {
        {kRatingNone, 30, 0, "...."},    {kRatingNR, 35.9, 0, "NR 35"},   {kRatingNR, 130.5, 0, "NR > 130"},
        {kRatingNR, 130, 0, "NR 130"},   {kRatingNC, 0, 0, "NC < 15"},    {kRatingNC, 40, 0, "NC 40"},
        {kRatingPNC, 200, 0, "PNC > 65"}, {kRatingPNC, 15, 0, "PNC 15"},  {kRatingRC, 51, 7, "RC > 50"},
        {kRatingRC, 40, 3, "RC 40(RH)"}, {kRatingNCB, 9, 4, "NCB < 10"},  {kRatingNCB, 20, 5, "NCB 20(HV)"},
        {kRatingNCB, 65, 0, "NCB 65"},   {kRatingNC, 40, 7, "NC 40"},
    };
    for (const Case& c : cases) EXPECT_EQ(NoiseRatingReadout(c.scheme, c.value, c.flags), c.text);
    EXPECT_EQ(NoiseRatingLetters(7), "(RHV)");
    EXPECT_EQ(NoiseRatingLetters(0), "");
    EXPECT_EQ(NoiseRatingShownNumber(kRatingNR, 77.9), 77);
    EXPECT_EQ(NoiseRatingShownNumber(kRatingNC, 200), 75);
    EXPECT_EQ(NoiseRatingRangeOf(kRatingNC, 0), RatingRange::Below);

    struct Labels { int scheme, count; const char* first; const char* last; };
    const Labels labels[] = {{kRatingNR, 14, "NR0", "NR130"},   {kRatingNC, 12, "NC15", "NC70"},
                             {kRatingPNC, 11, "PNC15", "PNC65"}, {kRatingRC, 6, "RC25", "RC50"},
                             {kRatingNCB, 12, "NCB10", "NCB65"}};
    for (const Labels& l : labels) {
        EXPECT_EQ(NoiseRatingCurveCount(l.scheme), l.count);
        EXPECT_EQ(NoiseRatingCurveLabel(l.scheme, 0), l.first);
        EXPECT_EQ(NoiseRatingCurveLabel(l.scheme, l.count - 1), l.last);
        EXPECT_EQ(NoiseRatingCurveLabel(l.scheme, l.count), "");
    }
    EXPECT_EQ(NoiseRatingCurveCount(kRatingNone), 0);
}

TEST(NoiseRating, RecordConstructionAndReset) {
    COctaveSplData r;
    EXPECT_EQ(r.bandCount, 10);
    EXPECT_EQ(r.bandFreqs[0], 31.5);
    EXPECT_EQ(r.bandFreqs[9], 16000);
    EXPECT_EQ(r.weighting, 'A');
    EXPECT_EQ(r.timeConstant, 1.0);
    EXPECT_EQ(r.filePath, "Untitled.oc1");
    EXPECT_TRUE(r.name.empty() && r.note.empty());
    r.bandLevels[3] = 50;
    r.weighting = 'C';
    r.timeConstant = 0.125;
    r.ComputeRatings();
    r.Reset();
    EXPECT_EQ(r.bandLevels[3], 0);
    EXPECT_EQ(r.nc, 0);
    EXPECT_EQ(r.weighting, 'A');
    EXPECT_EQ(r.timeConstant, 1.0);
}

}  // namespace
