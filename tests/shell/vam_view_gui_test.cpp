// The spectrum analyser mode on the main frame under Xvfb: the virtual
// loopback (pumped clock) plays the generator's sine into the view; the
// curves on every axis, the read-outs, the menu's commands, exports, copy,
// printing, the print preview's page and the three setup dialogs.
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "res/sorv/sorv_ids.h"
#include "shell/core/settings.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"
#include "shell/ui/print_setup.h"
#include "shell/vam_setup_dlg.h"
#include "shell/vam_view.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/loopback_pump.h"
#include "tests/support/preview_page.h"

namespace {

using testgui::Press;

constexpr int kPeakBin = 256;  // 1 kHz at 32 kHz, 8192 points

struct VamViewTest : FrameFixture {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGenParamsAttachBuffer();
        SorvGenParamsGet()->spectrumGenType = kGenSine;
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        theVamViewOverlay.Clear();
        FrameFixture::SetUp();
        *SorvVamViewParamsGet() = *SorvVamViewParamsDefaultsGet();
        VamViewParams& p = *SorvVamViewParamsGet();
        p.spectrumMode = 1;  // dBV
        p.levelUnits = 0;
        p.showRms = 1;
        p.freqAxisType = 0;
        p.freqLow = 20;
        p.freqHigh = 16000;
        AnalyzerSetup& s = *SorvSpectrumSetupGet();
        s.fftLength = 8192;
        s.sampleRate = 32000;
        s.averagingType = 1;
        s.maxAverages = 3;
        s.windowType = 0;
        s.inputChannel = 0;
        SorvDeviceSetupGet()->lineInFullScaleMv = 1000;
        frame->SetSize(900, 650);
        frame->SwitchMode(kModeSpectrum);
        testgui::Pump(50);
        view = dynamic_cast<CVamView*>(frame->ActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        SetFileChooser({});
        theVamViewOverlay.Clear();
        FrameFixture::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    void Command(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    static wxTextCtrl* Edit(wxWindow& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    void RunUntilInputCloses(int limit) {
        for (int t = 0; t < limit && audio::WaveIsInputOpen() && !HasFailure(); t += 1024)
            testgui::PumpLoopback(lb, 1024);
    }
    // Plays the generator's sine through the loopback until the averages are taken.
    void Measure() {
        Command(sorv_id::kRecorderRun);
        ASSERT_TRUE(audio::WaveIsInputOpen());
        RunUntilInputCloses(60 * 8192);
        ASSERT_FALSE(audio::WaveIsInputOpen());
        ASSERT_GE(view->model.processedBlocks, 3);
    }
    // Paints the view and counts pixels of the spectrum's colour inside the plot.
    // A loaded display may show the new paint late: the capture is repeated
    // (bounded) until it holds more than `enough` such pixels.
    int CurvePixels(const std::string& name, int enough = 20) {
        int count = 0;
        for (int attempt = 0; attempt < 50 && count <= enough; ++attempt) {
            view->Canvas()->Refresh(false);
            view->Canvas()->Update();
            testgui::Pump(20);
            const wxBitmap bmp = testgui::CaptureClient(view->Canvas());
            testgui::SavePng(bmp, name);
            const wxImage img = bmp.ConvertToImage();
            const wxColour c = ColorRefToWx(SorvActiveGraphColors().plot1);
            const wxRect& plot = view->painter.plot;
            count = 0;
            for (int y = plot.GetTop() + 1; y < plot.GetBottom(); ++y)
                for (int x = plot.GetLeft() + 1; x < plot.GetRight(); ++x)
                    if (img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() &&
                        img.GetBlue(x, y) == c.Blue())
                        ++count;
            if (count <= enough) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return count;
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    CVamView* view = nullptr;
};

TEST_F(VamViewTest, SineThroughTheLoopbackShowsItsLevelAndDrawsOnEveryAxis) {
    view->model.params.levelTop = -60;  // below the sine's level: only the automatic top shows it
    Measure();
    const VamModel& m = view->model;
    // The generator's sine of peak A (10^-0.15, -3 dB): on its bin 20·log10(A/2) + 3 dBV.
    const double a = SorvGenParamsGet()->sineMagnitude;
    EXPECT_NEAR(m.levels[kPeakBin], 20 * std::log10(a / 2) + 3, 0.05);
    EXPECT_NEAR(m.levels[kPeakBin], -6.02, 0.05);
    EXPECT_EQ(m.FormatRmsText(m.rmsLevel), "RMS =   -6.0 dBV");
    // The automatic top after the second block shows the peak, within one division above it.
    EXPECT_GE(m.params.levelTop, m.maxLevel);
    EXPECT_LE(m.params.levelTop, m.maxLevel + m.params.levelRange / float(m.divisions));

    testgui::SavePng(testgui::CaptureClient(frame), "vam_frame");
    const char* names[] = {"vam_linear", "vam_log", "vam_smoothing", "vam_bands"};
    for (int type = 0; type < 4; ++type) {
        view->model.params.freqAxisType = type;
        EXPECT_GT(CurvePixels(names[type]), 20) << names[type];
    }
    // The band curve peaks at the band holding 1 kHz.
    view->model.params.freqAxisType = 3;
    view->model.params.frSmoothing = 3;
    {
        wxBitmap bmp(600, 400, 24);
        wxMemoryDC mem(bmp);
        view->DrawGraph(mem, wxRect(0, 0, 600, 400));
    }
    const FracOctaveBands& b = view->model.bands;
    const int peak = int(std::max_element(b.levels, b.levels + b.count) - b.levels);
    EXPECT_NEAR(b.centres[peak], 1000, 120);

    // Clicking the plot near 1 kHz on the linear axis puts the cursor on the peak.
    view->model.params.freqAxisType = 0;
    CurvePixels("vam_linear_again");
    const int x = view->painter.mapper.WorldToPixelX(1000.0);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(x + 1, view->painter.plot.GetTop() + 20));
    view->Canvas()->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    view->Canvas()->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(view->model.cursorLin, kPeakBin);
    // Right moves the cursor by the key step, which grows while the key repeats.
    testgui::KeyDown(view->Canvas(), WXK_RIGHT);
    testgui::KeyDown(view->Canvas(), WXK_RIGHT);
    EXPECT_EQ(view->model.cursorLin, kPeakBin + 3);
    testgui::KeyUp(view->Canvas(), WXK_RIGHT);
    EXPECT_EQ(view->keyStep, 1);
    // Up lowers the top by a step, Ctrl+Up widens the range; the wheel steps the top.
    view->model.params.levelRange = 100;
    view->model.params.levelTop = 0;
    testgui::KeyDown(view->Canvas(), WXK_UP);
    EXPECT_FLOAT_EQ(view->model.params.levelTop, -10);
    testgui::KeyDown(view->Canvas(), WXK_UP, wxMOD_CONTROL);
    EXPECT_FLOAT_EQ(view->model.params.levelRange, 110);
    EXPECT_FLOAT_EQ(SorvVamViewParamsGet()->levelRange, 110);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    view->Canvas()->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FLOAT_EQ(view->model.params.levelTop, 10);  // -10 + 11 dB, rounded up to 10 dB steps
}

TEST_F(VamViewTest, MenuCommandsAndTheirMarks) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kExportAscii));
    EXPECT_TRUE(ItemEnabled(sorv_id::kExportRtCsv));
    EXPECT_TRUE(ItemEnabled(sorv_id::kGraphSetup));
    EXPECT_TRUE(ItemEnabled(sorv_id::kMeasurementSetup));
    EXPECT_TRUE(ItemChecked(sorv_id::kAxisLin));
    EXPECT_TRUE(ItemChecked(sorv_id::kScaleDbV));
    EXPECT_TRUE(ItemChecked(sorv_id::kRmsLevel));
    EXPECT_FALSE(ItemEnabled(sorv_id::kRtOverlayDelete));
    EXPECT_FALSE(ItemEnabled(sorv_id::kRtOverlaySave));

    Command(sorv_id::kAxisOctBands);
    Command(sorv_id::kRes9);
    Command(sorv_id::kWeightA);
    Command(sorv_id::kDbu);
    Command(sorv_id::kDistortion);
    EXPECT_TRUE(ItemChecked(sorv_id::kAxisOctBands));
    EXPECT_FALSE(ItemChecked(sorv_id::kAxisLin));
    EXPECT_TRUE(ItemChecked(sorv_id::kRes9));
    EXPECT_TRUE(ItemChecked(sorv_id::kWeightA));
    EXPECT_TRUE(ItemChecked(sorv_id::kDbu));
    EXPECT_TRUE(ItemChecked(sorv_id::kDistortion));
    const VamViewParams& r = *SorvVamViewParamsGet();
    EXPECT_EQ(r.freqAxisType, 3);
    EXPECT_EQ(r.frSmoothing, 9);
    EXPECT_EQ(r.stdWeighting, 1);
    EXPECT_EQ(r.levelUnits, 1);
    EXPECT_EQ(r.showThd, 1);

    Command(sorv_id::kOverlayDifference);
    EXPECT_TRUE(ItemChecked(sorv_id::kOverlayDifference));
    EXPECT_EQ(SorvSpectrumSetupGet()->showDifferenceSpectrum, 1);
    Command(sorv_id::kBwBackground);
    EXPECT_EQ(SorvIsBWBkgColorGet(), 1);
    EXPECT_TRUE(ItemChecked(sorv_id::kBwBackground));
    Command(sorv_id::kBwBackground);
    EXPECT_EQ(SorvIsBWBkgColorGet(), 0);

    // The axis bar reaches the view.
    view->model.params.levelRange = 100;
    view->model.params.levelTop = 0;
    wxSpinEvent spin(wxEVT_SPIN_DOWN, sorv_id::kSpinTop);
    frame->GetEventHandler()->ProcessEvent(spin);
    EXPECT_FLOAT_EQ(view->model.params.levelTop, 10);
    wxSpinEvent range(wxEVT_SPIN_DOWN, sorv_id::kSpinRange);
    frame->GetEventHandler()->ProcessEvent(range);
    EXPECT_FLOAT_EQ(view->model.params.levelRange, 90);

    // The bar's Fit fits the top to the maximum; its Set opens the graph setup.
    view->model.maxLevel = -33;
    wxCommandEvent fit(wxEVT_BUTTON, sorv_id::kFitButton);
    frame->GetEventHandler()->ProcessEvent(fit);
    EXPECT_FLOAT_EQ(view->model.params.levelTop, -30);
    EXPECT_FLOAT_EQ(SorvVamViewParamsGet()->levelTop, -30);
    std::string title;
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent set(wxEVT_BUTTON, CommandId(sorv_id::kGraphSetup));
    frame->GetEventHandler()->ProcessEvent(set);
    EXPECT_EQ(title, "Spectrum Graph Setup");

    // Reset restarts the average.
    view->model.averageCount = 5;
    wxCommandEvent reset(wxEVT_BUTTON, sorv_id::kReset);
    frame->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(view->model.averageCount, 1);
    EXPECT_EQ(view->model.resetRequest, 1);

    // Leaving the mode takes the view away; the impulse-response menu has no such items.
    frame->SwitchMode(kModeImpulseResponse);
    EXPECT_FALSE(ItemEnabled(sorv_id::kGraphSetup));
}

TEST_F(VamViewTest, ExportsOverlayFilesAndTheirFailures) {
    Measure();
    std::filesystem::path target = dir.Path() / "spectrum.txt";
    SetFileChooser([&](const FileChoice&, wxWindow*) -> std::optional<std::filesystem::path> { return target; });
    Command(sorv_id::kExportAscii);
    std::ifstream in(target, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "DFT Spectrum Magnitude Level\r");
    target = dir.Path() / "spectrum.csv";
    Command(sorv_id::kExportRtCsv);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    target = dir.Path() / "no" / "spectrum.txt";
    Command(sorv_id::kExportAscii);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Cant create file");

    // Overlay: set, difference, save, delete, load.
    Command(sorv_id::kRtOverlaySet);
    ASSERT_TRUE(theVamViewOverlay.Exists());
    EXPECT_TRUE(ItemEnabled(sorv_id::kRtOverlayDelete));
    SorvSpectrumSetupGet()->showDifferenceSpectrum = 1;
    EXPECT_TRUE(view->model.DifferenceShown(1));
    EXPECT_NEAR(theVamViewOverlay.buffer[kPeakBin], view->model.levels[kPeakBin], 0.01);
    CurvePixels("vam_overlay");
    EXPECT_TRUE(view->painter.differenceDrawn);
    target = dir.Path() / "sp_ovl.ovs";
    Command(sorv_id::kRtOverlaySave);
    EXPECT_TRUE(std::filesystem::exists(target));
    Command(sorv_id::kRtOverlayDelete);
    EXPECT_FALSE(theVamViewOverlay.Exists());
    Command(sorv_id::kRtOverlayLoad);
    EXPECT_TRUE(theVamViewOverlay.Exists());
    EXPECT_EQ(theVamViewOverlay.pointCount, 8192);
    // A file that is not an overlay: its message, the overlay kept.
    target = dir.Path() / "spectrum.csv";
    Command(sorv_id::kRtOverlayLoad);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testgui::RecordedBoxes()[1].text, "This is not valid spectrum overlay file!");
    EXPECT_TRUE(theVamViewOverlay.Exists());
}

TEST_F(VamViewTest, CopyWithCaptionAndFileLineIsTwoLinesAndFourPixelsTaller) {
    Measure();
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
        dlg->CaptionCtrl()->ChangeValue(wxS("Loopback sine"));
        // The window's own size: the dialog offers the size last chosen in the run.
        dlg->SizeCtrl()->SetSelection(0);
        dlg->AddCtrl()->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(d.FindWindow(wxID_OK));
        d.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    Command(sorv_id::kEditCopy);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetHeight(), plain + 2 * h + 4);
    testgui::SavePng(data.GetBitmap(), "vam_copy");
    // A preset size.
    EXPECT_EQ(view->RenderCopy("x", 3, false).GetHeight(), 400 + h + 4);
}

