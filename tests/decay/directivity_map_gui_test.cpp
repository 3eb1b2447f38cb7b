// The directivity window's sonogram and contour plot, reached through
// Tools > Directivity Patterns, on sets the test builds: a beam narrowing
// with frequency, v(θ, f) = −40 (θ/180)² lg(f/50)/lg 400 dB, at every 10°
// from −180 to 180°; a set of one response; and two responses at one angle.
// The cells' colours follow the level, the stepped palette shows bands and no
// lines, the contour plot draws its lines coloured or plain, and loading a set
// or changing the range traces the lines again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "decay/directivity_data.h"
#include "tests/decay/directivity_window_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dirwin;

// The level is even in the angle and 0 dB on the axis, and at 50 Hz the logarithm is 0, so all
// angles start equal. At 20 kHz the quotient is 1: 90° gives −10 dB and 180° gives −40 dB, well
// below the 25 dB range, so held levels are covered too.
double Level(double deg, double hz) { return -40.0 * (deg / 180) * (deg / 180) * std::log10(hz / 50) / std::log10(400.0); }

// Replaces whatever the set held. The frequency table has to come first, because its count sizes
// the response rows, which are indexed by angle and then by frequency. The set comes back through
// a reference since ASSERT_GT needs a void function; a failure there leaves only this helper, not
// the calling test.
void MakeSet(CDirectivityData& s, const std::vector<float>& angles) {
    s = CDirectivityData{};
    s.BuildFrequencyTable(50.0f, 20000.0f);
    ASSERT_GT(s.frequencyCount, 100);
    s.responseCount = static_cast<int>(angles.size());
    s.responses.assign(angles.size(), std::vector<float>(std::size_t(s.frequencyCount)));
    for (std::size_t i = 0; i < angles.size(); ++i) {
        s.angles[i] = angles[i];
        for (int j = 0; j < s.frequencyCount; ++j)
            s.responses[i][std::size_t(j)] = static_cast<float>(Level(angles[i], s.frequencies[std::size_t(j)]));
    }
}

std::vector<float> EveryTenDegrees() {
    std::vector<float> a;
    for (int d = -180; d <= 180; d += 10) a.push_back(float(d));
    return a;
}

// A ColorRef keeps red in its lowest byte, then green, then blue, so 0x0000FF is pure red.
wxColour Entry(const CDirectivityView& v, int k) {
    const ColorRef c = v.Palette()[std::size_t(k)];
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

wxColour At(const wxImage& img, int x, int y) { return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)); }

// Allows 8 steps per channel, so that small differences between a palette entry and the painted
// pixel do not count.
bool Near(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) <= 8 && std::abs(a.Green() - b.Green()) <= 8 && std::abs(a.Blue() - b.Blue()) <= 8;
}

// Pixels strictly inside a rectangle.
template <class F>
void ForInterior(const DecayRect& r, F f) {
    // The right and bottom edges are exclusive, so the loops leave out one pixel on each side and
    // visit (width − 2) × (height − 2) pixels. The colour bar's count relies on that number.
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        for (int x = r.left + 1; x < r.right - 1; ++x) f(x, y);
}

// Worked out from the present client size and character cell, so a rectangle kept by a test fits
// an image only while the window keeps its size.
DecayRect Plot(const CDirectivityView& v) {
    const wxSize s = v.GetClientSize();
    return SonogramPlotRect(s.x, s.y, v.CharWidth(), v.CharHeight());
}
DecayRect Bar(const CDirectivityView& v) {
    const wxSize s = v.GetClientSize();
    return SonogramBarRect(s.x, s.y, v.CharWidth(), v.CharHeight());
}

// Listed labels lie inside the plot and never on one another.
void ExpectLabelsApart(const CDirectivityView& v) {
    const DecayRect p = Plot(v);
    const std::vector<ContourLabelPlace>& labels = v.LastLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ContourLabelPlace& a = labels[i];
        EXPECT_GE(a.y, p.top) << a.text;
        EXPECT_LE(a.y + a.h, p.bottom) << a.text;
        EXPECT_LE(a.x + a.w, p.right) << a.text;
        // The bounds above hold for unlisted labels as well; only the overlap check is limited to
        // listed ones.
        if (!a.listed) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const ContourLabelPlace& b = labels[j];
            if (!b.listed) continue;
            // Two boxes overlap only if they do so in both directions. The comparisons are strict,
            // so labels that merely touch pass.
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << a.text << " over " << b.text;
        }
    }
}

// Every line's level is one of 0, −R/10, ..., −9R/10.
void ExpectLevelsOf(const ContourLines& lines, double range) {
    // An empty list passes without a check, so callers must establish separately that there are
    // lines.
    for (const ContourLine& l : lines) {
        ASSERT_FALSE(l.points.empty());
        // The first point's z stands for the whole line. With a range of 25 the step is 2.5 dB, so
        // z = −7.5 gives k = 3, while −8 gives 3.2 and fails.
        const double k = -l.points[0].z / (range / 10);
        EXPECT_NEAR(k, std::round(k), 1e-9) << l.points[0].z;
        EXPECT_GE(k, -1e-9);
        EXPECT_LE(k, 9 + 1e-9);
    }
}

