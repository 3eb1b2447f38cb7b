// The harmonic-distortion model on responses built here with known harmonic
// impulse responses (closed forms of their spectra), the placement of the
// windows, the graph's rules, the exports against printf's own formatting and
// the setup values.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/fr_comp.h"
#include "frwin/fr_dist_model.h"
#include "shell/core/pir_analysis.h"
#include "shell/core/pir_params.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_helpers.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 65536;
constexpr int kPeak = kCount / 2;
constexpr double kPi = 3.14159265358979323846;
// PirPrepareFrDist's message is compared only by this prefix, through rfind(..., 0), so the text
// after it may vary with the reason for the refusal.
constexpr const char* kSweepMessage = "To use this command:\n - PIR must be recorded with swept-sine";

// The rate is held twice, in Hz and in kHz, and both must agree. Passing a smaller count describes
// a shorter response without touching the sample buffer.
PirParams Header(int rate, int count = kCount) {
    PirParams h;
    h.sampleRate = rate;
    h.sampleRateKhz = static_cast<float>(rate) / 1000.0f;
    h.sampleCount = count;
    h.contentKind = 1;
    h.micSensVPa = 1.0f;
    return h;
}

PirAnalysisParams Analysis(int fftLength) {
    PirAnalysisParams p;
    p.fftLength = fftLength;
    return p;
}

// A log-sweep response at 48 kHz: a unit impulse at the centre, the two-tap
// [b, b] where the 2nd harmonic's response lies and 0.01 at the 3rd's.
struct SweepResponse {
    static constexpr float b = 0.1f;
    PirParams header = Header(48000);
    std::vector<float> samples = std::vector<float>(kCount, 0.0f);
    FrDistParams windows;

    // The windows are computed from the lone impulse first, since their positions are needed to
    // place the harmonic taps. At 48 kHz the 2nd harmonic's window starts at 32768 - 5836 - 100 =
    // 26832, so its taps land on 26932 and 26933. The check is an EXPECT because gtest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    SweepResponse() {
        samples[kPeak] = 1.0f;
        std::string message;
        EXPECT_TRUE(PirPrepareFrDist(samples.data(), header, Analysis(8192), windows, message)) << message;
        // Each window starts 100 samples ahead of its response.
        const int second = windows.harmonicStart[0] + 100, third = windows.harmonicStart[1] + 100;
        samples[second] = samples[second + 1] = b;
        samples[third] = 0.01f;
    }
};

// The smallest grid point at or above f.
int PointAtOrAbove(const std::vector<float>& grid, float f) {
    // The grid must be ascending for the binary search. A frequency above the last point gives
    // grid.size(), which is not a valid index.
    return static_cast<int>(std::lower_bound(grid.begin(), grid.end(), f) - grid.begin());
}

