// The single-channel frequency-response mode on the main frame under Xvfb:
// the generator's periodic pink noise plays through the virtual loopback
// (pumped clock) into a short FIR on the left channel, written by the test;
// the measured response against FFTW's transform of the FIR, the pressure
// units, the curves on every axis, the menu's commands, exports, copy, the
// graph setup, the overlay and its file, Save as PIR and the conversion when
// the mode is left; the print to a file, whose lines keep the screen's widths,
// and the print preview's page, whose curve is whole at every zoom.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "audio/wavfile.h"
#include "platform/profile.h"
#include "res/sorv/sorv_ids.h"
#include "shell/corr_view.h"
#include "shell/corr_view_par.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "shell/core/settings.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/graph_helpers.h"
#include "shell/ui/print_setup.h"
#include "tests/shell/fr_view_fixture.h"
#include "tests/support/preview_page.h"

namespace fs = std::filesystem;

namespace {

using namespace frtest;
using testgui::Press;

constexpr float kMicSensVPa = 0.01f;

// |DFT(FIR)| of kN points from FFTW, per bin 0 … kN/2.
std::vector<double> FirMagnitude() {
    std::vector<double> m;
    for (const std::complex<double>& v : FirTransform()) m.push_back(std::abs(v));
    return m;
}

struct CorrViewTest : FrViewFixture<CCorrView> {
    void SetUp() override {
        FrViewFixture::SetUp();
        UseDevice();
        SorvFour1ViewParamsSetDefaults();
        AnalyzerSetup& s = *SorvTfSetupGet();
        s.averagingType = 0;
        s.showDifferenceFr1 = 0;
        SorvDeviceSetup& d = *SorvDeviceSetupGet();
        d.lineInFullScaleMv = d.lineOutFullScaleMv = 1000;
        d.extLeftGain = d.powerAmpGain = 1;
        d.useMic = 1;
        d.micSensMvPa = kMicSensVPa * 1000;
        OpenMode(kModeFr1);
    }
    static wxTextCtrl* Edit(wxWindow& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static wxColour Colour(ColorRef c) { return ColorRefToWx(c); }
};

TEST_F(CorrViewTest, PinkNoiseThroughTheFirMatchesItsTransformOnEveryAxisAndUnit) {
    EXPECT_FALSE(ItemEnabled(sorv_id::kSaveAsPir)) << "no response before a block";
    Measure();
    const CorrModel& m = view->model;
    ASSERT_EQ(m.fftSize, kN);
    EXPECT_EQ(m.micUsed, 1);
    const std::vector<double> h = FirMagnitude();
    // "dB re 20uPa/V" with the microphone: 20·log10 |H| − 20·log10(s · 20 µPa).
    const double micOffset = -20.0 * std::log10(double(kMicSensVPa) * 0.00002);
    int checked = 0;
    double worst = 0;
    for (int k = int(std::ceil(50 / m.binWidth)); k * m.binWidth <= 20000; ++k, ++checked)
        worst = std::max(worst, std::abs(m.levels[std::size_t(k)] - (20 * std::log10(h[std::size_t(k)]) + micOffset)));
    EXPECT_LT(worst, 0.1) << "over " << checked << " bins";
    EXPECT_GT(checked, 3000);
    EXPECT_EQ(m.AxisTitle(), "FR Magnitude dB re 20uPa/V");

    // "dB re 20uPa/2.83V" lies 20·log10(2.83) above "/V"; "dB re 1Pa/V" 20·log10(1/20 µPa) below it.
    const int bin = 1000;
    const float perVolt = m.levels[bin];
    Command(sorv_id::kSplPer283V);
    EXPECT_TRUE(ItemChecked(sorv_id::kSplPer283V));
    EXPECT_EQ(SorvFour1ViewParamsGet()->apLevelUnits, 1);
    EXPECT_NEAR(m.levels[bin] - perVolt, 9.04, 0.005);
    EXPECT_EQ(m.AxisTitle(), "FR Magnitude dB re 20uPa/2.83V");
    Command(sorv_id::kPaPerV);
    EXPECT_NEAR(perVolt - m.levels[bin], 93.98, 0.005);
    Command(sorv_id::kSplPerV);
    // The change of units fitted the top at the repaint: it shows the maximum.
    EXPECT_GE(m.params.magnTop, m.maxLevel);
    EXPECT_LE(m.params.magnTop, m.maxLevel + m.dbPerDivision + 0.01f);

    // Each axis draws its curve (the response's colour inside the plot).
    const wxColour plot1 = Colour(SorvActiveGraphColors().plot1);
    const int axes[] = {sorv_id::kAxisLin, sorv_id::kAxisLog, sorv_id::kAxisOctSmoothing, sorv_id::kAxisOctBands};
    const char* names[] = {"corr_linear", "corr_log", "corr_smoothing", "corr_bands"};
    for (int type = 0; type < 4; ++type) {
        Command(axes[type]);
        EXPECT_TRUE(ItemChecked(axes[type]));
        EXPECT_EQ(SorvFour1ViewParamsGet()->axisType, type);
        EXPECT_GT(ColourPixels(plot1, names[type]), 100) << names[type];
    }
    // The band levels follow the FIR's magnitude at their centres (smooth there).
    Command(sorv_id::kRes3);
    Command(sorv_id::kAxisOctSmoothing);
    ColourPixels(plot1, "corr_smoothing_third");
    const FracOctaveBands& b = m.bands;
    ASSERT_GT(b.count, 10);
    for (int i = 0; i < b.count; ++i)
        if (b.centres[i] > 100 && b.centres[i] < 2000)
            EXPECT_NEAR(b.levels[i], 20 * std::log10(h[std::size_t(b.centres[i] / m.binWidth + 0.5)]) + micOffset, 0.5)
                << b.centres[i];

    // The window paints the graph too.
    Command(sorv_id::kAxisLog);
    ASSERT_TRUE(testgui::PumpUntil([&] {
        view->Canvas()->Refresh(false);
        view->Canvas()->Update();
        testgui::Pump(10);
        const wxImage img = testgui::CaptureClient(view->Canvas()).ConvertToImage();
        const wxRect& p = view->painter.plot;
        int n = 0;
        for (int y = p.GetTop() + 1; y < p.GetBottom(); y += 1)
            for (int x = p.GetLeft() + 1; x < p.GetRight(); x += 1)
                n += img.GetRed(x, y) == plot1.Red() && img.GetGreen(x, y) == plot1.Green() &&
                     img.GetBlue(x, y) == plot1.Blue();
        return n > 100;
    }, 5000));
    testgui::SavePng(testgui::CaptureClient(frame), "corr_frame");

    // A click near 1 kHz picks the highest bin under the columns; the keys step it.
    const int x = view->painter.mapper.WorldToPixelX(std::log10(1000.0));
    testgui::Click(view->Canvas(), wxPoint(x, view->painter.plot.GetTop() + 20));
    const int picked = view->model.cursorLog;
    EXPECT_NEAR(picked * m.binWidth, 1000, 60);
    testgui::KeyDown(view->Canvas(), WXK_RIGHT);
    testgui::KeyDown(view->Canvas(), WXK_RIGHT);
    EXPECT_EQ(view->model.cursorLog, picked + 3);
    testgui::KeyUp(view->Canvas(), WXK_RIGHT);
    EXPECT_EQ(view->keyStep, 1);
    EXPECT_EQ(view->model.CursorText().rfind("Cursor: ", 0), 0u);
}

TEST_F(CorrViewTest, MenuCommandsExportsAndCopy) {
    EXPECT_TRUE(ItemChecked(sorv_id::kAxisLog));
    EXPECT_TRUE(ItemChecked(sorv_id::kRes3));
    EXPECT_TRUE(ItemChecked(sorv_id::kSplPerV));
    EXPECT_FALSE(ItemEnabled(sorv_id::kRtOverlayDelete));
    EXPECT_FALSE(ItemEnabled(sorv_id::kRtOverlaySave));
    EXPECT_TRUE(ItemEnabled(sorv_id::kTargetGenerate));
    EXPECT_TRUE(ItemEnabled(sorv_id::kFilePrintPreview));
    Measure(4, [this] {
        EXPECT_FALSE(ItemEnabled(sorv_id::kExportAscii)) << "not while the input is open";
        EXPECT_FALSE(ItemEnabled(sorv_id::kExportRtCsv));
    });

    // Exports from the menu, with their own names; a file that cannot be made: the message.
    const Exports e = ExportBoth("tf1.txt", "tf1.csv");
    ASSERT_EQ(e.asked.size(), 2u);
    EXPECT_EQ(e.asked[0].proposedName, "tf1.txt");
    EXPECT_EQ(e.asked[0].filterName, "Txt Files (*.txt)");
    EXPECT_EQ(e.asked[1].proposedName, "tf1.csv");
    EXPECT_EQ(e.asked[1].defaultExt, "csv");
    EXPECT_EQ(e.asked[1].filterName, "CSV Files (*.csv)");
    const std::vector<std::string>& text = e.text;
    const std::vector<std::string>& csv = e.csv;
    ASSERT_EQ(text.size(), 4u + kN / 2 - 1);
    EXPECT_EQ(text[0], "DFT Frequency Response Magnitude\r");
    EXPECT_EQ(text[2], "SamplingRate = 48000 Hz\r");
    ASSERT_EQ(csv.size(), 4u + kN / 2);
    EXPECT_EQ(csv[0], "DFT, Frequency Response Magnitude\r");
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<fs::path> { return dir.Path() / "no" / "tf1.txt"; });
    Command(sorv_id::kExportAscii);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Can't create the file");

