// The room windows' values and messages without a window: the ISO 3382
// table's set and the energy decay window's log, filled as each window fills
// it, agree for every record; a record that does not decay has no decay
// time in either; a message says only of values its window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "room/rev_est.h"
#include "room/rev_view_model.h"
#include "room/room_param_table.h"
#include "shell/core/sorv_records.h"
#include "tests/room/decay_records.h"
#include "tests/room/room_test_support.h"

namespace {

using roomtest::Header;

struct Record {
    std::string name;
    std::vector<float> samples;
    int fs;
};

// 0.5 over 48,000 samples.
Record Dc() { return {"DC", std::vector<float>(48000, 0.5f), 48000}; }

// 30 ms of T60 0.1 s (18 dB in all).
Record VeryShort() { return {"30 ms of T60 0.1 s", roomtest::DecayingNoise(0.1, 1440, 0, 4), 48000}; }

// A decay of T60 1.0 s over hiss throughout 42 dB down, whose power lies
// above the highest octave band (white noise differenced three times): the
// wideband holds no T30, every band every range.
Record OverHiss() {
    constexpr int n = 131072;
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> hiss(n);
    for (double& v : hiss) v = g(rng);
    for (int k = 0; k < 3; ++k)
        for (int i = n - 1; i > 0; --i) hiss[std::size_t(i)] -= hiss[std::size_t(i) - 1];
    double power = 0;
    for (double v : hiss) power += v * v / n;
    const double scale = std::pow(10.0, -42.0 / 20) / std::sqrt(power);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) {
        const double decay = i < 200 ? 0.0 : g(rng) * std::pow(10.0, -3.0 * (i - 200) / 48000);
        x[std::size_t(i)] = float(decay + scale * hiss[std::size_t(i)]);
    }
    return {"T60 1.0 s over hiss 42 dB down", x, 48000};
}

// The ISO 3382 octave table's set as its menu command fills it (default settings).
CRevEstData IsoOctaves(const Record& r) {
    CRevEstData set;
    set.ClearResults();
    set.noiseMethod = AcEstParams{}.method;
    set.SetBands(1, AcEstParams{}.extendedRange);
    EXPECT_TRUE(set.Estimate(r.samples.data(), Header(r.fs, int(r.samples.size()))));
    return set;
}

// The energy decay window's log after T60 in every band it can filter, with
// the cursor and the marker at those fractions of the record (the window's
// defaults: automatic noise tail, truncation).
CRevEstData LogOfEveryBand(const Record& r, double cursorAt = 0.02, double markerAt = 0.5) {
    CRevEstData log;
    RevLogInit(log);
    RevViewModel m;
    const PirParams header = Header(r.fs, int(r.samples.size()));
    m.SetData(header, r.samples.data());
    for (int b = 0; b < log.bandCount; ++b) {
        if (!DecayBandUsable(log.centre[b], r.fs)) continue;
        m.bandCentre = float(log.centre[b]);
        m.tail = RevTailLength(0, m.Count());
        m.cursor = std::min(int(cursorAt * m.Count()), m.Count() - 1);
        m.marker = std::min(int(markerAt * m.Count()), m.Count() - 1);
        m.Compute(r.samples.data());
        RevLogStore(log, b, m.result);
    }
    log.ComputeBassRatio();
    log.ComputeTrebleRatio();
    return log;
}

// Rows of the table the two windows compute alike: T30, rT30, T20, rT20,
// EDT, C80, C50, D50 and Ts (T user is each window's own range).
constexpr int kSharedRows[] = {1, 2, 3, 4, 7, 8, 9, 10, 11};

