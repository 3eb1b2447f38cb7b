// Tools > Directivity Patterns as a user reaches it. A loudspeaker of a known
// beam pattern, a(θ) = α + (1 − α)·cos θ with α = −6 dB, measured with MLS
// through the virtual loopback at 0, 45, 90, 135 and 180° (the left gain set
// per angle) and saved as spk_deg<θ>.pir; File > Create over them gives the
// pattern's Q and −6 dB angle, and the polar curve lies on the radii the
// pattern predicts. Save, Load, the six exports, File Info, the spinners and
// the display choices; the window opens empty before any set exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include <wx/textctrl.h>

#include "decay/ui/directivity_make_dlg.h"
#include "tests/decay/directivity_window_support.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace dirwin;

// The beam pattern: −6 dB exactly at ±90°.
const double kAlpha = std::pow(10.0, -6.0 / 20.0);
double Pattern(double deg) { return kAlpha + (1.0 - kAlpha) * std::cos(deg * std::numbers::pi / 180.0); }
double PatternDb(double deg) { return 20.0 * std::log10(Pattern(deg)); }

TEST_F(DirectivityWindow, OpensFromToolsWithUntitledAndAnEmptyView) {
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), sorv_id::kDirectivity), 0);
    EXPECT_TRUE(ItemEnabled(sorv_id::kDirectivity));
    Chooser chooser;
    chooser.Install();
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Directivity pattern (Untitled.dpf)"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "Untitled.dpf");
        EXPECT_TRUE(d.HasGraph());
        // "Overlay" is there but opens nothing without responses.
        EXPECT_TRUE(d.FindWindow(CDlgDirectivityPlot::kOverlay)->IsEnabled());
        d.Overlay();
        EXPECT_EQ(d.OverlayManager(), nullptr);
        EXPECT_EQ(d.GetMinSize(), wxSize(CDlgDirectivityPlot::kMinWidth, CDlgDirectivityPlot::kMinHeight));
        // Every plot type shows only the background.
        for (int type : {kDirPolarFull, kDirWaterfall1}) {
            decaytest::Choose(d, CDlgDirectivityPlot::kMode, type);
            const wxImage img = Painted(d, "directivity_empty_" + std::to_string(type),
                                        [&](const wxImage& i) { return OnlyBackground(i, d.graph.Background()); });
            EXPECT_TRUE(OnlyBackground(img, d.graph.Background())) << type;
        }
        // Commands that need data do nothing: no file dialog, no message.
        for (int id : {dircmd::kExportPolar1Text, dircmd::kExportDiCsv}) Command(d, id);
        Spin(d, CDlgDirectivityPlot::kFrequencySpin, true);
        EXPECT_TRUE(chooser.asked.empty());
        EXPECT_EQ(d.FrequencyText(), "1000");
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        // A file that is no directivity set: the set's message, the title and the set as they were.
        const fs::path bad = dir.Path() / "bad.dpf";
        std::ofstream(bad, std::ios::binary) << "not a directivity pattern file";
        chooser.answers.push_back(bad);
        Command(d, dircmd::kLoad);
        EXPECT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(d.GetTitle(), wxS("Directivity pattern (Untitled.dpf)"));
        EXPECT_EQ(SorvDirectivityDataGet()->responseCount, 0);
    });
}