    // B/W toggles with its mark; the axis bar and Fit reach the view.
    Command(sorv_id::kBwBackground);
    EXPECT_TRUE(ItemChecked(sorv_id::kBwBackground));
    Command(sorv_id::kBwBackground);
    EXPECT_EQ(SorvIsBWBkgColorGet(), 0);
    view->model.params.magnRange = 100;
    view->model.params.magnTop = 0;
    wxSpinEvent spin(wxEVT_SPIN_DOWN, sorv_id::kSpinTop);
    frame->GetEventHandler()->ProcessEvent(spin);
    EXPECT_FLOAT_EQ(view->model.params.magnTop, 10);
    view->model.maxLevel = -33;
    Command(sorv_id::kFitGraphTop);
    EXPECT_FLOAT_EQ(view->model.params.magnTop, -30);
    EXPECT_FLOAT_EQ(SorvFour1ViewParamsGet()->magnTop, -30);
    // Reset restarts the average.
    view->model.averageCount = 5;
    wxCommandEvent reset(wxEVT_BUTTON, sorv_id::kReset);
    frame->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(view->model.averageCount, 1);

    // Copy with caption and file line: two lines and four pixels taller.
    int h = 0;
    {
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(wxPoint(0, 0), view->Canvas()->GetClientSize())));
        h = dc.GetTextExtent(wxS("12346")).y;
    }
    const int plain = view->RenderCopy("", 0, false).GetHeight();
    EXPECT_EQ(plain, view->Canvas()->GetClientSize().y);
    testgui::OnNextModal([](wxDialog& d) {
        auto* dlg = dynamic_cast<CUserInpStr*>(&d);
        ASSERT_NE(dlg, nullptr);
        dlg->CaptionCtrl()->ChangeValue(wxS("Loopback FIR"));
        // The window's own size: the dialog offers the size last chosen in the run.
        dlg->SizeCtrl()->SetSelection(0);
        dlg->AddCtrl()->SetValue(true);
        Press(d, wxID_OK);
    });
    Command(sorv_id::kEditCopy);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetHeight(), plain + 2 * h + 4);
    testgui::SavePng(data.GetBitmap(), "corr_copy");

    // The printout draws the same graph on the page (the top fitted to the response again).
    view->model.ComputeLevels();
    Command(sorv_id::kFitGraphTop);
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    wxBitmap page(800, 600, 24);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout->SetDC(&dc);
        printout->SetPageSizePixels(800, 600);
        printout->SetPaperRectPixels(wxRect(0, 0, 800, 600));
        printout->SetPPIScreen(96, 96);
        printout->SetPPIPrinter(96, 96);
        EXPECT_TRUE(printout->OnPrintPage(1));
    }
    const wxImage img = page.ConvertToImage();
    const wxColour curve = ColorRefToWx(SorvActiveGraphColors().plot1);
    int curvePixels = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            curvePixels += img.GetRed(x, y) == curve.Red() && img.GetGreen(x, y) == curve.Green() &&
                           img.GetBlue(x, y) == curve.Blue();
    EXPECT_GT(curvePixels, 100);
    testgui::SavePng(page, "corr_printout");
}

