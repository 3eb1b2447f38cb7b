/*
 * Loads microphone calibration curves from text and checks how they are interpolated, plotted and
 * applied to FFT bins. The file tests write small texts to temporary files and read them through
 * LoadMic. The spline and table tests fill x and y directly, since the curve evaluates whatever
 * knots those hold. DbAt is checked first against literals and an independent solve, then serves
 * as the reference for the bin tables and plot points.
 */
#include "audio/fr_comp.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>


namespace {

namespace fs = std::filesystem;

// Owns the temporary files of one test. GoogleTest builds a new fixture for each test, so n_
// restarts at 0 and names recur within the process; the destructor has removed the earlier files
// by then.
class MicFile : public testing::Test {
protected:
    fs::path Write(const std::string& text) {
        // The process id keeps test programs that CTest runs side by side apart.
        const fs::path p = fs::path(testing::TempDir()) /
                           ("fr_comp_" + std::to_string(::getpid()) + "_" + std::to_string(n_++) + ".mic");
        // Binary mode keeps the mix of \r\n and \n exactly as the test spells it. The temporary
        // stream closes at the end of this statement, so the text is on disk before the path is
        // returned.
        std::ofstream(p, std::ios::binary) << text;
        files_.push_back(p);
        return p;
    }
    ~MicFile() override {
        for (const auto& p : files_) fs::remove(p);
    }
    std::vector<fs::path> files_;
    int n_ = 0;
};

TEST_F(MicFile, ReadsTitlesSeparatorsAndComments) {
    CFrCompCurve c;
    const fs::path p = Write(
        "Microphone 1234 calibration\r\n"
        "* comment\n"
        "20, -1.5\r\n"
        "\t100\t-0.5\n"
        ",,1000 ,0\n"
        "-5 99\n"           // negative numbers start no data line
        "5000  +1.25\n"
        ".2e5 2.5e0\n");
    std::string msg;
    ASSERT_EQ(c.LoadMic(p, &msg), 1) << msg;
    EXPECT_EQ(c.fileName, p.string());
    // Eight lines give five knots: the title, the starred line and the line starting with -5 add
    // none, and ".2e5 2.5e0" reads as 20000 Hz at 2.5 dB.
    EXPECT_EQ(c.x, (std::vector<float>{20, 100, 1000, 5000, 20000}));
    EXPECT_EQ(c.y, (std::vector<float>{-1.5f, -0.5f, 0, 1.25f, 2.5f}));
    // Held flat outside the knots.
    EXPECT_EQ(c.DbAt(10), -1.5f);
    EXPECT_EQ(c.DbAt(30000), 2.5f);
    EXPECT_FLOAT_EQ(c.DbAt(1000), 0.0f);
}

TEST_F(MicFile, RefusalsLeaveTheCurveEmpty) {
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"title\n20 1\n100 2\n200\n400 3\n800 4\n", "Lexical error in line 4!"},
        {"20 1\n100 x\n200 2\n400 3\n800 4\n", "Lexical error in line 2!"},
        {"20 1\n100 nan\n200 2\n400 3\n800 4\n", "Lexical error in line 2!"},
        {"20 1\n100 1e99\n200 2\n400 3\n800 4\n", "Lexical error in line 2!"},
        {"20 1\n100 2\n200 3\n400 4\n", "At least 5 frequencies must be defined!"},
        {"", "At least 5 frequencies must be defined!"},
        {"100 1\n50 2\n200 3\n400 4\n800 5\n", "Frequencies must be entered in ascending order!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CFrCompCurve c;
        // A good curve is loaded first, so the checks after the refusal show that the old knots
        // and file name are cleared, not merely that a new object is empty.
        ASSERT_EQ(c.LoadMic(Write("20 1\n100 2\n200 3\n400 4\n800 5\n")), 1);
        c.useComp = 1;
        std::string msg;
        EXPECT_EQ(c.LoadMic(Write(k.text), &msg), 0);
        EXPECT_EQ(msg, k.message);
        EXPECT_FALSE(c.Loaded());
        EXPECT_TRUE(c.fileName.empty());
        EXPECT_EQ(c.useComp, 1);  // the switch keeps its value
        EXPECT_EQ(c.DbAt(100), 0.0f);
        // The bin table of a failed load is 0 dB, not the curve before it.
        std::vector<float> table(512, 9.0f);
        c.MakeBinGains(table.data(), 1024, 48000);
        EXPECT_EQ(table, std::vector<float>(512, 0.0f));
    }
    CFrCompCurve c;
    std::string msg;
    EXPECT_EQ(c.LoadMic("/nowhere/at/all.mic", &msg), 0);
    EXPECT_EQ(msg, "Can't open: /nowhere/at/all.mic!");
    msg.clear();
    // An empty path also fails but writes no message, unlike a missing file. The message is
    // cleared beforehand so that the text of the previous failure cannot remain.
    EXPECT_EQ(c.LoadMic("", &msg), 0);
    EXPECT_TRUE(msg.empty());
    // A line of 300 characters is one line: the number at its end is not a
    // knot of its own.
    const std::string longTitle = "title" + std::string(290, ' ') + "300 7\n";
    ASSERT_EQ(c.LoadMic(Write("20 1\n" + longTitle + "400 4\n800 5\n1600 6\n3200 7\n")), 1);
    EXPECT_EQ(c.x, (std::vector<float>{20, 400, 800, 1600, 3200}));
    // Here the long line starts with a valid pair: it yields the knot at 100 Hz, and the 300 after
    // the gap is ignored.
    const std::string longData = "100 2" + std::string(290, ' ') + "300 7\n";
    ASSERT_EQ(c.LoadMic(Write("20 1\n" + longData + "400 4\n800 5\n1600 6\n")), 1);
    EXPECT_EQ(c.x, (std::vector<float>{20, 100, 400, 800, 1600}));
}