TEST_F(VamViewTest, PrintoutDrawsOnAMemoryDc) {
    Measure();
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    wxBitmap page(800, 600, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout->SetDC(&dc);
    printout->SetPageSizePixels(800, 600);
    printout->SetPaperRectPixels(wxRect(0, 0, 800, 600));
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(96, 96);
    EXPECT_TRUE(printout->HasPage(1));
    EXPECT_FALSE(printout->HasPage(2));
    EXPECT_TRUE(printout->OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage img = page.ConvertToImage();
    const wxColour plot = ColorRefToWx(SorvActiveGraphColors().graphBackground);
    int plotPixels = 0;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4)
            if (img.GetRed(x, y) == plot.Red() && img.GetGreen(x, y) == plot.Green() && img.GetBlue(x, y) == plot.Blue())
                ++plotPixels;
    EXPECT_GT(plotPixels, 5000);
    testgui::SavePng(page, "vam_printout");
}

// File > Print Preview of the sine's spectrum at the zoom the preview opens
// at and at others: the peak stands whole on the page, its flanks unbroken,
// and on the linear axis the whole spectrum is one curve across the plot.
TEST_F(VamViewTest, PreviewDrawsThePeakWholeAtEveryZoom) {
    Measure();
    Command(sorv_id::kFilePrintPreview);
    wxPreviewFrame* preview = nullptr;
    ASSERT_TRUE(testgui::PumpUntil([&] { return (preview = testgui::OpenPreviewFrame()) != nullptr; }, 5000));
    wxPrintPreviewBase* shown = preview->GetControlBar()->GetPrintPreview();
    ASSERT_NE(shown, nullptr);
    const wxColour curve = ColorRefToWx(SorvActiveGraphColors().plot1);
    const wxColour cursor = ColorRefToWx(SorvActiveGraphColors().cursor);
    const wxColour background = ColorRefToWx(SorvActiveGraphColors().graphBackground);
    // The linear axis (the peak one line) and the logarithmic one (its flanks slopes).
    for (const int axis : {0, 1}) {
        for (const int zoom : {70, 80, 30, 50, 100}) {
            SCOPED_TRACE("axis " + std::to_string(axis) + ", zoom " + std::to_string(zoom) + " %");
            view->model.params.freqAxisType = axis;
            const wxImage canvas = testgui::PreviewCanvasAt(*shown, zoom);
            ASSERT_TRUE(canvas.IsOk());
            testgui::SavePng(wxBitmap(canvas), "vam_preview_" + std::to_string(axis) + "_" + std::to_string(zoom));
            // Inside the plot's frame, drawn over the curve's ends.
            const wxRect plot = testgui::PlotOn(canvas, background, curve).Deflate(3);
            ASSERT_GT(plot.width, 20);
            ASSERT_GT(plot.height, 20);
            const testgui::CurveColumns c = testgui::TraceCurve(canvas.GetSubImage(plot), curve, cursor);
            ASSERT_GT(c.carried, 0);
            // The peak rises over much of the plot's height, in one run of pixels.
            EXPECT_GT(c.tallest, plot.height / 4);
            // The logarithmic axis spreads the floor's lowest bins, which dip below the plot.
            if (axis == 0)
                EXPECT_EQ(c.faults, 0) << c.carried << " of " << c.span << " columns hold the curve;" << c.where;
        }
    }
    preview->Destroy();
    testgui::Pump(20);
}

// File > Print Setup changes the printer settings the program prints with:
// a cancelled setup keeps them, an accepted one reaches the print preview.
TEST_F(VamViewTest, PrintSetupSettingsReachThePreview) {
    const wxPrintData before = ProgramPrintData();
    EXPECT_TRUE(ItemEnabled(sorv_id::kPrintSetup));
    int runs = 0;
    SetPrintSetupRunner([&](wxPrintData& data, wxWindow*) {
        data.SetOrientation(wxLANDSCAPE);
        return ++runs > 1;  // the first run is cancelled
    });
    Command(sorv_id::kPrintSetup);
    EXPECT_EQ(ProgramPrintData().GetOrientation(), before.GetOrientation());
    Command(sorv_id::kPrintSetup);
    SetPrintSetupRunner({});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ProgramPrintData().GetOrientation(), wxLANDSCAPE);

    Measure();
    Command(sorv_id::kFilePrintPreview);
    testgui::Pump(20);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxPreviewFrame*>(w)) preview = f;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetControlBar()->GetPrintPreview()->GetPrintDialogData().GetPrintData().GetOrientation(), wxLANDSCAPE);
    preview->Destroy();
    testgui::Pump(20);
    ProgramPrintData() = before;
}

