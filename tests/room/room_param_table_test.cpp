// The parameter table of an estimate set: its cells, the padded text of the
// clipboard and roomparm.txt, and roomparm.csv read back by a CSV parser.
#include "room/room_param_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "room/ac_par_graph_model.h"
#include "room/mtf.h"
#include "room/rev_view_model.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"
#include "tests/room/room_test_support.h"

namespace {

namespace fs = std::filesystem;

// A log as the energy decay window collects it: extended octave bands with
// the wideband column, user range 0 (cursor to marker), bands 63 Hz and
// 4000 Hz not computed, the wideband C80 not measured.
CRevEstData LogSet() {
    CRevEstData s;
    s.SetBands(1, 1);
    s.widebandColumn = 1;
    s.userRange = 0;
    for (int b = 0; b < s.bandCount; ++b) {
        s.computed[b] = s.centre[b] != 63 && s.centre[b] != 4000;
        s.c80Valid[b] = s.c50Valid[b] = s.d50Valid[b] = 1;
        s.t30[b] = 1.0 + 0.001 * b;
        s.c80[b] = -1.25 + b;
        s.d50[b] = 40.0 + b;
    }
    s.t30[2] = 0.512;
    s.c80Valid[0] = 0;
    s.br = 1.1;
    return s;
}

using roomtest::Lines;
using roomtest::ReadFile;

using roomtest::TempFolder;

TEST(RoomParamTable, CellsOfALogSet) {
    const GridCells c = RoomParamCells(LogSet());
    ASSERT_EQ(c.size(), 13u);
    for (const auto& row : c) ASSERT_EQ(row.size(), 10u);
    const std::vector<std::string> head = {"F (Hz)", "Wide", "63", "125", "250", "500", "1000", "2000", "4000", "8000"};
    EXPECT_EQ(c[0], head);
    const std::vector<std::string> labels = {"F (Hz)",     "T30 (s)",  "rT30",    "T20 (s)",  "rT20",
                                             "T60user(s)", "rT60user", "EDT (s)", "C80 (dB)", "C50 (dB)",
                                             "D50 (%)",    "Ts (ms)",  "BR"};
    for (std::size_t r = 0; r < labels.size(); ++r) EXPECT_EQ(c[r][0], labels[r]);
    EXPECT_EQ(c[1][1], "1.000");
    EXPECT_EQ(c[1][3], "0.512");
    EXPECT_EQ(c[8][1], " - ") << "wideband C80 not measured";
    EXPECT_EQ(c[8][3], "0.75");
    EXPECT_EQ(c[10][3], "42.00");
    for (std::size_t r = 1; r < 12; ++r) {
        EXPECT_EQ(c[r][2], " - ") << "63 Hz not computed, row " << r;
        EXPECT_EQ(c[r][8], " - ") << "4000 Hz not computed, row " << r;
    }
    EXPECT_EQ(c[12][1], "1.100");
    for (std::size_t col = 2; col < 10; ++col) EXPECT_EQ(c[12][col], "") << "BR only in column 1";
    // BR reads the bands 125 to 1000 Hz: one of them not computed, and BR is no measured ratio.
    CRevEstData partial = LogSet();
    ASSERT_EQ(partial.centre[3], 250.0);
    partial.computed[3] = 0;
    EXPECT_EQ(RoomParamCells(partial)[12][1], " - ");

    CRevEstData user = LogSet();
    user.userRange = 10.4;
    const GridCells u = RoomParamCells(user);
    EXPECT_EQ(u[5][0], "T10 (s)");
    EXPECT_EQ(u[6][0], "rT10 ");
}

TEST(RoomParamTable, ThirdOctaveSetWithoutTheWidebandColumn) {
    CRevEstData s;
    s.SetBands(3, 1);
    s.computed[1] = 1;
    const GridCells c = RoomParamCells(s);
    ASSERT_EQ(c.size(), 12u) << "no BR row";
    ASSERT_EQ(c[0].size(), 23u);
    EXPECT_EQ(c[0][1], "63");
    EXPECT_EQ(c[0][22], "8000");
    EXPECT_EQ(c[1][1], "0.000");
    EXPECT_EQ(c[1][2], " - ");
}

// Every cell keeps its 10-character field; a longer one is followed by one
// blank, so "T60user(s)" and "rT60user" stay apart.
TEST(RoomParamTable, PaddedTextKeepsEveryColumnBoundary) {
    const CRevEstData s = LogSet();
    const GridCells c = RoomParamCells(s);
    const std::string clip = RoomParamClipboardText(s);
    ASSERT_EQ(clip.rfind("ROOM ACOUSTICAL PARAMETERS\r\n", 0), 0u);
    const auto lines = Lines(clip.substr(28));
    ASSERT_EQ(lines.size(), 10u) << "one line per grid column";
    EXPECT_NE(lines[0].find("T60user(s) rT60user"), std::string::npos);
    for (std::size_t col = 0; col < lines.size(); ++col) {
        std::size_t at = 0;
        for (std::size_t r = 0; r < c.size(); ++r) {
            const std::string& cell = c[r][col];
            ASSERT_EQ(lines[col].compare(at, cell.size(), cell), 0) << "column " << col << ", row " << r;
            at += std::max<std::size_t>(cell.size() + 1, 10);
            EXPECT_EQ(lines[col][at - 1], ' ');
        }
        EXPECT_EQ(at, lines[col].size());
    }

    TempFolder dir;
    const fs::path txt = dir.path / "roomparm.txt";
    ASSERT_TRUE(RoomParamExportText(s, txt));
    EXPECT_EQ(ReadFile(txt), "ROOM ACOUSTICAL PARAMETERS\r\n\r\n" + clip.substr(28));
    const fs::path bad = dir.path / "missing" / "roomparm.txt";
    EXPECT_FALSE(RoomParamExportText(s, bad));
    EXPECT_FALSE(RoomParamExportCsv(s, bad));
    EXPECT_FALSE(fs::exists(bad.parent_path()));
}

// With the comma as decimal separator the cells are separated by ';' (also
// after the last one) and read back as the table's numbers.
TEST(RoomParamTable, CsvReadsBackWithEitherSeparator) {
    const CRevEstData s = LogSet();
    const GridCells c = RoomParamCells(s);
    TempFolder dir;
    for (int sep : {'.', ','}) {
        SorvDecimalSeparatorSet(sep);
        const fs::path csv = dir.path / "roomparm.csv";
        ASSERT_TRUE(RoomParamExportCsv(s, csv));
        const auto lines = Lines(ReadFile(csv));
        ASSERT_EQ(lines.size(), 10u);
        const char field = sep == ',' ? ';' : ',';
        if (sep == ',') EXPECT_EQ(lines[3].rfind("125;0,512;", 0), 0u) << lines[3];
        for (std::size_t col = 0; col < lines.size(); ++col) {
            std::vector<std::string> cells;
            std::string cell;
            for (char ch : lines[col]) {
                if (ch == field) {
                    cells.push_back(cell);
                    cell.clear();
                } else {
                    cell += ch;
                }
            }
            EXPECT_EQ(cell, "") << "the separator ends the line";
            ASSERT_EQ(cells.size(), c.size());
            for (std::size_t r = 0; r < c.size(); ++r) {
                double a = 0, b = 0;
                if (plat::ParseDouble(c[r][col], a))
                    EXPECT_TRUE(plat::ParseDouble(cells[r], b, sep == ',') && a == b) << cells[r];
                else
                    EXPECT_EQ(cells[r], c[r][col]);
            }
        }
    }
    SorvDecimalSeparatorSet('.');
}

}  // namespace

