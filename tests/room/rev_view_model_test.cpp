// The energy decay graph's window-free model and the energy decay window's
// rules: the band computation against the estimate set's, the decay time
// between cursor and marker on an exact exponential, zoom and scroll, the
// columns as drawn, the read-outs, the result line and the log entry.
#include "room/rev_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "room/room_param_table.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_test_support.h"

namespace {

using roomtest::Header;

std::string Printf(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// Gaussian noise decaying 60 dB in t60 over a floor 60 dB below its start.
std::vector<float> DecayingNoise(double t60, int fs, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> x(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) x[std::size_t(i)] = float(g(gen) * (std::pow(10.0, -3.0 * i / fs / t60) + 1e-3));
    return x;
}

TEST(RevViewModel, ComputeGivesTheEstimateSetsBandValues) {
    const int fs = 48000, n = 131072;
    const auto x = DecayingNoise(1.2, fs, n, 7);
    const PirParams hd = Header(fs, n);
    for (int method : {kDecayTruncation, kDecaySubtraction}) {
        CRevEstData set;
        set.SetBands(1, 1);
        set.noiseMethod = method;
        std::vector<float> work(static_cast<std::size_t>(n));
        RevViewModel m;
        m.SetData(hd, x.data());
        m.method = method;
        m.cursor = 2000;
        m.marker = 40000;
        for (int b = 0; b < set.bandCount; ++b) {
            SCOPED_TRACE(testing::Message() << "band " << set.centre[b] << " Hz, method " << method);
            set.EstimateBand(b, work.data(), hd, x.data());
            m.bandCentre = float(set.centre[b]);
            m.Compute(x.data());
            ASSERT_TRUE(m.result.hasEnergy);
            EXPECT_EQ(m.result.edt, set.edt[b]);
            EXPECT_EQ(m.result.t20, set.t20[b]);
            EXPECT_EQ(m.result.t30, set.t30[b]);
            EXPECT_EQ(m.result.c80, set.c80[b]);
            EXPECT_EQ(m.result.c50, set.c50[b]);
            EXPECT_EQ(m.result.d50, set.d50[b]);
            EXPECT_EQ(m.result.ts, set.ts[b]);
            EXPECT_NEAR(m.result.t30, 1.2, 0.05 * 1.2);
            // The curve is the band's: its last sample far below its first.
            EXPECT_NEAR(m.curve[0], 0.0f, 1e-5);
            EXPECT_LT(m.envelope[std::size_t(n / 2)], -20.0f);
        }
    }
}

// Energy aⁱ with a = 10^(−6/(T·fs)) falls 60 dB in T: the fit between cursor
// and marker gives T back, whichever of the two lies first.
TEST(RevViewModel, DecayTimeBetweenCursorAndMarkerOfAnExactExponential) {
    const int fs = 48000, n = 48000;
    for (double t60 : {0.3, 0.5, 2.0}) {
        const double a = std::pow(10.0, -6.0 / (t60 * fs));
        std::vector<float> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) x[std::size_t(i)] = float(std::pow(a, i / 2.0));
        RevViewModel m;
        m.SetData(Header(fs, n), x.data());
        m.tail = RevTailLength(1, n);
        for (auto [c, k] : {std::pair{2400, 12000}, std::pair{12000, 2400}}) {
            m.cursor = c;
            m.marker = k;
            m.Compute(x.data());
            EXPECT_NEAR(m.result.tUser, t60, 0.005 * t60) << t60 << " cursor " << c;
            EXPECT_LT(m.result.rUser, -0.999);
        }
    }
    // Without a marker there are no decay times.
    std::vector<float> x(std::size_t(n), 0.0f);
    x[0] = 1.0f;
    x[100] = 0.5f;
    RevViewModel m;
    m.SetData(Header(fs, n), x.data());
    m.Compute(x.data());
    EXPECT_TRUE(m.result.hasEnergy);
    EXPECT_EQ(m.result.tUser, 0.0);
    EXPECT_EQ(m.result.edt, 0.0);
}

// A 0.1 s decay at 125 Hz: the forward band filter rings longer than the
// room, so the decay times come from the time-reversed pass; the energy
// ratios stay those of the forward pass, as in the estimate set.
TEST(RevViewModel, ShortLowDecayTakesTheReversedPass) {
    const int fs = 48000, n = 32768;
    std::mt19937 gen(3);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / fs;
        x[std::size_t(i)] = float(std::cos(2 * std::numbers::pi * 125 * t + 0.3) * std::pow(10.0, -3.0 * t / 0.1) +
                                  std::sqrt(0.5e-7) * g(gen));
    }
    const PirParams hd = Header(fs, n);
    RevViewModel m;
    m.SetData(hd, x.data());
    m.bandCentre = 125;
    m.cursor = 600;
    m.marker = 2400;
    m.Compute(x.data());
    EXPECT_TRUE(m.result.reversed);
    EXPECT_NEAR(m.result.t20, 0.1, 0.015);
    EXPECT_NEAR(m.result.tUser, 0.1, 0.015);

