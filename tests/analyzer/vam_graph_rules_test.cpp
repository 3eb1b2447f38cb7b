// The analyser graph's rules on VamModel: divisions, fitting and stepping the
// level axis, stepping the frequency limits, the exports and the setup
// dialogs' values.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/vam_model.h"
#include "analyzer/vam_setup_values.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/range_check.h"

namespace {

// The null second argument means no overlay curve. Tests of commands that write back set `record`
// themselves afterwards.
VamModel MakeModel() {
    VamViewParams p;
    return VamModel(p, nullptr);
}

// A model holding a 8192-point spectrum at 48 kHz whose level at bin i is -i/100 dB.
VamModel Spectrum48k() {
    VamModel m = MakeModel();
    m.fftSize = 8192;
    m.sampleRate = 48000;
    m.binWidth = 48000.0f / 8192;
    // Bin 0 is left out, as the exports begin at bin 1. The last bin, 4095, gets -40.95 dB, which
    // the export tests look for in their final line.
    for (int i = 1; i < 4096; ++i) m.levels[i] = -float(i) / 100.0f;
    // This power is independent of the levels set above: a flat 1e-3 does not correspond to -i/100
    // dB. It gives ComputeLevels something nonzero to work from in the band tests.
    for (int i = 0; i < 4096; ++i) m.power[i] = 1e-3f;
    return m;
}

// Returns the lines without their CR LF. Empty text gives an empty vector, and a tail without CR
// LF fails the test and is dropped. A lone LF does not split, so it would show up inside a
// compared line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        // An ASSERT cannot be used in a function that returns a value, so the loop has to be left
        // by hand. Without this, `end + 2` would wrap around from npos to 1 and the loop would run
        // on.
        if (end == std::string::npos) break;
        out.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& p) {
    // Binary mode keeps CR LF as written on platforms that translate line ends. A file that cannot
    // be opened yields an empty string, so the line count check is what fails.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps test programs running in parallel apart. Within one process the name is the
// same for each instance, so two of them must not be alive at once.
struct TempDir {
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("vam_graph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    // Removes the exported files too, so the next test using the same name starts with an empty
    // directory. UnwritablePathFailsAndWritesNothing relies on that.
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// In each row divisions times dB per division gives back the range, for example 8 × 0.15 = 1.2 and
// 10 × 3.3 = 33.
TEST(VamGraphRules, DivisionsByRange) {
    struct Case {
        float range;
        int divisions;
        float perDivision;
    } cases[] = {
        {45, 9, 5}, {50, 10, 5}, {0.35f, 7, 0.05f}, {1.2f, 8, 0.15f}, {120, 8, 15}, {140, 7, 20}, {90, 9, 10}, {33, 10, 3.3f},
    };
    for (const Case& c : cases) {
        VamModel m = MakeModel();
        m.params.levelRange = c.range;
        m.UpdateDivisions();
        EXPECT_EQ(m.divisions, c.divisions) << c.range;
        EXPECT_FLOAT_EQ(m.dbPerDivision, c.perDivision) << c.range;
    }
    // 1.2 typed and stored as a float counts as 1.2; a double 1.2 rounded
    // differently is not what is stored.
    VamModel m = MakeModel();
    m.params.levelRange = static_cast<float>(1.2);
    m.UpdateDivisions();
    EXPECT_EQ(m.divisions, 8);
}

// Direction -1 raises the top and 1 lowers it. Limits are checked on the position before the step,
// so 199 may still go to 210 and a bottom at -199 may still go to -209. Only the upward step in
// the first row is rounded: 199 + 10 = 209 becomes 210, while -99 - 10 stays -109.
TEST(VamGraphRules, StepLevelTop) {
    struct Case {
        float range, top;
        int direction;
        float want;
    } cases[] = {
        {100, 199, -1, 210},   // 10 dB a division: up by 10, rounded to the next 10
        {100, 200, -1, 200},   // at the limit nothing happens
        {20, 0, -1, 1},        // 2 dB a division: 1 dB a press
        {20, 0, 1, -1},
        {0.5f, 0, -1, 0.1f},   // 0.05 dB a division: 0.1 dB a press
        {0.5f, 0, 1, -0.1f},
        {100, -100, 1, -100},  // the bottom at -200 stops a step down
        {100, -99, 1, -109},
    };
    for (const Case& c : cases) {
        VamModel m = MakeModel();
        m.params.levelRange = c.range;
        m.params.levelTop = c.top;
        m.StepLevelTop(c.direction);
        EXPECT_NEAR(m.params.levelTop, c.want, 1e-5) << c.range << " " << c.top << " " << c.direction;
    }
}

// Direction 1 narrows the range and -1 widens it, between 0.5 and 200 dB. From 1 the next step
// lands on 0.5, and from 190 on 200.
TEST(VamGraphRules, StepLevelRangeStopsAtItsLimitsAndWritesTheRecord) {
    VamViewParams record;
    struct Case {
        float range;
        int direction;
        float want;
    } cases[] = {{0.5f, 1, 0.5f}, {1, 1, 0.5f}, {200, -1, 200}, {190, -1, 200}, {140, 1, 130}, {140, -1, 150}};
    for (const Case& c : cases) {
        VamModel m = MakeModel();
        m.record = &record;
        // No valid range is -1, so the check below proves a write took place. The rows already at
        // a limit show that the record is written even when the range does not change.
        record.levelRange = -1;
        m.params.levelRange = c.range;
        m.StepLevelRange(c.direction);
        EXPECT_FLOAT_EQ(m.params.levelRange, c.want);
        EXPECT_FLOAT_EQ(record.levelRange, c.want) << "view and record";
    }
}

// Direction -1 raises a limit and 1 lowers it, on both axes. Logarithmic steps go through 10, 20,
// 30 … 9000, 10000, 20000, and the limits must stay at least a factor of 2 apart; exactly 2 is
// accepted, as 9000 to 10000 under 20000 shows. Linear steps are a tenth of the current span: for
// 100 … 1000 that is 90, so the low limit goes to 10 or the high limit to 910.
TEST(VamGraphRules, StepFrequencyLimits) {
    VamViewParams record;
    struct Case {
        int axis;
        float low, high;
        bool lowStep;
        int direction;
        float wantLow, wantHigh;
        bool recorded;
    } cases[] = {
        // Logarithmic axis: decade steps, written to the record.
        {1, 20, 20000, true, -1, 30, 20000, true},
        {1, 20, 20000, true, 1, 10, 20000, true},
        {1, 9000, 20000, true, -1, 10000, 20000, true},
        {1, 10000, 20000, true, -1, 10000, 20000, false},  // 20000 > high/2: refused
        {1, 0.1f, 20000, true, 1, 0.1f, 20000, false},     // the first entry: no change
        {1, 20, 20000, false, -1, 20, 30000, true},
        {1, 20, 20000, false, 1, 20, 10000, true},
        {1, 20, 40, false, 1, 20, 40, false},             // 30 < 2·low: refused
        {1, 20, 100000, false, -1, 20, 100000, false},     // the last entry
        // Linear axis: tenths of the span, the view only.
        {0, 0, 1000, true, -1, 100, 1000, false},
        {0, 0, 10, true, -1, 1, 10, false},                // 1 ≤ high - 1: applied
        {0, 100, 1000, true, 1, 10, 1000, false},
        {0, 1, 1000, true, 1, 0.1f, 1000, false},          // at least 0.1
        {0, 0, 1000, false, -1, 0, 1100, false},
        {0, 0, 95000, false, -1, 0, 95000, false},         // past 100000: unchanged
        {0, 100, 1000, false, 1, 100, 910, false},
        {0, 100, 100.9f, false, 1, 100, 100.9f, false},    // below low + 1: refused
        {0, 99.5f, 100.4f, true, -1, 99.5f, 100.4f, false},      // above high - 1: refused
    };
    for (const Case& c : cases) {
        VamModel m = MakeModel();
        m.record = &record;
        record = VamViewParams{};
        // The marker -1 is no frequency a step can produce, so a changed value means the command
        // wrote the record. It is set afresh for each case because the record is shared by the
        // loop.
        record.freqLow = record.freqHigh = -1;
        m.params.freqAxisType = c.axis;
        m.params.freqLow = c.low;
        m.params.freqHigh = c.high;
        if (c.lowStep) m.StepFreqLow(c.direction);
        else m.StepFreqHigh(c.direction);
        const std::string what = std::to_string(c.axis) + " " + std::to_string(c.low) + " " + std::to_string(c.high);
        EXPECT_NEAR(m.params.freqLow, c.wantLow, 1e-4) << what;
        EXPECT_NEAR(m.params.freqHigh, c.wantHigh, 1e-2) << what;
        // Only the limit that was stepped is looked at. Refused logarithmic steps leave the marker
        // in place, unlike StepLevelRange, which writes at its limits too.
        const bool recorded = (c.lowStep ? record.freqLow : record.freqHigh) != -1;
        EXPECT_EQ(recorded, c.recorded) << what;
    }
}

TEST(VamGraphRules, FitTopKeepsATopThatShowsTheMaximum) {
    VamViewParams record;
    struct Case {
        float top, maximum, want;
    } cases[] = {
        {0, -10, 0},      // the maximum in the first division (20 dB): kept
        {0, -25, -20},    // below it: rounded up to 20 dB steps
        {0, 3, 20},       // above the top
        {-20, -20, -20},  // top equal to the maximum is not above it
    };
    for (const Case& c : cases) {
        VamModel m = MakeModel();
        m.params.levelRange = 140;
        // A range of 140 gives 7 divisions of 20 dB, the step on which the expected tops rest. For
        // a maximum of -25 the next multiple of 20 upwards is -20.
        m.UpdateDivisions();
        m.params.levelTop = c.top;
        m.maxLevel = c.maximum;
        EXPECT_FLOAT_EQ(m.FitTop(), c.want) << c.top << " " << c.maximum;
    }
    // The command: at most 200, bottom not below -200, the top into the record.
    VamModel m = MakeModel();
    m.record = &record;
    m.params.levelRange = 140;
    // Rounding 250 up to 20 dB steps would give 260, so the cap of 200 decides.
    m.maxLevel = 250;
    m.FitGraphTop();
    EXPECT_FLOAT_EQ(m.params.levelTop, 200);
    EXPECT_FLOAT_EQ(record.levelTop, 200);
    // Rounding -150 up gives -140, which would put the bottom at -280. The bottom is held at -200
    // instead, and the top follows from the range: -200 + 140 = -60.
    m.maxLevel = -150;
    m.FitGraphTop();
    EXPECT_FLOAT_EQ(m.levelBottom, -200);
    EXPECT_FLOAT_EQ(m.params.levelTop, -60);
    // The automatic fit happens once, at the paint after the second block.
    m.maxLevel = -3;
    // The block count doubles as the trigger: at 1 the top stays, at 2 it is fitted and the count
    // moves on to 3. That keeps a further paint without a new block from fitting again and undoing
    // a top the user has set.
    m.processedBlocks = 1;
    m.AutoFitTop();
    EXPECT_FLOAT_EQ(m.params.levelTop, -60);
    m.processedBlocks = 2;
    m.AutoFitTop();
    EXPECT_FLOAT_EQ(m.params.levelTop, 0);
    EXPECT_EQ(m.processedBlocks, 3);
}

// The step is a tenth of the span brought to one significant digit, with halves going up: 19980 /
// 10 = 1998 gives 2000, 15000 gives 20000 and 2.5 gives 3.
TEST(VamGraphRules, LinearGridStep) {
    EXPECT_FLOAT_EQ(VamLinearGridStep(20, 20000), 2000);
    EXPECT_FLOAT_EQ(VamLinearGridStep(0, 100000), 10000);
    EXPECT_FLOAT_EQ(VamLinearGridStep(0, 150000), 20000);
    EXPECT_FLOAT_EQ(VamLinearGridStep(0, 3), 0.3f);
    EXPECT_FLOAT_EQ(VamLinearGridStep(0, 25), 3);
    EXPECT_FLOAT_EQ(VamLinearGridStep(0, 0.05f), 0.005f);  // below 0.01: unchanged
    // The second argument selects the decimals: two at 1.5, one at 40, both in a field six wide.
    // The float nearest -12.345 lies slightly beyond it, which is why the label rounds to -12.35.
    EXPECT_EQ(VamLevelLabel(-12.345f, 1.5f), "-12.35");
    EXPECT_EQ(VamLevelLabel(-2.0f, 40), "  -2.0");
}

TEST(VamGraphRules, AxisTitle) {
    VamModel m = MakeModel();
    m.params.spectrumMode = 0;
    EXPECT_EQ(m.AxisTitle(), "Spectrum magnitude dBFS");
    m.params.spectrumMode = 2;
    m.params.levelUnits = 1;
    EXPECT_EQ(m.AxisTitle(), "Spectral density dBu/sqrt(Hz)");
    m.params.spectrumMode = 1;
    // levelUnits is still 1 here, yet the microphone's pressure unit replaces dBu. The band axis
    // then adds the octave fraction.
    m.micUsed = 1;
    m.params.freqAxisType = 3;
    m.params.frSmoothing = 6;
    EXPECT_EQ(m.AxisTitle(), "Spectrum magnitude dB re 20uPa (1/6 oct)");
}

TEST(VamExports, LinearTextExport) {
    TempDir dir;
    VamModel m = Spectrum48k();
    m.params.freqAxisType = 0;
    ASSERT_TRUE(m.ExportText(dir.path / "spectrum.txt"));
    const auto lines = Lines(ReadFile(dir.path / "spectrum.txt"));
    // Five header lines, then bins 1 to 4095. The header still says 4096 points, half the FFT
    // size, although bin 0 is not listed.
    ASSERT_EQ(lines.size(), 5u + 4095u);
    EXPECT_EQ(lines[0], "DFT Spectrum Magnitude Level");
    EXPECT_EQ(lines[1], "Numpoints = 4096");
    EXPECT_EQ(lines[2], "SamplingRate = 48000 Hz");
    EXPECT_EQ(lines[3], "DFTresolution = 5.859375 Hz");
    EXPECT_EQ(lines[4], "Frequency(Hz)   Magnitude(dB)");
    EXPECT_EQ(lines[5], "    5.859\t-0.010000");
    // Bin 4095 lies at 4095 × 5.859375 = 23994.140625 Hz. The trailing 1 in the level comes from
    // -40.95 being stored as a float.
    EXPECT_EQ(lines.back(), "23994.141\t-40.950001");
}

TEST(VamExports, CsvWithTheCommaSeparator) {
    TempDir dir;
    const int before = SorvDecimalSeparatorGet();
    // 44 is the character code of the comma. With it as the decimal separator the fields have to
    // be parted by semicolons, or a number would split into two columns.
    SorvDecimalSeparatorSet(44);
    VamModel m = Spectrum48k();
    m.params.freqAxisType = 1;
    ASSERT_TRUE(m.ExportCsv(dir.path / "spectrum.csv"));
    // The separator is process-wide state. It is put back before the second export below, which
    // expects a decimal point.
    SorvDecimalSeparatorSet(before);
    const auto lines = Lines(ReadFile(dir.path / "spectrum.csv"));
    ASSERT_EQ(lines.size(), 5u + 4095u);
    EXPECT_EQ(lines[0], "DFT Spectrum;  -");
    EXPECT_EQ(lines[1], "Numpoints; 4096");
    EXPECT_EQ(lines[2], "SamplingRate(Hz); 48000,000000");
    EXPECT_EQ(lines[3], "DFTresolution(Hz); 5,859375");
    EXPECT_EQ(lines[4], "Frequency(Hz); Magnitude(dB)");
    EXPECT_EQ(lines[5], "    5,859; -0,010000");
    // With the point the line stays as written.
    const auto plain = Lines(m.ExportContent(true));
    EXPECT_EQ(plain[5], "    5.859, -0.010000");
}

TEST(VamExports, BandForms) {
    VamModel m = Spectrum48k();
    m.params.freqAxisType = 3;
    m.params.frSmoothing = 3;
    // The fixture never runs ProcessBlock, so the bands are empty until this call fills them from
    // the power array.
    m.ComputeLevels();
    ASSERT_GT(m.bands.count, 10);
    auto lines = Lines(m.ExportContent(false));
    ASSERT_EQ(lines.size(), 4u + m.bands.count);
    EXPECT_EQ(lines[0], "Octave Band Level");
    EXPECT_EQ(lines[1], "Resolution = 1/3 octave");
    EXPECT_EQ(lines[2], "Numpoints = " + std::to_string(m.bands.count));
    EXPECT_EQ(lines[3], "Frequency(Hz)   Magnitude(dB)");
    // The first centre is 1000 / 32 = 31.25 Hz, five octaves below 1 kHz. Ten characters cover the
    // nine-wide frequency and the tab, leaving the level out of the comparison.
    EXPECT_EQ(lines[4].substr(0, 10), "   31.250\t");
    auto csv = Lines(m.ExportContent(true));
    EXPECT_EQ(csv[0], "Octave Bands, -");
    EXPECT_EQ(csv[1], "Resolution, 1/3 octave");
    m.params.freqAxisType = 2;
    // The bands belong to the axis type they were computed for, so they are worked out again
    // before the export, and the line count is compared with the new band count.
    m.ComputeLevels();
    lines = Lines(m.ExportContent(false));
    EXPECT_EQ(lines[0], "Sweeped Octave Level");
    EXPECT_EQ(lines.size(), 4u + m.bands.count);
    EXPECT_EQ(Lines(m.ExportContent(true))[0], "Sweeped Octave, -");
}

TEST(VamExports, UnwritablePathFailsAndWritesNothing) {
    TempDir dir;
    VamModel m = Spectrum48k();
    // The parent directory does not exist, which makes opening the file fail on any platform. The
    // checks below also establish that an export does not create directories.
    const auto target = dir.path / "missing" / "spectrum.txt";
    EXPECT_FALSE(m.ExportText(target));
    EXPECT_FALSE(m.ExportCsv(target));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A mapper like the plots': pixel = left + trunc((x - x0)·sx + 0.5).
VamXMapping Mapping(int left, int right, double x0, double x1) {
    const double sx = (right - left) / (x1 - x0);
    VamXMapping m;
    // The lambdas capture by value because the mapping outlives this function's locals. This
    // direction is exact, whereas worldToPixel rounds to a whole pixel, so a round trip can shift
    // the frequency.
    m.pixelToWorld = [=](int px) { return (px - left) / sx + x0; };
    m.worldToPixel = [=](double x) { return left + int(std::trunc((x - x0) * sx + 0.5)); };
    return m;
}

TEST(VamPeakPicking, LinearHighestBinUnderTheColumnsFirstOfEqual) {
    VamModel m = Spectrum48k();
    for (int i = 1; i < 4096; ++i) m.levels[i] = -100;
    // 0 … 24000 Hz over 100 pixels: 240 Hz (about 41 bins) a pixel.
    const VamXMapping map = Mapping(0, 100, 0, 24000);
    m.levels[500] = -10;  // 2930 Hz, pixel 12.2
    // Bin 510 is at 2988 Hz, pixel 12.45, so it falls under the same column with the same level.
    // The lower bin has to win.
    m.levels[510] = -10;
    m.PickPeakLinear(12, map);
    EXPECT_EQ(m.cursorLin, 500);
    // Flat: the first bin of the span under x-1 … x+1.
    m.levels[500] = m.levels[510] = -100;
    m.PickPeakLinear(12, map);
    // The span starts at pixel 11, or 2640 Hz: 2640 / 5.859375 = 450.6, so bin 451.
    EXPECT_EQ(m.cursorLin, int(std::lround(11 * 240 / m.binWidth)));
    // Clamped to 1 and N/2 - 1.
    m.PickPeakLinear(-50, map);
    EXPECT_EQ(m.cursorLin, 1);
    // Pixel 500 stands for 120000 Hz, bin 20480, far beyond the arrays.
    m.PickPeakLinear(500, map);
    EXPECT_EQ(m.cursorLin, 4095);
}

TEST(VamPeakPicking, LogarithmicSearchesAroundThePixelClamped) {
    VamModel m = Spectrum48k();
    m.params.freqLow = 1;
    m.params.freqHigh = 24000;
    for (int i = 1; i < 4096; ++i) m.levels[i] = -100;
    const VamXMapping map = Mapping(0, 300, 0, std::log10(24000.0));
    // Near 10 kHz a pixel spans about 1.6 % (27 bins).
    const int x = map.worldToPixel(std::log10(10000.0));
    // The bin is derived from the whole pixel rather than from 10 kHz, since rounding to a pixel
    // has already moved the frequency. The peak is then put five bins off, so looking at the
    // pixel's centre alone would miss it.
    const int b = int(std::lround(std::pow(10.0, map.pixelToWorld(x)) / m.binWidth));
    m.levels[b + 5] = -3;
    m.PickPeakLog(x, map);
    EXPECT_EQ(m.cursorLog, b + 5);
    m.PickPeakLog(-100, map);
    EXPECT_EQ(m.cursorLog, 1);
    // Pixel 10000 maps to about 10^146 Hz, beyond both int and float. Converting to a bin number
    // is defined only after limiting the value.
    m.PickPeakLog(10000, map);
    EXPECT_EQ(m.cursorLog, 4095);
}

TEST(VamSetupValues, GraphSetupKeepsTheRangeWhenLowIsNotBelowHigh) {
    VamViewParams view;
    view.freqLow = 20;
    view.freqHigh = 20000;
    VamViewParValues v = VamViewParLoad(view);
    v.low = 5000;
    v.high = 1000;
    v.top = 10;
    v.range = 50;
    v.axisType = 0;
    // Starting from a copy of the view makes an untouched frequency pair recognisable. The
    // reversed pair 5000 / 1000 is dropped as a whole, while top, range and axis type are still
    // stored.
    VamViewParams record = view;
    VamViewParStore(v, record);
    EXPECT_FLOAT_EQ(record.freqLow, 20);
    EXPECT_FLOAT_EQ(record.freqHigh, 20000);
    EXPECT_FLOAT_EQ(record.levelTop, 10);
    EXPECT_FLOAT_EQ(record.levelRange, 50);
    EXPECT_EQ(record.freqAxisType, 0);
}

TEST(VamSetupValues, ViewAllAndDefault) {
    VamViewParValues v;
    // The full view runs from one bin width up to half the sample rate less one bin width. The
    // second call shows the outer limits: 0.01 is raised to 0.1 and nearly 200000 is cut to
    // 100000.
    VamViewParViewAll(v, 48000.0f / 8192, 48000);
    EXPECT_FLOAT_EQ(v.low, 5.859375f);
    EXPECT_FLOAT_EQ(v.high, 24000 - 5.859375f);
    VamViewParViewAll(v, 0.01f, 400000);
    EXPECT_FLOAT_EQ(v.low, 0.1f);
    EXPECT_FLOAT_EQ(v.high, 100000);
    VamViewParams d;
    d.frSmoothing = 12;
    d.levelTop = -20;
    VamViewParDefault(v, d);
    EXPECT_EQ(v.fractionIndex, 3);
    EXPECT_FLOAT_EQ(v.top, -20);
    // freqLow was not set in `d`, so this is the default of VamViewParams, replacing the 0.1 left
    // by the call above.
    EXPECT_FLOAT_EQ(v.low, 20);
}

TEST(VamSetupValues, FractionsOfTheMenuSurviveOk) {
    for (int fraction : {2, 9, 1, 24}) {
        VamViewParams view;
        view.frSmoothing = fraction;
        const VamViewParValues v = VamViewParLoad(view);
        VamViewParams record;
        VamViewParStore(v, record);
        EXPECT_EQ(record.frSmoothing, fraction);
    }
    VamViewParams view;
    view.frSmoothing = 9;
    VamViewParValues v = VamViewParLoad(view);
    // An index equal to the list length marks a fraction that is not listed. The dialog values
    // carry the original along, so storing them unchanged gives 9 back; a real index takes
    // precedence over it.
    EXPECT_EQ(v.fractionIndex, kOctaveFractionCount);  // no list entry
    v.fractionIndex = 4;                                 // the user picks 1/24
    EXPECT_EQ(VamViewParFraction(v), 24);
}

TEST(VamSetupValues, ScalingLowCutOff) {
    VamViewParams p;
    // 15 Hz is not among the choices and loads as index 0, so confirming the dialog turns it into
    // 0. An unlisted octave fraction, by contrast, is preserved.
    p.thdnLowFr = 15;
    VamScaleValues v = VamScaleLoad(p);
    EXPECT_EQ(v.lowCutIndex, 0);
    VamScaleStore(v, p);
    EXPECT_FLOAT_EQ(p.thdnLowFr, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LowCutToIndex(IndexToLowCut(i)), i);
    EXPECT_FLOAT_EQ(IndexToLowCut(7), 0);
}

TEST(VamSetupValues, ScalingChangeRefitsTheTopAtTheNextPaint) {
    VamModel m = Spectrum48k();
    m.params.spectrumMode = 0;
    m.processedBlocks = 40;
    VamViewParams record = m.params;
    GenParams gen;
    // The record equals the view's parameters, so nothing has changed and the count must stay at
    // 40.
    m.ApplyScaling(record, gen);
    EXPECT_EQ(m.processedBlocks, 40);
    record.spectrumMode = 1;
    record.stdWeighting = 1;
    m.ApplyScaling(record, gen);
    // 2 is the count at which AutoFitTop acts, so a changed scaling makes the next paint fit the
    // top once more. The maximum of -33 then rounds up to -20.
    EXPECT_EQ(m.processedBlocks, 2);
    EXPECT_EQ(m.params.stdWeighting, 1);
    m.maxLevel = -33;
    m.AutoFitTop();
    EXPECT_FLOAT_EQ(m.params.levelTop, -20);
}

TEST(VamSetupValues, AnalysisSetupAverages) {
    AnalysisSetupValues v;
    // 0 and 100001 lie just outside the limits; the others are not whole numbers, the empty text
    // included.
    for (const char* bad : {"0", "100001", "1.5", "x", ""}) EXPECT_FALSE(AnalysisSetupReadAverages(bad, v)) << bad;
    EXPECT_TRUE(AnalysisSetupReadAverages("100000", v));
    EXPECT_EQ(v.maxAverages, 100000);
    EXPECT_EQ(RangeMessage(kMaxAveragesMin, kMaxAveragesMax, true), "Please enter an integer between 1 and 100000.");
    AnalyzerSetup s;
    s.fftLength = 12345;  // not listed
    s.sampleRate = 48000;
    v = AnalysisSetupLoad(s);
    v.maxAverages = 7;
    AnalysisSetupStore(v, s);
    // The unlisted length is not kept: storing writes the size that IndexToFftSize gives for -1.
    // The listed rate of 48000 passes through unchanged.
    EXPECT_EQ(s.fftLength, IndexToFftSize(-1));
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.maxAverages, 7);
}

}  // namespace