TEST(FrDistPlacement, WindowsAndLengthByRateAndSetting) {
    struct Case {
        int rate, fftSetting;
        bool accepted;
        int ahead[3], n;
    };
    // The distances match 65536 · ln k / ln(stop / 10) cut to whole samples: with the stop at
    // 24000 Hz, k = 2 gives 5836.4, k = 3 gives 9250.5 and k = 4 gives 11672.8. The closest two
    // windows are 11672 - 9250 = 2422 samples apart, room for 2048 samples but not for 4096. At
    // 300 Hz the stop is 150 Hz and the 4th harmonic lies about 33548 samples ahead, more than the
    // 32768 before the peak, so its window would start below zero.
    const Case cases[] = {
        {48000, 8192, true, {5836, 9250, 11672}, 2048},
        {48000, 1024, true, {5836, 9250, 11672}, 1024},  // the limit never raises it
        {100, 8192, false, {}, 0},
        {300, 8192, false, {}, 0},
    };
    std::vector<float> s(kCount, 0.0f);
    s[kPeak] = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        FrDistParams out;
        out.analysisLength = -7;  // a refusal leaves it
        std::string message;
        const PirParams h = Header(c.rate);
        EXPECT_EQ(PirPrepareFrDist(s.data(), h, Analysis(c.fftSetting), out, message), c.accepted);
        FrDistModel m;
        if (c.accepted) {
            EXPECT_EQ(out.fundamentalStart, kPeak - 100);
            // Index k stands for harmonic k + 2, which is also the number printed on a failure.
            // The further 100 samples are the lead each window has before its response.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(out.harmonicStart[k], kPeak - c.ahead[k] - 100) << k + 2;
            EXPECT_EQ(out.analysisLength, c.n);
            EXPECT_TRUE(m.SetSpectrum(h, s.data(), out));
            EXPECT_EQ(m.FftLength(), c.n);
            continue;
        }
        EXPECT_EQ(message.rfind(kSweepMessage, 0), 0u) << message;
        EXPECT_EQ(out.analysisLength, -7);
        // The model refuses the same placement when it is handed over anyway.
        FrDistParams placed;
        placed.sampleRate = c.rate;
        placed.responseLength = kCount;
        placed.analysisLength = c.fftSetting;
        placed.peakIndex = kPeak;
        placed.startFreq = 10.0f;
        placed.stopFreq = static_cast<float>(c.rate) / 2.0f;
        // The windows are derived from the fields set above, so this call has to come last.
        placed.ComputeHarmonicWindows();
        EXPECT_FALSE(m.SetSpectrum(h, s.data(), placed));
        EXPECT_EQ(m.FftLength(), 0);
        EXPECT_TRUE(m.grid.empty());
    }
    // Every rate a sound card runs at places its windows inside the response.
    for (int rate : {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}) {
        FrDistParams out;
        std::string message;
        // The lowest rate is the tightest case, because a shorter frequency span spreads the
        // harmonics further from the peak. At 8000 Hz the 4th lies 65536 · ln 4 / ln 400, about
        // 15163 samples ahead, still well inside the 32768 available.
        EXPECT_TRUE(PirPrepareFrDist(s.data(), Header(rate), Analysis(16384), out, message)) << rate;
    }
}

TEST(FrDistPlacement, ModelRefusesWindowsOutsideTheSamplesOrTooShort) {
    SweepResponse r;
    FrDistModel m;
    // One accepted spectrum is loaded first so that the refusals below have a state to preserve;
    // the last two checks compare against it.
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    const std::vector<float> grid = m.grid;
    FrDistParams bad = r.windows;
    bad.fundamentalStart = kCount - 1000;  // runs past the last sample
    EXPECT_FALSE(m.SetSpectrum(r.header, r.samples.data(), bad));
    bad = r.windows;
    bad.harmonicStart[2] = -1;
    EXPECT_FALSE(m.SetSpectrum(r.header, r.samples.data(), bad));
    bad = r.windows;
    // Eight is a power of two, so this is refused for being too short, whereas 1000 below is long
    // enough but no power of two.
    bad.analysisLength = 8;
    EXPECT_FALSE(m.SetSpectrum(r.header, r.samples.data(), bad));
    bad.analysisLength = 1000;  // not a transform length
    EXPECT_FALSE(m.SetSpectrum(r.header, r.samples.data(), bad));
    PirParams shortHeader = r.header;
    // The header now ends the response at sample 32768, so the fundamental's window, which starts
    // at 32668 and needs 2048 samples, runs past it. The harmonic windows lie earlier and still
    // fit, and the buffer itself is unchanged: the header's count decides.
    shortHeader.sampleCount = r.windows.fundamentalStart + 100;
    EXPECT_FALSE(m.SetSpectrum(shortHeader, r.samples.data(), r.windows));
    // A refused call leaves the earlier transform length and grid as they were.
    EXPECT_EQ(m.FftLength(), 2048);
    EXPECT_EQ(m.grid, grid);
}

