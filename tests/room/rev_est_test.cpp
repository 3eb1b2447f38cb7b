#include "room/rev_est.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/filters.h"
#include "platform/message_box.h"
#include "room/room_param_table.h"
#include "shell/core/sorv_records.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_test_support.h"

namespace {

using roomtest::Header;

// Σ cos(2π·f·t + φ) over the frequencies, decaying 60 dB in t60 seconds, over
// Gaussian noise floorDb below the initial power.
std::vector<float> DecayingTones(const std::vector<double>& freqs, double t60, int fs, int n, double floorDb,
                                 unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> g(0.0, 1.0);
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);
    std::vector<double> phi;
    for (std::size_t i = 0; i < freqs.size(); ++i) phi.push_back(phase(gen));
    const double power = 0.5 * freqs.size();
    const double floorRms = std::sqrt(power * std::pow(10.0, floorDb / 10));
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / fs;
        double s = 0;
        for (std::size_t k = 0; k < freqs.size(); ++k) s += std::cos(2 * std::numbers::pi * freqs[k] * t + phi[k]);
        x[i] = float(s * std::pow(10.0, -3.0 * t / t60) + floorRms * g(gen));
    }
    return x;
}

struct ToneCase {
    double t60;
    int method;
};

class OctaveDecays : public ::testing::TestWithParam<ToneCase> {};

TEST_P(OctaveDecays, EveryBandFindsTheDecayTime) {
    const auto [t60, method] = GetParam();
    const int fs = 48000, n = 262144;
    const std::vector<double> octaves = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
    const auto x = DecayingTones(octaves, t60, fs, n, -55.0, 11);
    CRevEstData d;
    d.noiseMethod = method;
    d.SetBands(1, 1);
    ASSERT_TRUE(d.Estimate(x.data(), Header(fs, n)));
    for (int b = 0; b < d.bandCount; ++b) {
        SCOPED_TRACE(testing::Message() << "band " << d.centre[b] << " Hz");
        ASSERT_EQ(d.computed[b], 1);
        EXPECT_NEAR(d.t20[b], t60, 0.03 * t60);
        EXPECT_NEAR(d.t30[b], t60, 0.03 * t60);
        EXPECT_NEAR(d.tUser[b], t60, 0.03 * t60);
        EXPECT_NEAR(d.edt[b], t60, 0.04 * t60);
        EXPECT_LT(d.rT30[b], -0.99);
    }
    EXPECT_NEAR(d.br, 1.0, 0.05);
    EXPECT_NEAR(d.tr, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Table, OctaveDecays,
                         ::testing::Values(ToneCase{0.6, kDecayTruncation}, ToneCase{1.2, kDecayTruncation},
                                           ToneCase{2.4, kDecayTruncation}, ToneCase{0.6, kDecaySubtraction},
                                           ToneCase{1.2, kDecaySubtraction}, ToneCase{2.4, kDecaySubtraction}),
                         [](const auto& info) {
                             return "T" + std::to_string(int(info.param.t60 * 1000)) + "ms_" +
                                    (info.param.method == kDecayTruncation ? "truncation" : "subtraction");
                         });

TEST(RevEst, DecayingNoiseWideband) {
    const int fs = 44100, n = 131072;
    const double t60 = 0.8;
    std::mt19937 gen(5);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(g(gen) * (std::pow(10.0, -3.0 * i / fs / t60) + 1e-3));
    for (int method : {kDecayTruncation, kDecaySubtraction}) {
        std::vector<float> work(n);
        CRevEstData d;
        d.noiseMethod = method;
        d.EstimateBand(0, work.data(), Header(fs, n), x.data());
        ASSERT_EQ(d.computed[0], 1);
        EXPECT_NEAR(d.t30[0], t60, 0.03 * t60) << method;
        EXPECT_NEAR(d.t20[0], t60, 0.03 * t60) << method;
        // The centre time of an exponential energy decay is T/13.8.
        EXPECT_NEAR(d.ts[0], 1000 * t60 / (6 * std::log(10.0)), 0.05 * 1000 * t60 / 13.8) << method;
    }
}

// A 0.1 s decay at 125 Hz: the forward band filter rings longer than the
// room, so the decay times come from the time-reversed pass; the energy
// ratios stay those of the forward pass.
TEST(RevEst, ShortLowDecayTakesTheReversedPass) {
    const int fs = 48000, n = 32768;
    const auto x = DecayingTones({125}, 0.1, fs, n, -70.0, 3);
    const PirParams hd = Header(fs, n);
    std::vector<float> work(n);
    DecayBandRequest rq;
    rq.centre = 125;
    const DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), work.data());
    EXPECT_TRUE(res.reversed);
    EXPECT_NEAR(res.t20, 0.1, 0.015);

    // The forward pass by hand.
    std::vector<float> wide(x), band(x);
    EnergySquare(wide.data(), n);
    FiltBandForward(band.data(), n, 1, 125, fs);
    EnergySquare(band.data(), n);
    const int onset = std::max(EnergyOnset(n, band.data()), EnergyOnset(n, wide.data()));
    EXPECT_EQ(res.onset, onset);
    EXPECT_EQ(res.c80, EnergyC80(hd, band.data(), onset));
    EXPECT_EQ(res.c50, EnergyC50(hd, band.data(), onset));
    EXPECT_EQ(res.d50, EnergyD50(hd, band.data(), onset));

    CRevEstData d;
    d.SetBands(1, 0);
    d.EstimateBand(1, work.data(), hd, x.data());  // 125 Hz
    EXPECT_EQ(d.c80[1], res.c80);
    EXPECT_EQ(d.t20[1], res.t20);

    // The wideband entry never takes the second pass.
    rq.centre = 0;
    EXPECT_FALSE(DecayBandEvaluate(rq, hd, x.data(), work.data()).reversed);
}