TEST_F(CorrViewTest, GraphSetupOkUpdateDefaultAndCancel) {
    Measure();
    // 1/9 from the menu: no entry selected, and it survives OK; low ≥ high keeps the limits.
    Command(sorv_id::kRes9);
    std::string title;
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(CCorrViewPar::kFraction))->GetSelection(), wxNOT_FOUND);
        Edit(d, CCorrViewPar::kTop)->ChangeValue(wxS("400"));  // out of range: the dialog stays
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        Edit(d, CCorrViewPar::kTop)->ChangeValue(wxS("-10"));
        Edit(d, CCorrViewPar::kRange)->ChangeValue(wxS("45"));
        Edit(d, CCorrViewPar::kLow)->ChangeValue(wxS("5000"));
        Edit(d, CCorrViewPar::kHigh)->ChangeValue(wxS("1000"));
        static_cast<wxChoice*>(d.FindWindow(CCorrViewPar::kAxis))->SetSelection(3);
        Press(d, wxID_OK);
    });
    Command(sorv_id::kGraphSetup);
    EXPECT_EQ(title, "Frequency Response Graph Setup");
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    const FrViewParams& r = *SorvFour1ViewParamsGet();
    EXPECT_EQ(r.smoothing, 9);
    EXPECT_EQ(r.axisType, 3);
    EXPECT_FLOAT_EQ(r.magnTop, -10);
    EXPECT_FLOAT_EQ(r.magnRange, 45);
    EXPECT_FLOAT_EQ(r.freqLow, 20);
    EXPECT_FLOAT_EQ(r.freqHigh, 20000);
    EXPECT_EQ(view->model.params.smoothing, 9);
    EXPECT_EQ(view->model.params.axisType, 3);
    EXPECT_FLOAT_EQ(view->model.params.magnRange, 45);

    // Update after a change of units: the repaint fits the top, which comes back
    // into the dialog and the record. View all shows one bin to half the rate less one.
    view->model.processedBlocks = 10;
    testgui::OnNextModal([this](wxDialog& d) {
        Press(d, CCorrViewPar::kViewAll);
        EXPECT_EQ(Edit(d, CCorrViewPar::kLow)->GetValue(), wxS("5.85938"));  // 48000 / 8192
        Edit(d, CCorrViewPar::kTop)->ChangeValue(wxS("-150"));
        static_cast<wxChoice*>(d.FindWindow(CCorrViewPar::kUnits))->SetSelection(1);
        Press(d, CCorrViewPar::kUpdate);
        EXPECT_EQ(view->model.params.apLevelUnits, 1);
        EXPECT_GT(view->model.params.magnTop, -150);
        EXPECT_GE(view->model.params.magnTop, view->model.maxLevel);
        double shown = 0;
        EXPECT_TRUE(Edit(d, CCorrViewPar::kTop)->GetValue().ToCDouble(&shown));
        EXPECT_NEAR(shown, view->model.params.magnTop, 0.01);
        EXPECT_FLOAT_EQ(SorvFour1ViewParamsGet()->magnTop, view->model.params.magnTop);
        d.EndModal(wxID_CANCEL);
    });
    Command(sorv_id::kGraphSetup);
    EXPECT_NEAR(SorvFour1ViewParamsGet()->freqLow, 5.859375f, 1e-4);  // as the edit shows it

    // Default, then Cancel: nothing changes; the right click opens the dialog too.
    const FrViewParams before = view->model.params;
    const FrViewParams recordBefore = *SorvFour1ViewParamsGet();
    testgui::OnNextModal([](wxDialog& d) {
        Press(d, CCorrViewPar::kDefault);
        EXPECT_EQ(Edit(d, CCorrViewPar::kHigh)->GetValue(), wxS("20000"));
        EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(CCorrViewPar::kFraction))->GetSelection(), 1);
        d.EndModal(wxID_CANCEL);
    });
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetPosition(wxPoint(view->painter.plot.GetLeft() + 10, view->painter.plot.GetTop() + 10));
    view->Canvas()->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(view->model.params, before);
    EXPECT_EQ(*SorvFour1ViewParamsGet(), recordBefore);

    // 1/9 octave survives a restart: save, forget, load.
    {
        plat::Profile p(plat::kCompanyKey, "SorvCorrTest", dir.Path());
        SaveSettings(p, AppSettings{}, {});
        ASSERT_TRUE(p.Save());
    }
    *SorvFour1ViewParamsGet() = *SorvFour1ViewParamsDefaultsGet();
    plat::Profile q(plat::kCompanyKey, "SorvCorrTest", dir.Path());
    ASSERT_TRUE(q.Load());
    AppSettings app;
    LoadSettings(q, app, {});
    EXPECT_EQ(SorvFour1ViewParamsGet()->smoothing, 9);
    EXPECT_EQ(SorvFour1ViewParamsGet()->axisType, 3);
    EXPECT_EQ(SorvFour1ViewParamsGet()->apLevelUnits, 1);
}