namespace {

// An all-zero response (an imported WAV of silence): every band is computed
// with the computation's zeros, which BR and TR read and the record keeps,
// but the table, the graph and the energy decay window's result line and log
// show no value, and the set says what the STI report says for it. A response
// with signal keeps its values.
TEST(RoomParamTable, ASilentResponseShowsNoValueAndSaysSoOnce) {
    const int fs = 48000, n = 32768;
    const std::vector<float> silent(n, 0.0f);
    CRevEstData set;
    set.SetBands(1, 0);
    ASSERT_TRUE(set.Estimate(silent.data(), roomtest::Header(fs, n)));
    for (int b = 0; b < set.bandCount; ++b) {
        EXPECT_EQ(set.computed[b], 1);
        EXPECT_EQ(set.t30[b] + set.t20[b] + set.tUser[b] + set.edt[b] + set.ts[b], 0.0);
    }
    EXPECT_EQ(set.br, 0.0);
    EXPECT_EQ(set.tr, 0.0);
    ASSERT_NE(RevEstSignalProblem(set), nullptr);
    EXPECT_STREQ(RevEstSignalProblem(set), "Error: No signal in the impulse response!");

    const GridCells cells = RoomParamCells(set);
    ASSERT_EQ(cells.size(), 13u);
    for (std::size_t r = 1; r < 12; ++r)
        for (std::size_t c = 1; c < cells[r].size(); ++c) EXPECT_EQ(cells[r][c], " - ") << cells[r][0] << " " << c;
    EXPECT_EQ(cells[12][0], "BR");
    EXPECT_EQ(cells[12][1], " - ");

    AcParGraphModel graph;
    graph.SetData(&set, kAcT30);
    for (int type = kAcT30; type <= kAcTs; ++type) {
        for (int b = 0; b < set.bandCount; ++b) EXPECT_FALSE(AcParGraphModel::Available(set, type, b)) << type;
        for (const auto& part : AcParGraphModel::Curve(set, type, true)) EXPECT_TRUE(part.empty()) << type;
    }
    graph.cursor = 3;
    EXPECT_EQ(graph.ReadOut(), "Cursor:   500.0 Hz, - s");

    // The energy decay window on the same response: the command's message,
    // the band's result line and its entry of the log.
    EXPECT_STREQ(RoomSignalProblem(roomtest::Header(fs, n), silent.data()), "Error: No signal in the impulse response!");
    RevViewModel decay;
    decay.SetData(roomtest::Header(fs, n), silent.data());
    decay.bandCentre = 1000;
    decay.cursor = 100;
    decay.marker = 2000;
    decay.Compute(silent.data());
    EXPECT_EQ(RevResultLine(1000, decay.result),
              " f=1000Hz, T60=-     s (r=-    ), EDT=-     s, C80=-    dB, C50=-    dB, D50=-    %, Ts=-     ms");
    CRevEstData log;
    RevLogInit(log);
    RevLogStore(log, 5, decay.result);
    ASSERT_NE(RevEstSignalProblem(log), nullptr);
    log.ComputeBassRatio();
    const GridCells logCells = RoomParamCells(log);
    ASSERT_EQ(logCells.size(), 13u);
    for (std::size_t r = 1; r < 12; ++r) EXPECT_EQ(logCells[r][6], " - ") << logCells[r][0];
    EXPECT_EQ(logCells[12][1], " - ");

    // With signal: values, no saying.
    std::vector<float> decaying(n, 0.0f);
    for (int i = 0; i < n; ++i) decaying[std::size_t(i)] = float(std::exp(-6.9 * i / (0.4 * fs)) * ((i * 7919) % 13 - 6));
    ASSERT_TRUE(set.Estimate(decaying.data(), roomtest::Header(fs, n)));
    EXPECT_EQ(RevEstSignalProblem(set), nullptr);
    EXPECT_EQ(RoomSignalProblem(roomtest::Header(fs, n), decaying.data()), nullptr);
    const GridCells measured = RoomParamCells(set);
    EXPECT_NE(measured[1][1], " - ");
    EXPECT_NE(measured[12][1], " - ");
    EXPECT_TRUE(AcParGraphModel::Available(set, kAcT30, 3));
}

}  // namespace

