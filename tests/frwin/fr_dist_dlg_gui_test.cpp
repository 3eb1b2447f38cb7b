// The "Frequency Response and Distortions" window opened from the
// impulse-response view of the main frame, on a log-sweep response built here
// with known 2nd and 3rd harmonic responses and on one measured through the
// virtual loopback with a cubic nonlinearity: the curves and legend it draws,
// the smoothing, unit and thick-pen items, the setup dialog, the read-outs,
// the exports, the copy and the view's preconditions.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "frwin/fr_dist_dlg.h"
#include "frwin/fr_dist_par_dlg.h"
#include "frwin/frwin_register.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

using testgui::Press;
namespace fs = std::filesystem;

// The shortest response the window accepts; one sample less is refused in PreconditionsOfTheView.
constexpr int kCount = 65536;
// Compared as a whole with the recorded message box, so every space and line break counts.
constexpr const char* kSweepMessage =
    "To use this command:\n - PIR must be recorded with swept-sine\n - in single channel mode\n"
    " - with sequence length >= 64k\n - with option: Center peak of impulse response!";

// The 2nd and 3rd harmonic responses lie this far ahead of the peak at
// 48 kHz and 65,536 samples (ln k / ln 2400 of the length).
constexpr int kAhead2 = 5836, kAhead3 = 9250;

// Writes a 48 kHz response (an impulse of `gain` at `peak`, 0.1 and 0.01 of it
// where the 2nd and 3rd harmonics lie) as sweep.pir and opens it in the
// frame's document.
void LoadSweepResponse(FrameFixture& f, int count = kCount, int peakOffset = 0, float gain = 1.0f) {
    PirParams p;
    p.sampleRateKhz = 48.0f;
    p.sampleRate = 48000;
    p.sampleCount = count;
    p.micSensVPa = 1.0f;
    p.contentKind = 1;
    std::vector<float> s(static_cast<std::size_t>(count), 0.0f);
    const int peak = count / 2 + peakOffset;
    s[static_cast<std::size_t>(peak)] = gain;
    s[static_cast<std::size_t>(peak - kAhead2)] = 0.1f * gain;
    s[static_cast<std::size_t>(peak - kAhead3)] = 0.01f * gain;
    const auto bytes = PirEncode(p, s, "");
    const fs::path file = f.dir.Path() / "sweep.pir";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the document reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
}

// Runs the window from the view's menu item with `action` inside it; false
// when no window opened.
bool OpenWindow(FrameFixture& f, const std::function<void(CFrDistDlg&)>& action) {
    bool ran = false;
    // The handler must be installed before the menu event, because ProcessEvent returns only after
    // the modal window has closed.
    testgui::OnNextModal([&](wxDialog& d) {
        // A dialog of another class counts as not opened and action is skipped, but it is still
        // closed below so that the test cannot hang in its modal loop.
        auto* dlg = dynamic_cast<CFrDistDlg*>(&d);
        ran = dlg != nullptr;
        if (dlg) action(*dlg);
        // The action may have ended the dialog already; ending it a second time would be an error.
        if (d.IsModal()) d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kFrDistortion));
    f.frame->GetEventHandler()->ProcessEvent(e);
    return ran;
}

// ProcessEvent runs the handler before it returns, so callers can check the results on the next
// line.
void Command(wxWindow& w, int command) {
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    w.GetEventHandler()->ProcessEvent(e);
}

// Reading empties the record, so each call reports only the boxes shown since the one before.
std::vector<std::string> Boxes() {
    std::vector<std::string> t;
    for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
    testgui::RecordedBoxes().clear();
    return t;
}

// Renders into a bitmap without caption or footer, independent of what is on the screen. The tests
// call it after a command and before they read curves, axis or read-outs, since these are brought
// up to date by drawing.
wxImage Render(CFrDistDlg& d) { return d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage(); }

// Whether the curve `values` is drawn in `colour` at grid point i.
bool CurveAt(const wxImage& img, const CFrDistView& g, const std::vector<float>& values, int i, const wxColour& colour) {
    const CPlotMapper& m = g.Mapper();
    const auto k = static_cast<std::size_t>(i);
    return testgui::ColourNear(img, m.WorldToPixelX(std::log10(g.model.grid[k])), m.WorldToPixelY(values[k]), colour, 1);
}