// A response whose peak lies just under 0 dB fits the top to 0, which the
// graph setup shows as "0", not "-0" (the rounding up of a negative level
// gives a negative zero).
TEST_F(CorrViewTest, GraphSetupShowsATopFittedToZeroAsZero) {
    view->model.params.magnRange = 50;
    view->model.maxLevel = -3;
    Command(sorv_id::kFitGraphTop);
    EXPECT_FLOAT_EQ(view->model.params.magnTop, 0);
    std::string top;
    testgui::OnNextModal([&](wxDialog& d) {
        top = Edit(d, CCorrViewPar::kTop)->GetValue().utf8_string();
        d.EndModal(wxID_CANCEL);
    });
    Command(sorv_id::kGraphSetup);
    EXPECT_EQ(top, "0");
}

TEST_F(CorrViewTest, OverlayFileDifferenceAndTargets) {
    Measure();
    Command(sorv_id::kAxisLin);
    Command(sorv_id::kRtOverlaySet);
    ASSERT_TRUE(theCorrViewOverlay.Exists());
    EXPECT_EQ(theCorrViewOverlay.pointCount, kN);
    EXPECT_TRUE(ItemEnabled(sorv_id::kRtOverlayDelete));
    EXPECT_TRUE(ItemEnabled(sorv_id::kRtOverlaySave));
    // The overlay equals the response: its curve lies under it.
    EXPECT_NEAR(theCorrViewOverlay.buffer[500], view->model.levels[500], 0.001);
    Command(sorv_id::kOverlayDifference);
    EXPECT_TRUE(ItemChecked(sorv_id::kOverlayDifference));
    EXPECT_EQ(SorvTfSetupGet()->showDifferenceFr1, 1);
    // The difference (0 dB) and the target lie on the level axis from -50 to 50 dB.
    view->model.params.magnTop = 50;
    const wxColour diff = ColorRefToWx(SorvActiveGraphColors().OverlayColor(1));
    EXPECT_GT(ColourPixels(diff, "corr_difference"), 50);
    EXPECT_TRUE(view->painter.differenceDrawn);
    EXPECT_EQ(view->painter.legend, (std::vector<std::string>{"Magn", "Over", "Diff"}));
    const std::string cursor = view->model.CursorText();
    EXPECT_NE(cursor.find("      Diff: 0.00 dB"), std::string::npos) << cursor;

    // A target curve of the document: its pen draws, the legend names it.
    Doc().AddTargetCurve({100, 1000, 10000, 30000}, {-20, 30, 10, -40}, {0, 0, 0, 0});
    EXPECT_GT(ColourPixels(ColorRefToWx(SorvActiveGraphColors().target), "corr_target", 40), 50);
    EXPECT_EQ(view->painter.legend, (std::vector<std::string>{"Magn", "Over", "Targ", "Diff"}));

    // Save, delete, load; a file that is not an overlay keeps the overlay.
    std::vector<FileChoice> asked;
    fs::path target = dir.Path() / "fr_ovl.ovf";
    SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
        asked.push_back(c);
        return target;
    });
    Command(sorv_id::kRtOverlaySave);
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(asked.back().proposedName, "fr_ovl.ovf");
    EXPECT_EQ(asked.back().filterName, "Frequency response overlays (*.ovf)");
    const float stored = theCorrViewOverlay.power[700];
    Command(sorv_id::kRtOverlayDelete);
    EXPECT_FALSE(theCorrViewOverlay.Exists());
    EXPECT_FALSE(view->model.DifferenceShown());
    Command(sorv_id::kRtOverlayLoad);
    ASSERT_TRUE(theCorrViewOverlay.Exists());
    EXPECT_FALSE(asked.back().save);
    EXPECT_EQ(theCorrViewOverlay.power[700], stored);
    EXPECT_NEAR(theCorrViewOverlay.buffer[700], view->model.levels[700], 0.001);
    {
        std::ofstream bad(dir.Path() / "bad.ovf", std::ios::binary);
        bad << "XYZ";
    }
    target = dir.Path() / "bad.ovf";
    Command(sorv_id::kRtOverlayLoad);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "This is not valid spectrum overlay file!");
    EXPECT_TRUE(theCorrViewOverlay.Exists());
}

