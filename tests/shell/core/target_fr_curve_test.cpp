/*
 * Checks the target curve's filter responses against exact values and its text loader against
 * small inputs. Filter tests set the public fields of a CTargetFrCurve, have it compute, then read
 * the parallel frequency, magnitude and phase vectors; reference magnitudes come from polynomials
 * built here independently of the class. Loader tests feed it streams or temporary files and
 * compare the exact messages. These reach the user through the object's own hook or, if none is
 * set, through a process-wide message box hook, which a test must remove before it ends.
 */
#include "platform/message_box.h"
#include "shell/core/target_fr_curve.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct At {
    float magDb, phaseDeg;
};

// Evaluates a single frequency. Level 0 leaves the bare filter response, and since both corners
// default to 1000 Hz, low-pass and high-pass turn over at the same place: the first uses
// m_highFreq, the second m_lowFreq.
At Response(int type, int kind, float f, float low = 1000.0f, float high = 1000.0f, float q = 0.707f) {
    CTargetFrCurve c;
    c.m_level = 0.0f;
    c.m_type = type;
    c.m_kind = kind;
    c.m_lowFreq = low;
    c.m_highFreq = high;
    c.m_q = q;
    EXPECT_TRUE(c.MakeFilterCurveFr(&f, 1));
    return {c.m_magDb[0], c.m_phaseDeg[0]};
}

TEST(TargetCurve, CrossoverPoints) {
    // At the corner the denominator 1 + 1.414s + s^2 with s = j is 1.414j, so the response is
    // 1/1.414, or -3.0103 dB, at -90 degrees. Linkwitz IV is its square: twice the dB and twice
    // the angle, reported as +180, not -180.
    At a = Response(2, 0, 1000.0f);  // Butterworth II low-pass
    EXPECT_NEAR(a.magDb, -3.0103f, 1e-4);
    EXPECT_NEAR(a.phaseDeg, -90.0f, 1e-3);
    a = Response(9, 0, 1000.0f);  // Linkwitz IV low-pass
    EXPECT_NEAR(a.magDb, -6.0206f, 1e-4);
    EXPECT_NEAR(a.phaseDeg, 180.0f, 1e-3);
    // j / (1 + j) has magnitude 0.7071 and phase 90 - 45 = 45 degrees.
    a = Response(0, 1, 1000.0f);  // Butterworth I high-pass
    EXPECT_NEAR(a.magDb, -3.0103f, 1e-4);
    EXPECT_NEAR(a.phaseDeg, 45.0f, 1e-3);
    // Variable-Q band-pass from 500 to 2000 Hz: the phase of 1/D(jW) as for every other kind.
    const struct { float f, mag, phase; } band[] = {{1000.0f, 0.0f, 0.0f}, {2000.0f, -3.0103f, -45.0f}, {500.0f, -3.0103f, 45.0f}};
    // The centre is sqrt(500 * 2000) = 1000 Hz and the bandwidth 1500 Hz. At 2000 Hz the
    // normalised frequency is (2 - 0.5) * 1000 / 1500 = 1, so D = 1 + j, giving -3.0103 dB at -45
    // degrees; 500 Hz mirrors it with +45.
    for (auto b : band) {
        a = Response(1, 2, b.f, 500.0f, 2000.0f);
        EXPECT_NEAR(a.magDb, b.mag, 1e-3) << b.f;
        EXPECT_NEAR(a.phaseDeg, b.phase, 1e-3) << b.f;
    }
    // Other prototypes' band-pass agrees in sign: a second-order Butterworth band-pass below the centre leads.
    EXPECT_GT(Response(2, 2, 500.0f, 500.0f, 2000.0f).phaseDeg, 0.0f);
}