TEST(FrDistModel, HarmonicsOfAKnownResponseAtTheFundamentalsFrequency) {
    SweepResponse r;
    FrDistModel m;
    m.SetResolution(24);
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    ASSERT_EQ(m.FftLength(), 2048);
    const float df = 48000.0f / 2048;
    // The band from df = 23.4375 Hz to 24000 Hz is exactly ten octaves (a ratio of 1024), and the
    // grid stops 1/96 octave inside each end, at about 23.61 and 23827 Hz.
    ASSERT_EQ(m.grid.size(), 720u);
    EXPECT_NEAR(m.grid.front(), df * std::pow(2.0f, 1.0f / 96), 1e-3f);
    EXPECT_NEAR(m.grid.back(), 24000.0f * std::pow(2.0f, -1.0f / 96), 0.05f);
    const float top = 24000.0f * std::pow(2.0f, -1.0f / 96);
    // c2, c3 and c4 are the first points where 2f, 3f and 4f reach the top of the grid. With the
    // top at 23827 Hz they lie near 11914, 7942 and 5957 Hz, and a harmonic is valid only below
    // its own index. The order c4 < c3 < c2 follows, and the read-outs and exports depend on it.
    EXPECT_EQ(m.c2, PointAtOrAbove(m.grid, top / 2));
    EXPECT_EQ(m.c3, PointAtOrAbove(m.grid, top / 3));
    EXPECT_EQ(m.c4, PointAtOrAbove(m.grid, top / 4));
    EXPECT_GT(m.c2, m.c3);
    EXPECT_GT(m.c3, m.c4);

    m.ComputeCurves();
    EXPECT_FALSE(m.recomputePending);
    // A unit impulse has a flat spectrum of magnitude 1, hence 0 dB at every point. The single
    // 0.01 tap is just as flat at 20·log10 0.01 = -40 dB, so D3 is compared only up to c3, where
    // it stops being valid.
    for (int i = 0; i < 720; ++i) ASSERT_NEAR(m.magnitude[i], 0.0f, 0.01f) << i;
    for (int i = 0; i < m.c3; ++i) ASSERT_NEAR(m.d3[i] - m.magnitude[i], -40.0f, 0.01f) << i;
    // D2 at f is the two-tap's power at 2f: 20·log10 b + 10·log10(2 + 2 cos(2π·2f/fs))
    // (read at f itself it would be 2.3 dB higher at 6 kHz).
    for (float f : {1000.0f, 6000.0f, 9000.0f}) {
        const int i = PointAtOrAbove(m.grid, f);
        // The expected value is taken at the grid point at or above twice the frequency, not at
        // exactly 2f. Near 18 kHz the two-tap falls by about 0.14 dB per 100 Hz, so a slightly
        // different point would already miss the 0.05 dB tolerance.
        const double twice = m.grid[static_cast<std::size_t>(PointAtOrAbove(m.grid, 2 * m.grid[i]))];
        const double want = 20 * std::log10(SweepResponse::b) + 10 * std::log10(2 + 2 * std::cos(2 * kPi * twice / 48000));
        EXPECT_NEAR(m.d2[i] - m.magnitude[i], want, 0.05) << f;
    }
    // No 4th harmonic: the floor of the empty window.
    EXPECT_LT(m.d4[10] - m.magnitude[10], -200.0f);

    // Another smoothing changes the curves, never the grid.
    const std::vector<float> grid = m.grid, d2 = m.d2;
    m.SetResolution(3);
    // Changing the resolution only marks the curves as stale; ComputeCurves has to run before they
    // are read again.
    EXPECT_TRUE(m.recomputePending);
    m.ComputeCurves();
    EXPECT_EQ(m.grid, grid);
    EXPECT_EQ(m.Resolution(), 3);
    EXPECT_NE(m.d2, d2);
    m.SetResolution(5);  // not a resolution: nothing changes
    EXPECT_EQ(m.Resolution(), 3);
}

