// The DFT frequency-response model against closed forms (impulses, pure
// delays), FFTW, the axis rules and the two exports.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/fr_comp.h"
#include "dsp/fft.h"
#include "frwin/dft_fr_model.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_axis.h"

namespace {

namespace fs = std::filesystem;

// With this rate the bin spacing is kFs / n: 11.71875 Hz at n = 4096 and 46.875 Hz at n = 1024.
// Most expected bin numbers and frequencies below follow from these two figures.
constexpr float kFs = 48000.0f;

// The packed spectrum of x zero-padded to n, as the gate hands it over.
std::vector<float> Spectrum(std::vector<float> x, int n) {
    x.resize(static_cast<std::size_t>(n), 0.0f);
    FftRealForward(x.data(), n);
    return x;
}

// An impulse has the same magnitude in every bin, and its delay only turns the phase, so the
// expected curves can be written down directly. delay indexes the vector unchecked and must lie in
// 0 … n - 1.
std::vector<float> Impulse(int n, int delay = 0, float amplitude = 1.0f) {
    std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
    x[static_cast<std::size_t>(delay)] = amplitude;
    return Spectrum(x, n);
}

// The smallest angle between two phases in degrees.
float PhaseDistance(double a, double b) {
    // fmod keeps the sign of its first argument, so d lies between -360 and 360 and a single
    // correction brings it into ±180. For a = 179 and b = -179 the difference 358 becomes -2, a
    // distance of 2 degrees rather than 358.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return static_cast<float>(std::fabs(d));
}

TEST(DftFrModel, UnitImpulseLevelsInEveryUnit) {
    const int n = 4096;
    const std::vector<float> s = Impulse(n);
    DftFrModel m;
    // The sensitivity of 0.05 is passed although the level flag is false; the 0 dB expected below
    // shows that it must then have no influence.
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 0.05f);
    m.ComputeMagnitude();
    ASSERT_EQ(m.magnitude.size(), std::size_t(n));
    for (int i = 0; i < n / 2; ++i) ASSERT_NEAR(m.magnitude[i], 0.0f, 0.002f) << "bin " << i;
    // The array has n entries, but the curve occupies only the lower n / 2 bins; the entry just
    // past them must be exactly 0.
    EXPECT_EQ(m.magnitude[n / 2], 0.0f);

    struct Case {
        int unit;
        float db;
    };
    // A sensitivity of 0.05 turns the unit impulse into 1 / 0.05 = 20, or 26.02 dB, which is the
    // value for unit 2. Referring it to 20 µPa adds 93.98 dB and gives 120.00 for unit 0; a drive
    // of 2.83 V adds another 9.04 dB for unit 1.
    for (const Case c : {Case{0, 120.00f}, Case{1, 129.04f}, Case{2, 26.02f}}) {
        m.SetSpectrum(s.data(), n, kFs, n, 0.0f, true, 0.05f);
        m.unit = c.unit;
        m.ComputeMagnitude();
        for (int i : {0, 1, 1000, n / 2 - 1}) EXPECT_NEAR(m.magnitude[i], c.db, 0.005f) << "unit " << c.unit;
    }
}

TEST(DftFrModel, PureDelayGroupDelayAndPhase) {
    const int n = 4096, d = 37;
    const std::vector<float> s = Impulse(n, d);
    // 37 samples at 48 kHz are 0.7708 ms, the same for every frequency.
    const float delayMs = 1000.0f * d / kFs;
    DftFrModel m;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.ComputeGroupDelay();
    m.ComputePhase();
    // Bin 0 is left out of the loop since its values are fixed at 0 instead of following the
    // delay.
    for (int k = 1; k < n / 2; ++k) {
        ASSERT_NEAR(m.groupDelay[k], delayMs, 1e-3f) << "bin " << k;
        // The closed form runs on without wrapping: -3.25 degrees at bin 1 and already below -180
        // at bin 56. Comparing through PhaseDistance makes it irrelevant in which turn the model
        // reports its phase.
        ASSERT_LT(PhaseDistance(m.phase[k], -360.0 * k * d / n), 0.05f) << "bin " << k;
    }
    EXPECT_EQ(m.phase[0], 0.0f);

    // The delay for phase estimation set to the delay: 0 ms and 0 degrees.
    m.SetSpectrum(s.data(), n, kFs, n, delayMs, false, 1.0f);
    m.ComputeGroupDelay();
    m.ComputePhase();
    for (int k = 1; k < n / 2; ++k) {
        ASSERT_NEAR(m.groupDelay[k], 0.0f, 1e-3f) << "bin " << k;
        ASSERT_LT(PhaseDistance(m.phase[k], 0.0), 0.05f) << "bin " << k;
    }
}