struct DirectivityMap : DirectivityWindow {
    void SetUp() override {
        // An override does not run the base fixture's set-up by itself, so it is called before the
        // settings are changed.
        DirectivityWindow::SetUp();
        // The tests count plot pixels that differ from the background or from the band colours,
        // and grid lines would be counted among them.
        SorvDirectivityParamsGet()->showSonogramGrid = 0;
        SorvDirectivityParamsGet()->drawMode = kDirSonogram;
    }
};

TEST_F(DirectivityMap, SonogramCellsFollowTheLevelWithLinesOverTheSmoothPalette) {
    // The set goes into the shared data before the window opens, because the first check inside is
    // that the window has already traced it.
    MakeSet(*SorvDirectivityDataGet(), EveryTenDegrees());
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        CDirectivityView& v = d.graph;
        ASSERT_FALSE(v.Contours().empty()) << "the window traces the set it opens with";
        ExpectLevelsOf(v.Contours(), 25);
        const wxImage smooth = Painted(d, "directivity_sonogram_smooth", [&](const wxImage&) { return !v.LastLabels().empty(); });
        ASSERT_FALSE(v.LastLabels().empty());
        for (const ContourLabelPlace& l : v.LastLabels()) {
            // Starts at a value that is no multiple of 2.5, so a parse that leaves it untouched
            // fails the next check too: −1/2.5 is −0.4.
            float level = 1;
            EXPECT_TRUE(plat::ParseFloat(l.text, level)) << l.text;
            EXPECT_NEAR(-level / 2.5, std::round(-level / 2.5), 1e-6) << l.text;  // "%.1f" of a level
        }
        ExpectLabelsApart(v);
        const DecayRect p = Plot(v);
        std::set<unsigned long> colours;
        ForInterior(p, [&](int x, int y) { colours.insert(At(smooth, x, y).GetRGB()); });
        // The stepped palette has ten colours, so more than 30 can't come from bands alone.
        EXPECT_GT(colours.size(), 30u) << "a smooth map";

        // The stepped palette: bands of 25 entries and no lines.
        decaytest::Tick(d, CDlgDirectivityPlot::kContoured, true);
        const wxImage stepped = Painted(d, "directivity_sonogram_stepped", [&](const wxImage&) { return v.LastLabels().empty(); });
        EXPECT_TRUE(v.LastLabels().empty());
        std::vector<wxColour> bands;
        for (int k = 0; k < 250; k += 25) bands.push_back(Entry(v, k));
        // Integer division names the band: entries 0 to 24 share band 0, and entry 249 falls in
        // band 9.
        for (int k = 0; k < 250; ++k) EXPECT_EQ(Entry(v, k), bands[std::size_t(k / 25)]) << k;
        // Strays are counted and compared once at the end, so a wrong palette gives one failure
        // and not one for each pixel.
        int strays = 0;
        ForInterior(p, [&](int x, int y) {
            const wxColour c = At(stepped, x, y);
            bool band = false;
            for (const wxColour& b : bands) band = band || Near(c, b);
            if (!band) ++strays;
        });
        EXPECT_EQ(strays, 0);

        // The top row of each cell has the colour of its upper response's level.
        const CDirectivityData& s = v.Data();
        // The mapping takes the logarithm of the frequency across and the angle in degrees down.
        const PixelMapping map = v.Mapper().Mapping();
        int checked = 0;
        // Starts at 1 because a cell lies between responses i − 1 and i. The strides of 3 and 17
        // sample the map.
        for (int i = 1; i < s.responseCount; i += 3)
            for (int j = 0; j + 1 < s.frequencyCount; j += 17) {
                const int x0 = map.X(std::log10(s.frequencies[std::size_t(j)]));
                const int x1 = map.X(std::log10(s.frequencies[std::size_t(j + 1)]));
                const int y0 = map.Y(s.angles[std::size_t(i - 1)]);
                // On the log axis neighbouring frequencies can share a pixel column, which leaves
                // a cell no width. Cells starting on or outside the left or top frame are skipped
                // because the outline is drawn there.
                if (x1 <= x0 || x0 <= p.left || y0 <= p.top) continue;
                const double level = s.responses[std::size_t(i - 1)][std::size_t(j)];
                // The level is held at 25 dB and rounded to an entry: −10 dB gives 99.6, hence
                // entry 100, the first of the fifth band. Cutting off the fraction would give 99,
                // in the fourth.
                const int entry = std::min(249, int(0.5 + std::min(-level, 25.0) / 25 * 249));
                EXPECT_TRUE(Near(At(stepped, x0, y0), Entry(v, entry)))
                    << s.angles[std::size_t(i - 1)] << "° " << s.frequencies[std::size_t(j)] << " Hz";
                ++checked;
            }
        // Guards against a pass in which the skips above left nearly nothing to compare.
        EXPECT_GT(checked, 50);
    });
}