TEST(FrDistModel, SoundPressureUnitsAndCompensation) {
    SweepResponse r;
    r.header.micUsed = 1;
    r.header.micSensVPa = 0.05f;
    FrDistModel m;
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    EXPECT_TRUE(m.spl);
    // At 0.05 V/Pa a response of 1 V/V is 20 Pa/V, which is 26.02 dB re 1 Pa (unit 2). Referring
    // it to 20 uPa adds 93.98 dB and gives 120.00 (unit 0), and driving with 2.83 V adds another
    // 9.04 dB and gives 129.04 (unit 1).
    const float levels[] = {120.00f, 129.04f, 26.02f};
    for (int unit = 0; unit < 3; ++unit) {
        m.unit = unit;
        m.ComputeCurves();
        EXPECT_NEAR(m.magnitude[300], levels[unit], 0.01f) << unit;
        // The unit shifts the fundamental and the harmonics alike, so their difference stays at
        // -40 dB.
        EXPECT_NEAR(m.d3[100] - m.magnitude[100], -40.0f, 0.01f) << unit;
    }
    // A sensitivity that is no number reads as 1 V/Pa.
    r.header.micSensVPa = std::nanf("");
    // The sensitivity is changed in the header, so the spectrum is set again before the curves are
    // computed. With 1 V/Pa the response is 1 Pa/V, which is 0 dB in unit 2.
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    m.unit = 2;
    m.ComputeCurves();
    EXPECT_NEAR(m.magnitude[300], 0.0f, 0.01f);

    // The compensation comes off every curve at the grid (fundamental's) frequency.
    m.unit = 0;
    r.header.micUsed = 0;
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    m.ComputeCurves();
    const std::vector<float> plainMag = m.magnitude, plainD2 = m.d2;
    CFrCompCurve comp;
    comp.x = {10, 100, 1000, 10000, 30000};
    comp.y = {0, 2, 4, 6, 8};  // rising: a harmonic's own frequency would read more
    m.compensation = &comp;
    m.ComputeCurves();
    for (int i : {50, 200, 400}) {
        const float at = comp.DbAt(m.grid[static_cast<std::size_t>(i)]);
        // Subtracting two runs of the same spectrum cancels the response itself and leaves just
        // the compensation. D2 must lose the amount read at f, not at 2f.
        EXPECT_NEAR(plainMag[i] - m.magnitude[i], at, 1e-3f) << i;
        EXPECT_NEAR(plainD2[i] - m.d2[i], at, 1e-3f) << i;
    }
}