// The impulse response the FIR's measured response becomes: its onset at
// sample 300 and the taps after it, scaled by the calibration (1 here).
void ExpectFirAt300(const float* samples) {
    EXPECT_EQ(FindOnset(samples, kN, 10.0f), 300);
    std::vector<float> want(kN, 0.0f);
    for (auto [lag, g] : kFir) want[std::size_t(300 + lag)] = g;
    double worst = 0;
    for (int i = 0; i < kN; ++i) worst = std::max(worst, double(std::abs(samples[i] - want[std::size_t(i)])));
    EXPECT_LT(worst, 0.01 * 0.5);
}

TEST_F(CorrViewTest, SaveAsPirWritesTheResponseAndTheModeLeavesWithoutAsking) {
    Measure();
    EXPECT_EQ(frame->unconvertedFr, 1);
    ASSERT_TRUE(ItemEnabled(sorv_id::kSaveAsPir));
    const fs::path path = dir.Path() / "fr.pir";
    FileChoice asked;
    SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
        asked = c;
        return path;
    });
    Command(sorv_id::kSaveAsPir);
    EXPECT_EQ(asked.proposedName, "Untitled.pir");
    EXPECT_EQ(asked.defaultExt, "Pir");
    ASSERT_TRUE(fs::exists(path));
    PirFileContent read;
    ASSERT_EQ(PirReadFile(path, PirReadPurpose::kOpen, PirParams{}, read), "");
    EXPECT_EQ(read.params.sampleCount, kN);
    EXPECT_EQ(read.params.sampleRate, int(kRate));
    EXPECT_EQ(read.params.contentKind, 1);
    EXPECT_EQ(read.params.excitation, kGenPnPink);
    ASSERT_EQ(read.samples.size(), std::size_t(kN));
    ExpectFirAt300(read.samples.data());
    EXPECT_EQ(frame->unconvertedFr, 0);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle().utf8_string(), "fr.pir - Sorv");
    // The view keeps its response.
    EXPECT_TRUE(view->HasResponse());

    // After Save as PIR the mode is left without the question; the file opens in the view.
    frame->SwitchMode(kModeImpulseResponse);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    ASSERT_NE(frame->PirView(), nullptr);
    EXPECT_EQ(Doc().params.sampleCount, kN);
}