namespace {

std::string Said(const char* text) { return text ? text : "(nothing)"; }

// Records that hold no decay, silence by the room windows' threshold, and DC
// or noise only: the octave table shows " - " for every value that could not
// be evaluated (BR with them), the set says so once as it says silence, the
// energy decay command says the same of the record, and the MTF window calls
// silent what the others call silent. DC and noise keep their energy ratios
// and centre times but show no decay time in any band (DC's step makes the
// band filters ring, which is no decay of the record).
TEST(RoomParamTable, RecordsWithoutADecayShowNoValueAndSaySoOnce) {
    const char* const decayRows[] = {"T30 (s)", "rT30", "T20 (s)", "rT20", "T10 (s)", "rT10 ", "EDT (s)", "Ts (ms)"};
    for (const roomtest::ShortRecord& r : roomtest::ShortRecords()) {
        SCOPED_TRACE(r.name);
        const PirParams header = roomtest::Header(48000, int(r.samples.size()));
        const float* x = r.samples.data();
        const char* said = r.kind == roomtest::RecordKind::kValues   ? nullptr
                           : r.kind == roomtest::RecordKind::kSilent ? kRoomNoSignalText
                                                                     : kRoomNoDecayText;
        const bool silent = r.kind == roomtest::RecordKind::kSilent;
        const bool floorOnly = r.kind == roomtest::RecordKind::kFloorOnly;
        // A record without a decay has no decay value in any band.
        const bool noDecay = r.kind == roomtest::RecordKind::kNoDecay || silent || floorOnly;
        CRevEstData set;
        set.SetBands(1, 1);
        ASSERT_TRUE(set.Estimate(x, header));
        EXPECT_EQ(Said(RevEstSignalProblem(set)), Said(said));
        EXPECT_EQ(Said(RoomDecayProblem(header, x)), Said(said));
        EXPECT_EQ(Said(RoomSignalProblem(header, x)), Said(silent ? kRoomNoSignalText : nullptr));
        EXPECT_EQ(Said(MtfSignalProblem(MtfSourceOf(header, x, false))), Said(silent ? kRoomNoSignalText : nullptr));
        EXPECT_EQ(Said(MtfSignalProblem(MtfSourceOf(header, x, true))), Said(silent ? kRoomNoSignalText : nullptr));

        const GridCells cells = RoomParamCells(set);
        ASSERT_EQ(cells.size(), 13u);
        int dashes = 0;
        for (std::size_t row = 1; row < 12; ++row) {
            const bool decayRow = std::find(std::begin(decayRows), std::end(decayRows), cells[row][0]) !=
                                  std::end(decayRows);
            for (std::size_t c = 1; c < cells[row].size(); ++c) {
                const std::string& cell = cells[row][c];
                double v = 0;
                // A value is a number or " - ", never a stand-in shown as a number.
                EXPECT_TRUE(cell == " - " || plat::ParseDouble(cell, v)) << cell;
                dashes += cell == " - ";
                if (r.kind == roomtest::RecordKind::kValues && decayRow)
                    EXPECT_NE(cell, " - ") << cells[row][0] << " " << cells[0][c];
                // No decay time: T30, T20, T10 and EDT read " - ".
                if (noDecay && row <= 7) EXPECT_EQ(cell, " - ") << cells[row][0] << " " << cells[0][c];
                if (floorOnly && row == 11) EXPECT_NE(cell, " - ") << cells[row][0] << " " << cells[0][c];
            }
        }
        EXPECT_EQ(cells[12][1] == " - ", r.kind != roomtest::RecordKind::kValues) << "BR " << cells[12][1];
        // The parameter graph leaves out what the table does not show.
        for (int type = kAcT30; type <= kAcTs; ++type)
            for (int b = 1; b < set.bandCount; ++b) {
                if (type <= kAcEdt && noDecay)
                    EXPECT_FALSE(AcParGraphModel::Available(set, type, b)) << type << " " << b;
                if (r.kind == roomtest::RecordKind::kValues)
                    EXPECT_TRUE(AcParGraphModel::Available(set, type, b) || type == kAcC80 || type == kAcC50)
                        << type << " " << b;
            }
        if (floorOnly) EXPECT_NE(GridCsvText(cells, true).find("63, - , - , - , - , - , - , - ,"), std::string::npos);
        if (r.kind == roomtest::RecordKind::kNoDecay || silent) {
            EXPECT_GT(dashes, 6 * 8);
            // The clipboard text and the CSV export carry the same " - ".
            const std::string clip = RoomParamClipboardText(set), csv = GridCsvText(cells, true);
            EXPECT_EQ(clip.find("0.000"), std::string::npos) << clip;
            EXPECT_NE(csv.find("125, - , - , - , - , - , - ,"), std::string::npos) << csv;
        }
    }
}

// The energy decay window on those records: between cursor and marker a
// record without a decay gives a result line without decay values; on
// silence and on a record without a decay the curves are not drawn and the
// read-outs' levels read "-", as the ETC window's cursor does on silence.
TEST(RoomParamTable, TheEnergyDecayWindowReadsNoValueWithoutADecay) {
    const auto records = roomtest::ShortRecords();
    const roomtest::ShortRecord& last = records[0];
    ASSERT_EQ(std::string(last.name), "an impulse at the last sample");
    const PirParams header = roomtest::Header(48000, int(last.samples.size()));
    RevViewModel decay;
    decay.SetData(header, last.samples.data());
    EXPECT_TRUE(decay.hasSignal);
    decay.cursor = 100;
    decay.marker = 2000;
    decay.Compute(last.samples.data());
    EXPECT_EQ(RevResultLine(0, decay.result),
              " Wideband, T60=-     s (r=-    ), EDT=-     s, C80=-    dB, C50=-    dB, D50=-   %, Ts=-     ms");
    EXPECT_FALSE(decay.result.DecayEvaluated());
    CRevEstData log;
    RevLogInit(log);
    RevLogStore(log, 0, decay.result);
    EXPECT_STREQ(RevEstSignalProblem(log), kRoomNoDecayText);

    for (const roomtest::ShortRecord& r : records) {
        if (r.kind != roomtest::RecordKind::kSilent) continue;
        SCOPED_TRACE(r.name);
        RevViewModel silent;
        silent.SetData(roomtest::Header(48000, int(r.samples.size())), r.samples.data());
        EXPECT_FALSE(silent.hasSignal);
        EXPECT_FALSE(silent.HoldsDecay());
        silent.cursor = 48;
        EXPECT_EQ(silent.CursorReadOut(), "Cursor:    -    dB,    1.000 ms  ");
        silent.marker = 96;
        EXPECT_EQ(silent.DiffReadOut(), "      Diff:     -    dB,     1.000 ms ");
    }

    // Signal without a decay: every short record of that kind, an impulse at
    // the last-but-one of 48,000 samples and records of two samples; opened
    // (the plain integral: a step from 0 dB to the floor, or flat at 0 dB),
    // then computed between cursor and marker (the noise tail may take the
    // one sample of energy: flat at the floor). With a decay, DC or noise
    // only (the curve falls, though no decay time is held above their floor)
    // and a band of the impulse (its filter rings), the levels are read.
    std::vector<float> lastButOne(48000, 0.0f);
    lastButOne[47998] = 0.5f;
    std::vector<std::pair<std::vector<float>, bool>> cases = {
        {lastButOne, false}, {{1.0f, 0.0f}, false}, {{0.0f, 1.0f}, false}, {{0.5f, 0.5f}, true}};
    for (const roomtest::ShortRecord& r : records)
        if (r.kind != roomtest::RecordKind::kSilent)
            cases.emplace_back(r.samples, r.kind == roomtest::RecordKind::kValues ||
                                               r.kind == roomtest::RecordKind::kFloorOnly);
    for (const auto& [samples, decays] : cases) {
        const int n = int(samples.size());
        SCOPED_TRACE(testing::Message() << n << " samples");
        RevViewModel m;
        m.SetData(roomtest::Header(48000, n), samples.data());
        EXPECT_TRUE(m.hasSignal);
        m.cursor = n / 3;
        m.marker = n - 1;
        for (const bool computed : {false, true}) {
            SCOPED_TRACE(computed ? "computed" : "opened");
            if (computed) m.Compute(samples.data());
            EXPECT_EQ(m.HoldsDecay(), decays);
            std::string level = decays ? plat::FormatFixed(m.curve[std::size_t(m.cursor)], 3) : "-   ";
            level.insert(0, std::size_t(std::max(0, 7 - int(level.size()))), ' ');
            EXPECT_EQ(m.CursorReadOut().rfind("Cursor: " + level + " dB, ", 0), 0u) << m.CursorReadOut();
            EXPECT_EQ(m.DiffReadOut().find("-   "), decays ? std::string::npos : 16u) << m.DiffReadOut();
        }
    }
    // The curve in use decides: an impulse at the first sample is a step in
    // the wideband curve, while its 1 kHz band rings and decays.
    std::vector<float> first(4800, 0.0f);
    first[0] = 1.0f;
    RevViewModel band;
    band.SetData(roomtest::Header(48000, 4800), first.data());
    EXPECT_FALSE(band.HoldsDecay());
    band.bandCentre = 1000;
    band.Compute(first.data());
    EXPECT_TRUE(band.HoldsDecay());
}

}  // namespace
