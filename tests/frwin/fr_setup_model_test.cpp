// The smoothed response's graph setup values, level scale, box diffraction
// and exports without a window: the step against its closed form on a unit
// impulse, the setup's rules from their table, and the exports against lines
// printf writes here in the C locale while the process runs in a German one.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "frwin/fr_model.h"
#include "frwin/fr_par_model.h"
#include "shell/core/sorv_records.h"
#include "shell/core/target_fr_curve.h"
#include "shell/ui/box_diffraction.h"
#include "shell/ui/range_check.h"
#include "tests/support/fftw_packed.h"

namespace {

// Sampling rate of every model built here. With 4096 points the bins are 48000 / 4096 = 11.72 Hz
// apart, and the Nyquist frequency is 24000 Hz.
constexpr float kFs = 48000.0f;

// A unit impulse's model: 0 dB and 0° at every grid point.
FrModel UnitImpulse(int plotType, int n = 4096) {
    // An impulse at sample 0 has the same real value in every bin, so the smoothed curves are flat
    // and anything a test adds to them can be compared with a formula directly.
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    x[0] = 1.0;
    const auto p = testsupport::FftwPacked(x);
    const std::vector<float> packed(p.begin(), p.end());
    FrModel m;
    m.plotType = plotType;
    m.SetSpectrum(packed.data(), n, kFs, n, 0.0f, false, 1.0f);
    // The curves that the tests read and overwrite are filled here, so this must come before the
    // model is returned.
    m.PrepareCurves(0.0f);
    return m;
}

// ---- Graph setup ----

TEST(FrPar, ViewAllTakesTheBinWidthAndNyquist) {
    // Low is the bin width cut to a whole number, and high is one bin below Nyquist: 11.72 gives
    // 11, and 24000 - 11.72 = 23988.28 gives 23988. With 16384 points the bin is 2.93 Hz, giving 2
    // and 23997.
    FrParValues v;
    FrParViewAll(v, kFs / 4096, kFs);
    EXPECT_EQ(v.low, 11);
    EXPECT_EQ(v.high, 23988);
    FrParViewAll(v, kFs / 16384, kFs);  // the dual gate's length
    EXPECT_EQ(v.low, 2);
    EXPECT_EQ(v.high, 23997);
    // Both clamps at once: 0.5 Hz would cut to 0 and is raised to 1, and a Nyquist of 96000 Hz is
    // held at 50000.
    FrParViewAll(v, 0.5f, 192000.0f);
    EXPECT_EQ(v.low, 1);
    EXPECT_EQ(v.high, 50000);
}

TEST(FrPar, LimitsOnlyWhenLowIsBelowHigh) {
    // Settings and graph start from the same limits, because FrParStore and FrParApply each have
    // to reject a reversed pair by themselves.
    FrViewParams s;
    s.freqLow = 20;
    s.freqHigh = 20000;
    FrModel graph;
    graph.lowFrequency = 20;
    graph.highFrequency = 20000;
    FrParValues v;
    v.low = 20000;
    v.high = 10000;
    v.magTop = 7;
    v.gdRange = 5;
    v.timeBandwidth = v.thickLine = true;
    // Only the frequency pair is dropped when low is not below high; the other fields of the same
    // set are still written.
    FrParStore(v, s, false);
    FrParApply(v, graph);
    EXPECT_EQ(s.freqLow, 20.0f);
    EXPECT_EQ(s.freqHigh, 20000.0f);
    EXPECT_EQ(graph.lowFrequency, 20.0f);
    EXPECT_EQ(s.magnTop, 7.0f);
    EXPECT_EQ(s.gdRange, 5.0f);
    EXPECT_EQ(s.thickLine, 1);
    EXPECT_EQ(graph.magnitudeTop, 7.0f);
    EXPECT_TRUE(graph.timeBandwidth);
    // With low at 100 the unchanged high of 10000 becomes valid too, so both limits now go
    // through.
    v.low = 100;
    FrParStore(v, s, false);
    FrParApply(v, graph);
    EXPECT_EQ(s.freqLow, 100.0f);
    EXPECT_EQ(graph.lowFrequency, 100.0f);
    EXPECT_EQ(graph.highFrequency, 10000.0f);
}

// The settings hold two phase pairs, one for wrapped and one for unwrapped phase, and the flag
// picks which one is read or written.
TEST(FrPar, PhasePairOfTheUnwrapModeAndFieldGroups) {
    FrViewParams d;
    d.phaseTop = 180;
    d.phaseRange = 360;
    d.phaseTop2 = 900;
    d.phaseRange2 = 3600;
    // The dialog's limits are whole numbers, so 19999.9 becomes 19999 and is not rounded up to
    // 20000.
    d.freqHigh = 19999.9f;
    EXPECT_EQ(FrParDefaults(d, false).phaseTop, 180.0f);
    EXPECT_EQ(FrParDefaults(d, true).phaseTop, 900.0f);
    EXPECT_EQ(FrParDefaults(d, true).phaseRange, 3600.0f);
    EXPECT_EQ(FrParDefaults(d, true).high, 19999) << "truncated";
    FrModel graph;
    graph.unwrap = true;
    graph.magnitudeTop = 35;
    // Opening mixes two sources: the magnitude top comes from the graph, while the phase top comes
    // from the settings pair chosen by the graph's unwrap flag.
    const FrParValues opened = FrParFromSettings(d, graph);
    EXPECT_EQ(opened.magTop, 35.0f) << "the graph's top";
    EXPECT_EQ(opened.phaseTop, 900.0f);
    FrParValues v = opened;
    v.phaseTop = -90;
    // Storing in unwrap mode replaces 900 with -90 in the second pair and must leave the 180 of
    // the first pair alone.
    FrParStore(v, d, true);
    EXPECT_EQ(d.phaseTop2, -90.0f);
    EXPECT_EQ(d.phaseTop, 180.0f);
    struct Case {
        int type;
        bool magnitude, phase, groupDelay;
    };
    // Type 3 carries phase as well as magnitude, yet only its magnitude fields are enabled.
    for (const Case& c : {Case{1, true, false, false}, Case{3, true, false, false}, Case{2, false, true, false},
                          Case{4, false, false, true}}) {
        const FrParEnabled e = FrParFieldsFor(c.type);
        EXPECT_EQ(e.magnitude, c.magnitude) << c.type;
        EXPECT_EQ(e.phase, c.phase) << c.type;
        EXPECT_EQ(e.groupDelay, c.groupDelay) << c.type;
    }
    float r = 0;
    EXPECT_FALSE(RangeParseFloat("0.05", kFrParMagRangeMin, kFrParMagRangeMax, r));
    EXPECT_TRUE(RangeParseFloat("0.1", kFrParMagRangeMin, kFrParMagRangeMax, r));
}

TEST(FrScale, LevelOffsetLiftsEveryPoint) {
    FrModel m = UnitImpulse(1);
    m.levelOffset += 6.0f;
    // Assigning the offset does not touch the curves, so they are marked for recomputing and
    // prepared again; 0 dB then becomes 6 dB at every point.
    m.recomputePending = true;
    m.PrepareCurves(0.0f);
    for (int i = 0; i < m.pointCount; ++i) ASSERT_NEAR(m.magnitude[i], 6.0f, 1e-3) << m.grid[i];
}

// ---- Box diffraction ----

TEST(BoxDiffraction, SizesCornersAndStepsAsClosedForms) {
    struct Size {
        int form;
        float width, height;
        double d, fb;
    };
    // Sizes go in as centimetres and come out in metres. Forms 0 and 1 give the width, 0.3,
    // whatever the height. Form 2 uses both sides in either order: the cube root of 0.3 * 0.3 *
    // 0.5 is 0.3557. The corner falls as 1/d, about 85.4/d for form 0 and 68.3/d for the others.
    for (const Size& s : {Size{0, 30, 50, 0.3, 284.7}, Size{1, 30, 50, 0.3, 227.7}, Size{2, 30, 50, 0.3557, 192.1},
                          Size{2, 50, 30, 0.3557, 192.1}}) {
        const float d = BoxDiffrEquivalentSize({s.form, s.width, s.height});
        EXPECT_NEAR(d, s.d, 5e-5) << s.form << " " << s.width;
        EXPECT_NEAR(BoxDiffrCornerHz(d, s.form), s.fb, 0.05) << s.form;
    }
    struct Step {
        double f, level, tolerance;
    };
    // The corner for 0.3 m is 284.67 Hz, where the level is 10*log10(1.25/2) = -2.04 dB. Half
    // power lies at 1/sqrt(2) of it, near 202 Hz; far below the level nears -6.02 dB, and far
    // above it nears 0.
    for (const Step& s : {Step{10, -6.00, 0.005}, Step{284.67, -2.04, 0.005}, Step{202, -3.0, 0.05},
                          Step{10000, -0.003, 0.0005}}) {
        double level = 0, phase = 0;
        BoxDiffrStep(s.f, 0.3, 0, level, phase);
        EXPECT_NEAR(level, s.level, s.tolerance) << s.f;
    }
}

TEST(BoxDiffraction, TheStepOnAUnitImpulseAndTwiceDoubles) {
    const double fb = BoxDiffrCornerHz(0.3, 0);
    // The step can be added only where magnitude is displayed, which is types 1 and 3.
    for (int type : {1, 3}) {
        FrModel m = UnitImpulse(type);
        ASSERT_TRUE(m.AddBaffleStep(0.3f, 0));
        for (int i = 0; i < m.pointCount; ++i) {
            // Frequency relative to the corner. The expected magnitude and phase are those of (0.5
            // + jx) / (1 + jx), so the phase is zero at both ends and peaks near 19.5 degrees at x
            // = 0.707.
            const double x = m.grid[i] / fb;
            ASSERT_NEAR(m.magnitude[i], 10 * std::log10((x * x + 0.25) / (x * x + 1)), 2e-3) << m.grid[i];
            if (type == 3) ASSERT_NEAR(m.wrappedPhase[i], std::atan(x / (2 * x * x + 1)) * 180 / M_PI, 1e-2);
        }
        // A second call adds to the first in dB, so the lowest point nears 2 * -6.02 = -12.04 dB.
        ASSERT_TRUE(m.AddBaffleStep(0.3f, 0));
        EXPECT_NEAR(m.magnitude[0], 2 * 10 * std::log10((std::pow(m.grid[0] / fb, 2) + 0.25) /
                                                        (std::pow(m.grid[0] / fb, 2) + 1)),
                    4e-3);
        EXPECT_LT(m.magnitude[0], -11.9f);
    }
    // Phase and group delay views refuse the step: the call returns false and the displayed curve
    // stays as it was.
    for (int type : {2, 4}) {
        FrModel m = UnitImpulse(type);
        const std::vector<float> before = m.DisplayedCurve();
        EXPECT_FALSE(m.AddBaffleStep(0.3f, 0));
        EXPECT_EQ(m.DisplayedCurve(), before);
    }
}

// ---- Cut ----

TEST(FrCut, EveryCurveIsCutAtTheSamePoints) {
    FrModel m = UnitImpulse(3);
    // Each point holds its own index in every curve, so the value found at element 0 after the cut
    // tells which old point landed there.
    for (int i = 0; i < m.pointCount; ++i) {
        m.wrappedPhase[i] = m.unwrappedPhase[i] = m.groupDelay[i] = m.magnitude[i] = static_cast<float>(i);
    }
    // Read before the cut, which moves this frequency to the front of the grid.
    const float f = m.grid[100];
    m.cursor = 100;
    ASSERT_TRUE(m.CutBelowCursor());
    // The cursor's point is kept as the new first one, and 619 points remain of the 720.
    EXPECT_EQ(m.pointCount, 720 - 100 - 1);
    EXPECT_EQ(m.grid[0], f);
    for (const std::vector<float>* v : {&m.magnitude, &m.wrappedPhase, &m.unwrappedPhase, &m.groupDelay})
        EXPECT_EQ((*v)[0], 100.0f);
}

// ---- Exports ----

// printf in the C locale.
std::string Printf(const char* format, double a, double b = 0, double c = 0) {
    // Formats with fewer conversions ignore the surplus arguments, so one helper serves two and
    // three columns. The locale is not set here; Golden does that around its calls.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Runs the exports under a locale whose decimal mark is a comma, so a number formatted through the
// process locale would differ from the golden text.
struct FrExports : ::testing::Test {
    void SetUp() override {
        // setlocale returns null when the locale is missing, and a fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"))
            << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    }
    // The locale belongs to the whole process, so it must be restored for the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    // The golden lines: printf's formats, written in the C locale.
    static std::string Golden(const FrModel& m, const std::string& head, const char* format, int columns) {
        std::setlocale(LC_ALL, "C");
        std::string out = head;
        for (int i = 0; i < m.pointCount; ++i) {
            // Type 3 prints magnitude and then wrapped phase; the other types print the one curve
            // they display.
            const double v = m.plotType == 3 ? m.magnitude[i] : m.DisplayedCurve()[i];
            out += (columns == 3 ? Printf(format, m.grid[i], v, m.wrappedPhase[i]) : Printf(format, m.grid[i], v)) +
                   "\r\n";
        }
        // Switching back matters because the two sides of an EXPECT_EQ may be evaluated in either
        // order, and the export must meet the German locale in both.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        return out;
    }
};

TEST_F(FrExports, TextTablesOfEveryPlotType) {
    const std::string top = "Smoothed Frequency Response\r\nResolution = 1/3 octave\r\nNumpoints = 720\r\n"
                            "SamplingRate = 48000 Hz\r\n";
    FrModel m1 = UnitImpulse(1);
    // More digits than the table keeps, so the rounding shows: four decimals give 85.1235.
    m1.magnitude[5] = 85.123456f;
    EXPECT_EQ(m1.TextExport(), Golden(m1, top + "Frequency(Hz)   Magnitude(dB)\r\n", "%9.3f\t %.4f", 2));
    FrModel m3 = UnitImpulse(3);
    m3.phaseKind = 1;
    m3.wrappedPhase[7] = -123.45678f;
    EXPECT_EQ(m3.TextExport(),
              Golden(m3, top + "Minimum Phase\r\nFrequency(Hz)   Magnitude(dB)    Phase(deg)\r\n", "%9.3f\t %.4f\t %.4f", 3));
    FrModel m2 = UnitImpulse(2);
    m2.unwrap = true;
    m2.unwrappedPhase[3] = 1234.5f;
    EXPECT_EQ(m2.TextExport(), Golden(m2, top + "Unwraped Phase\r\nFrequency(Hz)     Phase(deg)\r\n", "%9.3f\t %.4f", 2));
    m2.phaseKind = 2;  // excess phase: no "Minimum Phase" line
    EXPECT_EQ(m2.TextExport().find("Minimum"), std::string::npos);
    FrModel m4 = UnitImpulse(4);
    // Group delay is written in exponent form; as %.4f this value would shrink to 0.0001.
    m4.groupDelay[0] = 0.00012345f;
    m4.groupDelay[1] = -1234.5f;
    EXPECT_EQ(m4.TextExport(), Golden(m4, top + "Frequency(Hz)   Group delay(ms)\r\n", "%9.3f\t %E", 2));
    // Relative level: the title alone on its line; a cut curve's count.
    m1.relativeLevel = true;
    // Cutting above keeps the cursor's point, so points 0 to 600 make 601 lines under five header
    // lines.
    m1.cursor = 600;
    ASSERT_TRUE(m1.CutAboveCursor());
    const std::string rel = m1.TextExport();
    EXPECT_EQ(rel.rfind("Level dBr\r\nResolution = 1/3 octave\r\nNumpoints = 601\r\n", 0), 0u);
    EXPECT_EQ(std::count(rel.begin(), rel.end(), '\n'), 5 + 601);
}

TEST_F(FrExports, CsvWithTheCommaAndFrd) {
    FrModel m = UnitImpulse(1);
    // A comma cannot be both decimal mark and separator, so the columns are then parted by
    // semicolons. The value ends in 459 because the float nearest to 85.123456 prints so with six
    // decimals.
    m.grid[0] = 100.0f;
    m.magnitude[0] = 85.123456f;
    const std::string csv = m.CsvExport(',');
    EXPECT_EQ(csv.rfind("Frequency(Hz);   Magnitude(dB)\r\n  100,000; 85,123459\r\n", 0), 0u) << csv.substr(0, 80);
    std::string dot = m.CsvExport('.');
    EXPECT_EQ(dot, Golden(m, "Frequency(Hz),   Magnitude(dB)\r\n", "%9.3f, %f", 2));
    FrModel m4 = UnitImpulse(4);
    EXPECT_EQ(m4.CsvExport('.'), Golden(m4, "Frequency(Hz), Group delay(ms)\r\n", "%9.3f,  %E", 2));
    FrModel m3 = UnitImpulse(3);
    EXPECT_EQ(m3.CsvExport('.'), Golden(m3, "Frequency(Hz), Magnitude(dB),  Phase(deg)\r\n", "%9.3f, %f, %f", 3));
    // Every line feed in the three formats must follow a carriage return; testing i > 0 first
    // keeps text[i - 1] inside the string.
    for (const std::string& text : {csv, m3.TextExport(), m3.FrdExport()})
        for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare line feed";

    // The FRD file reads back through the target-curve reader.
    ASSERT_TRUE(m3.AddBaffleStep(0.3f, 0));
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("magph_" + std::to_string(::getpid()) + ".frd");
    EXPECT_EQ(m3.FrdExport(), Golden(m3, "", "%9.3f\t %.4f\t %.4f", 3));
    ASSERT_TRUE(m3.ExportFrd(path));
    CTargetFrCurve back;
    ASSERT_TRUE(back.LoadFromFile(path, false));
    // Removed before the values are compared, so a mismatch does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(back.m_freq.size(), 720u);
    for (std::size_t i = 0; i < 720; ++i) {
        // The tolerances are half of the last printed digit: three decimals for frequency, with a
        // small relative part for float rounding, and four for level and phase.
        ASSERT_NEAR(back.m_freq[i], m3.grid[i], 5e-4 + 1e-7 * m3.grid[i]);
        ASSERT_NEAR(back.m_magDb[i], m3.magnitude[i], 5e-5);
        ASSERT_NEAR(back.m_phaseDeg[i], m3.wrappedPhase[i], 5e-5);
    }
    // An unwritable path: false, nothing left.
    const auto bad = std::filesystem::path("/nonexistent-folder") / "stf.txt";
    EXPECT_FALSE(m3.ExportText(bad));
    EXPECT_FALSE(m3.ExportCsv(bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