TEST(DftFrModel, ShortFirMagnitudeMatchesFftw) {
    const int n = 1024;
    const std::vector<float> h = {0.5f, 1.0f, -0.3f, 0.2f, 0.1f, -0.05f};
    const std::vector<float> s = Spectrum(h, n);
    DftFrModel m;
    // The fourth argument is the length of the response before padding, here 6 samples, while n
    // stays the transform length.
    m.SetSpectrum(s.data(), n, kFs, static_cast<int>(h.size()), 0.0f, false, 1.0f);
    m.ComputeMagnitude();

    std::vector<double> in(static_cast<std::size_t>(n), 0.0);
    std::copy(h.begin(), h.end(), in.begin());
    std::vector<fftw_complex> out(static_cast<std::size_t>(n / 2 + 1));
    // FFTW_ESTIMATE plans without touching the arrays, so the input may be filled before the plan
    // is made; a measuring plan would overwrite it.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    int compared = 0;
    for (int k = 0; k < n / 2; ++k) {
        // The sum of squares is a power, hence the factor 10 and not 20.
        const double db = 10.0 * std::log10(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
        // In a deep notch the single-precision rounding error is large compared with the value
        // itself, so such bins would miss the 0.002 dB tolerance without saying anything about the
        // model.
        if (db <= -60.0) continue;
        ++compared;
        ASSERT_NEAR(m.magnitude[k], db, 0.002) << "bin " << k;
    }
    // Without this count the loop could pass by skipping its bins; more than 256 of the 512 must
    // really have been compared.
    EXPECT_GT(compared, n / 4);
}

TEST(DftFrModel, CompensationReachesTheFirstAndLastBin) {
    const int n = 1024;
    const std::vector<float> s = Impulse(n);
    CFrCompCurve comp;
    // The curve spans 10 Hz to 30 kHz, so bin 0 at 0 Hz lies outside it and must still receive the
    // 3 dB of the nearest end. Bin 511, at 23953 Hz, lies inside.
    comp.x = {10, 100, 1000, 10000, 30000};
    comp.y = {3, 3, 3, 3, 3};
    comp.useComp = 1;
    DftFrModel m;
    // The model keeps a pointer to the curve, not a copy. comp therefore has to outlive its use by
    // the model, and a change of useComp takes effect at the next ComputeMagnitude.
    m.compensation = &comp;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.ComputeMagnitude();
    // The curve is subtracted: the 0 dB impulse minus 3 dB gives -3 dB.
    for (int i : {0, 1, 200, n / 2 - 2, n / 2 - 1}) EXPECT_NEAR(m.magnitude[i], -3.0f, 0.01f) << "bin " << i;
    comp.useComp = 0;
    m.ComputeMagnitude();
    EXPECT_NEAR(m.magnitude[0], 0.0f, 0.002f);
}

TEST(DftFrModel, DivisionsFollowTheMagnitudeRange) {
    struct Case {
        int quantity;
        float range;
        int divisions;
    };
    // For magnitude, ranges of 40, 45 and 50 dB are cut into steps of 5 dB, giving 8, 9 and 10
    // divisions. 70 dB takes steps of 10 and 0.4 dB steps of 0.05. Quantities 2 and 4 have 10
    // divisions here: 45 gives 10 for quantity 2 but 9 for quantity 1.
    const Case cases[] = {{1, 40, 8}, {1, 45, 9}, {1, 50, 10}, {3, 70, 7}, {3, 0.4f, 8}, {4, 40, 10}, {2, 45, 10}};
    for (const Case& c : cases) {
        DftFrModel m;
        m.quantity = c.quantity;
        m.magRange = c.range;
        EXPECT_EQ(m.UpdateDivisions(), c.divisions) << c.quantity << " " << c.range;
    }
}

TEST(DftFrModel, FitsSetTheAxesAndTheSettings) {
    const int n = 4096;
    const std::vector<float> s = Impulse(n, 48);  // 1 ms
    FrViewParams settings;
    // The stored tops differ from the fitted ones on purpose, so that a fit which did nothing
    // would be noticed.
    settings.gdRange = 100;
    settings.gdTop = 50;
    settings.magnRange = 50;
    settings.magnTop = 20;
    settings.phaseRange = 270;
    settings.displayMode = 4;
    DftFrModel m(&settings);
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.PrepareDrawing(0.0f);  // the first showing fits the group delay
    // The fit keeps the stored range of 100 ms and moves only its position: the top goes from 50
    // to 20 and the bottom to 20 - 100 = -80. The new top is also written back to the settings
    // object handed to the constructor.
    EXPECT_FLOAT_EQ(m.gdTop, 20.0f);
    EXPECT_FLOAT_EQ(m.gdBottom, -80.0f);
    EXPECT_FLOAT_EQ(settings.gdTop, 20.0f);
    EXPECT_EQ(m.groupDelay[0], 0.0f);

    // The delay for phase estimation stored meanwhile: recomputed at the next drawing.
    m.PrepareDrawing(1.0f);
    // The 1 ms given to PrepareDrawing cancels the 48-sample delay. The changed argument alone
    // triggers the new computation; recompute is not set here.
    EXPECT_NEAR(m.groupDelay[100], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m.gdTop, 20.0f) << "later showings keep the axis";

    m.quantity = DftFrModel::kMagnitude;
    // After a change of quantity the flag has to be set by hand so that the next drawing computes
    // the new curve and fits its axis.
    m.recompute = true;
    m.PrepareDrawing(1.0f);
    EXPECT_FLOAT_EQ(m.magTop, 0.0f) << "0 dB rounded to the 5 dB division";
    EXPECT_FLOAT_EQ(m.magBottom, -50.0f);

    m.quantity = DftFrModel::kPhase;
    m.recompute = true;
    m.PrepareDrawing(1.0f);
    // The phase fit gives the full ±180 degrees even though a range of 270 was stored.
    EXPECT_FLOAT_EQ(m.phaseTop, 180.0f);
    EXPECT_FLOAT_EQ(m.phaseBottom, -180.0f);
    m.VerticalShift(-1);
    // One step is a tenth of the 360-degree range, so -1 raises the top from 180 to 216.
    EXPECT_FLOAT_EQ(m.phaseTop, 216.0f);
    EXPECT_FLOAT_EQ(settings.phaseTop, 216.0f);
    // From a bottom of -144, sixteen steps of 36 degrees reach the limit of -720. The remaining
    // calls must leave the axis where it is, with the top still 360 above the bottom.
    for (int i = 0; i < 40; ++i) m.VerticalShift(1);
    EXPECT_FLOAT_EQ(m.phaseBottom, -720.0f);
    EXPECT_FLOAT_EQ(m.phaseTop, 360.0f - 720.0f);
}

// Columns of a 300-pixel plot over 20 Hz … 20 kHz.
struct Columns {
    double lo = std::log10(20.0), hi = std::log10(20000.0);
    int width = 300;
    int operator()(double logF) const { return static_cast<int>((logF - lo) / (hi - lo) * width + 0.5); }
    double At(int column) const { return lo + column * (hi - lo) / width; }
};

TEST(DftFrModel, MousePicksThePeakOfTheClickedColumn) {
    const int n = 4096;
    std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
    // Each bin takes two floats with the real part at 2k, so this gives a flat 0 dB curve with
    // zero phase above bin 0.
    for (int k = 1; k < n / 2; ++k) s[2 * k] = 1.0f;
    s[2 * 1000] = s[2 * 1001] = 2.0f;  // two equal maxima
    // Bin 990 falls into column 276, whereas column 277 holds bins 994 to 1016. This smaller peak
    // sits next to the clicked column and must not attract the cursor.
    s[2 * 990] = 1.5f;
    DftFrModel m;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.ComputeMagnitude();
    const Columns col;
    auto columnOf = [&](double lf) { return col(lf); };
    auto logFreqAt = [&](int c) { return col.At(c); };
    const double df = kFs / n;
    // Bins 1003 and 996 lie in the same column as bin 1000, one above it and one below, so both
    // clicks have to end on the column's maximum and not on the bin under the mouse.
    EXPECT_EQ(m.PickCursor(std::log10(1003 * df), columnOf, logFreqAt), 1000) << "first of equal maxima";
    EXPECT_EQ(m.PickCursor(std::log10(996 * df), columnOf, logFreqAt), 1000);
    // Below 1 and above N/2 - 1.
    m.low = 1;
    // A log frequency of 0 is 1 Hz, far below bin 1 at 11.7 Hz, so the result is held at 1.
    EXPECT_EQ(m.PickCursor(0.0, columnOf, logFreqAt), 1);
    m.high = 24000;
    EXPECT_EQ(m.PickCursor(std::log10(30000.0), columnOf, logFreqAt), n / 2 - 1);
    // Group delay picks by the magnitude too.
    m.quantity = DftFrModel::kGroupDelay;
    m.low = 20;
    m.high = 20000;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    // The spectrum is real and positive, so its group delay is flat and could not single out bin
    // 1000. The drawing step must therefore provide the magnitude as well when group delay is
    // shown.
    m.PrepareDrawing(0.0f);
    EXPECT_EQ(m.PickCursor(std::log10(1003 * df), columnOf, logFreqAt), 1000);
}

TEST(DftFrModel, CursorStaysInTheCurve) {
    const int n = 4096;
    const std::vector<float> s = Impulse(n);
    DftFrModel m;
    // The gate of 1024 samples is shorter than the transform of 4096, which separates the true
    // resolution of 46.875 Hz from the bin spacing of 11.71875 Hz.
    m.SetSpectrum(s.data(), n, kFs, 1024, 0.0f, false, 1.0f);
    // A held Right key at the top end stops at N/2 - 2.
    CursorStepper stepper;
    m.cursor = n / 2 - 5;
    for (int i = 0; i < 10; ++i) stepper.Right(m.cursor, m.CursorCount(), true);
    EXPECT_EQ(m.cursor, n / 2 - 2);
    // The curve from the low limit (or the gate's resolution) to the high limit.
    EXPECT_FLOAT_EQ(m.TimeBandwidthLimit(), kFs / 1024);
    // 20 / 11.71875 is 1.7 and is cut down to bin 1; 20000 / 11.71875 is 1706.7 and gives 1706 as
    // the end.
    EXPECT_EQ(m.FirstBin(), 1);
    EXPECT_EQ(m.EndBin(), static_cast<int>(20000 / (kFs / n)));
    m.timeBandwidth = true;
    // With the limit switched on the curve starts at the gate's resolution: 46.875 / 11.71875 = 4.
    EXPECT_EQ(m.FirstBin(), 4);
    m.high = 24000;
    EXPECT_EQ(m.EndBin(), n / 2 - 2);
    m.cursor = 0;
    m.ClampCursor();
    EXPECT_EQ(m.cursor, 4);
    m.timeBandwidth = false;
    m.low = 100;
    m.cursor = 5;
    m.ClampCursor();
    // Bin 8 is at 93.75 Hz, still under the limit of 100; bin 9 at 105.5 Hz is the first one the
    // cursor may take.
    EXPECT_EQ(m.cursor, 9) << "above the low limit";
}

// Only the pair CR LF ends a line, so an export with bare line feeds would come back as one long
// line and fail the counts. A terminator at the end adds no empty element, and a last line without
// one is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct Exports : ::testing::Test {
    // The process id in the name keeps test processes running at the same time from deleting each
    // other's files.
    fs::path dir = fs::path(testing::TempDir()) / ("dft_fr_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Read(const fs::path& p) {
        // Binary mode hands the line ends over as written; text mode could translate them on some
        // platforms.
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(Exports, TextOf4096PointsHasEveryBinFromZero) {
    const int n = 4096;
    const std::vector<float> s = Impulse(n, 5);
    for (int q = 1; q <= 4; ++q) {
        DftFrModel m;
        m.quantity = q;
        m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
        // The export writes what has been computed, so the curves of the chosen quantity must be
        // prepared first.
        m.PrepareDrawing(0.0f);
        const fs::path p = dir / "dtf.txt";
        ASSERT_TRUE(m.ExportText(p));
        const std::string text = Read(p);
        EXPECT_EQ(text.find("nan"), std::string::npos) << q;
        const std::vector<std::string> lines = Lines(text);
        // Four heading lines and one line for each of the 2048 bins. The same file is written in
        // each round, so text appended to an earlier export would show up in this count.
        ASSERT_EQ(lines.size(), 4u + n / 2) << q;
        EXPECT_EQ(lines[0], "DFT Frequency Response");
        EXPECT_EQ(lines[1], "Numpoints = 2048");
        EXPECT_EQ(lines[2], "SamplingRate = 48000 Hz");
        // The array is indexed by the quantity, which starts at 1; the empty entry only fills
        // place 0.
        const char* headers[] = {"", "Frequency(Hz)   Magnitude(dB)", "Frequency(Hz)     Phase(deg)",
                                 "Frequency(Hz)   Magnitude(dB)    Phase(deg)", "Frequency(Hz)   Group delay(ms)"};
        EXPECT_EQ(lines[3], headers[q]);
        EXPECT_EQ(lines[4].rfind("0.000\t ", 0), 0u) << lines[4];
        EXPECT_EQ(lines[5].rfind("11.719\t ", 0), 0u) << lines[5];
    }
}

TEST_F(Exports, CsvWithTheCommaSeparator) {
    const int n = 8;
    // Two equal taps have the magnitude 2·cos(w/2). Bin 0 gives 2 or 6.0206 dB, and bin 2, at 90
    // degrees, gives 1.4142 or 3.0103 dB. The zero at half the sampling rate is bin 4 and no
    // longer belongs to the n / 2 exported rows.
    const std::vector<float> s = Spectrum({1.0f, 1.0f}, n);
    DftFrModel m;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.ComputeMagnitude();
    // The argument is the decimal sign. With a comma there, the fields have to be parted by a
    // semicolon or the numbers could not be told from the columns; with a point the comma parts
    // the fields.
    EXPECT_EQ(m.CsvExport(','),
              "Frequency(Hz);  Magnitude(dB)\r\n"
              "0,000; 6,0206\r\n"
              "6000,000; 5,3329\r\n"
              "12000,000; 3,0103\r\n"
              "18000,000; -2,3226\r\n");
    EXPECT_EQ(Lines(m.CsvExport('.'))[2], "6000.000, 5.3329");
    m.quantity = DftFrModel::kGroupDelay;
    m.delayMs = 0;
    m.ComputeGroupDelay();
    // The two taps delay by half a sample, about 0.0104 ms, yet the row for 0 Hz shows the fixed 0
    // of bin 0.
    EXPECT_EQ(Lines(m.CsvExport(','))[1], "     0,0;  0,000000E+00");
    EXPECT_EQ(Lines(m.CsvExport('.'))[0], "Frequency(Hz),  Group delay(ms)");
}

TEST_F(Exports, UnwritablePathWritesNothing) {
    const int n = 64;
    const std::vector<float> s = Impulse(n);
    DftFrModel m;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, false, 1.0f);
    m.ComputeMagnitude();
    const fs::path missing = dir / "no" / "such" / "dtf.txt";
    EXPECT_FALSE(m.ExportText(missing));
    EXPECT_FALSE(m.ExportCsv(dir / "no" / "dft.csv"));
    // A failed export must not create the missing folders on the way.
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(DftFrModel, TextsOfTheDrawing) {
    const int n = 1024;
    const std::vector<float> s = Impulse(n);
    DftFrModel m;
    m.SetSpectrum(s.data(), n, kFs, n, 0.0f, true, 0.05f);
    m.PrepareDrawing(0.0f);
    m.cursor = 10;
    EXPECT_EQ(m.Title(), "FR Magnitude dB re 20uPa/V");
    // Bin 10 lies at 10 · 46.875 = 468.75 Hz, shown with one decimal as 468.8.
    EXPECT_EQ(m.ReadOut(), "Cursor:   468.8 Hz, 120.00 dB");
    EXPECT_EQ(m.AxisLabel(-5.0f), "  -5.0");
    // The number of decimals follows the visible range: a span of 1.2 dB needs two where the
    // default gets by with one. Title and labels read the current fields, so no new drawing is
    // needed in between.
    m.magRange = 1.2f;
    EXPECT_EQ(m.AxisLabel(-5.0f), " -5.00");
    m.unit = 2;
    EXPECT_EQ(m.Title(), "FR Magnitude dB re 1Pa/V");
    m.spl = false;
    EXPECT_EQ(m.Title(), "FR Magnitude dB V/V");
    m.quantity = DftFrModel::kGroupDelay;
    m.gdRange = 0.5f;
    EXPECT_EQ(m.AxisLabel(0.25f), "  0.2500");
    EXPECT_EQ(m.Title(), "Group delay (ms)");
}

}  // namespace

namespace {

TEST(DftFrPar, ViewAllDefaultAndUpdate) {
    FrViewParams settings;
    settings.freqLow = 20.7f;
    settings.freqHigh = 20000.9f;
    settings.magnRange = 50;
    settings.magnTop = 10;
    settings.phaseRange = 360;
    settings.phaseTop = 180;
    settings.gdRange = 100;
    settings.gdTop = 50;
    DftFrParValues v = DftFrParFromSettings(settings, 12.5f);
    // The limits are whole numbers, cut and not rounded: 20.7 becomes 20 and 20000.9 becomes
    // 20000.
    EXPECT_EQ(v.low, 20);
    EXPECT_EQ(v.high, 20000);
    EXPECT_EQ(v.magTop, 12.5f) << "the graph's top";
    DftFrParViewAll(v, 48000.0f / 4096, 48000.0f);
    // The low limit is one bin spacing, 11.72 cut to 11, and the high limit lies one spacing below
    // half the rate: 24000 - 11.72 = 23988.28, cut to 23988. At 192 kHz the same rule would give
    // 95953, which is held at 50000.
    EXPECT_EQ(v.low, 11);
    EXPECT_EQ(v.high, 23988);
    DftFrParViewAll(v, 192000.0f / 4096, 192000.0f);
    EXPECT_EQ(v.high, 50000);

    // Low above high: the limits stay, the rest is stored.
    v.low = 20000;
    v.high = 10000;
    v.magRange = 40;
    v.gdTop = 3;
    DftFrModel m;
    DftFrParStore(v, settings);
    DftFrParApply(v, m);
    EXPECT_FLOAT_EQ(settings.freqLow, 20.7f);
    EXPECT_FLOAT_EQ(settings.freqHigh, 20000.9f);
    // The model was never given valid limits, so it keeps its own default of 20 and not the 20.7
    // of the settings.
    EXPECT_FLOAT_EQ(m.low, 20.0f);
    EXPECT_EQ(settings.magnRange, 40.0f);
    EXPECT_EQ(settings.gdTop, 3.0f);
    EXPECT_EQ(m.magRange, 40.0f);
    // Applying the values also renews what depends on them: 40 dB in steps of 5 makes 8 divisions,
    // and the lower end follows from top minus range.
    EXPECT_EQ(m.divisions, 8);
    EXPECT_EQ(m.gdBottom, 3.0f - 100.0f);

    FrViewParams defaults = settings;
    defaults.magnTop = -7;
    EXPECT_EQ(DftFrParDefaults(defaults).magTop, -7.0f) << "Default takes the defaults' top, not the graph's";

    // Quantity 3 shows magnitude and phase together, but only the magnitude axis can be set for
    // it.
    for (int q : {1, 3}) EXPECT_TRUE(DftFrParFieldsFor(q).magnitude && !DftFrParFieldsFor(q).phase);
    EXPECT_TRUE(DftFrParFieldsFor(2).phase && !DftFrParFieldsFor(2).groupDelay);
    EXPECT_TRUE(DftFrParFieldsFor(4).groupDelay && !DftFrParFieldsFor(4).magnitude);
}

}  // namespace