// The legend rows found in the picture: the text of each row whose square
// has its colour (bottom up).
std::vector<std::string> LegendInPicture(const wxImage& img, const CFrDistView& g) {
    std::vector<std::string> found;
    const auto& l = g.LastLayout();
    int row = 1;
    for (const auto& r : g.Legend()) {
        if (testgui::ColourNear(img, l.plot.GetRight() + 9, l.plot.GetBottom() - row * l.h + 8, r.colour, 1))
            found.push_back(r.text);
        // The row advances even when a square is not found, so one missing entry does not shift
        // the places where the others are looked for.
        ++row;
    }
    return found;
}

struct FrDistWindow : FrameFixture {
    void SetUp() override {
        // The registration and the reset of the shared settings come before the frame is built, so
        // that no test starts with values left by the one before.
        FrwinRegisterWindows();
        SorvFrViewParamsSetDefaults();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvPirAnalysisParamsGet()->fftLength = 8192;
        FrameFixture::SetUp();
        // Replaces the file dialog: the request is recorded in choices and the path in answer is
        // returned, which stays empty until a test sets it.
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            choices.push_back(c);
            return answer;
        });
    }
    void TearDown() override {
        // The chooser holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
    bool Open(const std::function<void(CFrDistDlg&)>& action) { return OpenWindow(*this, action); }
    int Point(const CFrDistDlg& d, float f) const { return d.graph.model.FirstPointAtOrAbove(f); }

    std::vector<FileChoice> choices;
    std::optional<fs::path> answer;
};

TEST_F(FrDistWindow, OpensFromTheViewAndDrawsTheCurvesAndLegend) {
    LoadSweepResponse(*this, kCount, 0, 0.5f);  // -6 dB: below the frame's top edge
    EXPECT_TRUE(ItemEnabled(sorv_id::kFrDistortion));
    ASSERT_TRUE(Open([&](CFrDistDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Frequency Response and Distortions (sweep.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_EQ(d.FindWindow(CFrDistDlg::kGraph), &d.graph);
        EXPECT_STREQ(d.graph.WindowClassName(), "FrCtrlClass");
        EXPECT_EQ(d.graph.GetSourceFileName(), "sweep.pir");
        // The window uses its own transform length and not the 8192 stored for the other analysis.
        EXPECT_EQ(d.graph.model.FftLength(), 2048);
        EXPECT_EQ(d.MinTrackSize(), wxSize(500, 350));
        EXPECT_TRUE(d.GetIcon().IsOk());

        const wxImage img = Render(d);
        testgui::SavePng(wxBitmap(img), "fr_dist_curves");
        const CFrDistView& g = d.graph;
        EXPECT_FLOAT_EQ(g.model.magnitudeTop, 0.0f) << "fitted to the -6 dB magnitude";
        const wxColour magn = g.Pens().Pen(GraphPenSet::kPlot1).GetColour();
        const wxColour d2 = g.Pens().Overlay(1).GetColour(), d3 = g.Pens().Overlay(2).GetColour();
        // The colour checks below prove something only if the curves have different colours.
        EXPECT_NE(d2, d3);
        EXPECT_NE(d2, magn);
        for (float f : {200.0f, 1000.0f, 3000.0f}) {
            const int i = Point(d, f);
            // 0.1 of the main impulse is -20 dB, at each frequency, whatever the gain.
            EXPECT_NEAR(g.model.d2[i] - g.model.magnitude[i], -20.0f, 0.05f);
            EXPECT_TRUE(CurveAt(img, g, g.model.magnitude, i, magn)) << f;
            EXPECT_TRUE(CurveAt(img, g, g.model.d2, i, d2)) << f;
            EXPECT_TRUE(CurveAt(img, g, g.model.d3, i, d3)) << f;
        }
        // D2 ends below half the top grid frequency: nothing of it at 15 kHz.
        EXPECT_FALSE(CurveAt(img, g, g.model.d2, Point(d, 15000.0f), d2));
        // D4 has its legend row although the response holds nothing at the place of a 4th
        // harmonic.
        EXPECT_EQ(LegendInPicture(img, g), (std::vector<std::string>{"Magn", "D2", "D3", "D4"}));

        // A click at 1 kHz: the cursor and both read-out lines.
        const CPlotMapper& m = g.Mapper();
        testgui::Click(&d.graph, wxPoint(m.WorldToPixelX(3.0), m.WorldToPixelY(-50.0)));
        const int at = d.graph.cursor;
        // The click lands on a whole pixel, so the expected frequency is taken from that pixel and
        // not from exactly 1 kHz. The small margin covers float rounding.
        EXPECT_GE(g.model.grid[at], std::pow(10.0f, static_cast<float>(m.PixelToWorldX(m.WorldToPixelX(3.0)))) - 1e-3f);
        Render(d);
        char want[100];
        std::snprintf(want, sizeof want, "Freq: %.1f Hz, Magn:-6.02 dB ", g.model.grid[at]);
        EXPECT_EQ(g.ReadoutLine(), want) << "-6.02 dB";
        // The harmonics are read out relative to the magnitude: D2 lies at -26.02 dB on the axis
        // but reads -20.00. The text is compared only up to D4, whose value is not defined by this
        // response.
        EXPECT_EQ(g.HarmonicLine().rfind("D2:-20.00 dB, D3:-40.00 dB, D4:", 0), 0u) << g.HarmonicLine();
        // The capture is taken from the screen, so the window has to be visible and painted first.
        testgui::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000);
        testgui::Pump(100);
        testgui::SavePng(testgui::CaptureClient(&d), "fr_dist_window");
    }));
}