TEST(RevEst, BassAndTrebleRatios) {
    CRevEstData d;
    d.SetBands(1, 1);  // 0, 63, 125, 250, 500, 1000, 2000, 4000, 8000
    const double t20[9] = {1.0, 3.0, 2.0, 1.6, 1.2, 0.8, 0.6, 0.4, 0.3};
    for (int b = 0; b < 9; ++b) d.t20[b] = t20[b];
    d.ComputeBassRatio();
    d.ComputeTrebleRatio();
    EXPECT_EQ(d.br, 0.0);  // nothing computed yet
    EXPECT_EQ(d.tr, 0.0);

    const struct {
        std::vector<int> computed;
        double br, tr;
    } rows[] = {
        {{2, 3, 4, 5, 6, 7}, (2.0 + 1.6) / (1.2 + 0.8), (0.6 + 0.4) / (1.2 + 0.8)},
        {{3, 4, 5, 6, 7}, 0.0, (0.6 + 0.4) / 2.0},  // 125 Hz missing
        {{2, 3, 4, 5, 6}, 3.6 / 2.0, 0.0},          // 4 kHz missing
        {{2, 3, 5, 6, 7}, 0.0, 0.0},                // 500 Hz missing
    };
    for (const auto& row : rows) {
        std::fill(std::begin(d.computed), std::end(d.computed), 0);
        for (int b : row.computed) d.computed[b] = 1;
        d.ComputeBassRatio();
        d.ComputeTrebleRatio();
        EXPECT_DOUBLE_EQ(d.br, row.br);
        EXPECT_DOUBLE_EQ(d.tr, row.tr);
    }
    // A zero denominator gives 0.
    std::fill(std::begin(d.computed), std::end(d.computed), 1);
    d.t20[4] = d.t20[5] = 0.0;
    d.ComputeBassRatio();
    d.ComputeTrebleRatio();
    EXPECT_EQ(d.br, 0.0);
    EXPECT_EQ(d.tr, 0.0);
}

TEST(RevEst, BandsNearNyquistStayNotComputed) {
    const struct {
        int fs;
        std::vector<double> refused;
    } rows[] = {{16000, {8000}}, {11025, {4000, 8000}}, {44100, {}}};
    for (const auto& row : rows) {
        const int n = 8192;
        const auto x = DecayingTones({1000}, 0.3, row.fs, n, -60, 1);
        CRevEstData d;
        d.SetBands(1, 1);
        ASSERT_TRUE(d.Estimate(x.data(), Header(row.fs, n)));
        for (int b = 0; b < d.bandCount; ++b) {
            const bool refused = std::find(row.refused.begin(), row.refused.end(), d.centre[b]) != row.refused.end();
            EXPECT_EQ(d.computed[b], refused ? 0 : 1) << row.fs << " Hz, band " << d.centre[b];
        }
    }
}

