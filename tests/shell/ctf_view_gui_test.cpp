// The dual-channel frequency-response mode on the main frame under Xvfb: the
// generator's periodic pink noise plays through the virtual loopback (pumped
// clock), the left channel (the device) through a short FIR written by the
// test, the right channel (the reference) inverted, so the measured response
// is −FIR: its magnitude and phase against FFTW's transform, the coherence
// with and without noise on the device channel, the swapped roles of input
// channel 1, the curves of every channel mode on every axis, the tf2 exports,
// an overlay of the single-channel mode, the copy's line, Save as PIR and the
// read-out's degree sign under every locale.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcsvg.h>
#include <wx/textctrl.h>

#include "shell/corr_view_par.h"
#include "shell/ctf_view.h"
#include "shell/core/pir_file.h"
#include "shell/tf_setup_dlg.h"
#include "shell/ui/graph_helpers.h"
#include "tests/shell/fr_view_fixture.h"
#include "tests/support/frame_commands.h"

namespace fs = std::filesystem;

namespace {

using namespace frtest;

struct CtfViewTest : FrViewFixture<CCtfView> {
    void SetUp() override {
        FrViewFixture::SetUp();
        UseDevice(-200, true);
        SorvFour2ViewParamsSetDefaults();
        AnalyzerSetup& s = *SorvTfSetupGet();
        s.averagingType = 1;
        s.windowType = 0;
        s.channelMode = 3;
        s.showDifferenceFr2 = 0;
        SorvDeviceSetup& d = *SorvDeviceSetupGet();
        d.lineInFullScaleMv = d.lineIn2FullScaleMv = d.lineOutFullScaleMv = 1000;
        d.extLeftGain = d.extRightGain = d.powerAmpGain = 1;
        d.useMic = 0;
        OpenMode(kModeFr2);
    }
    // A click near 1 kHz on the painted window.
    void ClickNear1kHz() {
        ASSERT_TRUE(testgui::PumpUntil([&] {
            view->Canvas()->Refresh(false);
            view->Canvas()->Update();
            testgui::Pump(5);
            return view->painter.plot.GetWidth() > 100;
        }, 5000));
        testgui::Click(view->Canvas(), wxPoint(view->painter.mapper.WorldToPixelX(std::log10(1000.0)),
                                               view->painter.plot.GetTop() + 20));
    }
    // Mean coherence over 1 … 20 kHz.
    double MeanCoherence() const {
        const CtfModel& m = view->model;
        double sum = 0;
        int n = 0;
        for (int k = int(1000 / m.binWidth); k * m.binWidth <= 20000; ++k, ++n) sum += m.coherence[std::size_t(k)];
        return n > 0 ? sum / n : 0;
    }
};

TEST_F(CtfViewTest, MagnitudePhaseAndCoherenceOfTheFirAgainstFftw) {
    EXPECT_FALSE(ItemEnabled(sorv_id::kSaveAsPir)) << "no response before a block";
    Measure();
    const CtfModel& m = view->model;
    ASSERT_EQ(m.fftSize, kN);
    EXPECT_EQ(m.ChannelText().rfind("Left/Right", 0), 0u) << m.ChannelText();
    EXPECT_EQ(view->CopyInfo(), "Dual Ch: Fs=48000Hz, FFTsize=8192, Window=Uniform");
    const std::vector<std::complex<double>> h = FirTransform();
    double worstDb = 0, worstCoherence = 1;
    int checked = 0;
    for (int k = int(std::ceil(50 / m.binWidth)); k * m.binWidth <= 20000; ++k, ++checked) {
        worstDb = std::max(worstDb, std::abs(m.levels[std::size_t(k)] - 20 * std::log10(std::abs(h[std::size_t(k)]))));
        worstCoherence = std::min(worstCoherence, double(m.coherence[std::size_t(k)]));
    }
    EXPECT_LT(worstDb, 0.1) << "over " << checked << " bins";
    EXPECT_GT(checked, 3000);
    EXPECT_GT(worstCoherence, 0.99);
    // The phase of −FIR (the reference is inverted) in degrees.
    for (double f : {100.0, 1000.0, 3000.0, 7000.0, 15000.0}) {
        const auto k = std::size_t(f / m.binWidth + 0.5);
        const double want = std::arg(-h[k]) * 180.0 / M_PI;
        double d = std::fmod(std::abs(m.phase[k] - want), 360.0);
        d = std::min(d, 360.0 - d);
        EXPECT_LT(d, 1.0) << f << " Hz: " << m.phase[k] << " against " << want;
    }

    // A click near 1 kHz on the painted window picks a bin; its line shows phase and coherence.
    ClickNear1kHz();
    EXPECT_NEAR(view->model.cursorLog * m.binWidth, 1000, 60);
    const std::string cursor = view->model.CursorText();
    EXPECT_EQ(cursor.rfind("Cursor:", 0), 0u) << cursor;
    EXPECT_NE(cursor.find("\xc2\xb0,Coh:1.00"), std::string::npos) << cursor;
}

// The read-out with the phase keeps its "°" whatever the C library's locale:
// the view's graph (as paint, copy and print draw it) into an SVG file, whose
// text the toolkit writes in UTF-8.
TEST_F(CtfViewTest, TheReadOutWithThePhaseShowsItsDegreeSignUnderEveryLocale) {
    Measure();
    ClickNear1kHz();
    const std::string cursor = view->model.CursorText();
    ASSERT_NE(cursor.find("\xc2\xb0"), std::string::npos) << cursor;
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        const fs::path file = dir.Path() / "ctf.svg";
        {
            const wxSize size = view->Canvas()->GetClientSize();
            wxSVGFileDC svg(wxString::FromUTF8(file.string()), size.x, size.y);
            // The painter lets go of its brush with the null brush at the end,
            // which the screen takes and the SVG writer asserts on.
            const wxAssertHandler_t assertHandler = wxSetAssertHandler(nullptr);
            view->DrawGraph(svg, wxRect(size));
            wxSetAssertHandler(assertHandler);
        }
        std::setlocale(LC_ALL, saved.c_str());
        const std::string drawn = testgui::ReadAll(file);
        const std::size_t at = drawn.find("Cursor:");
        EXPECT_NE(drawn.find(">" + cursor + "<"), std::string::npos)
            << cursor << " in " << (at == std::string::npos ? drawn.substr(0, 400) : drawn.substr(at, 200));
    }
}