// Gives 1 for 0, which the first and last Bessel terms rely on.
double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// Denominators from their definitions: Butterworth from its poles, Bessel from
// the reverse Bessel polynomial scaled to unit constant and leading
// coefficient, Linkwitz as squared Butterworth.
std::complex<double> Exact(int type, double w) {
    // w is the frequency relative to the corner, so w = 1 is the crossover point.
    const std::complex<double> s(0.0, w);
    auto butterworth = [&](int n) {
        std::complex<double> d = 1.0;
        // The poles lie on the left half of the unit circle. For n = 2 the angles are 135 and 225
        // degrees, which multiply out to s^2 + 1.414s + 1.
        for (int k = 1; k <= n; ++k) {
            const double theta = M_PI * (2.0 * k + n - 1) / (2.0 * n);
            d *= s - std::polar(1.0, theta);
        }
        return d;
    };
    auto bessel = [&](int n) {
        // For n = 2, a0 = 24 / (4 * 2) = 3 and c = sqrt(3). The coefficients 3, 3, 1 become 1,
        // 1.732, 1 after scaling, so both end coefficients are 1.
        const double a0 = Factorial(2 * n) / (std::pow(2.0, n) * Factorial(n));
        const double c = std::pow(a0, 1.0 / n);
        std::complex<double> d = 0.0;
        for (int k = 0; k <= n; ++k) {
            const double ak = Factorial(2 * n - k) / (std::pow(2.0, n - k) * Factorial(k) * Factorial(n - k));
            d += ak * std::pow(c, k) / a0 * std::pow(s, k);
        }
        return d;
    };
    // The numbers must follow the order of kTargetPrototypeNames. Type 1 uses the Q of 0.707 that
    // Response has as its default. Type 14 is reached through default, and so would be a prototype
    // added later, which therefore needs a case of its own.
    switch (type) {
        case 0: return butterworth(1);
        case 1: return 1.0 + s / 0.707 + s * s;
        case 2: return butterworth(2);
        case 3: return bessel(2);
        case 4: return butterworth(1) * butterworth(1);
        case 5: return butterworth(3);
        case 6: return bessel(3);
        case 7: return butterworth(4);
        case 8: return bessel(4);
        case 9: return butterworth(2) * butterworth(2);
        case 10: return butterworth(5);
        case 11: return bessel(5);
        case 12: return butterworth(6);
        case 13: return bessel(6);
        default: return butterworth(3) * butterworth(3);
    }
}

TEST(TargetCurve, EveryPrototypeMatchesItsExactPolynomial) {
    for (int type = 0; type < kTargetPrototypeCount; ++type) {
        SCOPED_TRACE(kTargetPrototypeNames[type]);
        for (double w : {0.1, 0.3, 0.7, 1.0, 1.5, 3.0, 10.0}) {
            const At lp = Response(type, 0, float(1000.0 * w));
            const double exact = -20.0 * std::log10(std::abs(Exact(type, w)));
            EXPECT_NEAR(lp.magDb, exact, 0.01) << w;
            // A high-pass mirrors the low-pass around the corner, so 1000 / w must show the same
            // loss: w = 0.1 compares the low-pass at 100 Hz with the high-pass at 10 kHz.
            const At hp = Response(type, 1, float(1000.0 / w));
            EXPECT_NEAR(hp.magDb, exact, 0.01) << w;
        }
    }
}

TEST(TargetCurve, PointCountsAndGrid) {
    CTargetFrCurve c;
    // The count depends on the span but not in strict proportion: 180 points for one decade, 720
    // for about 4.7 decades and 90 for about 0.7.
    EXPECT_TRUE(c.MakeFilterCurve(20.0f, 200.0f));
    EXPECT_EQ(c.m_freq.size(), 180u);
    EXPECT_TRUE(c.MakeFilterCurve(1.0f, 50000.0f));
    ASSERT_EQ(c.m_freq.size(), 720u);
    EXPECT_EQ(c.m_pointCount, 720);
    EXPECT_EQ(c.m_freq[0], 1.0f);
    EXPECT_NEAR(c.m_freq[719], 50000.0f, 0.5f);
    EXPECT_TRUE(c.MakeFilterCurve(100.0f, 500.0f));
    EXPECT_EQ(c.m_freq.size(), 90u);
    // A start at 0 Hz is refused, and the 90 points of the call before must be gone as well.
    EXPECT_FALSE(c.MakeFilterCurve(0.0f, 500.0f));
    EXPECT_TRUE(c.m_freq.empty());

    // High plus low: Butterworth II sections, phase wrapped into -180 ... 180.
    c.m_type = 2;
    c.m_kind = CTargetFrCurve::kHighPlusLowPass;
    c.m_lowFreq = 100.0f;
    c.m_highFreq = 5000.0f;
    ASSERT_TRUE(c.MakeFilterCurve(1.0f, 50000.0f));
    for (float p : c.m_phaseDeg) {
        ASSERT_LE(p, 180.0f);
        ASSERT_GE(p, -180.0f);
    }
}