// A record that does not decay (DC, noise only) shows no decay time in any
// window: not in a band of the ISO 3382 octave or third-octave table (whose
// filters ring after DC's step), nor in the energy decay window's log after
// a T60 over half the record (whose T user once kept the 63 Hz band from the
// time-reversed pass: T30 0.140 s). No value is withheld, and
// every window says the record has no decay.
TEST(DecayWindows, ARecordThatDoesNotDecayShowsNoDecayTimeAnywhere) {
    std::vector<float> noise(48000);
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 0.3f);
    for (float& v : noise) v = g(rng);
    for (const Record& r : {Dc(), Record{"noise only", noise, 48000}}) {
        SCOPED_TRACE(r.name);
        CRevEstData thirds;
        thirds.SetBands(3, 1);
        ASSERT_TRUE(thirds.Estimate(r.samples.data(), Header(r.fs, int(r.samples.size()))));
        for (const CRevEstData& set : {IsoOctaves(r), thirds, LogOfEveryBand(r)}) {
            for (int b = 0; b < set.bandCount; ++b) {
                SCOPED_TRACE(set.centre[b]);
                ASSERT_TRUE(set.HasValues(b));
                EXPECT_TRUE(set.noT30[b] && set.noT20[b] && set.noEdt[b] && set.noTUser[b])
                    << "T30 " << set.t30[b] << ", T20 " << set.t20[b] << ", EDT " << set.edt[b] << ", T user "
                    << set.tUser[b];
                EXPECT_FALSE(set.withheld[b]);
            }
            EXPECT_STREQ(RevEstSignalProblem(set), kRoomNoDecayText);
        }
        EXPECT_STREQ(RevLogProblem(LogOfEveryBand(r)), kRoomNoDecayText);
        EXPECT_STREQ(RoomDecayProblem(Header(r.fs, int(r.samples.size())), r.samples.data()), kRoomNoDecayText);
    }
}

// The ISO 3382 octave table and the energy decay window's log show the same
// values in every band for every record, whatever the log's T60 between
// cursor and marker reads: DC, a very short record, a short low decay, a
// clean simulated room, a decay over hiss and a decay cut 30 dB down.
TEST(DecayWindows, TheTableAndTheLogAgreeForEveryRecord) {
    const std::vector<Record> records = {
        Dc(),
        VeryShort(),
        {"T60 0.1 s over 0.68 s", roomtest::DecayingNoise(0.1, 32768, -70, 3), 48000},
        {"a simulated room", roomtest::SimulatedRoom(8), 44100},
        OverHiss(),
        {"T60 1.2 s cut 30 dB down", roomtest::DecayingNoise(1.2, 200 + int(0.6 * 48000), 0, 3), 48000}};
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        const GridCells table = RoomParamCells(IsoOctaves(r));
        ASSERT_EQ(table.size(), 13u);
        // Cursor and marker over half the record, and from its last sample
        // back to its first.
        for (const auto& [cursorAt, markerAt] : {std::pair{0.02, 0.5}, std::pair{1.0, 0.0}}) {
            SCOPED_TRACE(testing::Message() << "cursor at " << cursorAt << ", marker at " << markerAt);
            const GridCells log = RoomParamCells(LogOfEveryBand(r, cursorAt, markerAt));
            ASSERT_EQ(log.size(), 13u);
            ASSERT_EQ(table[0].size() + 1, log[0].size()) << "the log shows the wideband too";
            for (int row : kSharedRows)
                for (std::size_t c = 1; c < table[0].size(); ++c)
                    EXPECT_EQ(table[std::size_t(row)][c], log[std::size_t(row)][c + 1])
                        << table[std::size_t(row)][0] << " " << table[0][c];
        }
    }
}

// The ISO 3382 tables of records whose every band holds every value say
// nothing though their wideband value is withheld, which they do not show:
// a decay over hiss above the highest band and a clean simulated room (whose
// wideband value the band rule once lost). With the wideband column (the
// energy decay window's log) the same set says the decay is too short for it
// when it withheld the wideband value.
TEST(DecayWindows, TheTablesSayTooShortOnlyOfAValueTheyShow) {
    for (const Record& r : {OverHiss(), Record{"a simulated room", roomtest::SimulatedRoom(8), 44100}}) {
        SCOPED_TRACE(r.name);
        CRevEstData thirds;
        thirds.SetBands(3, 1);
        ASSERT_TRUE(thirds.Estimate(r.samples.data(), Header(r.fs, int(r.samples.size()))));
        for (CRevEstData set : {IsoOctaves(r), thirds}) {
            SCOPED_TRACE(set.bandType);
            const GridCells cells = RoomParamCells(set);
            for (int row = 1; row <= 7; ++row)
                for (std::size_t c = 1; c < cells[0].size(); ++c)
                    EXPECT_NE(cells[std::size_t(row)][c], " - ") << cells[std::size_t(row)][0] << " " << cells[0][c];
            EXPECT_EQ(RevEstSignalProblem(set), nullptr);
            // The hiss's wideband T30 lies in its floor; the room's wideband
            // is withheld only where a band's rule misses its decay's end.
            if (r.name != "a simulated room") ASSERT_TRUE(set.withheld[0]) << "the wideband T30 in the hiss";
            set.widebandColumn = 1;
            EXPECT_STREQ(RevEstSignalProblem(set), set.withheld[0] ? kRoomShortDecayText : nullptr);
        }
    }
}

}  // namespace