TEST_F(CtfViewTest, NoiseOnTheDeviceLowersTheCoherenceAsBlocksAverage) {
    UseDevice(-25, true);
    std::vector<double> means;
    Measure(8, [&] { means.push_back(MeanCoherence()); });
    ASSERT_GE(means.size(), 8u);
    // One block coheres with itself; every further average lowers the estimate.
    EXPECT_NEAR(means[0], 1.0, 1e-6);
    for (std::size_t i = 1; i < means.size(); ++i) EXPECT_LT(means[i], means[i - 1]) << "after " << i + 1 << " blocks";
    EXPECT_LT(means.back(), 0.75);
    // Without averaging every block reports 1.
    SorvTfSetupGet()->averagingType = 0;
    Measure(2);
    EXPECT_DOUBLE_EQ(MeanCoherence(), 1.0);
}

TEST_F(CtfViewTest, InputChannelOneGivesTheInverseCurve) {
    SorvTfSetupGet()->inputChannel = 1;
    Measure();
    const CtfModel& m = view->model;
    EXPECT_EQ(m.ChannelText().rfind("Right/Left", 0), 0u) << m.ChannelText();
    const std::vector<std::complex<double>> h = FirTransform();
    double worst = 0;
    for (int k = int(std::ceil(50 / m.binWidth)); k * m.binWidth <= 20000; ++k)
        worst = std::max(worst, std::abs(m.levels[std::size_t(k)] + 20 * std::log10(std::abs(h[std::size_t(k)]))));
    EXPECT_LT(worst, 0.1);
    // A setup change after the run does not swap the roles of the stored response.
    const float level = m.levels[500];
    SorvTfSetupGet()->inputChannel = 0;
    view->OnUpdate(nullptr, nullptr);
    EXPECT_EQ(m.ChannelText().rfind("Right/Left", 0), 0u);
    EXPECT_EQ(m.levels[500], level);
}