TEST(FrDistModel, AxisFitCursorAndTexts) {
    SweepResponse r;
    FrViewParams settings;
    settings.distMagnRange = 80;
    settings.freqLow = 20;
    settings.freqHigh = 20000;
    r.header.micUsed = 1;
    r.header.micSensVPa = 0.06f;  // 118.42 dB re 20 uPa/V
    FrDistModel m;
    // The model writes axis changes back through this pointer, so the checks below read the local
    // settings to see what was stored.
    m.settings = &settings;
    ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
    m.PrepareDrawing();
    EXPECT_FALSE(m.fitPending);
    EXPECT_EQ(m.Divisions(), 8);
    // The level is 20·log10(1 / 0.06) + 93.98 = 118.42 dB, and 80 dB over 8 divisions makes steps
    // of 10 dB, so the next step up is 120.
    EXPECT_FLOAT_EQ(m.magnitudeTop, 120.0f) << "rounded up to the 10 dB division";

    // The zoom stores the distortion range, the shift nothing, the steps the shared limits.
    EXPECT_TRUE(m.ZoomValueAxis(-1));
    EXPECT_EQ(settings.distMagnRange, m.magnitudeRange);
    EXPECT_NE(m.magnitudeRange, 80.0f);
    const FrViewParams before = settings;
    EXPECT_TRUE(m.ShiftValueAxis(1));
    EXPECT_EQ(settings, before);
    // The argument selects the direction of the step: 0 raises the low limit above 20 Hz, and 1
    // below brings the high limit down from 20000 Hz.
    EXPECT_TRUE(m.StepLowFrequency(0));
    EXPECT_EQ(settings.freqLow, m.lowFrequency);
    EXPECT_GT(m.lowFrequency, 20.0f);
    EXPECT_TRUE(m.StepHighFrequency(1));
    EXPECT_EQ(settings.freqHigh, m.highFrequency);
    EXPECT_LT(m.highFrequency, 20000.0f);
    EXPECT_EQ(settings.distMagnTop, before.distMagnTop);

    // Cursor: the first point at or above f; above the grid nothing moves.
    const int i = m.CursorFromFrequency(1000.0f);
    EXPECT_EQ(i, PointAtOrAbove(m.grid, 1000.0f));
    EXPECT_EQ(m.cursor, i);
    // 30000 Hz is above the last grid point of about 23827 Hz, so there is no point to return.
    EXPECT_EQ(m.CursorFromFrequency(30000.0f), -1);
    EXPECT_EQ(m.cursor, i);
    m.cursor = 0;
    m.ClampCursor();
    EXPECT_EQ(m.cursor, PointAtOrAbove(m.grid, m.lowFrequency));
    m.cursor = 719;
    m.ClampCursor();
    // The upper clamp is the first point at or above the high limit, so the cursor may rest
    // slightly beyond it.
    EXPECT_EQ(m.cursor, PointAtOrAbove(m.grid, m.highFrequency));
    m.timeBandwidth = true;
    EXPECT_EQ(m.FirstDrawnPoint(), 0) << "f_tb = df lies below the grid";

    // Titles and read-outs.
    m.SetResolution(6);
    EXPECT_EQ(settings.smoothing, 6);
    const char* titles[] = {"FR Magnitude dB re 20uPa/V (smoothed 1/6 oct)",
                            "FR Magnitude dB re 20uPa/2.83V (smoothed 1/6 oct)",
                            "FR Magnitude dB re 1Pa/V (smoothed 1/6 oct)"};
    for (int unit = 0; unit < 3; ++unit) {
        m.unit = unit;
        EXPECT_EQ(m.Title(), titles[unit]);
    }
    m.spl = false;
    EXPECT_EQ(m.Title(), "FR Magnitude dB V/V (smoothed 1/6 oct)");
    m.unit = 0;
    m.magnitudeRange = 10;
    EXPECT_EQ(m.ValueLabel(-5.0f), "  -5.0");
    m.magnitudeRange = 8;
    EXPECT_EQ(m.ValueLabel(-5.0f), "  -5.00");
    m.ComputeCurves();
    // This is the last point at which all three harmonics are valid, so the harmonic read-out has
    // to list each of them.
    m.cursor = m.c4 - 1;
    char want[200];
    std::snprintf(want, sizeof want, "Freq: %.1f Hz, Magn:%.2f dB ", m.grid[m.c4 - 1], m.magnitude[m.c4 - 1]);
    EXPECT_EQ(m.Readout(), want);
    EXPECT_EQ(m.HarmonicReadout().rfind("D2:", 0), 0u);
    EXPECT_NE(m.HarmonicReadout().find(", D3:-40.00 dB, D4:"), std::string::npos) << m.HarmonicReadout();
    m.showD3 = false;
    EXPECT_EQ(m.HarmonicReadout().find("D3"), std::string::npos);
    m.cursor = m.c2;  // no harmonic valid there
    EXPECT_EQ(m.HarmonicReadout(), "");
    // At c3 only D2 is still valid: D3 is switched on again but must stay out, because validity
    // limits the text as well as the switch.
    m.cursor = m.c3;
    m.showD3 = true;
    EXPECT_EQ(m.HarmonicReadout().rfind("D2:", 0), 0u);
    EXPECT_EQ(m.HarmonicReadout().find("D3"), std::string::npos);
}