// Knots of equal frequency: the file loads as it is, the graph and cursor see
// every knot, and the curve is finite everywhere with the later value there.
TEST_F(MicFile, EqualFrequenciesKeepTheLaterKnot) {
    CFrCompCurve c;
    ASSERT_EQ(c.LoadMic(Write("20 1\n100 2\n100 3\n400 4\n800 5\n800 6\n")), 1);
    EXPECT_EQ(c.x.size(), 6u);
    // Twin knots enclose an interval of zero width, where a plain spline would divide by zero. The
    // steps run from below the first knot to above the last.
    for (float f = 10; f < 1000; f += 7.5f) EXPECT_TRUE(std::isfinite(c.DbAt(f))) << f;
    EXPECT_FLOAT_EQ(c.DbAt(100), 3.0f);
    EXPECT_FLOAT_EQ(c.DbAt(800), 6.0f);
    EXPECT_FLOAT_EQ(c.DbAt(5000), 6.0f);
    // The same curve as the knots without the earlier twins.
    for (float f : {30.0f, 60.0f, 250.0f, 500.0f}) {
        // Four knots are enough here because the minimum of five is a rule of LoadMic, not of
        // DbAt.
        CFrCompCurve four;
        four.x = {20, 100, 400, 800};
        four.y = {1, 3, 4, 6};
        EXPECT_FLOAT_EQ(c.DbAt(f), four.DbAt(f)) << f;
    }
    EXPECT_EQ(c.CursorToFrequency(100), 1);  // the first knot at or above
}

// The numbers are read in the C locale whatever the program's locale is.
TEST_F(MicFile, CommaDecimalLocaleReadsPoints) {
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale is switched.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string keep = previous ? previous : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    CFrCompCurve c;
    const int ok = c.LoadMic(Write("20 1.5\n100 2.25\n400 4\n800 5\n1600.5 6\n"));
    // Restored before the skip or an assertion can leave the test, otherwise later tests would run
    // with a decimal comma.
    std::setlocale(LC_NUMERIC, keep.c_str());
    if (!switched) GTEST_SKIP() << "no comma-decimal locale on this machine";
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(c.y[0], 1.5f);
    EXPECT_EQ(c.x[4], 1600.5f);
}

// The natural spline against an independent solve of its moment equations
// h[i−1]·M[i−1] + 2(h[i−1] + h[i])·M[i] + h[i]·M[i+1] = 6·(slope[i] − slope[i−1]),
// M at both ends 0, in double precision by Gaussian elimination.
TEST(FrCompSpline, NaturalSplineMatchesTheMomentEquations) {
    const std::vector<double> x = {20, 50, 63, 200, 1000, 4000, 8000, 20000};
    const std::vector<double> y = {-3, -1, -0.5, 0.2, 0, 1.5, 3, -2};
    const int n = int(x.size());
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    // The first and last rows say M = 0, the natural end condition. Column n holds the right-hand
    // side.
    a[0][0] = a[n - 1][n - 1] = 1;
    for (int i = 1; i < n - 1; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][n] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    // No pivoting is needed: in each inner row the diagonal 2(h0 + h1) outweighs the other two
    // entries, which sum to h0 + h1.
    for (int c = 0; c < n; ++c)
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
        }
    std::vector<double> m(n);
    for (int r = n - 1; r >= 0; --r) {
        double s = a[r][n];
        for (int k = r + 1; k < n; ++k) s -= a[r][k] * m[k];
        m[r] = s / a[r][r];
    }
    CFrCompCurve c;
    c.x.assign(x.begin(), x.end());
    c.y.assign(y.begin(), y.end());
    c.fileName = "test";
    for (int i = 0; i + 1 < n; ++i) {
        for (double t : {0.0, 0.25, 0.5, 0.9}) {
            const double f = x[i] + t * (x[i + 1] - x[i]), h = x[i + 1] - x[i];
            const double A = (x[i + 1] - f) / h, B = (f - x[i]) / h;
            // A and B are the linear weights of the two knots. The cubic terms vanish where A or B
            // is 1, so at t = 0 the expected value is simply y[i].
            const double want = A * y[i] + B * y[i + 1] + ((A * A * A - A) * m[i] + (B * B * B - B) * m[i + 1]) * h * h / 6;
            EXPECT_NEAR(c.DbAt(float(f)), want, 2e-4) << f;
        }
    }
    // A straight line is reproduced exactly by the natural spline.
    CFrCompCurve line;
    for (float f : {100.0f, 300.0f, 700.0f, 1500.0f, 3000.0f, 9000.0f}) {
        line.x.push_back(f);
        line.y.push_back(2.0f + f / 1000.0f);
    }
    for (float f = 100; f <= 9000; f += 350) EXPECT_NEAR(line.DbAt(f), 2.0 + f / 1000.0, 2e-5) << f;

    std::vector<float> grid(5);
    // Five points from 10 to 100000 are a factor of 10 apart: 10, 100, 1000 and so on. The
    // tolerance is 0.1 % of each value.
    FrCompLogFrequencies(5, grid.data(), 10.0f, 100000.0f);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(grid[i], std::pow(10.0, 1 + i), 1e-2 * std::pow(10.0, i));
    // The plot runs from the first knot to the last, and its y values are the curve's own at those
    // frequencies.
    c.MakePlotPoints(200);
    ASSERT_EQ(c.plotX.size(), 200u);
    EXPECT_FLOAT_EQ(c.plotX.front(), 20.0f);
    EXPECT_NEAR(c.plotX.back(), 20000.0f, 0.05f);
    EXPECT_FLOAT_EQ(c.plotY[77], c.DbAt(c.plotX[77]));
}