TEST_F(CtfViewTest, EveryChannelModeOnEveryAxis) {
    Measure(3);
    const GraphColors& c = SorvActiveGraphColors();
    const wxColour magnitude = ColorRefToWx(c.plot1), phase = ColorRefToWx(c.plot2), coherence = ColorRefToWx(c.plot3);
    const int axes[] = {sorv_id::kAxisLin, sorv_id::kAxisLog, sorv_id::kAxisOctSmoothing, sorv_id::kAxisOctBands};
    for (int type = 0; type < 4; ++type) {
        Command(axes[type]);
        EXPECT_TRUE(ItemChecked(axes[type]));
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << "axis " << type << " mode " << mode);
            view->model.channelMode = mode;
            view->model.ComputeLevels();
            // The pictures of the magnitude alone and of all three.
            const std::string name =
                mode == 0 || mode == 3 ? "ctf_axis" + std::to_string(type) + "_mode" + std::to_string(mode) : "";
            const std::vector<int> n = ColourPixelCounts({magnitude, phase, coherence}, name);
            EXPECT_GT(n[0], 100);
            const bool perAxis = type < 3;
            EXPECT_EQ(view->painter.phaseDrawn, perAxis && (mode & 1));
            EXPECT_EQ(view->painter.coherenceDrawn, perAxis && (mode & 2));
            EXPECT_EQ(n[1] > 50, perAxis && (mode & 1));
            EXPECT_EQ(n[2] > 50, perAxis && (mode & 2));
        }
    }
}

TEST_F(CtfViewTest, PhaseAndCoherenceTickedInTheSetupShowWithoutANewBlock) {
    SorvTfSetupGet()->channelMode = 0;
    Measure(2);
    const GraphColors& c = SorvActiveGraphColors();
    const std::vector<wxColour> colours = {ColorRefToWx(c.plot1), ColorRefToWx(c.plot2), ColorRefToWx(c.plot3)};
    std::vector<int> n = ColourPixelCounts(colours, "");
    ASSERT_GT(n[0], 100);
    ASSERT_LE(n[1], 50);
    ASSERT_LE(n[2], 50);
    // Setup > Measurement: both ticked, OK; no block arrives after it.
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        ran = true;
        for (int id : {CTfMeasureSetup::kShowPhase, CTfMeasureSetup::kShowCoherence})
            dynamic_cast<wxCheckBox*>(d.FindWindow(id))->SetValue(true);
        testgui::Press(d, wxID_OK);
    });
    const int blocks = view->model.processedBlocks;
    Command(sorv_id::kMeasurementSetup);
    ASSERT_TRUE(ran);
    EXPECT_EQ(view->model.processedBlocks, blocks);
    n = ColourPixelCounts(colours, "ctf_switched_on_in_setup");
    EXPECT_GT(n[1], 50) << "phase";
    EXPECT_GT(n[2], 50) << "coherence";
}

TEST_F(CtfViewTest, ExportsFromTheMenu) {
    Measure(3);
    const Exports e = ExportBoth("tf2.txt", "tf2.csv");
    ASSERT_EQ(e.asked.size(), 2u);
    EXPECT_EQ(e.asked[0].proposedName, "tf2.txt");
    EXPECT_EQ(e.asked[0].filterName, "Txt Files (*.txt)");
    EXPECT_EQ(e.asked[1].proposedName, "tf2.csv");
    EXPECT_EQ(e.asked[1].filterName, "CSV Files (*.csv)");
    ASSERT_EQ(e.text.size(), 4u + kN / 2);
    EXPECT_EQ(e.text[0], "DFT Frequency Response Magnitude\r");
    EXPECT_EQ(e.text[3], "Frequency(Hz)   Magnitude(dB)    Phase(deg)        Coherence\r");
    ASSERT_EQ(e.csv.size(), 4u + kN / 2);
    EXPECT_EQ(e.csv[0], "DFT FR, Magnitude\r");
    EXPECT_EQ(e.csv[3], "Frequency(Hz), Magnitude(dB), Phase(deg), Coherence\r");
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

TEST_F(CtfViewTest, AnOverlayOfTheSingleChannelModeLoadsAndSetAsOverlayKeepsItsKind) {
    Measure(3);
    // Stored as the single-channel view stores its overlay, read from the dual view's menu.
    theCorrViewOverlay.micUsed = 0;
    theCorrViewOverlay.levelFactor = 2.0f;  // +6.02 dB over this response
    theCorrViewOverlay.micSensitivity = 1.0f;
    theCorrViewOverlay.SetFromFft(view->model.transfer.data(), kN, kRate);
    theCorrViewOverlay.kind = 2;
    std::string message;
    const fs::path file = dir.Path() / "fr_ovl.ovf";
    ASSERT_TRUE(theCorrViewOverlay.SaveOvf(file, message)) << message;
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<fs::path> { return file; });
    Command(sorv_id::kRtOverlayLoad);
    ASSERT_TRUE(theCtfViewOverlay.Exists());
    EXPECT_EQ(theCtfViewOverlay.pointCount, kN);
    EXPECT_NEAR(theCtfViewOverlay.buffer[700] - view->model.levels[700], 20 * std::log10(2.0), 0.01);
    // Kind 2 is drawn, never differenced.
    Command(sorv_id::kOverlayDifference);
    EXPECT_EQ(SorvTfSetupGet()->showDifferenceFr2, 1);
    EXPECT_EQ(SorvTfSetupGet()->showDifferenceFr1, 0);
    view->model.params.magnTop = 20;
    EXPECT_GT(ColourPixels(ColorRefToWx(SorvActiveGraphColors().OverlayColor(0)), "ctf_overlay"), 50);
    EXPECT_FALSE(view->painter.differenceDrawn);
    EXPECT_EQ(view->painter.legend, (std::vector<std::string>{"Magn", "Ph", "Coh", "Over"}));
    Command(sorv_id::kRtOverlaySet);
    EXPECT_EQ(theCtfViewOverlay.kind, 2);
    EXPECT_NEAR(theCtfViewOverlay.buffer[700], view->model.levels[700], 0.01);
    // Kind 0 with the difference: "Diff" joins the legend.
    theCtfViewOverlay.kind = 0;
    ColourPixels(ColorRefToWx(SorvActiveGraphColors().OverlayColor(1)), "ctf_difference");
    EXPECT_TRUE(view->painter.differenceDrawn);
    EXPECT_EQ(view->painter.legend, (std::vector<std::string>{"Magn", "Ph", "Coh", "Over", "Diff"}));
    view->model.channelMode = 0;
    ColourPixels(ColorRefToWx(SorvActiveGraphColors().OverlayColor(1)), "ctf_difference_magnitude");
    EXPECT_EQ(view->painter.legend, (std::vector<std::string>{"Magn", "Over", "Diff"}));
}