TEST_F(DirectivityWindow, DisplayChoicesGoIntoTheSettingsAndTheView) {
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        const DirectivityParams& p = *SorvDirectivityParamsGet();
        decaytest::Choose(d, CDlgDirectivityPlot::kMode, kDirPolarHalf);
        EXPECT_EQ(p.drawMode, kDirPolarHalf);
        EXPECT_EQ(d.graph.display.plotType, kDirPolarHalf);
        decaytest::Choose(d, CDlgDirectivityPlot::kPalette, 2);
        decaytest::Tick(d, CDlgDirectivityPlot::kContoured, true);
        EXPECT_EQ(p.palette, 2);
        EXPECT_EQ(p.contouredColors, 1);
        EXPECT_TRUE(d.graph.display.steppedPalette);
        EXPECT_EQ(d.graph.display.paletteType, 2);
        EXPECT_EQ(d.graph.Pens().Pen(GraphPenSet::kPlot1).GetWidth(), 2) << "thick line";
        decaytest::Tick(d, CDlgDirectivityPlot::kColored, false);
        decaytest::Tick(d, CDlgDirectivityPlot::kGrid, false);
        decaytest::Tick(d, CDlgDirectivityPlot::kShowDi, false);
        decaytest::Tick(d, CDlgDirectivityPlot::kThickLine, false);
        EXPECT_EQ(p.colouredWaterfall, 0);
        EXPECT_EQ(p.showSonogramGrid, 0);
        EXPECT_EQ(p.showDi, 0);
        EXPECT_EQ(p.polarThickLine, 0);
        EXPECT_FALSE(d.graph.display.showDi);
        EXPECT_LT(d.graph.Pens().Pen(GraphPenSet::kPlot1).GetWidth(), 2) << "the pens made again, thin";
        // 0° => 0 dB lifts a top division of 0 to 1.
        EXPECT_EQ(d.graph.display.topDivision, 0);
        decaytest::Tick(d, CDlgDirectivityPlot::kNormalise, true);
        EXPECT_EQ(p.polarNormalizeZeroDeg, 1);
        EXPECT_EQ(d.graph.display.topDivision, 1);
        // The top division's lower arrow raises it, up to 2; the upper lowers it to 0.
        Spin(d, CDlgDirectivityPlot::kTopSpin, false);
        Spin(d, CDlgDirectivityPlot::kTopSpin, false);
        EXPECT_EQ(d.graph.display.topDivision, 2);
        for (int i = 0; i < 3; ++i) Spin(d, CDlgDirectivityPlot::kTopSpin, true);
        EXPECT_EQ(d.graph.display.topDivision, 0);
        // B/W and back: the view's scheme and the menu's check mark.
        testgui::Press(d, graphcmd::kBlackWhiteButton);
        EXPECT_TRUE(d.graph.IsBlackWhite());
        d.EditMenu()->UpdateUI(&d);
        EXPECT_TRUE(d.EditMenu()->IsChecked(graphcmd::kBlackWhite));
        EXPECT_EQ(d.graph.Background(), ColorRefToWx(SorvBWGraphColorsGet()->graphBackground));
        Command(d, graphcmd::kBlackWhite);
        EXPECT_FALSE(d.graph.IsBlackWhite());
        // The range: 25 up to 80, then down to 5.
        for (int i = 0; i < 12; ++i) Spin(d, CDlgDirectivityPlot::kRangeSpin, true);
        EXPECT_EQ(d.RangeText(), "80");
        EXPECT_EQ(p.dbRange, 80.0f);
        EXPECT_EQ(d.graph.display.range, 80.0f);
        for (int i = 0; i < 20; ++i) Spin(d, CDlgDirectivityPlot::kRangeSpin, false);
        EXPECT_EQ(d.RangeText(), "5");
        EXPECT_EQ(d.graph.Range(), 5.0f);
    });
}

struct DirectivityMeasured : testmeas::PirMeasTest {
    void SetUp() override {
        DecayRegisterWindows();
        saved = *SorvDirectivityParamsGet();
        *SorvDirectivityParamsGet() = DirectivityParams{};
        *SorvDirectivityDataGet() = CDirectivityData{};
        PirMeasTest::SetUp();
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SetFileChooser({});
        SorvClearAnalysisWindows();
        *SorvDirectivityParamsGet() = saved;
        *SorvDirectivityDataGet() = CDirectivityData{};
    }
    // One response per angle, the left gain following the pattern.
    void MeasureSeries() {
        const double base = ls.left.gainDb;
        for (int angle : {0, 45, 90, 135, 180}) {
            ls.left.gainDb = base + PatternDb(angle);
            lb.SetSettings(ls);
            ASSERT_TRUE(Measure(testmeas::kMls)) << angle;
            ASSERT_TRUE(Doc().SaveToPath(dir.Path() / ("spk_deg" + std::to_string(angle) + ".pir")));
        }
    }
    DirectivityParams saved;
};