// The view keeps one set for the run: an octave estimate of an exact
// exponential decay at 48 kHz, then of the same decay at 16 kHz, where the
// 8 kHz band is refused and must not keep its 48 kHz results.
TEST(RevEst, ExponentialDecayAndARefusedBandOfALaterRecord) {
    const double t60 = 0.5;
    CRevEstData d;
    d.SetBands(1, 1);
    for (int fs : {48000, 16000}) {
        const int n = fs * 3 / 2;
        std::vector<float> x(std::size_t(n), 0.0f);
        for (int i = 100; i < n; ++i) x[std::size_t(i)] = float(std::pow(10.0, -3.0 * (i - 100) / fs / t60));
        ASSERT_TRUE(d.Estimate(x.data(), Header(fs, n)));
        EXPECT_NEAR(d.t30[0], t60, 0.01 * t60) << fs;
        EXPECT_NEAR(d.t20[0], t60, 0.01 * t60) << fs;
        EXPECT_TRUE(d.c80Valid[0] && d.c50Valid[0] && d.d50Valid[0]) << fs;
        const int top = d.bandCount - 1;
        ASSERT_EQ(d.centre[top], 8000);
        EXPECT_EQ(d.computed[top], fs == 48000) << fs;
        if (fs == 16000)
            for (double v : {d.t30[top], d.t20[top], d.edt[top], d.c80[top], d.d50[top], d.ts[top]}) EXPECT_EQ(v, 0.0);
    }
}

// C80 and C50 stand in with 1.0 when their window does not fit after the
// onset, D50 likewise; the set records that these are not measured.
TEST(RevEst, EnergyRatiosOfAShortRecordAreNotMeasured) {
    const int fs = 48000;
    const struct {
        int n;
        bool c80, c50;
    } rows[] = {{3000, false, true}, {2200, false, false}, {8000, true, true}};
    for (const auto& r : rows) {
        std::vector<float> x(std::size_t(r.n));
        for (int i = 0; i < r.n; ++i) x[std::size_t(i)] = float(std::exp(-i / 600.0));
        std::vector<float> work(std::size_t(r.n));
        CRevEstData d;
        d.EstimateBand(0, work.data(), Header(fs, r.n), x.data());
        ASSERT_EQ(d.computed[0], 1);
        EXPECT_EQ(d.c80Valid[0], r.c80) << r.n;
        EXPECT_EQ(d.c50Valid[0], r.c50) << r.n;
        EXPECT_EQ(d.d50Valid[0], r.c50) << r.n;
        if (!r.c80) EXPECT_EQ(d.c80[0], 1.0) << "the core's stand-in stays";
    }
    // A record whose energy ends inside the first 80 ms: no late part.
    std::vector<float> x(8000, 0.0f), work(8000);
    for (int i = 0; i < 100; ++i) x[std::size_t(i)] = 1.0f;
    CRevEstData d;
    d.EstimateBand(0, work.data(), Header(fs, 8000), x.data());
    EXPECT_FALSE(d.c80Valid[0]);
    EXPECT_FALSE(d.c50Valid[0]);
    EXPECT_TRUE(d.d50Valid[0]);
    EXPECT_EQ(d.d50[0], 100.0);
}

TEST(RevEst, ConstructionTablesAndClearing) {
    SorvAcEstParamsGet()->method = kDecaySubtraction;
    CRevEstData d;
    SorvAcEstParamsGet()->method = kDecayTruncation;
    EXPECT_EQ(d.noiseMethod, kDecaySubtraction);
    EXPECT_EQ(d.bandType, 3);
    EXPECT_EQ(d.extendedRange, 1);
    EXPECT_EQ(d.bandCount, 23);
    EXPECT_EQ(d.userRange, 10.0);
    EXPECT_EQ(d.widebandColumn, 0);
    EXPECT_EQ(d.visible, 1);
    for (int b = 0; b < 23; ++b) EXPECT_EQ(d.computed[b] + d.t20[b] + d.c80[b], 0.0);
    EXPECT_EQ(d.br + d.tr, 0.0);

    const struct {
        int type, extended, count;
        double first, last;
    } tables[] = {{1, 0, 7, 125, 4000}, {1, 1, 9, 63, 8000}, {3, 0, 19, 100, 5000}, {3, 1, 23, 63, 8000},
                  {6, 0, 19, 100, 5000}};
    for (const auto& t : tables) {
        d.SetBands(t.type, t.extended);
        EXPECT_EQ(d.bandCount, t.count);
        EXPECT_EQ(d.bandType, t.type);
        EXPECT_EQ(d.centre[0], 0.0);
        EXPECT_EQ(d.centre[1], t.first);
        EXPECT_EQ(d.centre[t.count - 1], t.last);
    }
    d.computed[3] = 1;
    d.t20[3] = 1.5;
    d.name = "room.pir";
    d.colorIndex = 4;
    d.SetBands(1, 0);
    EXPECT_EQ(d.computed[3], 1);
    d.ClearResults();
    EXPECT_EQ(d.computed[3], 0);
    EXPECT_EQ(d.t20[3], 1.5);  // the values stay
    EXPECT_TRUE(d.name.empty());
    EXPECT_EQ(d.colorIndex, 0);
}