TEST_F(CtfViewTest, GraphSetupWorksOnTheDualRecord) {
    Measure(2);
    const FrViewParams single = *SorvFour1ViewParamsGet();
    std::string title;
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        static_cast<wxTextCtrl*>(d.FindWindow(CCtfViewPar::kRange))->ChangeValue(wxS("45"));
        static_cast<wxChoice*>(d.FindWindow(CCtfViewPar::kAxis))->SetSelection(0);
        testgui::Press(d, wxID_OK);
    });
    Command(sorv_id::kGraphSetup);
    EXPECT_EQ(title, "Frequency Response Graph Setup");
    EXPECT_FLOAT_EQ(SorvFour2ViewParamsGet()->magnRange, 45);
    EXPECT_EQ(SorvFour2ViewParamsGet()->axisType, 0);
    EXPECT_EQ(*SorvFour1ViewParamsGet(), single);
    EXPECT_EQ(view->model.params.axisType, 0);
    // OK repainted at once: the level axis is on 9 divisions of 5 dB already.
    EXPECT_EQ(view->model.divisions, 9);
    EXPECT_TRUE(ItemChecked(sorv_id::kAxisLin));
}

TEST_F(CtfViewTest, SaveAsPirPutsTheFirAfterSample300) {
    Measure();
    // The targets belong to the document for the session: the conversion keeps them.
    Doc().AddTargetCurve({100, 1000, 10000}, {-20, -15, -25}, {0, 0, 0});
    const fs::path path = dir.Path() / "ctf.pir";
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<fs::path> { return path; });
    ASSERT_TRUE(ItemEnabled(sorv_id::kSaveAsPir));
    Command(sorv_id::kSaveAsPir);
    PirFileContent read;
    ASSERT_EQ(PirReadFile(path, PirReadPurpose::kOpen, PirParams{}, read), "");
    EXPECT_EQ(read.params.sampleCount, kN);
    EXPECT_EQ(read.params.contentKind, 2);
    EXPECT_EQ(read.params.excitation, kGenPnPink);
    ASSERT_EQ(read.samples.size(), std::size_t(kN));
    // −FIR with zero delay at sample 300: each tap at 300 plus its own lag.
    std::vector<float> want(kN, 0.0f);
    for (auto [lag, g] : kFir) want[std::size_t(300 + lag)] = -g;
    double worst = 0;
    for (int i = 0; i < kN; ++i) worst = std::max(worst, double(std::abs(read.samples[std::size_t(i)] - want[std::size_t(i)])));
    EXPECT_LT(worst, 0.005);
    EXPECT_EQ(frame->unconvertedFr, 0);
    EXPECT_EQ(Doc().targets.size(), 1u);
}

}  // namespace