TEST_F(FrDistWindow, SmoothingMenuAndComboKeptInStep) {
    LoadSweepResponse(*this);
    ASSERT_TRUE(Open([&](CFrDistDlg& d) {
        auto* combo = static_cast<wxChoice*>(d.FindWindow(CFrDistDlg::kSmoothingCombo));
        EXPECT_EQ(combo->GetStringSelection(), wxS("1/3"));
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kSmooth3));
        Render(d);
        // A copy, since the model's own vector may be refilled by the renderings below.
        const std::vector<float> grid = d.graph.model.grid;
        const float top = d.graph.model.magnitudeTop;

        combo->SetSelection(4);
        // SetSelection sends no event, so the one a user's choice would cause is built here. Entry
        // 4 of the list is 1/9 octave.
        wxCommandEvent e(wxEVT_CHOICE, CFrDistDlg::kSmoothingCombo);
        e.SetInt(4);
        e.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kSmooth9));
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kSmooth3));
        EXPECT_EQ(SorvFrViewParamsGet()->smoothing, 9);

        // The opposite direction: the menu command must move the combo box.
        Command(d, CFrDistDlg::kSmooth12);
        EXPECT_EQ(combo->GetStringSelection(), wxS("1/12"));
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kSmooth12));
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kSmooth9));
        Render(d);
        EXPECT_EQ(d.graph.model.grid, grid) << "the grid stays";
        EXPECT_EQ(d.graph.model.magnitudeTop, top) << "a smoothing change keeps the axis";
        // The title names the smoothing.
        EXPECT_EQ(d.graph.model.Title(), "FR Magnitude dB V/V (smoothed 1/12 oct)");
        EXPECT_FALSE(d.ItemEnabled(CFrDistDlg::kTimeBandwidth));
    }));
}