TEST(RevEst, SilentRecordsAndUnusableHeaders) {
    const int n = 4096;
    std::vector<float> silent(n, 1e-11f), work(n);
    CRevEstData d;
    d.SetBands(1, 0);
    d.t20[2] = 7.0;
    ASSERT_TRUE(d.Estimate(silent.data(), Header(48000, n)));
    for (int b = 0; b < d.bandCount; ++b) {
        EXPECT_EQ(d.computed[b], 1);
        EXPECT_EQ(d.t20[b] + d.t30[b] + d.edt[b] + d.c80[b] + d.d50[b] + d.ts[b], 0.0);
    }

    // The graph's curves keep their values over a silent record.
    std::vector<float> curve(n, -42.0f), envelope(n, -42.0f);
    DecayBandRequest rq;
    rq.envelope = envelope.data();
    EXPECT_FALSE(DecayBandEvaluate(rq, Header(48000, n), silent.data(), curve.data()).hasEnergy);
    EXPECT_EQ(curve, std::vector<float>(n, -42.0f));
    EXPECT_EQ(envelope, std::vector<float>(n, -42.0f));

    CRevEstData e;
    const auto x = DecayingTones({1000}, 0.3, 48000, n, -60, 1);
    for (PirParams hd : {Header(0, n), Header(48000, 0), Header(48000, 262145)}) {
        EXPECT_FALSE(e.Estimate(x.data(), hd));
        e.EstimateBand(0, work.data(), hd, x.data());
    }
    for (int b = 0; b < 23; ++b) EXPECT_EQ(e.computed[b], 0);
    e.EstimateBand(-1, work.data(), Header(48000, n), x.data());
    e.EstimateBand(23, work.data(), Header(48000, n), x.data());
    for (int b = 0; b < 23; ++b) EXPECT_EQ(e.computed[b], 0);
}

// Whether a record decays, against how it was made: one whose start lies
// above all that follows decays, however little for any decay range (a
// decay of 20 or 4 dB followed by noise as loud as its end, 30 ms falling
// 25 dB, an impulse over noise 30 dB down), and the energy decay command and
// the ISO 3382 octave table say its decay is too short; steady records (DC,
// a flat run, white noise of twenty seeds) and those whose signal spans one
// sample do not decay, and the command says so.
TEST(RevEst, ARecordDecaysWhenItsStartLiesAboveAllThatFollows) {
    struct Row {
        std::string name;
        std::vector<float> samples;
        bool decays;
    };
    std::vector<Row> rows;
    for (const roomtest::NamedRecord& r : roomtest::BarelyDecayingRecords()) rows.push_back({r.name, r.samples, true});
    for (const roomtest::ShortRecord& r : roomtest::ShortRecords())
        if (r.kind == roomtest::RecordKind::kNoDecay || r.kind == roomtest::RecordKind::kFloorOnly)
            rows.push_back({r.name, r.samples, false});
    std::vector<float> flat(4000, 0.0f);
    for (int i = 100; i < 3000; ++i) flat[std::size_t(i)] = i % 2 ? 0.5f : -0.5f;
    rows.push_back({"a flat run, then silence", flat, false});
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<float> noise(48000);
        std::mt19937 rng(seed);
        std::normal_distribution<float> g(0.0f, 0.3f);
        for (float& v : noise) v = g(rng);
        rows.push_back({"white noise, seed " + std::to_string(seed), noise, false});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PirParams hd = Header(48000, int(r.samples.size()));
        std::vector<float> work(r.samples.size());
        EXPECT_EQ(DecayBandEvaluate(DecayBandRequest{}, hd, r.samples.data(), work.data()).decays, r.decays);
        EXPECT_STREQ(RoomDecayProblem(hd, r.samples.data()), r.decays ? kRoomShortDecayText : kRoomNoDecayText);
        if (!r.decays) continue;
        CRevEstData octaves;
        octaves.SetBands(1, 1);
        ASSERT_TRUE(octaves.Estimate(r.samples.data(), hd));
        EXPECT_STREQ(RevEstSignalProblem(octaves), kRoomShortDecayText);
    }
}