    CRevEstData set;
    set.SetBands(1, 0);
    std::vector<float> work(static_cast<std::size_t>(n));
    set.EstimateBand(1, work.data(), hd, x.data());  // 125 Hz
    EXPECT_EQ(m.result.c80, set.c80[1]);
    EXPECT_EQ(m.result.c50, set.c50[1]);
    EXPECT_EQ(m.result.d50, set.d50[1]);
    EXPECT_EQ(m.result.ts, set.ts[1]);
}

TEST(RevViewModel, DataWithoutEnergyIsFlatAndComputeKeepsTheCurves) {
    const int n = 1000;
    std::vector<float> x(std::size_t(n), 1e-12f);
    RevViewModel m;
    m.SetData(Header(48000, n), x.data());
    EXPECT_TRUE(std::all_of(m.curve.begin(), m.curve.end(), [](float v) { return v == -100.0f; }));
    EXPECT_TRUE(std::all_of(m.envelope.begin(), m.envelope.end(), [](float v) { return v == -100.0f; }));
    m.marker = 500;
    m.result.t20 = 3;
    m.Compute(x.data());
    EXPECT_FALSE(m.result.hasEnergy);
    EXPECT_EQ(m.result.t20, 0.0);
    EXPECT_EQ(m.curve[10], -100.0f);
    // SetData: top 0, range 70, cursor 0, no marker; whole record shown at the next layout.
    x[3] = 1.0f;
    m.SetData(Header(48000, n), x.data());
    EXPECT_FALSE(m.HasMarker());
    EXPECT_EQ(m.top, 0.0);
    EXPECT_EQ(m.range, 70.0);
    EXPECT_EQ(m.curve[0], 0.0f);
    m.SetPlotWidth(200);
    EXPECT_EQ(m.samplesPerPixel, 5);
}

enum class Act { kIn, kOut, kAll, kSpan, kScroll };

struct ZoomCase {
    const char* name;
    int n, width, spp, first, cursor, marker;
    Act act;
    int columns;  // kScroll
    int wantSpp, wantFirst;
};

class RevZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(RevZoom, Action) {
    const ZoomCase& c = GetParam();
    std::vector<float> x(std::size_t(c.n), 0.0f);
    x[0] = 1.0f;
    RevViewModel m;
    m.SetData(Header(48000, c.n), x.data());
    m.SetPlotWidth(c.width);
    m.samplesPerPixel = c.spp;
    m.first = c.first;
    m.cursor = c.cursor;
    m.marker = c.marker;
    switch (c.act) {
        case Act::kIn: m.ZoomIn(); break;
        case Act::kOut: m.ZoomOut(); break;
        case Act::kAll: m.ShowAll(); break;
        case Act::kSpan: m.ZoomToSpan(); break;
        case Act::kScroll: m.Scroll(c.columns); break;
    }
    EXPECT_EQ(m.samplesPerPixel, c.wantSpp);
    EXPECT_EQ(m.first, c.wantFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RevZoom,
    ::testing::Values(
        ZoomCase{"OutDoubles", 100000, 500, 64, 0, 0, -1, Act::kOut, 0, 128, 0},
        ZoomCase{"OutPastTheEndOnlyResets", 100000, 500, 64, 40000, 0, -1, Act::kOut, 0, 64, 0},
        ZoomCase{"OutReachesTheCap", 262144, 200, 256, 0, 0, -1, Act::kOut, 0, 512, 0},
        ZoomCase{"OutStopsAtTheCap", 262144, 200, 512, 1000, 0, -1, Act::kOut, 0, 512, 1000},
        ZoomCase{"InHalves", 100000, 500, 64, 300, 0, -1, Act::kIn, 0, 32, 300},
        ZoomCase{"InStopsAtOne", 100000, 500, 1, 300, 0, -1, Act::kIn, 0, 1, 300},
        ZoomCase{"AllShowsTheRecord", 100000, 500, 8, 3000, 0, -1, Act::kAll, 0, 200, 0},
        ZoomCase{"AllUnchangedFactorKeepsFirst", 100000, 500, 200, 3000, 0, -1, Act::kAll, 0, 200, 3000},
        ZoomCase{"AllBeyondTheCap", 262144, 200, 4, 10, 0, -1, Act::kAll, 0, 1310, 0},
        ZoomCase{"SpanWithoutMarker", 100000, 500, 64, 3000, 0, -1, Act::kSpan, 0, 1, 3000},
        ZoomCase{"SpanMarkerBeforeCursor", 100000, 500, 64, 0, 30000, 10000, Act::kSpan, 0, 41, 10000},
        ZoomCase{"SpanNarrowerThanThePlot", 100000, 500, 64, 0, 100, 300, Act::kSpan, 0, 1, 100},
        ZoomCase{"SpanMovedBackBeforeTheEnd", 100000, 500, 64, 0, 99100, 99999, Act::kSpan, 0, 2, 99000},
        ZoomCase{"SpanCapped", 262144, 100, 1, 0, 0, 262000, Act::kSpan, 0, 512, 0},
        ZoomCase{"ScrollForward", 100000, 500, 64, 0, 0, -1, Act::kScroll, 10, 64, 640},
        ZoomCase{"ScrollClampedAtTheEnd", 100000, 500, 64, 67500, 0, -1, Act::kScroll, 10, 64, 67999},
        ZoomCase{"ScrollRefusedAtTheEnd", 100000, 500, 64, 67999, 0, -1, Act::kScroll, 1, 64, 67999},
        ZoomCase{"ScrollBackClampedAtZero", 100000, 500, 64, 100, 0, -1, Act::kScroll, -10, 64, 0},
        ZoomCase{"ScrollBackRefusedAtZero", 100000, 500, 64, 0, 0, -1, Act::kScroll, -1, 64, 0},
        ZoomCase{"ScrollShortRecord", 300, 500, 1, 0, 0, -1, Act::kScroll, 5, 1, 0},
        ZoomCase{"ScrollShortRecordBack", 300, 500, 1, 0, 0, -1, Act::kScroll, -5, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Min or mean decimation would lose a one-sample peak at coarse zoom.
TEST(RevViewModel, ColumnMaxKeepsAOneSamplePeakAndClips) {
    const int n = 262144, width = 500, peak = 123457;
    std::vector<float> x(std::size_t(n), 0.0f);
    x[0] = 1.0f;
    RevViewModel m;
    m.SetData(Header(48000, n), x.data());
    m.SetPlotWidth(width);
    std::vector<float> values(std::size_t(n), -100.0f);
    values[std::size_t(peak)] = -3.0f;
    for (int spp : {1, 2, 3, 4, 7, 8, 16, 33, 64, 100, 128, 256, 511, 512}) {
        m.samplesPerPixel = spp;
        m.first = std::max(0, peak - 250 * spp - 7);
        const auto cols = m.ColumnMax(values);
        ASSERT_EQ(int(cols.size()), width) << spp;
        EXPECT_EQ(std::count(cols.begin(), cols.end(), -3.0f), 1) << spp;
        EXPECT_EQ(std::count(cols.begin(), cols.end(), -70.0f), width - 1) << spp;
        EXPECT_EQ(m.ColumnOf(peak), int(std::find(cols.begin(), cols.end(), -3.0f) - cols.begin())) << spp;
    }
    // Clipped to [top − range, top].
    m.top = -10;
    m.range = 20;
    m.samplesPerPixel = 1;
    m.first = 0;
    values[1] = 5.0f;
    const auto cols = m.ColumnMax(values);
    EXPECT_EQ(cols[1], -10.0f);
    EXPECT_EQ(cols[2], -30.0f);
    // A record shorter than the plot draws one column per sample.
    std::vector<float> few(100, 0.0f);
    few[0] = 1.0f;
    m.SetData(Header(48000, 100), few.data());
    m.SetPlotWidth(width);
    EXPECT_EQ(m.ColumnMax(m.curve).size(), 100u);
}

TEST(RevViewModel, ReadOutsAndTailLevel) {
    const int n = 1000, fs = 50000;  // 0.02 ms per sample
    std::vector<float> x(std::size_t(n), 0.0f);
    x[0] = 1.0f;
    RevViewModel m;
    m.SetData(Header(fs, n), x.data());
    for (int i = 0; i < n; ++i) m.curve[std::size_t(i)] = -0.05f * i;
    m.cursor = 700;
    m.marker = 200;
    EXPECT_EQ(m.CursorReadOut(), Printf("Cursor: %7.3f dB, %8.3f ms  ", double(m.curve[700]), 700 * 0.02));
    EXPECT_EQ(m.DiffReadOut(),
              Printf("      Diff: %8.3f dB,  %8.3f ms ", double(m.curve[200] - m.curve[700]), 500 * 0.02));
    m.marker = -1;
    EXPECT_EQ(m.DiffReadOut(), "");

    // Two levels: −20 dB then −40 dB.
    for (int i = 0; i < n; ++i) m.envelope[std::size_t(i)] = i < n / 2 ? -20.0f : -40.0f;
    const auto tail = [](double mean, double peakDb) {
        return Printf("Tail rms level = %4.2f dB,  peak level = %4.2f dB", mean, peakDb);
    };
    m.cursor = 0;
    EXPECT_EQ(m.TailLevelText(), tail(10 * std::log10((1e-2 + 1e-4) / 2), -20.0));
    m.cursor = 750;
    EXPECT_EQ(m.TailLevelText(), tail(-40.0, -40.0));
    m.envelope[n - 1] = -33.3f;
    m.cursor = n - 1;
    EXPECT_EQ(m.TailLevelText(), tail(-33.3, -33.3));
    std::fill(m.envelope.begin(), m.envelope.end(), -150.0f);
    m.cursor = 0;
    EXPECT_EQ(m.TailLevelText(), tail(-150.0, -120.0));
}

TEST(RevViewModel, KeysMoveViewCursorAndMarker) {
    const int n = 100000;
    std::vector<float> x(std::size_t(n), 0.0f);
    x[0] = 1.0f;
    RevViewModel m;
    m.SetData(Header(48000, n), x.data());
    m.SetPlotWidth(500);
    m.samplesPerPixel = 4;
    m.first = 1000;
    NavModifiers none, ctrl, left, right;
    ctrl.ctrl = true;
    left.leftShift = true;
    right.rightShift = true;
    // Left scrolls later, Right earlier.
    EXPECT_TRUE(m.Key(RevKey::kLeft, none));
    EXPECT_EQ(m.first, 1004);
    m.Key(RevKey::kRight, ctrl);
    EXPECT_EQ(m.first, 844);
    m.Key(RevKey::kLeft, ctrl);
    EXPECT_EQ(m.first, 1004);
    m.cursor = 2;
    m.Key(RevKey::kLeft, left);
    EXPECT_EQ(m.cursor, 1);
    EXPECT_FALSE(m.Key(RevKey::kLeft, left));  // only while cursor > 1
    EXPECT_FALSE(m.Key(RevKey::kRight, right));  // no marker
    m.marker = n - 3;
    m.Key(RevKey::kRight, right);
    EXPECT_EQ(m.marker, n - 2);
    EXPECT_FALSE(m.Key(RevKey::kRight, right));
    m.Key(RevKey::kLeft, right);
    EXPECT_EQ(m.marker, n - 3);
    m.Key(RevKey::kPageDown, none);
    EXPECT_EQ(m.samplesPerPixel, 8);
    m.Key(RevKey::kPageUp, none);
    EXPECT_EQ(m.samplesPerPixel, 4);
    // Dragging past the right edge scrolls one column per move further out.
    int out = 0;
    const int f = m.first;
    const int last = m.DragOutside(false, 5, out);
    EXPECT_EQ(last, m.LastShown());
    EXPECT_EQ(m.first, f + 4);
    m.DragOutside(false, 3, out);
    EXPECT_EQ(m.first, f);
}

TEST(RevWindowRules, TailLengthResultLineAndLog) {
    EXPECT_EQ(RevTailLength(1, 65536), 3276);
    EXPECT_EQ(RevTailLength(0, 65536), 0);
    EXPECT_EQ(RevTailLength(19, 1000), 950);

    EXPECT_FALSE(DecayBandUsable(8000, 16000));
    EXPECT_FALSE(DecayBandUsable(4000, 11025));
    EXPECT_TRUE(DecayBandUsable(4000, 16000));

    DecayBandResult r;
    r.hasEnergy = true;
    r.tUser = 1.2345;
    r.rUser = -0.9987;
    r.edt = 1.1;
    r.c80 = -1.234;
    r.c50 = -3.5;
    r.d50 = 41.25;
    r.ts = 87.65;
    r.c80Valid = r.c50Valid = r.d50Valid = true;
    r.tUserValid = r.t30Valid = r.t20Valid = r.edtValid = r.tsValid = true;
    EXPECT_EQ(RevResultLine(1000, r),
              Printf(" f=%dHz, T60=%-6.3fs (r=%-5.3f), EDT=%-6.3fs, C80=%-5.2fdB, C50=%-5.2fdB, D50=%-5.1f%%, "
                     "Ts=%-6.1fms",
                     1000, r.tUser, r.rUser, r.edt, r.c80, r.c50, r.d50, r.ts));
    EXPECT_EQ(RevResultLine(0, r),
              Printf(" Wideband, T60=%-6.3fs (r=%-5.3f), EDT=%-6.3fs, C80=%-5.2fdB, C50=%-5.2fdB, D50=%-4.1f%%, "
                     "Ts=%-6.1fms",
                     r.tUser, r.rUser, r.edt, r.c80, r.c50, r.d50, r.ts));
    r.c80Valid = false;
    const std::string line = RevResultLine(63, r);
    EXPECT_NE(line.find(" f=63Hz,"), std::string::npos);
    EXPECT_NE(line.find("C80=-    dB, C50=-3.50dB"), std::string::npos) << line;

    // The log: octave bands with the wideband column; the entry keeps the flags.
    CRevEstData log;
    RevLogInit(log);
    EXPECT_EQ(log.bandCount, 9);
    EXPECT_EQ(log.widebandColumn, 1);
    RevLogStore(log, 5, r);
    RevLogStore(log, 99, r);  // outside the table: nothing
    EXPECT_EQ(log.computed[5], 1);
    EXPECT_EQ(log.tUser[5], r.tUser);
    EXPECT_EQ(log.c80Valid[5], 0);
    const GridCells cells = RoomParamCells(log);
    bool wide = false, user = false, dash = false;
    for (const auto& row : cells)
        for (const auto& cell : row) {
            wide |= cell == "Wide";
            user |= cell == "T60user(s)";
            dash |= cell == " - ";
        }
    EXPECT_TRUE(wide);
    EXPECT_TRUE(user);
    EXPECT_TRUE(dash);
}

}  // namespace

namespace {

// What Log says before it opens, over logs of one record: a T60 between
// marker and cursor that is the only value missing says that range holds no
// decay, whether or not the record decays, but that the decay is too short
// where that T60 was withheld; beside a value withheld in another band the
// record's decay is too short; a value missing in a record that does not
// decay, that there is no decay.
TEST(RevViewModel, TheLogSaysWhatItsRecordLacks) {
    struct Band {
        int band;
        bool userOnly, withheld;
    };
    const std::string markerText = kRevNoDecayBetweenMarkerAndCursorText;
    const struct {
        const char* name;
        std::vector<Band> bands;
        std::string said;
    } cases[] = {
        {"T60 alone, the record without a decay", {{0, true, false}}, markerText},
        {"T60 alone, withheld in the noise of a decay", {{0, true, true}}, kRoomShortDecayText},
        {"T60 alone in two bands, one withheld", {{0, true, false}, {3, true, true}}, kRoomShortDecayText},
        {"T60 alone beside T30 withheld", {{0, true, false}, {3, false, true}}, kRoomShortDecayText},
        {"T30 withheld", {{3, false, true}}, kRoomShortDecayText},
        {"T30 missing without a decay", {{3, false, false}}, kRoomNoDecayText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRevEstData log;
        RevLogInit(log);
        for (int b = 0; b < log.bandCount; ++b) {
            DecayBandResult r;
            r.hasEnergy = r.tUserValid = r.t30Valid = r.t20Valid = r.edtValid = r.tsValid = true;
            for (const Band& band : c.bands) {
                if (band.band != b) continue;
                r.tUserValid = false;
                r.t30Valid = band.userOnly;
                r.tUserWithheld = band.withheld;
                r.t30Withheld = band.withheld && !band.userOnly;
            }
            RevLogStore(log, b, r);
        }
        const char* said = RevLogProblem(log);
        EXPECT_EQ(said ? said : "(nothing)", c.said);
    }
}

// A 16-bit record with the marker 5 dB and the cursor 49 dB down its
// wideband curve: the range comes within 10 dB of where the rounding ends the
// decay, so its T60 is withheld while EDT, T20 and T30 are held, and Log says
// that the decay is too short, not that the range holds no decay.
TEST(RevViewModel, AT60WithheldBetweenMarkerAndCursorIsADecayTooShort) {
    const std::vector<float> x = roomtest::SixteenBitDecay();
    RevViewModel m;
    m.SetData(Header(roomtest::kDecayRate, int(x.size())), x.data());
    const auto firstBelow = [&](float db) {
        return int(std::find_if(m.curve.begin(), m.curve.end(), [db](float v) { return v < db; }) - m.curve.begin());
    };
    m.marker = firstBelow(-5.0f);
    m.cursor = firstBelow(-49.0f);
    ASSERT_LT(m.cursor, m.Count());
    m.Compute(x.data());
    EXPECT_TRUE(m.result.decays);
    EXPECT_FALSE(m.result.tUserValid);
    EXPECT_TRUE(m.result.tUserWithheld);
    EXPECT_TRUE(m.result.edtValid && m.result.t20Valid && m.result.t30Valid);
    CRevEstData log;
    RevLogInit(log);
    RevLogStore(log, 0, m.result);
    EXPECT_STREQ(RevLogProblem(log), kRoomShortDecayText);
}

}  // namespace