TEST_F(FrDistWindow, StoredUnitAtOpeningAndAUnitChangeRefits) {
    LoadSweepResponse(*this);
    // Microphone and sensitivity are changed in the open document before the window starts, so
    // that it shows sound pressure levels from its first drawing.
    Doc().params.micUsed = 1;
    Doc().params.micSensVPa = 0.05f;
    SorvFrViewParamsGet()->apLevelUnits = 1;
    ASSERT_TRUE(Open([&](CFrDistDlg& d) {
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kSpl20uPa));
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kSpl283V));
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kSpl1Pa));
        Render(d);
        // The unit impulse through 0.05 V/Pa gives 26.02 dB re 1 Pa; 93.98 dB for 20 µPa and 9.04
        // dB for 2.83 V make 129.04.
        EXPECT_NEAR(d.graph.model.magnitude[300], 129.04f, 0.01f);
        EXPECT_FLOAT_EQ(d.graph.model.magnitudeTop, 130.0f);
        Command(d, CFrDistDlg::kSpl1Pa);
        EXPECT_EQ(SorvFrViewParamsGet()->apLevelUnits, 2);
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kSpl1Pa));
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kSpl283V));
        Render(d);
        EXPECT_NEAR(d.graph.model.magnitude[300], 26.02f, 0.01f);
        // The curve has dropped by 103 dB with the new unit, so keeping the top at 130 would leave
        // it far down the graph or out of it.
        EXPECT_FLOAT_EQ(d.graph.model.magnitudeTop, 30.0f) << "refitted";

        // The thick pen: the setting, the check mark and wider curve pens.
        EXPECT_FALSE(d.ItemChecked(CFrDistDlg::kThickPen));
        const int thin = d.graph.Pens().Overlay(1).GetWidth();
        Command(d, CFrDistDlg::kThickPen);
        EXPECT_EQ(SorvFrViewParamsGet()->thickLine, 1);
        EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kThickPen));
        EXPECT_GT(d.graph.Pens().Overlay(1).GetWidth(), thin);
    }));
}

TEST_F(FrDistWindow, SetupHidesAHarmonicAndKeepsLimitsWhenLowIsNotBelowHigh) {
    LoadSweepResponse(*this);
    ASSERT_TRUE(Open([&](CFrDistDlg& d) {
        Render(d);
        // This second handler is installed while the first is still running and has to be in place
        // before the Setup button is pressed below, because that press blocks until the setup
        // dialog closes.
        testgui::OnNextModal([&](wxDialog& s) {
            EXPECT_EQ(s.GetTitle(), wxS("Magnitude/Distortion Graph Setup"));
            static_cast<wxCheckBox*>(s.FindWindow(CFrDistParamsDlg::kShowD3))->SetValue(false);
            Press(s, CFrDistParamsDlg::kUpdate);
            EXPECT_TRUE(s.IsModal()) << "Update keeps the dialog open";
            EXPECT_FALSE(d.graph.model.showD3);
            EXPECT_EQ(SorvFrViewParamsGet()->showHarmonic3, 0);
            const wxImage img = Render(d);
            testgui::SavePng(wxBitmap(img), "fr_dist_without_d3");
            const int i = Point(d, 1000.0f);
            // The model is still asked for the D3 values, only to look at the spot where the curve
            // would have been.
            EXPECT_FALSE(CurveAt(img, d.graph, d.graph.model.d3, i, d.graph.Pens().Overlay(2).GetColour()));
            // The hidden harmonic loses its row, and D4 takes the next free place.
            EXPECT_EQ(LegendInPicture(img, d.graph), (std::vector<std::string>{"Magn", "D2", "D4"}));

            Press(s, CFrDistParamsDlg::kViewAll);
            auto* low = static_cast<wxTextCtrl*>(s.FindWindow(CFrDistParamsDlg::kLow));
            auto* high = static_cast<wxTextCtrl*>(s.FindWindow(CFrDistParamsDlg::kHigh));
            // The spacing is 48000 / 2048 = 23.4375 Hz, cut to 23; the upper limit is 24000 -
            // 23.4375 = 23976.56, cut to 23976. View all only fills the fields: the model still
            // has 20 Hz after the rejected limits below.
            EXPECT_EQ(low->GetValue(), wxS("23"));
            EXPECT_EQ(high->GetValue(), wxS("23976"));
            // Low above high makes Update ignore both limits, while the range and the thick pen
            // entered together with them are still taken over.
            low->ChangeValue(wxS("5000"));
            high->ChangeValue(wxS("4000"));
            static_cast<wxTextCtrl*>(s.FindWindow(CFrDistParamsDlg::kMagRange))->ChangeValue(wxS("40"));
            static_cast<wxCheckBox*>(s.FindWindow(CFrDistParamsDlg::kThickLine))->SetValue(true);
            Press(s, CFrDistParamsDlg::kUpdate);
            EXPECT_EQ(d.graph.model.lowFrequency, 20.0f);
            EXPECT_TRUE(d.ItemChecked(CFrDistDlg::kThickPen)) << "the check mark renewed";
            Press(s, wxID_OK);
        });
        Press(d, graphcmd::kSetButton);
        EXPECT_EQ(d.graph.model.lowFrequency, 20.0f);
        EXPECT_EQ(d.graph.model.highFrequency, 20000.0f);
        EXPECT_EQ(SorvFrViewParamsGet()->freqLow, 20.0f);
        EXPECT_EQ(d.graph.model.magnitudeRange, 40.0f);
        EXPECT_EQ(SorvFrViewParamsGet()->distMagnRange, 40.0f);
        EXPECT_EQ(d.graph.Pens().Overlay(1).GetWidth(), 2);
    }));
}