TEST_F(DirectivityMeasured, CreateFromMeasuredResponsesGivesThePatternAndItsFiles) {
    MeasureSeries();
    SorvDirectivityParamsGet()->polarFrequency = 1100.0f;
    Chooser chooser;
    chooser.Install();
    CDirectivityData& data = *SorvDirectivityDataGet();
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        EXPECT_EQ(FieldValue(d.FrequencyText()), 1100.0f) << "no set yet: nothing to snap to";

        // File > Create: Load Files lists the series, OK builds it.
        chooser.answers.push_back(dir.Path() / "spk_deg90.pir");
        bool made = false;
        testgui::OnNextModal([&](wxDialog& m) {
            auto* make = dynamic_cast<CDlgMakeDirectivity*>(&m);
            if (!make) return m.EndModal(wxID_CANCEL);
            testgui::Press(*make, CDlgMakeDirectivity::kLoadFiles);
            EXPECT_EQ(make->Rows().size(), 5u);
            testgui::Press(*make, wxID_OK);
            made = !make->IsModal();
            if (make->IsModal()) make->EndModal(wxID_CANCEL);
        });
        Command(d, dircmd::kCreate);
        ASSERT_TRUE(made);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        ASSERT_EQ(data.responseCount, 9) << "mirrored to -180 ... 180";
        EXPECT_EQ(data.angles[0], -180.0f);
        ASSERT_EQ(data.qValid, 1);
        EXPECT_FALSE(d.graph.Contours().empty()) << "File > Create traces the contour lines";
        EXPECT_EQ(d.GetTitle(), wxS("Directivity pattern (Untitled.dpf)"));

        // 1100 Hz snaps to the 1 kHz band.
        EXPECT_EQ(FieldValue(d.FrequencyText()), 1000.0f);
        const int b = d.graph.display.band;
        ASSERT_GE(b, 0);
        EXPECT_EQ(data.bandFrequency[std::size_t(b)], 1000.0f);
        // Q of a(θ)²: its mean over the circle is α² + (1 − α)²/2, which the
        // trapezoid over 45° steps gives exactly; the −6 dB points lie at ±90°.
        const double q = 1.0 / (kAlpha * kAlpha + (1 - kAlpha) * (1 - kAlpha) / 2);
        EXPECT_NEAR(data.bandQ[std::size_t(b)], q, 0.01 * q);
        EXPECT_NEAR(data.bandMinus6Angle[std::size_t(b)], 180.0, 0.5);
        for (int i = 0; i < data.responseCount; ++i)
            EXPECT_NEAR(data.bandPolar[std::size_t(b)][std::size_t(i)] - data.bandLevelAtZero[std::size_t(b)],
                        PatternDb(data.angles[std::size_t(i)]), 0.1)
                << data.angles[std::size_t(i)];

        // Polar - Full with 0° => 0 dB: T = R/5 = 5 dB, so 0 dB lies on the first
        // ring inside the outer one (9g/11) and a level L at g·(L + 22.5)/27.5.
        decaytest::Choose(d, CDlgDirectivityPlot::kMode, kDirPolarFull);
        decaytest::Tick(d, CDlgDirectivityPlot::kNormalise, true);
        const wxColour curve = d.graph.CurveColour();
        auto onCurve = [&](const wxImage& img, double deg, double radius) {
            const PolarFrame f = d.graph.LastFrame();
            const double t = (deg - 90.0) * std::numbers::pi / 180.0;
            const int x = int(std::lround(f.cx + radius * std::cos(t))), y = int(std::lround(f.cy + radius * std::sin(t)));
            return testgui::ColourNear(img, x, y, curve, 2);
        };
        auto expectedRadius = [&](double deg) {
            const double g = d.graph.LastFrame().g;
            const double level = std::clamp(PatternDb(deg), -20.0, 5.0);
            return g * (level + 22.5) / 27.5;
        };
        const double angles[] = {0, 45, -45, 90, -90, 135, -135, 180};
        auto allOnCurve = [&](const wxImage& img) {
            return std::all_of(std::begin(angles), std::end(angles),
                               [&](double a) { return onCurve(img, a, expectedRadius(a)); });
        };
        const wxImage polar = Painted(d, "directivity_polar_full", allOnCurve);
        const double g = d.graph.LastFrame().g;
        ASSERT_GT(g, 50.0);
        EXPECT_NEAR(expectedRadius(0), 9 * g / 11, 1e-9);
        for (double a : angles) EXPECT_TRUE(onCurve(polar, a, expectedRadius(a))) << a;
        // Nothing of the curve at the outer ring on axis, nor at the centre.
        EXPECT_FALSE(onCurve(polar, 0, g));
        EXPECT_FALSE(onCurve(polar, 90, g / 11));

        testgui::SavePng(testgui::CaptureClient(&d), "directivity_window");

        // The half diagram keeps the front half of the same curve.
        decaytest::Choose(d, CDlgDirectivityPlot::kMode, kDirPolarHalf);
        const wxImage half = Painted(d, "directivity_polar_half", [&](const wxImage& img) {
            return onCurve(img, 0, expectedRadius(0)) && onCurve(img, 90, expectedRadius(90));
        });
        for (double a : {0.0, 45.0, -45.0, 90.0, -90.0}) EXPECT_TRUE(onCurve(half, a, expectedRadius(a))) << a;
        EXPECT_FALSE(onCurve(half, 180, expectedRadius(180)));

        // The sonogram maps the set.
        decaytest::Choose(d, CDlgDirectivityPlot::kMode, kDirSonogram);
        const wxImage note = Painted(d, "directivity_sonogram_measured",
                                     [&](const wxImage& i) { return !OnlyBackground(i, d.graph.Background()); });
        EXPECT_FALSE(OnlyBackground(note, d.graph.Background()));

        // The frequency spinner steps bands; the settings follow.
        Spin(d, CDlgDirectivityPlot::kFrequencySpin, true);
        EXPECT_EQ(FieldValue(d.FrequencyText()), 1250.0f);
        EXPECT_EQ(SorvDirectivityParamsGet()->polarFrequency, 1250.0f);
        EXPECT_EQ(d.graph.display.band, b + 1);
        Spin(d, CDlgDirectivityPlot::kFrequencySpin, false);
        Spin(d, CDlgDirectivityPlot::kFrequencySpin, false);
        EXPECT_EQ(FieldValue(d.FrequencyText()), 800.0f);
        EXPECT_EQ(d.graph.display.band, b - 1);

        // Save: the default name is the set's, the title keeps its form.
        chooser.asked.clear();
        chooser.answers.push_back(dir.Path() / "beam.dpf");
        Command(d, dircmd::kSave);
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_TRUE(chooser.asked[0].save);
        EXPECT_EQ(chooser.asked[0].proposedName, "Untitled.dpf");
        EXPECT_EQ(chooser.asked[0].defaultExt, "dpf");
        EXPECT_EQ(chooser.asked[0].filterName, "Directivity Pattern Files (*.dpf)");
        EXPECT_EQ(d.GetTitle(), wxS("Directivity pattern (beam.dpf)"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "beam.dpf");
        const CDirectivityData written = data;

        // Load it back after the set was emptied.
        data = CDirectivityData{};
        chooser.asked.clear();
        chooser.answers.push_back(dir.Path() / "beam.dpf");
        Command(d, dircmd::kLoad);
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_FALSE(chooser.asked[0].save);
        EXPECT_TRUE(chooser.asked[0].mustExist);
        EXPECT_EQ(chooser.asked[0].proposedName, "*.dpf");
        EXPECT_EQ(chooser.asked[0].filterName, "Directivity pattern Files (*.dpf)");
        EXPECT_EQ(d.GetTitle(), wxS("Directivity Pattern  (beam.dpf)"));
        EXPECT_EQ(data.responseCount, written.responseCount);
        EXPECT_EQ(data.responses, written.responses);
        EXPECT_EQ(FieldValue(d.FrequencyText()), 800.0f);

        // The six exports with their default names.
        struct Export {
            int command;
            const char* name;
            const char* ext;
        } exports[] = {{dircmd::kExportPolar1Text, "polar1.txt", "txt"}, {dircmd::kExportPolar1Csv, "polar1.csv", "csv"},
                       {dircmd::kExportPolar3Text, "polar3.txt", "txt"}, {dircmd::kExportPolar3Csv, "polar3.csv", "csv"},
                       {dircmd::kExportDiText, "DI.txt", "txt"},         {dircmd::kExportDiCsv, "DI.csv", "csv"}};
        for (const Export& e : exports) {
            chooser.asked.clear();
            const fs::path out = dir.Path() / ("out_" + std::string(e.name));
            chooser.answers.push_back(out);
            Command(d, e.command);
            ASSERT_EQ(chooser.asked.size(), 1u) << e.name;
            EXPECT_EQ(chooser.asked[0].proposedName, e.name);
            EXPECT_EQ(chooser.asked[0].defaultExt, e.ext);
            EXPECT_TRUE(chooser.asked[0].save);
            EXPECT_TRUE(fs::exists(out)) << e.name;
            EXPECT_GT(fs::file_size(out), 50u) << e.name;
        }

        // File Info shows the summary and keeps an edited note.
        std::string shown;
        testgui::OnNextModal([&](wxDialog& m) {
            auto* info = dynamic_cast<CDifInfo*>(&m);
            if (!info) return m.EndModal(wxID_CANCEL);
            shown = info->Text();
            info->NoteEdit()->SetValue(wxS("front baffle, 1 m"));
            info->NoteEdit()->MarkDirty();
            testgui::Press(*info, wxID_OK);
            if (info->IsModal()) info->EndModal(wxID_CANCEL);
        });
        Command(d, dircmd::kFileInfo);
        EXPECT_EQ(shown, "Directivity Data:\n9 responses\nAngles: -180.0 to 180.0 deg.\nSmoothed: 1/3 oct.");
        EXPECT_EQ(data.note, "front baffle, 1 m");
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
    });
}

}  // namespace