// The energy decay graph's choices: a fixed tail, T user between marker and
// cursor, the envelope, and no decay times without a marker.
TEST(RevEst, PipelineOptionsOfTheDecayGraph) {
    const int fs = 48000, n = 65536;
    const auto x = DecayingTones({500}, 0.5, fs, n, -60, 9);
    const PirParams hd = Header(fs, n);
    std::vector<float> work(n), envelope(n), band(x), expected(n);

    DecayBandRequest rq;
    rq.centre = 500;
    rq.tail = 3276;
    rq.envelope = envelope.data();
    rq.decayTimes = false;
    DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), work.data());
    EXPECT_EQ(res.tail, 3276);
    EXPECT_EQ(res.t20, 0.0);
    FiltBandForward(band.data(), n, 1, 500, fs);
    EnergySquare(band.data(), n);
    EnergyEnvelopeDb(band.data(), expected.data(), n);
    EXPECT_EQ(envelope, expected);
    SchroederIntegrate(band.data(), n, 3276, kDecayTruncation);
    EXPECT_EQ(work, band);

    rq.decayTimes = true;
    rq.userFromCursor = true;
    rq.cursor = 20000;
    rq.marker = 2000;
    res = DecayBandEvaluate(rq, hd, x.data(), work.data());
    double r = 0;
    EXPECT_EQ(res.tUser, DecayTimeFromRange(hd, work.data(), 2000, 20000, r));
    EXPECT_EQ(res.rUser, r);
    EXPECT_NEAR(res.tUser, 0.5, 0.03);
    rq.marker = -1;
    EXPECT_EQ(DecayBandEvaluate(rq, hd, x.data(), work.data()).tUser, 0.0);
}

}  // namespace