TEST_F(FrDistWindow, ExportsAndCopy) {
    LoadSweepResponse(*this);
    ASSERT_TRUE(Open([&](CFrDistDlg& d) {
        // The answer must be set before the command, which asks the chooser at once.
        answer = dir.Path() / "mag-dist.txt";
        Command(d, CFrDistDlg::kExportAscii);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].proposedName, "mag-dist.txt");
        EXPECT_EQ(choices[0].filterName, "Magnitude + distortion Files (*.txt)");
        answer = dir.Path() / "mag-dist.csv";
        Command(d, CFrDistDlg::kExportCsv);
        EXPECT_EQ(choices[1].proposedName, "mag-dist.csv");
        // Equal sizes show that the text reaches the disk without any translation of its line
        // ends.
        EXPECT_EQ(d.graph.model.TextExport().size(), fs::file_size(dir.Path() / "mag-dist.txt"));
        std::ifstream csv(dir.Path() / "mag-dist.csv", std::ios::binary);
        std::string header;
        std::getline(csv, header);
        // getline removes only the line feed, so the carriage return is still there.
        EXPECT_EQ(header, "Frequency(Hz), Magn(dB), D2(dB), D3(dB), D4(dB)\r");
        answer = dir.Path() / "missing" / "mag-dist.csv";
        Command(d, CFrDistDlg::kExportCsv);
        // Exactly one box: the two exports before it succeeded without a message.
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Cant create file"});

        // The copy with the file line: two footer lines and 4 pixels.
        wxBitmap probe(1, 1);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(0, 0, 600, 400)));
        // The footer height depends on the font installed, so it is measured with the font chosen
        // for a 600 by 400 graph instead of being a fixed number. A line height of 13 would give
        // 400 + 26 + 4 = 430.
        const int h = dc.GetTextExtent(wxS("12346")).y;
        EXPECT_EQ(d.graph.RenderCopy("caption", 3, true, wxDateTime::Now()).GetSize(), wxSize(600, 400 + 2 * h + 4));
    }));
}