// ---- Exports ----

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string Printf(const char* format, double a, double b, double c = 0, double d = 0, double e = 0) {
    char buf[256];
    // All five values are passed whatever the format uses, since printf ignores surplus arguments.
    // That lets one call serve formats with two to five fields.
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e);
    return buf;
}

struct FrDistExports : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory,
    // which TearDown deletes whole.
    fs::path dir = fs::path(testing::TempDir()) / ("fr_dist_" + std::to_string(::getpid()));
    SweepResponse r;
    FrDistModel m;
    void SetUp() override {
        // The expected strings come from snprintf, whose decimal mark follows LC_NUMERIC, so the
        // locale is fixed before anything is printed.
        std::setlocale(LC_NUMERIC, "C");
        fs::create_directories(dir);
        ASSERT_TRUE(m.SetSpectrum(r.header, r.samples.data(), r.windows));
        m.ComputeCurves();
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The four regions: every harmonic, up to D3, D2 alone, the magnitude alone.
    std::vector<int> Points() const { return {0, m.c4 - 1, m.c4, m.c3 - 1, m.c3, m.c2 - 1, m.c2, 719}; }
    // Point i printed with the form of its region (frequency, magnitude, then
    // each valid harmonic minus the magnitude).
    std::string Expected(int i, const char* const forms[4]) const {
        const auto k = static_cast<std::size_t>(i);
        const double mag = m.magnitude[k];
        // The tests run in ascending order of the limits, c4 < c3 < c2, so the first match is the
        // right region. d2, d3 and d4 are read at every point, even where the format drops them,
        // so they must be as long as the grid.
        const int region = i < m.c4 ? 0 : i < m.c3 ? 1 : i < m.c2 ? 2 : 3;
        return Printf(forms[region], m.grid[k], mag, m.d2[k] - mag, m.d3[k] - mag, m.d4[k] - mag);
    }
};

TEST_F(FrDistExports, TextLinesByRegion) {
    const fs::path p = dir / "mag-dist.txt";
    ASSERT_TRUE(m.ExportText(p));
    const std::string text = Read(p);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // Equal counts of CR and LF, together with the check of the first line end, catch a bare LF
    // later in the text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 721u);
    EXPECT_EQ(lines[0], "Frequency(Hz)   Magn(dB)\t    D2(dB)\t    D3(dB)\t    D4(dB)");
    const char* forms[] = {"%9.3f\t%8.2f\t%8.2f\t%8.2f\t%8.2f", "%9.3f\t%8.2f\t%8.2f\t%8.2f", "%9.3f\t%8.2f\t%8.2f",
                           "%9.3f\t%8.2f"};
    for (int i : Points()) EXPECT_EQ(lines[static_cast<std::size_t>(i) + 1], Expected(i, forms)) << i;
}

TEST_F(FrDistExports, CsvLinesByRegionWithEitherSeparator) {
    for (int separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        const std::vector<std::string> lines = Lines(m.CsvExport(separator));
        ASSERT_EQ(lines.size(), 721u);
        // The separator is the decimal mark. With a comma as the mark the fields have to be
        // divided by semicolons instead, so the expected line goes through the same conversion as
        // the export.
        auto localised = [separator](std::string s) {
            CsvLocalizeNumber(s, separator);
            return s;
        };
        EXPECT_EQ(lines[0], localised("Frequency(Hz), Magn(dB), D2(dB), D3(dB), D4(dB)"));
        // Harmonics that are no longer valid become dashes, so a row keeps its five columns. The
        // lines are compared whole, so the uneven spaces round the dashes count too.
        const char* forms[] = {"%9.3f, %8.2f, %8.2f, %8.2f, %8.2f", "%9.3f, %8.2f, %8.2f, %8.2f, -",
                               "%9.3f, %8.2f, %8.2f, - , -", "%9.3f, %8.2f, -, -, -"};
        for (int i : Points()) EXPECT_EQ(lines[static_cast<std::size_t>(i) + 1], localised(Expected(i, forms))) << i;
    }
    // A literal heading is checked here because the loop's expectation relies on CsvLocalizeNumber
    // itself and would follow a change in it.
    EXPECT_EQ(Lines(m.CsvExport(','))[0], "Frequency(Hz); Magn(dB); D2(dB); D3(dB); D4(dB)");
}