TEST(TargetCurve, NoNaNOrInfinityIsStored) {
    // Zero and negative frequencies stand among good ones to show that they affect no more than
    // their own points.
    const float freqs[] = {0.0f, -5.0f, 100.0f, 1000.0f};
    const struct { int type, kind; float low, high, q; } cases[] = {
        {2, 0, 100.0f, 0.0f, 0.7f},     // zero upper crossover
        {2, 1, 0.0f, 1000.0f, 0.7f},    // zero lower crossover
        {1, 0, 100.0f, 1000.0f, 0.0f},  // Q 0
        {1, 3, 100.0f, 1000.0f, -1.0f}, // negative Q
        {1, 2, 100.0f, 100.0f, 0.7f},   // no bandwidth
        {7, 2, 0.0f, 1000.0f, 0.7f},
        {9, 3, 200.0f, 2000.0f, 0.7f},
    };
    for (auto k : cases) {
        CTargetFrCurve c;
        c.m_type = k.type;
        c.m_kind = k.kind;
        c.m_lowFreq = k.low;
        c.m_highFreq = k.high;
        c.m_q = k.q;
        // Degenerate settings are not an error: the call succeeds and stores finite numbers.
        ASSERT_TRUE(c.MakeFilterCurveFr(freqs, 4));
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(std::isfinite(c.m_magDb[i]) && std::isfinite(c.m_phaseDeg[i]));
            if (freqs[i] <= 0.0f) {
                // A frequency of zero or below gets this fixed pair, whatever the filter type and
                // kind.
                EXPECT_EQ(c.m_magDb[i], -200.0f);
                EXPECT_EQ(c.m_phaseDeg[i], 0.0f);
            }
        }
    }
    std::string shown;
    CTargetFrCurve c;
    // An unknown kind, unlike a bad corner or Q, makes the call fail with a message.
    c.m_kind = 4;
    c.m_showMessage = [&](const std::string& m) { shown = m; };
    EXPECT_FALSE(c.MakeFilterCurveFr(freqs, 4));
    EXPECT_EQ(shown, "Error: Bad filter selection");
}

TEST(TargetCurve, AngleQuadrants) {
    // The arguments are the imaginary part, then the real part, as with atan2. The origin gives 0,
    // and the negative real axis gives +180.
    EXPECT_EQ(TargetAngleDeg(1, 0), 90.0);
    EXPECT_EQ(TargetAngleDeg(-1, 0), -90.0);
    EXPECT_EQ(TargetAngleDeg(0, 0), 0.0);
    EXPECT_EQ(TargetAngleDeg(0, -1), 180.0);
    EXPECT_NEAR(TargetAngleDeg(-1, -1), -135.0, 1e-3);
    EXPECT_NEAR(TargetAngleDeg(1, -1), 135.0, 1e-3);
}