TEST_F(FrDistWindow, PreconditionsOfTheView) {
    struct Case {
        int count, offset;
        bool opens;
    };
    // The cases sit on both sides of each limit: one sample too few, and a peak 101 samples off
    // the middle in either direction against 100, which is still accepted.
    for (const Case c : {Case{kCount - 1, 0, false}, Case{kCount, 101, false}, Case{kCount, -101, false},
                         Case{kCount, 100, true}}) {
        SCOPED_TRACE(c.offset);
        LoadSweepResponse(*this, c.count, c.offset);
        if (c.opens) {
            EXPECT_TRUE(Open([](CFrDistDlg& d) { EXPECT_TRUE(d.graph.model.HasSpectrum()); }));
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        // The view is called directly because no window is expected: OpenWindow would leave behind
        // a modal handler that nothing uses up.
        EXPECT_FALSE(frame->PirView()->RunAnalysisWindow(sorv_id::kFrDistortion));
        EXPECT_EQ(Boxes(), std::vector<std::string>{kSweepMessage});
    }
}

// End to end: a log sweep through the virtual loopback whose left channel is
// u + 0.2·u³, the response centred, then the window.
struct FrDistLoopback : testmeas::PirMeasTest {
    void SetUp() override {
        FrwinRegisterWindows();
        SorvFrViewParamsSetDefaults();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        SorvPirAnalysisParamsGet()->fftLength = 8192;
        PirMeasTest::SetUp();
        // With no gain and no delay in the loopback, the amplitude found in the played table is
        // also the one that enters the polynomial.
        ls.left.gainDb = 0.0;
        ls.left.delay = 0;
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
    }
    // Measures with the sweep page and returns D3 − magnitude and D2 −
    // magnitude over 100 Hz … 5 kHz (the extremes).
    void MeasureAndAnalyse(const std::vector<double>& polynomial, float& d3Min, float& d3Max, float& d2Max) {
        ls.left.polynomial = polynomial;
        lb.SetSettings(ls);
        PirMeasParams& p = *SorvPirMeasParamsGet();
        // Length, sweep, and centring are the conditions under which the window agrees to open.
        p.length = 65536;
        p.logSweep = 1;
        p.centerPeak = 1;
        p.averages = 1;
        ASSERT_TRUE(Measure(testmeas::kSweep));
        ASSERT_EQ(Doc().params.sampleCount, 65536);
        // The start values lie beyond any real level, so the first grid point replaces them.
        d3Min = 1e9f, d3Max = -1e9f, d2Max = -1e9f;
        ASSERT_TRUE(OpenWindow(*this, [&](CFrDistDlg& d) {
            Render(d);
            const FrDistModel& m = d.graph.model;
            // The band stays well inside the harmonics' reach: three times 5 kHz is 15 kHz, below
            // half the sampling rate.
            for (int i = m.FirstPointAtOrAbove(100.0f); m.grid[i] <= 5000.0f; ++i) {
                d3Min = std::min(d3Min, m.d3[i] - m.magnitude[i]);
                d3Max = std::max(d3Max, m.d3[i] - m.magnitude[i]);
                d2Max = std::max(d2Max, m.d2[i] - m.magnitude[i]);
            }
        }));
    }
};

TEST_F(FrDistLoopback, CubicTermShowsAsThirdHarmonic) {
    float d3Min, d3Max, d2Max;
    MeasureAndAnalyse({1.0, 0.0, 0.2}, d3Min, d3Max, d2Max);
    // The sweep's amplitude at the loopback: the peak of the table it played
    // (two periods at the start of the signal buffer).
    const float* table = SorvSignalBufferGet();
    double a = 0;
    for (int i = 0; i < 2 * 65536; ++i) a = std::max(a, std::fabs(double(table[i])));
    // The expected ratio falls with the square of the amplitude; at 0.1 it would be about -66 dB,
    // too low for a clear result, and a silent table would lead to the logarithm of 0.
    ASSERT_GT(a, 0.1);
    // For u = a·sin, sin³ = (3·sin - sin 3x) / 4, so 0.2·u³ adds 0.15·a³ to the fundamental and
    // leaves 0.05·a³ at three times the frequency. Their ratio is 0.2·a² / (4 + 0.6·a²); an
    // amplitude of 1 would give 0.0435 or -27.2 dB.
    const double want = 20 * std::log10(0.2 * a * a / (4 + 0.6 * a * a));
    // Holding both extremes within 1 dB of the same value also requires the third harmonic to be
    // level across the band.
    EXPECT_NEAR(d3Min, want, 1.0);
    EXPECT_NEAR(d3Max, want, 1.0);
    EXPECT_LT(d2Max, want - 20) << "no second harmonic from an odd curve";

    // The run without the cubic term shows that the distortion found above comes from the
    // polynomial and not from the measurement or the analysis.
    MeasureAndAnalyse({}, d3Min, d3Max, d2Max);
    EXPECT_LT(d3Max, -60.0f);
    EXPECT_LT(d2Max, -60.0f);
}

}  // namespace