TEST(FrCompCurveOps, BinTablesSubtractionAndCursor) {
    CFrCompCurve c;
    for (float f : {20.0f, 100.0f, 1000.0f, 10000.0f, 20000.0f}) {
        c.x.push_back(f);
        // The knots lie on a straight line, so results can be worked out by hand: -0.75 dB at 1000
        // Hz and +4 dB at 20000 Hz.
        c.y.push_back(f / 4000.0f - 1.0f);
    }
    const int n = 8192;
    std::vector<float> table(n / 2, 99.0f), db(n / 2, 10.0f);
    c.MakeBinGains(table.data(), n, 48000);
    c.MakeBinDb(db.data(), n, 48000);
    // The first and last entries are 0 in both tables, whatever the curve or the earlier content.
    // Between them MakeBinGains stores the curve, while MakeBinDb subtracts it from what is there.
    // Bins are 48000 / 8192 = 5.859375 Hz apart.
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[4095], 0.0f);
    EXPECT_EQ(db[0], 0.0f);
    EXPECT_EQ(db[4095], 0.0f);
    for (int i : {1, 3, 170, 1000, 3413, 4094}) {
        EXPECT_FLOAT_EQ(table[i], c.DbAt(i * 5.859375f)) << i;
        EXPECT_FLOAT_EQ(db[i], 10.0f - c.DbAt(i * 5.859375f)) << i;
    }
    const float freqs[] = {20, 1000, 1000, 1000, 30000, 1000, 1000};
    float values[] = {0, -200, 200, 199.5f, 0, -250, 300};
    // Values at or beyond 200 in either direction pass unchanged, while 199.5 at 1000 Hz becomes
    // 200.25. At 30000 Hz the last knot's 4 dB applies, so 0 becomes -4.
    c.SubtractFromCurve(freqs, values, 7);
    EXPECT_EQ(values[5], -250.0f);
    EXPECT_EQ(values[6], 300.0f);
    EXPECT_FLOAT_EQ(values[0], 1.0f - 20.0f / 4000.0f);
    EXPECT_EQ(values[1], -200.0f);
    EXPECT_EQ(values[2], 200.0f);
    EXPECT_FLOAT_EQ(values[3], 199.5f + 0.75f);
    EXPECT_FLOAT_EQ(values[4], -4.0f);

    // Moves stop at the first and last knot. CursorToFrequency only returns an index, or -1 above
    // the last knot, and leaves the cursor where it was.
    c.CursorRight(3);
    EXPECT_EQ(c.cursor, 3);
    c.CursorRight(5);
    EXPECT_EQ(c.cursor, 4);
    c.CursorLeft(9);
    EXPECT_EQ(c.cursor, 0);
    EXPECT_EQ(c.CursorToFrequency(500), 2);
    EXPECT_EQ(c.CursorToFrequency(5), 0);
    EXPECT_EQ(c.CursorToFrequency(25000), -1);
    EXPECT_EQ(c.cursor, 0);

    // Without knots the bin table is 0 dB and every other operation does nothing.
    CFrCompCurve empty;
    std::vector<float> gains(16, 5.0f);
    empty.MakeBinGains(gains.data(), 32, 48000);
    EXPECT_EQ(gains, std::vector<float>(16, 0.0f));
    std::vector<float> untouched(16, 5.0f);
    empty.MakeBinDb(untouched.data(), 32, 48000);
    empty.SubtractFromCurve(freqs, untouched.data(), 5);
    EXPECT_EQ(untouched, std::vector<float>(16, 5.0f));
    EXPECT_EQ(empty.DbAt(1000), 0.0f);
    EXPECT_EQ(empty.CursorToFrequency(1000), -1);
}

}  // namespace