TEST_F(CorrViewTest, FileNewAsksBeforeDiscardingAConvertedResponse) {
    Measure();
    // Mode > Impulse response, "Convert to impulse response?" Yes.
    testgui::SetBoxAnswer(wxYES);
    Command(kModeImpulseResponse);
    ASSERT_NE(frame->PirView(), nullptr);
    ExpectFirAt300(Doc().impulseResponse.data());
    // File > New asks; Cancel keeps the response, No discards it.
    struct Case {
        int answer;
        bool kept;
    };
    for (const Case c : {Case{wxCANCEL, true}, Case{wxNO, false}}) {
        testgui::RecordedBoxes().clear();
        testgui::SetBoxAnswer(c.answer);
        Command(sorv_id::kFileNew);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << c.answer;
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Save changes to Untitled?");
        EXPECT_EQ(Doc().params.sampleCount == kN, c.kept) << c.answer;
    }
    testgui::SetBoxAnswer(wxOK);
}

TEST_F(CorrViewTest, LeavingTheModeAfterARunAsksAndYesConverts) {
    // No keeps the document.
    Measure();
    Doc().impulseResponse[300] = 0.75f;
    Doc().params.sampleCount = 1234;
    testgui::SetBoxAnswer(wxNO);
    frame->SwitchMode(kModeImpulseResponse);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Convert to impulse response?");
    EXPECT_EQ(Doc().impulseResponse[300], 0.75f);
    EXPECT_EQ(Doc().params.sampleCount, 1234);

    // Yes converts before the impulse-response view is made.
    frame->SwitchMode(kModeFr1);
    view = dynamic_cast<CCorrView*>(frame->ActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasResponse());
    Measure();
    testgui::SetBoxAnswer(wxYES);
    frame->SwitchMode(kModeImpulseResponse);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(Doc().params.sampleCount, kN);
    EXPECT_EQ(Doc().GetTitle().utf8_string(), "Untitled");
    ExpectFirAt300(Doc().impulseResponse.data());
    ASSERT_NE(frame->PirView(), nullptr);

    // Yes with nothing measured changes nothing.
    frame->SwitchMode(kModeFr1);
    Doc().impulseResponse[300] = 0.25f;
    frame->unconvertedFr = 1;
    frame->SwitchMode(kModeImpulseResponse);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 3u);
    EXPECT_EQ(Doc().impulseResponse[300], 0.25f);
}