TEST(TargetCurve, TextFiles) {
    // 306 characters ending in two numbers: if the loader split long lines into pieces, the tail
    // could pass for a data line.
    const std::string longHeader = "# " + std::string(300, '-') + " 1 2";
    const struct {
        const char* name;
        std::string text;
        const char* message;
        std::size_t points;
    } cases[] = {
        {"header and three lines", "Freq Mag\n20 80\n100, 82\n1000\t79\n", "", 3},
        {"with phase", "20 80 10\n100 82 -20.5\n1000 79 30\n", "", 3},
        {"equal neighbours", "20 80\n20 81\n30 82\n", "", 3},
        {"long header", longHeader + "\n" + longHeader + "\n20 80\n30 80\n40 80\n", "", 3},
        {"first magnitude 250", "20 250\n30 80\n40 80\n", "Magnitudes out of range(-200dB..200dB)!", 0},
        {"descending", "20 80\n10 80\n40 80\n", "Frequencies must be entered in ascending order!", 0},
        {"two points", "20 80\n30 80\n", "At least 3 frequencies must be defined!", 0},
        {"NaN magnitude", "20 80\n30 nan\n40 80\n", "Lexical error in line 2!", 0},
        {"one number", "head\n20 80\n30\n40 80\n", "Lexical error in line 3!", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CTargetFrCurve c;
        // An earlier curve that must be replaced on success and cleared on failure.
        c.m_freq = {1.0f};
        std::istringstream in(k.text);
        std::string message;
        const bool ok = c.LoadFromStream(in, message);
        EXPECT_EQ(ok, message.empty());
        EXPECT_EQ(message, k.message);
        EXPECT_EQ(c.m_freq.size(), k.points);
        EXPECT_EQ(c.m_magDb.size(), k.points);
        EXPECT_EQ(c.m_phaseDeg.size(), k.points);
        // Loading leaves m_pointCount alone, so after a load the number of points is the size of
        // the vectors.
        EXPECT_EQ(c.m_pointCount, 20);
    }
    CTargetFrCurve c;
    std::istringstream in("20 80 10\n100 82 -20.5\n1000 79\n");
    std::string message;
    ASSERT_TRUE(c.LoadFromStream(in, message));
    // A line without a third column gets phase 0, even when the lines before it had one.
    EXPECT_EQ(c.m_phaseDeg, (std::vector<float>{10.0f, -20.5f, 0.0f}));
}

TEST(TargetCurve, FilesAndMessages) {
    const auto path = std::filesystem::temp_directory_path() / ("target_" + std::to_string(::getpid()) + ".txt");
    std::vector<std::string> shown;
    CTargetFrCurve c;
    c.m_showMessage = [&](const std::string& m) { shown.push_back(m); };
    // An empty path fails silently even with messages on, and a missing file is silent with them
    // off; just the third call may report.
    EXPECT_FALSE(c.LoadFromFile("", true));
    EXPECT_FALSE(c.LoadFromFile(path, false));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(c.LoadFromFile(path, true));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Can't open: " + path.string() + "!");
    // The smoothed response window's text format reads back with its phase.
    std::ofstream(path) << "   20.000\t 80.1234\t -10.5000\n  100.000\t 81.0000\t 5.0000\n 1000.000\t 79.5000\t 0.2500\n";
    // The writing stream was a temporary, already closed at the end of its statement, so the whole
    // text is on disk here.
    EXPECT_TRUE(c.LoadFromFile(path, true));
    EXPECT_EQ(c.m_phaseDeg[0], -10.5f);
    std::filesystem::remove(path);
}

// With no hook of the caller's, a bad file's message still goes to a message box.
TEST(TargetCurve, MessagesWithoutAHookGoToAMessageBox) {
    std::vector<std::string> boxes;
    // The hook is shared by the whole process and captures boxes by reference. Its return value
    // answers the box with OK.
    plat::SetMessageBoxHook([&](const std::string& text, const std::string&, long) {
        boxes.push_back(text);
        return static_cast<int>(plat::kBoxOk);
    });
    CTargetFrCurve c;
    const auto path = std::filesystem::temp_directory_path() / ("no_target_" + std::to_string(::getpid()) + ".txt");
    EXPECT_FALSE(c.LoadFromFile(path, true));
    // Must come before the ASSERT, which leaves the test at once on failure and would otherwise
    // leave a hook pointing at the destroyed vector.
    plat::SetMessageBoxHook({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Can't open: " + path.string() + "!");
}

}  // namespace