TEST_F(FrDistExports, UnwritablePathWritesNothing) {
    // The directory "no" does not exist. The final check also shows that the exports do not create
    // it on the way to failing.
    EXPECT_FALSE(m.ExportText(dir / "no" / "mag-dist.txt"));
    EXPECT_FALSE(m.ExportCsv(dir / "no" / "mag-dist.csv"));
    EXPECT_TRUE(fs::is_empty(dir));
}

// ---- Setup values ----

TEST(FrDistPar, ViewAllDefaultAndLimitsOnlyWhenLowBelowHigh) {
    FrViewParams defaults;
    // The shared defaults are filled in first, then copied, so later changes to the local values
    // do not reach them.
    SorvFrViewParamsSetDefaults();
    defaults = *SorvFrViewParamsDefaultsGet();
    FrDistParValues v = FrDistParDefaults(defaults);
    EXPECT_EQ(v.magRange, 80.0f);
    EXPECT_EQ(v.magTop, 20.0f);
    EXPECT_TRUE(v.showD2 && v.showD3 && v.showD4);
    EXPECT_EQ(v.low, 20);
    EXPECT_EQ(v.high, 20000);

    FrDistParViewAll(v, 48000.0f / 2048, 48000.0f);
    // Both limits are cut to whole Hz: df = 48000 / 2048 = 23.4375 gives 23, and 24000 - 23.4375 =
    // 23976.56 gives 23976.
    EXPECT_EQ(v.low, 23);
    EXPECT_EQ(v.high, 23976);

    FrViewParams settings = defaults;
    settings.thickLine = 1;
    FrDistModel m;
    m.LoadFrom(settings);
    m.lowFrequency = 30.5f;
    v = FrDistParFromGraph(m, settings);
    // The value comes from the graph's 30.5 Hz, not from the stored 20 Hz, and loses its fraction.
    EXPECT_EQ(v.low, 30);
    EXPECT_TRUE(v.thickLine);
    v.low = 5000;
    v.high = 5000;  // low ≥ high: the limits stay, the rest goes through
    v.magRange = 40;
    v.showD3 = false;
    v.timeBandwidth = true;
    // Store writes to the settings and Apply to the graph, and each has to reject the limits for
    // itself. The graph therefore keeps its 30.5 Hz, unrounded, while the settings keep 20 Hz.
    FrDistParStore(v, settings);
    FrDistParApply(v, m);
    EXPECT_EQ(settings.freqLow, 20.0f);
    EXPECT_EQ(settings.freqHigh, 20000.0f);
    EXPECT_EQ(m.lowFrequency, 30.5f);
    EXPECT_EQ(m.highFrequency, 20000.0f);
    EXPECT_EQ(settings.distMagnRange, 40.0f);
    EXPECT_EQ(m.magnitudeRange, 40.0f);
    EXPECT_EQ(settings.showHarmonic3, 0);
    EXPECT_FALSE(m.showD3);
    EXPECT_EQ(settings.timeBandwidth, 1);
    EXPECT_TRUE(m.timeBandwidth);
    v.low = 100;
    v.high = 10000;
    // With low below high both targets accept the limits; one end is checked in the settings and
    // the other in the graph.
    FrDistParStore(v, settings);
    FrDistParApply(v, m);
    EXPECT_EQ(settings.freqLow, 100.0f);
    EXPECT_EQ(m.highFrequency, 10000.0f);
}

}  // namespace