namespace {

// The wideband values of a record worked out here in long double from its
// energy, with the onset, tail and end the pipeline found: the backward
// integral of the energy truncated at n − tail, its level points, least
// squares lines, the energy sums of C80 and D50 and the centre time.
struct HandValues {
    double t30 = 0, t20 = 0, edt = 0, c80 = 0, d50 = 0, ts = 0;
};

HandValues SchroederByHand(const std::vector<float>& x, int fs, const DecayBandResult& at) {
    const int n = int(x.size());
    std::vector<long double> e(x.size()), integral(x.size() + 1, 0.0L), level(x.size());
    for (int i = 0; i < n; ++i) e[i] = (long double)x[i] * x[i];
    for (int i = n - at.tail - 1; i >= 0; --i) integral[i] = integral[i + 1] + e[i];
    for (int i = 0; i < n; ++i) level[i] = 10 * std::log10(integral[i] / integral[0]);
    const auto below = [&](int from, long double l) {
        int k = from;
        while (k < at.end && !(level[k] < l)) ++k;
        return k;
    };
    // -60 dB over the slope of the least squares line through level[a … b).
    const auto decayTime = [&](int a, int b) {
        long double st = 0, sl = 0, stt = 0, stl = 0;
        for (int i = a; i < b; ++i) {
            const long double t = (long double)(i - a) / fs;
            st += t, sl += level[i], stt += t * t, stl += t * level[i];
        }
        const long double m = b - a;
        return double(-60 / ((m * stl - st * sl) / (m * stt - st * st)));
    };
    HandValues v;
    const int h = below(at.onset, level[at.onset] - 5);
    v.t20 = decayTime(h, below(h, level[h] - 20));
    v.t30 = decayTime(h, below(h, level[h] - 30));
    const int s = below(at.onset + 1, level[at.onset] - 1) - 1;
    v.edt = decayTime(s, below(s + 1, level[s] - 10));
    const auto sum = [&](int a, int b) {
        long double t = 0;
        for (int i = a; i < std::min(b, n); ++i) t += e[i];  // a record shorter than the window: up to its end
        return t;
    };
    const int w80 = int(0.08 * fs), w50 = int(0.05 * fs);
    v.c80 = double(10 * std::log10(sum(at.onset, at.onset + w80) / sum(at.onset + w80, n)));
    v.d50 = double(100 * sum(at.onset, at.onset + w50) / sum(at.onset, n));
    long double moment = 0;
    for (int i = at.wideOnset; i < at.end; ++i) moment += (i - at.wideOnset) * e[i];
    v.ts = double(1000 * moment / sum(at.wideOnset, at.end) / fs);
    return v;
}

// Decay times only from ranges the record holds 10 dB above its noise floor:
// in the octave table (wideband column on) of records cut while they decay,
// of decays over floors 25 and 40 dB down and of a record of 511 samples
// holding 2 dB, a range that is not held reads " - " in every band (its r
// too, said once as a decay too short for it, or as no decay of the record
// that hardly decays), a range held keeps its value.
// Genuine decays over floors 60 and 80 dB down hold every range: the
// wideband values agree with a Schroeder integration worked out here.
TEST(RevEst, DecayTimesOnlyFromRangesTheRecordHolds) {
    const int fs = roomtest::kDecayRate;
    for (const roomtest::DecayRecord& r : roomtest::DecayRecords()) {
        SCOPED_TRACE(r.name);
        const PirParams hd = Header(fs, int(r.samples.size()));
        CRevEstData set;
        set.SetBands(1, 1);
        set.widebandColumn = 1;
        set.noiseMethod = kDecayTruncation;
        ASSERT_TRUE(set.Estimate(r.samples.data(), hd));
        const GridCells cells = RoomParamCells(set);
        ASSERT_EQ(cells.size(), 13u);
        ASSERT_EQ(cells[5][0], "T10 (s)");
        const std::pair<int, roomtest::Held> rows[] = {{1, r.t30}, {3, r.t20}, {5, r.t10}, {7, r.edt}};
        bool missing = false;
        for (const auto& [row, held] : rows)
            for (std::size_t c = 1; c < cells[row].size(); ++c) {
                const std::string& cell = cells[std::size_t(row)][c];
                SCOPED_TRACE(cells[std::size_t(row)][0] + " " + cells[0][c] + ": " + cell);
                missing = missing || cell == " - ";
                if (held == roomtest::Held::kNo) {
                    EXPECT_EQ(cell, " - ");
                    if (row < 7) EXPECT_EQ(cells[std::size_t(row) + 1][c], " - ") << "its r";
                }
                if (held == roomtest::Held::kYes) EXPECT_NE(cell, " - ");
            }
        EXPECT_EQ(RevEstSignalProblem(set) != nullptr, missing);
        // Every record here decays but the one losing 2 dB, whose curve lies
        // within a dB of a steady record's 10·lg(1 − x): those say that their
        // decay is too short for the values they lack, that one that it has
        // no decay. So does the wideband result, value by value.
        const bool decays = r.name != "511 samples holding 2 dB";
        if (missing) EXPECT_STREQ(RevEstSignalProblem(set), decays ? kRoomShortDecayText : kRoomNoDecayText);
        std::vector<float> work(r.samples.size());
        const DecayBandResult wide = DecayBandEvaluate(DecayBandRequest{}, hd, r.samples.data(), work.data());
        EXPECT_EQ(wide.decays, decays);
        const std::pair<bool, roomtest::Held> withheld[] = {
            {wide.t30Withheld, r.t30}, {wide.t20Withheld, r.t20}, {wide.tUserWithheld, r.t10}, {wide.edtWithheld, r.edt}};
        for (const auto& [flag, held] : withheld)
            if (held != roomtest::Held::kNear) EXPECT_EQ(flag, decays && held == roomtest::Held::kNo);
        // The energy ratios (where their windows fit) and the centre time are no decay times: there.
        for (int row : {8, 10, 11})
            if (row == 11 || r.samples.size() > 8000) EXPECT_NE(cells[std::size_t(row)][1], " - ") << cells[std::size_t(row)][0];
        if (!r.genuine) continue;

        const HandValues v = SchroederByHand(r.samples, fs, wide);
        EXPECT_NEAR(set.t30[0], v.t30, 1e-3 * v.t30);
        EXPECT_NEAR(set.t20[0], v.t20, 1e-3 * v.t20);
        EXPECT_NEAR(set.edt[0], v.edt, 2e-3 * v.edt);
        EXPECT_NEAR(set.c80[0], v.c80, 1e-3);
        EXPECT_NEAR(set.d50[0], v.d50, 1e-3);
        EXPECT_NEAR(set.ts[0], v.ts, 1e-4 * v.ts);
        EXPECT_LT(set.rT30[0], -0.99);
    }
}

}  // namespace