// Widths measured on a picture of the graph drawn with a black plot, a red
// curve, blue grid lines and white margins: the plot's width (the longest
// run of a row that is not white), and the widths of the curve and of the
// horizontal grid lines down the plot's columns, from each pixel's ink (its
// share of the line's colour, so that smoothed edges count by their part).
struct LineWidths {
    double plot = 0, curve = 0, grid = 0;
};

LineWidths MeasureLines(const wxImage& img) {
    const int w = img.GetWidth(), h = img.GetHeight();
    auto white = [&](int x, int y) { return img.GetRed(x, y) > 230 && img.GetGreen(x, y) > 230 && img.GetBlue(x, y) > 230; };
    int best = 0, bestRow = 0, bestLeft = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0, run = 0; x < w; ++x) {
            run = white(x, y) ? 0 : run + 1;
            if (run > best) {
                best = run;
                bestRow = y;
                bestLeft = x - run + 1;
            }
        }
    LineWidths m;
    m.plot = best;
    // The plot's rows: those about as dark as the widest around its middle column.
    const int cx = bestLeft + best / 2;
    int top = bestRow, bottom = bestRow;
    while (top > 0 && !white(cx, top - 1) && !white(bestLeft + best / 4, top - 1)) --top;
    while (bottom < h - 1 && !white(cx, bottom + 1) && !white(bestLeft + best / 4, bottom + 1)) ++bottom;
    const int margin = std::max(3, best / 100);
    std::vector<double> curve, grid;
    for (int x = bestLeft + margin; x < bestLeft + best - margin; ++x) {
        double red = 0, blue = 0;
        int runs = 0, run = 0, longest = 0;
        for (int y = top + margin; y < bottom - margin; ++y) {
            red += img.GetRed(x, y) / 255.0;
            blue += img.GetBlue(x, y) / 255.0;
            if (img.GetBlue(x, y) > 64) {
                if (run++ == 0) ++runs;
                longest = std::max(longest, run);
            } else {
                run = 0;
            }
        }
        if (red > 0.2) curve.push_back(red);
        // A column along a vertical grid line says nothing of the horizontal ones.
        if (runs > 0 && longest < (bottom - top) / 8) grid.push_back(blue / runs);
    }
    // The curve's narrowest columns are where it runs flat: its width.
    std::sort(curve.begin(), curve.end());
    std::sort(grid.begin(), grid.end());
    if (!curve.empty()) m.curve = curve[curve.size() / 10];
    if (!grid.empty()) m.grid = grid[grid.size() / 2];
    return m;
}