TEST_F(DirectivityMap, OneResponseDrawsTheFrameAndTwoAtOneAngleDrawNoCells) {
    for (const std::vector<float>& angles : {std::vector<float>{0.0f}, std::vector<float>{0.0f, 0.0f}}) {
        MakeSet(*SorvDirectivityDataGet(), angles);
        OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
            CDirectivityView& v = d.graph;
            for (int type : {kDirSonogram, kDirContour}) {
                decaytest::Choose(d, CDlgDirectivityPlot::kMode, type);
                const std::string name = "directivity_map_" + std::to_string(angles.size()) + "_" + std::to_string(type);
                // Waits on content rather than labels, since a set without lines has no labels to
                // look for.
                const wxImage img = Painted(d, name, [&](const wxImage& i) { return !OnlyBackground(i, v.Background()); });
                const DecayRect p = Plot(v), bar = Bar(v);
                int inPlot = 0, inBar = 0;
                ForInterior(p, [&](int x, int y) { inPlot += !Near(At(img, x, y), v.Background()); });
                ForInterior(bar, [&](int x, int y) { inBar += !Near(At(img, x, y), v.Background()); });
                EXPECT_EQ(inPlot, 0) << name << ": no cells and no lines";
                // The whole interior of the bar must differ from the background; the two pixels
                // taken off each dimension match ForInterior.
                EXPECT_EQ(inBar, (bar.right - bar.left - 2) * (bar.bottom - bar.top - 2)) << name << ": the colour bar";
                // The frame's outline.
                EXPECT_FALSE(Near(At(img, (p.left + p.right) / 2, p.top), v.Background())) << name;
            }
            EXPECT_TRUE(v.Contours().empty());
        });
    }
}

TEST_F(DirectivityMap, ContourPlotColouredAndPlainAfterLoadAndARangeChange) {
    CDirectivityData set;
    MakeSet(set, EveryTenDegrees());
    // The beam goes to a file and not into the shared set, so the window opens without lines and
    // those found later must come from the load.
    const fs::path file = dir.Path() / "beam.dpf";
    ASSERT_EQ(set.WriteFile(file), 1);
    SorvDirectivityParamsGet()->drawMode = kDirContour;
    Chooser chooser;
    chooser.Install();
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        CDirectivityView& v = d.graph;
        EXPECT_TRUE(v.Contours().empty());
        // The answer is queued before the command, which takes its file name from the chooser.
        chooser.answers.push_back(file);
        Command(d, dircmd::kLoad);
        ASSERT_FALSE(v.Contours().empty()) << "loading traces the set";
        ExpectLevelsOf(v.Contours(), 25);

        // Coloured: the lines in the palette entries of their levels, and the bar.
        const DecayRect p = Plot(v), bar = Bar(v);
        const wxImage coloured = Painted(d, "directivity_contour_coloured", [&](const wxImage&) { return !v.LastLabels().empty(); });
        int levelsSeen = 0;
        for (int k = 1; k <= 9; ++k) {
            // The level −R·k/10 lies k tenths along the 250 entries: k = 1 gives entry 24, k = 5
            // gives 124 and k = 9 gives 224. The 0 dB line is left out.
            const wxColour c = Entry(v, 249 * k / 10);
            int n = 0;
            ForInterior(p, [&](int x, int y) { n += Near(At(coloured, x, y), c); });
            // A level counts once more than 20 pixels have its colour, so a few chance matches are
            // not taken for a line.
            levelsSeen += n > 20;
        }
        EXPECT_GE(levelsSeen, 7);
        EXPECT_FALSE(Near(At(coloured, (bar.left + bar.right) / 2, bar.bottom - 3), v.Background()));
        ExpectLabelsApart(v);

        // Plain: grid-pen lines, no bar.
        decaytest::Tick(d, CDlgDirectivityPlot::kColored, false);
        // The same bar pixel that was coloured above must turn to background before the image is
        // used.
        const wxImage plain = Painted(d, "directivity_contour_plain", [&](const wxImage& i) {
            return Near(At(i, (bar.left + bar.right) / 2, bar.bottom - 3), v.Background());
        });
        int barPixels = 0, gridPixels = 0;
        ForInterior(bar, [&](int x, int y) { barPixels += !Near(At(plain, x, y), v.Background()); });
        ForInterior(p, [&](int x, int y) { gridPixels += Near(At(plain, x, y), v.GridColour()); });
        EXPECT_EQ(barPixels, 0);
        EXPECT_GT(gridPixels, 200);

        // A range change traces the lines for the new levels.
        Spin(d, CDlgDirectivityPlot::kRangeSpin, true);
        EXPECT_EQ(FieldValue(d.RangeText()), 30.0f);
        ExpectLevelsOf(v.Contours(), 30);
        bool newLevel = false;
        // With a range of 30 the step is 3 dB, so −9 dB is k = 3. The 25 dB levels around it are
        // −7.5 and −10, so lines left from before could not pass.
        for (const ContourLine& l : v.Contours()) newLevel = newLevel || std::fabs(l.points[0].z + 9.0) < 1e-9;
        EXPECT_TRUE(newLevel) << "-9 dB is a level of 30 dB only";
    });
}

}  // namespace