namespace {

// A record whose decay's end is known: where each band's decay ends, from the
// decay's start, in s.
struct EndKnown {
    std::string name;
    roomtest::CutDecay c;
};

// Mean energy per sample of n samples of the floor's noise (or, for
// floorOnly false, of the decay's noise undecayed) in the band, after the
// band filter has settled.
double BandPower(const roomtest::CutDecay& c, bool floorOnly, int bandType, double centre) {
    const int n = c.fs, settle = c.fs / 5;
    std::vector<float> x(static_cast<std::size_t>(n));
    roomtest::FloorNoise noise(floorOnly && c.pink, c.seed + 77);
    for (float& v : x) v = float(noise.Next());
    if (centre > 0) FiltBandForward(x.data(), n, bandType, float(centre), float(c.fs));
    double s = 0;
    for (int i = settle; i < n; ++i) s += double(x[std::size_t(i)]) * x[std::size_t(i)];
    return s / (n - settle);
}

// Where the band's decay ends, in s from its start: the cut, or where the
// decay sinks to a floor there throughout to meet it.
double DecayEndSeconds(const roomtest::CutDecay& c, int bandType, double centre) {
    double end = double(c.CutAt() - 200) / c.fs;
    if (c.floorDb < 0 && (c.floorThroughout || c.cutDb == 0)) {
        // The floor lies floorDb below the decay's start in power per sample
        // of their unit noises; in a band, by their band powers' ratio.
        const double ratio = BandPower(c, true, bandType, centre) / BandPower(c, false, bandType, centre);
        const double below = -c.floorDb - 10 * std::log10(ratio);
        end = std::min(end, below / 60.0 * c.t60);
    }
    return end;
}

// Decay times only from ranges each band's decay reaches with 10 dB to
// spare, over records whose decay's end is known: cuts followed by noise (60
// dB down, or 45 dB down throughout) at 44.1, 48 and 96 kHz, a pink floor
// 35 dB down, cuts 40 and 50 dB down and a record of 60 ms holding 36 dB, in
// the 1/1 and 1/3 tables (extended, wideband column on). Where a range's
// lower end (found on the band's curve) lies 13 dB or more above where the
// band's decay ends, the table shows its value, and T30, T20 and EDT agree
// with a Schroeder integration worked out here (the pipeline's own filter
// and tail); where it lies 7 dB or less above it, " - ". A band whose decay
// spans fewer than ten of its swings (10 / bandwidth) before it ends is left
// to the estimate, and so are ranges within 3 dB of the margin.
TEST(RevEst, DecayTimesHeldWhereEachBandsDecayReachesTheRange) {
    const int r48 = 48000;
    const std::vector<EndKnown> records = {
        {"T60 1.0 s cut 25 dB down, then white noise 60 dB down to 2 s", {r48, 1.0, 25, -60, false, false, 2 * r48, 31}},
        {"T60 1.0 s cut 25 dB down over white noise 45 dB down", {r48, 1.0, 25, -45, true, false, 2 * r48, 32}},
        {"T60 1.0 s cut 15 dB down at 44.1 kHz, then noise 60 dB down", {44100, 1.0, 15, -60, false, false, 66150, 33}},
        {"T60 0.6 s cut 25 dB down at 96 kHz, then noise 60 dB down", {96000, 0.6, 25, -60, false, false, 96000, 34}},
        {"T60 1.0 s over a pink floor 35 dB down", {r48, 1.0, 0, -35, true, true, 2 * r48, 35}},
        {"T60 1.0 s cut 40 dB down, then noise 90 dB down", {r48, 1.0, 40, -90, false, false, 2 * r48, 36}},
        {"T60 1.0 s cut 50 dB down, then noise 90 dB down", {r48, 1.0, 50, -90, false, false, 2 * r48, 37}},
        {"60 ms of T60 0.1 s", {r48, 0.1, 0, 0, false, false, 2880, 38}},
    };
    int held = 0, withheld = 0;
    for (const EndKnown& k : records) {
        SCOPED_TRACE(k.name);
        const std::vector<float> x = roomtest::CutDecayingNoise(k.c);
        const int n = int(x.size()), fs = k.c.fs;
        const PirParams hd = Header(fs, n);
        for (int bandType : {1, 3}) {
            CRevEstData set;
            set.SetBands(bandType, 1);
            set.widebandColumn = 1;
            set.noiseMethod = kDecayTruncation;
            ASSERT_TRUE(set.Estimate(x.data(), hd));
            const GridCells cells = RoomParamCells(set);
            for (int b = 0; b < set.bandCount; ++b) {
                if (!set.computed[b]) continue;
                const double centre = set.centre[b];
                SCOPED_TRACE(testing::Message() << "1/" << bandType << " " << centre << " Hz");
                const double bandwidth = centre > 0 ? centre / FiltBandQ(bandType) : fs / 2.0;
                const double end = DecayEndSeconds(k.c, bandType, centre);
                if (bandwidth * end < 10) continue;
                // The band's curve, onset and end as the pipeline made them.
                DecayBandRequest rq;
                rq.centre = float(centre);
                rq.bandType = bandType;
                std::vector<float> curve(x.size());
                const DecayBandResult res = DecayBandEvaluate(rq, hd, x.data(), curve.data());
                const roomtest::RangeEnds ends = roomtest::LowerEnds(curve, res.onset, res.end);
                const struct {
                    int row, lowerEnd;
                } ranges[] = {{1, ends.t30}, {3, ends.t20}, {5, ends.t10}, {7, ends.edt}};
                // Worked out on the band's own samples, filtered as the pipeline did.
                std::vector<float> band(x);
                if (centre > 0) {
                    if (res.reversed)
                        FiltBandBackward(band.data(), n, bandType, float(centre), float(fs));
                    else
                        FiltBandForward(band.data(), n, bandType, float(centre), float(fs));
                }
                const HandValues v = SchroederByHand(band, fs, res);
                const double tolerance = centre == 0 ? 0.005 : bandType == 1 ? 0.015 : 0.03;
                const int column = b - (set.widebandColumn ? 0 : 1) + 1;
                for (const auto& [row, lowerEnd] : ranges) {
                    if (lowerEnd < 0) continue;  // the curve never reaches it: not evaluated by the level search
                    const double margin = 60.0 * (end - double(lowerEnd - 1 - 200) / fs) / k.c.t60;
                    const std::string& cell = cells[std::size_t(row)][std::size_t(column)];
                    SCOPED_TRACE(cells[std::size_t(row)][0] + ": " + cell + ", lower end " +
                                 std::to_string(margin) + " dB above the decay's end");
                    if (margin <= 7.0) {
                        EXPECT_EQ(cell, " - ");
                        ++withheld;
                    } else if (margin >= 13.0) {
                        EXPECT_NE(cell, " - ");
                        ++held;
                        const double value = row == 1 ? set.t30[b] : row == 3 ? set.t20[b] : set.edt[b];
                        const double hand = row == 1 ? v.t30 : row == 3 ? v.t20 : v.edt;
                        if (row != 5 && cell != " - ") EXPECT_NEAR(value, hand, tolerance * hand);
                    }
                }
            }
        }
    }
    // The records hold both kinds in number.
    EXPECT_GT(held, 100);
    EXPECT_GT(withheld, 100);
}

// Records of fewer than 16 samples get no noise tail, so their curve ends
// where the backward integral's last sample lies: 14 and 15 samples of
// 0.9^i lose 12.8 and 13.7 dB, and their curve ends about 19 dB down, above
// T20's and T30's lower ends (25 and 35 dB below the start), which the level
// search never reaches (checked on the curve itself). The record decays: T20
// and T30 are withheld as ranges too short for them, and the energy decay
// command says so, not that there is no decay.
TEST(RevEst, ALevelTheCurveNeverReachesIsARangeTooShort) {
    for (const int n : {14, 15}) {
        SCOPED_TRACE(n);
        std::vector<float> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) x[std::size_t(i)] = float(std::pow(0.9, i));
        const PirParams hd = Header(48000, n);
        std::vector<float> curve(x.size());
        const DecayBandResult wide = DecayBandEvaluate(DecayBandRequest{}, hd, x.data(), curve.data());
        ASSERT_EQ(wide.tail, 0);
        int h = wide.onset;
        while (h < wide.end && curve[std::size_t(h)] >= curve[std::size_t(wide.onset)] - 5) ++h;
        ASSERT_LT(h, wide.end);
        const float lowest = *std::min_element(curve.begin() + h, curve.begin() + wide.end);
        ASSERT_GT(lowest, curve[std::size_t(h)] - 20) << "T20's lower end is reached";
        EXPECT_TRUE(wide.decays);
        EXPECT_FALSE(wide.t20Valid || wide.t30Valid);
        EXPECT_TRUE(wide.t20Withheld && wide.t30Withheld);
        EXPECT_STREQ(RoomDecayProblem(hd, x.data()), kRoomShortDecayText);
    }
}

}  // namespace