// File > Print... to the toolkit's "Print to File" (a PDF in the test's
// folder; the print server a socket that does not exist, so no page can
// reach a printer of the machine), its page rendered by poppler's pdftoppm:
// the curve and the grid keep the screen's widths for the picture's scale
// on paper, as the text does, and the curve keeps its width against the grid's.
TEST_F(CorrViewTest, PrintedCurveAndGridKeepTheirWidthsForThePagesScale) {
    const testgui::NoPrintServer noServer(dir.Path());
    const wxPrintData before = ProgramPrintData();
    GraphColors& c = *SorvGraphColorsGet();
    const GraphColors kept = c;
    const int keptGrid = SorvGridStyleGet(), keptBw = SorvIsBWBkgColorGet();
    const ColorRef green = MakeColorRef(0, 255, 0);
    c.plot2 = c.plot3 = c.tick = c.cursor = c.marker = c.target = green;
    c.overlay.fill(green);
    c.plot1 = MakeColorRef(255, 0, 0);
    c.grid = c.subgrid = MakeColorRef(0, 0, 255);
    c.graphBackground = MakeColorRef(0, 0, 0);
    c.windowBackground = MakeColorRef(255, 255, 255);
    SorvGridStyleSet(0);
    SorvIsBWBkgColorSet(0);
    Measure();
    view->painter.UseScheme(false, 0);

    // On screen, drawn as the window draws it.
    const wxSize size = view->Canvas()->GetClientSize();
    wxBitmap screen(size, 24);
    {
        wxMemoryDC mem(screen);
        view->DrawGraph(mem, wxRect(wxPoint(0, 0), size));
    }
    testgui::SavePng(screen, "corr_print_screen");
    const LineWidths shown = MeasureLines(screen.ConvertToImage());
    EXPECT_NEAR(shown.curve, 1.0, 0.5);
    EXPECT_NEAR(shown.grid, 1.0, 0.5);

    // The print: the dialog's Print (Return) once it has shown a while.
    ProgramPrintData().SetPrinterName(wxS("Print to File"));
    ProgramPrintData().SetNoCopies(1);
    NoteFileDialogChoice(dir.Path() / "printed.pir");
    const fs::path pdf = dir.Path() / "output.pdf";
    int looks = 0;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* d = testgui::ShownToolkitPrintDialog();
        looks = d ? looks + 1 : 0;
        if (d && looks % 10 == 5) testgui::RealKeyInto(d, "Return");
    });
    answer.Start(50);
    Command(sorv_id::kFilePrint);
    answer.Stop();
    ASSERT_TRUE(fs::is_regular_file(pdf));
    const fs::path png = dir.Path() / "page";
    const std::string render = "pdftoppm -r 300 -singlefile -png '" + pdf.string() + "' '" + png.string() + "'";
    ASSERT_EQ(std::system(render.c_str()), 0) << "pdftoppm (poppler-utils) is needed";
    const wxImage page(wxString::FromUTF8((dir.Path() / "page.png").string()), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(page.IsOk());
    testgui::SavePng(wxBitmap(page), "corr_print_page");
    const LineWidths paper = MeasureLines(page);
    const double scale = paper.plot / shown.plot;
    EXPECT_GT(scale, 2.0) << "the page at 300 dpi is wider than the window";
    EXPECT_NEAR(paper.curve / scale, shown.curve, 0.35 * shown.curve) << paper.curve << " pixels at scale " << scale;
    EXPECT_NEAR(paper.grid / scale, shown.grid, 0.35 * shown.grid) << paper.grid << " pixels at scale " << scale;
    EXPECT_NEAR(paper.curve / paper.grid, shown.curve / shown.grid, 0.35);

    c = kept;
    SorvGridStyleSet(keptGrid);
    SorvIsBWBkgColorSet(keptBw);
    ProgramPrintData() = before;
}

// File > Print Preview, its page rendered by the preview at the zoom it opens
// at and at others, smaller and larger: the response is one whole curve
// across the plot (each of its columns holds it, and each touches the next),
// however few pixels the page is drawn with.
TEST_F(CorrViewTest, PreviewDrawsTheCurveWholeAtEveryZoom) {
    Measure();
    Command(sorv_id::kFitGraphTop);
    Command(sorv_id::kFilePrintPreview);
    wxPreviewFrame* preview = nullptr;
    ASSERT_TRUE(testgui::PumpUntil([&] { return (preview = testgui::OpenPreviewFrame()) != nullptr; }, 5000));
    wxPrintPreviewBase* shown = preview->GetControlBar()->GetPrintPreview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetZoom(), 70);
    const wxColour curve = ColorRefToWx(SorvActiveGraphColors().plot1);
    const wxColour cursor = ColorRefToWx(SorvActiveGraphColors().cursor);
    const wxColour background = ColorRefToWx(SorvActiveGraphColors().graphBackground);
    for (const int zoom : {70, 80, 30, 50, 100}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom) + " %");
        const wxImage canvas = testgui::PreviewCanvasAt(*shown, zoom);
        ASSERT_TRUE(canvas.IsOk());
        testgui::SavePng(wxBitmap(canvas), "corr_preview_" + std::to_string(zoom));
        // Inside the plot's frame, drawn over the curve's ends.
        const wxRect plot = testgui::PlotOn(canvas, background, curve).Deflate(3);
        ASSERT_GT(plot.width, 20);
        ASSERT_GT(plot.height, 20);
        const testgui::CurveColumns c = testgui::TraceCurve(canvas.GetSubImage(plot), curve, cursor);
        // The response runs from the plot's left edge to its right one.
        EXPECT_GE(c.span, plot.width * 9 / 10);
        EXPECT_EQ(c.faults, 0) << c.carried << " of " << c.span << " columns hold the curve;" << c.where;
    }
    preview->Destroy();
    testgui::Pump(20);
}

}  // namespace
