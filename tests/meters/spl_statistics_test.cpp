/*
 * Checks how a level history turns its stored entries into percentiles, energy figures, a
 * statistics head and the 100 ms, 1 s and 10 s logs, as text, as CSV and as exported files. Where
 * a finished run is needed, Make appends ten fast levels for each 1 s entry and finishes the
 * history; Lines then splits the produced text so that single rows can be compared. The export
 * tests read the written file back and hold it against the rows or the string made in memory.
 * Clock times, separators and messages depend on process-wide state, so the fixture sets that
 * state before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "meters/spl_history.h"
#include "shell/ui/graph_colors.h"

namespace fs = std::filesystem;

namespace {

// 2023-11-14 22:13:20 UTC, shown in a fixed zone two hours east: 00:13:20 on the 15th.
constexpr std::int64_t kStart = 1700000000;

// Collects the text of each message box in messages_ instead of showing it, so a test can check
// both what was said and that nothing was said.
class SplStatistics : public testing::Test {
protected:
    void SetUp() override {
        // POSIX counts zone offsets westwards, so "XYZ-2" lies two hours east of UTC. Without
        // tzset the C library could go on using the zone it had read before.
        setenv("TZ", "XYZ-2", 1);
        tzset();
        SorvDecimalSeparatorSet('.');
        plat::SetMessageBoxHook([this](const std::string& text, const std::string&, long) {
            messages_.push_back(text);
            return plat::kBoxOk;
        });
    }
    void TearDown() override {
        // The hook holds this fixture's address, so it has to go before the fixture does. The
        // separator is put back as well, since a test may have left it at a comma.
        plat::SetMessageBoxHook({});
        SorvDecimalSeparatorSet('.');
    }
    std::vector<std::string> messages_;
};

// A history of n seconds (and 10 n + 1 fast entries, the first twice, as a run
// leaves it after Finish), with the level values given by the functions.
CSplHistory Make(std::uint32_t seconds, float (*level)(std::uint32_t) = [](std::uint32_t i) { return 60.0f + i % 7; }) {
    CSplHistory h;
    h.Begin('A', 'C', seconds + 1.0, 1.0, 0.1);
    h.startTime = kStart;
    // The fast level is taken by block number and the 1 s levels by second number, so in the same
    // second the two logs hold different values.
    for (std::uint32_t b = 0; b < 10 * seconds; ++b) {
        h.AppendFast(level(b));
        if (b % 10 == 9) {
            const std::uint32_t i = b / 10;
            // The offsets keep the columns apart: for a level of 60 the row reads slow 61, impulse
            // 62 and peak 90. Seconds 0, 3, 6 and so on are marked as overloaded.
            h.AppendSecond(70.0f, level(i) + 1, level(i) + 2, level(i) + 30, i % 3 == 0);
        }
    }
    // Finish shortens the fast log: four seconds leave 31 entries (3.1 s) and 25 seconds leave 241
    // (24.1 s), while all 25 of the 1 s entries stay. The row counts expected below follow from
    // these recorded times.
    h.Finish();
    return h;
}

// Splits at CR LF only and keeps empty lines, so indices match positions in the text. A final CR
// LF adds no empty line, and a last line without one is still returned.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(text.substr(start, p - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Checks both directions, since a lone LF and a lone CR are each a broken line end.
void ExpectCrLfOnly(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
        }
    }
}

// Counts the non-empty lines after the first line that starts with header. Matching the start
// alone lets one header serve whichever columns follow; −1 tells a missing header from a log with
// no rows.
int RowsAfter(const std::vector<std::string>& lines, const std::string& header) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(header, 0) == 0; });
    if (it == lines.end()) return -1;
    return int(std::count_if(it + 1, lines.end(), [](const std::string& l) { return !l.empty(); }));
}

TEST_F(SplStatistics, PercentileCases) {
    struct Case { std::vector<float> values; float l1, l5, l10, l50, l99; };
    // Five of 100 values at 80 dB are exactly 5 %, so L5 is still 80 while L10 already falls to
    // 60.
    std::vector<float> mixed(100, 60.0f);
    std::fill(mixed.begin(), mixed.begin() + 5, 80.0f);
    const Case cases[] = {
        {std::vector<float>(50, 60.05f), 60.0f, 60.0f, 60.0f, 60.0f, 60.0f},
        {mixed, 80.0f, 80.0f, 60.0f, 60.0f, 60.0f},
        {{250.0f}, 199.9f, 199.9f, 199.9f, 199.9f, 199.9f},
        {{-3.0f}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CSplHistory h;
        h.Begin('A', 'A', double(c.values.size()), 1.0, 0.1);
        // The same value goes into the slow, impulse and peak logs; the 'S' below reads the slow
        // one.
        for (float v : c.values) h.AppendSecond(0, v, v, v, 0);
        PercentileTable t;
        t.userPercent = 0;
        h.ComputePercentiles(t, 'S');
        EXPECT_FLOAT_EQ(t.l1, c.l1);
        EXPECT_FLOAT_EQ(t.l5, c.l5);
        EXPECT_FLOAT_EQ(t.l10, c.l10);
        EXPECT_FLOAT_EQ(t.l50, c.l50);
        EXPECT_FLOAT_EQ(t.l99, c.l99);
        // Values outside the scale are counted in the end bins (250 in 199.9, −3 in 0), not
        // dropped, so the bins add up to the number of entries.
        EXPECT_EQ(std::accumulate(t.bins, t.bins + 2000, 0), int(c.values.size()));
    }
    // A log that is not stored, or empty, gives zeros.
    CSplHistory none;
    // The two empty cases differ: the impulse log is switched off before Begin, while the fast log
    // is on but never gets an entry.
    none.storeLI = 0;
    none.Begin('A', 'A', 10, 1.0, 0.1);
    none.AppendSecond(1, 2, 3, 4, 0);
    PercentileTable t;
    none.ComputePercentiles(t, 'I');
    EXPECT_EQ(t.l50, 0);
    none.ComputePercentiles(t, 'F');
    EXPECT_EQ(t.l50, 0);
}

// Random values at 0.1 dB bin centres against exceedance levels from a sort.
TEST_F(SplStatistics, PercentilesAgainstSortedLevels) {
    // A fixed seed gives the same 20 trials on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 1 + int(rng() % 3000);
        std::vector<float> v(n);
        // Values run from 20.05 to 159.95 dB. The added 0.05 keeps each one away from a bin edge,
        // where float rounding could move it to the neighbour.
        for (float& x : v) x = float((rng() % 1400) + 200) / 10.0f + 0.05f;
        CSplHistory h;
        h.Begin('A', 'A', 0.1 * n, 1.0, 0.1);
        for (float x : v) h.AppendFast(x);
        // Only the first fastCount entries are compared, and count comes from them, not from n,
        // because the log keeps its first value twice.
        std::vector<float> lf(h.lf.begin(), h.lf.begin() + h.fastCount);
        std::sort(lf.begin(), lf.end(), std::greater<>());
        PercentileTable t;
        h.ComputePercentiles(t, 'F');
        const int count = int(lf.size());
        for (auto [percent, got] : {std::pair{1, t.l1}, {5, t.l5}, {10, t.l10}, {50, t.l50}, {90, t.l90},
                                    {95, t.l95}, {99, t.l99}}) {
            // Rounds up, so k is at least 1 and lf[k - 1] exists: one entry at 1 % gives (1 + 99)
            // / 100 = 1, and 250 entries give 349 / 100 = 3, the third loudest.
            const int k = (percent * count + 99) / 100;  // entries at or above Ln
            // A percentile is reported as the lower edge of its bin, so 63.45 is expected as 63.4.
            const float expected = std::floor(lf[k - 1] * 10.0f) / 10.0f;
            EXPECT_NEAR(got, expected, 1e-4) << "n " << count << " L" << percent;
        }
    }
}

TEST_F(SplStatistics, LeqTAndSel) {
    CSplHistory h;
    h.Begin('A', 'A', 200, 1.0, 0.1);
    // Each Leq entry is a running value, so the last one stands for the whole run. LeqT must give
    // 70, where an energy average over the 100 entries would give about 53.
    for (int i = 0; i < 100; ++i) h.AppendSecond(i == 99 ? 70.0f : 50.0f, 0, 0, 0, 0);
    h.recordedTime = 100;
    EXPECT_EQ(h.LeqT(), 70.0);
    // SEL adds 10 lg of the recorded seconds: 70 + 10 lg 100 = 90.
    EXPECT_NEAR(h.Sel(), 90.0, 1e-12);
    const std::string head = h.StatisticsHead(CSplHistory::HeadForm::Text);
    EXPECT_NE(head.find("LAeq,T=70.00 dB, LAIeq=0.00 dB\r\n LAE = 90.00 dB (SEL)\r\n"), std::string::npos) << head;
    h.recordedTime = 0;
    // The logarithm has no value at zero seconds, so the −200 dB floor comes back instead; an
    // empty history gives the same for LeqT.
    EXPECT_EQ(h.Sel(), -200.0);
    CSplHistory empty;
    EXPECT_EQ(empty.LeqT(), -200.0);
}

TEST_F(SplStatistics, TextHeadAndSecondsLog) {
    CSplHistory h = Make(3);
    // The arguments run slow, fast, impulse, each maximum before its minimum, then the peak. The
    // head prints fast first and minimum before maximum, so a swapped pair would show. The SEL
    // line is 70 + 10 lg 2.1 = 73.22.
    h.SetStatistics(70, 40, 71, 39, 72, 41, 99.5f);
    h.lieq = 66.25f;
    const std::vector<std::string> lines = Lines(h.SecondsLog(false));
    const std::vector<std::string> expected = {
        "Date:11/15/2023 Time: 00:13:20",
        "Total Recording Time: 00:00:02",  // 21 fast entries: 2.1 s
        "",
        "LAeq,T=70.00 dB, LCIeq=66.25 dB",
        " LAE = 73.22 dB (SEL)",
        "LCFmin=39.00 dB, LCFmax=71.00 dB",
        "LCSmin=40.00 dB, LCSmax=70.00 dB",
        "LCImin=41.00 dB, LCImax=72.00 dB",
        "LCpk, max =99.50 dB",
        "",
        "Percent-exceeding levels Ln",
        "dBC    Fast\t  Slow\t   Imp\t  Peak",
    };
    // Seven percentile rows, L1 at index 12 to L99 at index 18, follow the twelve fixed lines.
    ASSERT_GE(lines.size(), expected.size() + 7);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(lines[12].substr(0, 5), "L1   ");
    EXPECT_EQ(lines[18].substr(0, 5), "L99  ");
    EXPECT_EQ(lines[19], "");
    EXPECT_EQ(lines[20], "Local Time    T(sec)\tLCS(dB)\tLCI(dB)\tLCpk(dB)\tOverload");
    // Rows while t ≤ the recorded time (2.1 s): t = 1 and 2, of the 3 entries.
    EXPECT_EQ(lines[21], "00:13:21  \t1.0\t  61.00 \t  62.00 \t  90.00\t   1");
    // A row carries the time at the end of its second. Entry 1 has level 61, hence 62, 63 and 91,
    // and 1 % 3 is not 0, so no overload.
    EXPECT_EQ(lines[22], "00:13:22  \t2.0\t  62.00 \t  63.00 \t  91.00\t   0");
    EXPECT_EQ(lines.size(), 23u);
}

TEST_F(SplStatistics, FastLogRows) {
    CSplHistory h = Make(4);  // Finish: 31 fast entries over 3.1 s
    ASSERT_EQ(h.fastCount, 31u);
    const std::vector<std::string> lines = Lines(h.FastLog(false));
    ASSERT_EQ(lines.size(), 31u);  // header and 30 rows
    EXPECT_EQ(lines[0], "Local Time    T(sec)   LCF(dB)");
    // The rows begin with entry 1 at 0.10 s, because entry 0 only repeats its value.
    EXPECT_EQ(lines[1], "00:13:20.10\t  0.10\t    60.00");
    EXPECT_EQ(lines[30].substr(0, 18), "00:13:23.00\t  3.00");
    const std::vector<std::string> csv = Lines(h.FastLog(true));
    ASSERT_EQ(csv.size(), 31u);
    EXPECT_EQ(csv[0], "Local Time, T(sec), LCF(dB)");
    EXPECT_EQ(csv[2], "00:13:20.20, 0.20,   60.00");
    // Refused without the 100 ms log; nothing written.
    h.storeLF = 0;
    const fs::path p = fs::temp_directory_path() / "spl_fast_refused.txt";
    // A file left by an earlier run would make the exists check below fail.
    fs::remove(p);
    EXPECT_EQ(h.ExportFastText(p), 0);
    EXPECT_EQ(h.ExportFastCsv(p), 0);
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(messages_, (std::vector<std::string>(2, "Fast Level in 100 ms interval is not recorded!")));
}

TEST_F(SplStatistics, TenSecondRows) {
    // Rows count the full tens in the recorded time, not in the seconds appended: 10 s leave 9.1 s
    // and no row, 11 s leave 10.1 s and one row.
    for (auto [seconds, rows] : {std::pair{9u, 0}, {10u, 0}, {11u, 1}, {20u, 1}, {21u, 2}, {35u, 3}}) {
        SCOPED_TRACE(seconds);
        CSplHistory h = Make(seconds, [](std::uint32_t i) { return 50.0f + float(i % 100) * 0.5f; });
        EXPECT_EQ(RowsAfter(Lines(h.TenSecondsLog(false)), "Local Time    T(sec)"), rows);
        EXPECT_EQ(RowsAfter(Lines(h.TenSecondsLog(true)), "Local time, T(sec)"), rows);
    }
    CSplHistory h = Make(21, [](std::uint32_t i) { return 50.0f + float(i % 100) * 0.1f; });
    const std::vector<std::string> lines = Lines(h.TenSecondsLog(false));
    auto header = std::find(lines.begin(), lines.end(), "Local Time    T(sec)\tLCF(dB)\tLCS(dB)\tLCI(dB)\tLCpk(dB)\tOverload");
    ASSERT_NE(header, lines.end());
    // Row 0: fast entries 0 … 99 (the first value twice, so values 0 … 98:
    // max 50 + 9.8), LS/LI/LCpk of seconds 0 … 9, overload of second 0.
    EXPECT_EQ(*(header + 1), "00:13:30  \t10.0\t  59.80 \t  51.90 \t  52.90 \t  80.90\t   1");
    // The fast maximum is value 99 (50 + 9.9), and the other levels come from second 19. The
    // overload column shows second 10 alone, so it is 0 although seconds 12, 15 and 18 are marked.
    EXPECT_EQ(*(header + 2), "00:13:40  \t20.0\t  59.90 \t  52.90 \t  53.90 \t  81.90\t   0");
}

// Every loop is bounded by the entries it reads, whatever the recorded time
// (a file can carry any time): the sanitizer build watches for overruns.
TEST_F(SplStatistics, LogsStayWithinTheirArrays) {
    CSplHistory h = Make(21);
    // With a time far beyond the data, only the entry counts can end the loops.
    h.recordedTime = 1e6;
    h.fastCount = 50;
    EXPECT_EQ(RowsAfter(Lines(h.SecondsLog(false)), "Local Time    T(sec)"), 21);
    EXPECT_EQ(Lines(h.FastLog(false)).size(), 51u);
    // The 50 fast entries all lie in the first ten seconds. The second row still appears, because
    // the 1 s log covers it, but its fast maximum reads 0.00.
    const std::vector<std::string> ten = Lines(h.TenSecondsLog(false));
    ASSERT_EQ(RowsAfter(ten, "Local Time    T(sec)"), 2);
    EXPECT_EQ(ten.back().substr(0, 16), "00:13:40  \t20.0\t");
    EXPECT_NE(ten.back().find("   0.00 "), std::string::npos);  // no fast entry in that window
}

// Columns appear exactly when their arrays are stored.
TEST_F(SplStatistics, ColumnsFollowTheStoreFlags) {
    CSplHistory h;
    h.storeLS = 0;
    h.storeOverload = 0;
    h.storeLI = 0;
    h.Begin('A', 'A', 30, 1.0, 0.1);
    h.startTime = kStart;
    for (int b = 0; b < 250; ++b) {
        h.AppendFast(60);
        if (b % 10 == 9) h.AppendSecond(70, 1, 2, 80, 1);
    }
    const std::string text = h.SecondsLog(false);
    EXPECT_EQ(text.find("LAS"), std::string::npos);
    EXPECT_EQ(text.find("Overload"), std::string::npos);
    EXPECT_EQ(text.find("LAIeq"), std::string::npos);
    EXPECT_EQ(text.find("LAImin"), std::string::npos);
    // Without the impulse log the LAIeq part goes too, so the line ends straight after LAeq,T.
    EXPECT_NE(text.find("LAeq,T=70.00 dB\r\n LAE"), std::string::npos);
    const std::vector<std::string> lines = Lines(text);
    auto header = std::find(lines.begin(), lines.end(), "Local Time    T(sec)\tLCpk(dB)");
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(*(header + 1), "00:13:21  \t1.0\t  80.00");
    const std::vector<std::string> csv = Lines(h.TenSecondsLog(true));
    // The fast column comes from the 100 ms log, which is still stored, so it appears here
    // although the 1 s log above has only the peak.
    auto csvHeader = std::find(csv.begin(), csv.end(), "Local time, T(sec), LAF(dB), LCpk(dB)");
    ASSERT_NE(csvHeader, csv.end());
    EXPECT_EQ(*(csvHeader + 1), "00:13:30,  10.0,   60.00 ,   80.00");
}

TEST_F(SplStatistics, CsvSeparatorAndLineEnds) {
    CSplHistory h = Make(25);
    for (bool comma : {false, true}) {
        // With a decimal comma the CSV fields are parted by semicolons, as a comma could no longer
        // tell a field's end from a decimal.
        SorvDecimalSeparatorSet(comma ? ',' : '.');
        for (const std::string& text : {h.SecondsLog(true), h.TenSecondsLog(true), h.FastLog(true)}) {
            ExpectCrLfOnly(text);
            if (comma) {
                EXPECT_EQ(text.find('.'), std::string::npos);
                EXPECT_NE(text.find(';'), std::string::npos);
            } else {
                EXPECT_EQ(text.find(';'), std::string::npos);
            }
        }
    }
    SorvDecimalSeparatorSet(',');
    const std::vector<std::string> lines = Lines(h.SecondsLog(true));
    EXPECT_EQ(lines[0], "Date; 11/15/2023; Time;00:13:20; ");
    // The level is 70 + 10 lg 24.1 = 83.82. The CSV head lacks the text head's blank third line,
    // so LAE stands at index 3 here and at 4 there.
    EXPECT_EQ(lines[3], "LAE; 83,82 dB; ; ; ");  // 24.1 s; one CR LF like every line
    EXPECT_EQ(lines[9], "Percent-exceeding levels Ln; ; ; ; ");
    EXPECT_EQ(lines[10], "dBC;    Fast;  Slow;   Imp;  Peak");
    for (const std::string& text : {h.SecondsLog(false), h.TenSecondsLog(false), h.FastLog(false),
                                    h.StatisticsHead(CSplHistory::HeadForm::Dialog)})
        ExpectCrLfOnly(text);
}

TEST_F(SplStatistics, DialogHead) {
    CSplHistory h = Make(3);
    const std::string text = h.StatisticsHead(CSplHistory::HeadForm::Dialog);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[0], " Date:11/15/2023 Time: 00:13:20");
    // The dialog form keeps the text form's line positions but starts its lines with a space and
    // spells some labels differently, such as LAeqT for LAeq,T.
    EXPECT_EQ(lines[3].substr(0, 15), " LAeqT=70.00 dB");
    EXPECT_EQ(lines[8].substr(0, 10), " LCpk,max ");
    EXPECT_EQ(lines[10], " Percent-exceeding levels Ln");
    EXPECT_EQ(lines.back().substr(0, 6), " L99  ");
    EXPECT_NE(text.substr(text.size() - 3), "\r\n");
    // The text stops right after the L99 row, with no line end.
    EXPECT_EQ(text.substr(text.size() - 2).find('\n'), std::string::npos);
}

// A history read from a consistent file: each export streams exactly the rows
// its record holds (the 100 ms log from entry 1 on, since entry 0 repeats it;
// the 1 s log up to the recorded time), the same text as the log made whole.
TEST_F(SplStatistics, TheExportsOfAFileReadBackWriteExactlyItsRows) {
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("spl_rows_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(Make(25).WriteFile(dir / "run.spl"), 1);
    CSplHistory h;
    ASSERT_EQ(h.ReadFile(dir / "run.spl"), 1);
    ASSERT_EQ(h.secondCount, 25u);
    ASSERT_EQ(h.fastCount, 241u);
    auto rows = [&](int (CSplHistory::*write)(const fs::path&) const, const std::string& header) {
        EXPECT_EQ((h.*write)(dir / "log"), 1);
        std::ifstream in(dir / "log", std::ios::binary);
        const std::vector<std::string> lines = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
        const auto at = std::find(lines.begin(), lines.end(), header);
        EXPECT_NE(at, lines.end()) << header;
        // A missing header gives 0, since end − at − 1 would be −1 and turn into a huge unsigned
        // count.
        return at == lines.end() ? std::size_t(0) : std::size_t(lines.end() - at - 1);
    };
    // Of 241 fast entries 240 are written; 24.1 s hold 24 full seconds, though 25 are stored, and
    // two full tens.
    EXPECT_EQ(rows(&CSplHistory::ExportFastText, "Local Time    T(sec)   LCF(dB)"), 240u);
    EXPECT_EQ(rows(&CSplHistory::ExportSecondsText,
                   "Local Time    T(sec)\tLCS(dB)\tLCI(dB)\tLCpk(dB)\tOverload"),
              24u);
    EXPECT_EQ(rows(&CSplHistory::ExportTenSecondsCsv,
                   "Local time, T(sec), LCF(dB), LCS(dB), LCI(dB), LCpk(dB), Overload"),
              2u);
    EXPECT_TRUE(messages_.empty());
    fs::remove_all(dir);
}

// A history that stores none of a log's levels: the export writes the log's
// head and no rows, and says so.
TEST_F(SplStatistics, ALogWithoutLevelsIsWrittenWithoutRowsAndSaid) {
    const fs::path dir = fs::temp_directory_path() / ("spl_no_levels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CSplHistory h = Make(25);
    // The fast log stays on, which is why the ten-second log further down still has rows and
    // raises no message.
    h.storeLS = h.storeLI = h.storeLCpk = h.storeOverload = 0;
    struct Case {
        int (CSplHistory::*write)(const fs::path&) const;
        std::string (CSplHistory::*text)(bool) const;
        bool csv, withoutLevels;
    };
    for (const Case& c : {Case{&CSplHistory::ExportSecondsText, &CSplHistory::SecondsLog, false, true},
                          Case{&CSplHistory::ExportSecondsCsv, &CSplHistory::SecondsLog, true, true},
                          Case{&CSplHistory::ExportTenSecondsText, &CSplHistory::TenSecondsLog, false, false}}) {
        messages_.clear();
        // The export still returns 1 here: the message only informs, and the file is written.
        ASSERT_EQ((h.*c.write)(dir / "log"), 1);
        std::ifstream in(dir / "log", std::ios::binary);
        const std::string written(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(written, (h.*c.text)(c.csv));
        const std::string head = h.StatisticsHead(c.csv ? CSplHistory::HeadForm::Csv : CSplHistory::HeadForm::Text);
        // Cutting off the head, in the same form as the log, leaves a blank line, the column
        // header and whatever rows there are.
        const std::vector<std::string> after = Lines(written.substr(head.size()));
        if (c.withoutLevels) {
            EXPECT_EQ(after, (std::vector<std::string>{"", c.csv ? "Local time, T(sec)" : "Local Time    T(sec)"}));
            EXPECT_EQ(messages_, std::vector<std::string>{kSplLogWithoutLevelsText});
        } else {
            EXPECT_EQ(after.size(), 4u);  // the 100 ms maxima make two rows
            EXPECT_TRUE(messages_.empty());
        }
    }
    fs::remove_all(dir);
}

TEST_F(SplStatistics, ExportsWriteFilesAndReportFailures) {
    CSplHistory h = Make(25);
    const fs::path dir = fs::temp_directory_path() / ("spl_exports_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Export { int (CSplHistory::*write)(const fs::path&) const; std::string (CSplHistory::*text)(bool) const; bool csv; };
    const Export exports[] = {
        {&CSplHistory::ExportFastText, &CSplHistory::FastLog, false},
        {&CSplHistory::ExportFastCsv, &CSplHistory::FastLog, true},
        {&CSplHistory::ExportSecondsText, &CSplHistory::SecondsLog, false},
        {&CSplHistory::ExportSecondsCsv, &CSplHistory::SecondsLog, true},
        {&CSplHistory::ExportTenSecondsText, &CSplHistory::TenSecondsLog, false},
        {&CSplHistory::ExportTenSecondsCsv, &CSplHistory::TenSecondsLog, true},
    };
    for (const Export& e : exports) {
        const fs::path p = dir / "log.txt";
        ASSERT_EQ((h.*e.write)(p), 1);
        std::ifstream in(p, std::ios::binary);
        // Read in binary, so the CR LF pairs are compared as they were written.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), (h.*e.text)(e.csv));
        // The export doesn't create the missing directory; it returns 0 and gives one message.
        EXPECT_EQ((h.*e.write)(dir / "missing" / "log.txt"), 0);
    }
    // Six failed exports make six messages, which also shows that the six successful ones said
    // nothing.
    EXPECT_EQ(messages_, std::vector<std::string>(6, "Can't create the file"));
    fs::remove_all(dir);
}

}  // namespace