TEST_F(VamViewTest, SetupDialogsStoreTheirRecordsAndTheProfileKeepsThem) {
    // Spectrum Analysis Setup: a refused count keeps the dialog open; OK stores.
    testgui::OnNextModal([](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Spectrum Analysis Setup"));
        Edit(d, CAnalysisSetup::kAverages)->ChangeValue(wxS("0"));
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        Edit(d, CAnalysisSetup::kAverages)->ChangeValue(wxS("100001"));
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        Edit(d, CAnalysisSetup::kAverages)->ChangeValue(wxS("77"));
        static_cast<wxChoice*>(d.FindWindow(CAnalysisSetup::kWindow))->SetSelection(1);
        static_cast<wxChoice*>(d.FindWindow(CAnalysisSetup::kRate))->SetSelection(6);
        Press(d, wxID_OK);
    });
    Command(sorv_id::kMeasurementSetup);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 2u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please enter an integer between 1 and 100000.");
    EXPECT_EQ(SorvSpectrumSetupGet()->maxAverages, 77);
    EXPECT_EQ(SorvSpectrumSetupGet()->windowType, 1);
    EXPECT_EQ(SorvSpectrumSetupGet()->sampleRate, 48000);

    // Spectrum Scaling: dB FS → PSD refits the top at the next paint.
    view->model.processedBlocks = 10;
    testgui::OnNextModal([](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Spectrum Scaling"));
        static_cast<wxRadioButton*>(d.FindWindow(CVamScale::kPsd))->SetValue(true);
        static_cast<wxChoice*>(d.FindWindow(CVamScale::kLowCut))->SetSelection(3);
        Press(d, wxID_OK);
    });
    Command(sorv_id::kSpectrumScaling);
    EXPECT_EQ(SorvVamViewParamsGet()->spectrumMode, 2);
    EXPECT_FLOAT_EQ(SorvVamViewParamsGet()->thdnLowFr, 100);
    EXPECT_EQ(view->model.params.spectrumMode, 2);
    EXPECT_EQ(view->model.processedBlocks, 2);

    // Spectrum Graph Setup: 1/9 chosen from the menu survives OK.
    Command(sorv_id::kRes9);
    testgui::OnNextModal([](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Spectrum Graph Setup"));
        EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(CVamViewPar::kFraction))->GetSelection(), wxNOT_FOUND);
        Edit(d, CVamViewPar::kTop)->ChangeValue(wxS("-10"));
        Edit(d, CVamViewPar::kRange)->ChangeValue(wxS("45"));
        Edit(d, CVamViewPar::kLow)->ChangeValue(wxS("5000"));
        Edit(d, CVamViewPar::kHigh)->ChangeValue(wxS("1000"));
        Press(d, wxID_OK);
    });
    Command(sorv_id::kGraphSetup);
    const VamViewParams& r = *SorvVamViewParamsGet();
    EXPECT_EQ(r.frSmoothing, 9);
    EXPECT_FLOAT_EQ(r.levelTop, -10);
    EXPECT_FLOAT_EQ(r.levelRange, 45);
    EXPECT_FLOAT_EQ(r.freqLow, 20);
    EXPECT_FLOAT_EQ(r.freqHigh, 16000);
    EXPECT_EQ(view->model.params.frSmoothing, 9);
    EXPECT_FLOAT_EQ(view->model.params.levelRange, 45);

    // View all and Update of the graph setup.
    view->model.sampleRate = 32000;
    view->model.binWidth = 32000.0f / 8192;
    testgui::OnNextModal([this](wxDialog& d) {
        Press(d, CVamViewPar::kViewAll);
        EXPECT_EQ(Edit(d, CVamViewPar::kLow)->GetValue(), wxS("3.90625"));  // 32000 / 8192
        Press(d, CVamViewPar::kUpdate);
        EXPECT_FLOAT_EQ(view->model.params.freqLow, 3.90625f);
        d.EndModal(wxID_CANCEL);
    });
    Command(sorv_id::kGraphSetup);
    EXPECT_NEAR(SorvVamViewParamsGet()->freqHigh, 16000 - 3.90625f, 0.01);  // as the edit shows it

    // A restart keeps them: save, forget, load.
    {
        plat::Profile p(plat::kCompanyKey, "SorvVamTest", dir.Path());
        SaveSettings(p, AppSettings{}, {});
        ASSERT_TRUE(p.Save());
    }
    const VamViewParams saved = *SorvVamViewParamsGet();
    const AnalyzerSetup savedSetup = *SorvSpectrumSetupGet();
    *SorvVamViewParamsGet() = *SorvVamViewParamsDefaultsGet();
    SorvSpectrumSetupSetDefaults();
    plat::Profile q(plat::kCompanyKey, "SorvVamTest", dir.Path());
    ASSERT_TRUE(q.Load());
    AppSettings app;
    LoadSettings(q, app, {});
    // The saved keys come back; the graph's ranges and limits are kept for the run only.
    VamViewParams want = saved;
    const VamViewParams& defaults = *SorvVamViewParamsDefaultsGet();
    want.levelTop = defaults.levelTop;
    want.levelRange = defaults.levelRange;
    want.freqLow = defaults.freqLow;
    want.freqHigh = defaults.freqHigh;
    EXPECT_EQ(*SorvVamViewParamsGet(), want);
    EXPECT_EQ(SorvVamViewParamsGet()->spectrumMode, 2);
    EXPECT_EQ(SorvVamViewParamsGet()->frSmoothing, 9);
    EXPECT_EQ(SorvSpectrumSetupGet()->maxAverages, savedSetup.maxAverages);
    EXPECT_EQ(SorvSpectrumSetupGet()->windowType, savedSetup.windowType);
    EXPECT_EQ(SorvSpectrumSetupGet()->sampleRate, savedSetup.sampleRate);
}

}  // namespace
