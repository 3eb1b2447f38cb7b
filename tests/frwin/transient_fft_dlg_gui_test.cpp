// The transient-spectrum window opened from the impulse-response view of the
// main frame on a time record, driven as a user would: both Analysis items
// open it on their axis, the peak of a 0.5 V sine through the Hann window,
// the radios and lists, the setup, the exports, the overlay, the copy, the
// black-and-white check mark, Ctrl+A, the minimum size and Repeat recording
// on the virtual loopback.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/tglbtn.h>

#include "analyzer/overlay_record.h"
#include "frwin/frwin_register.h"
#include "frwin/transient_fft_dlg.h"
#include "frwin/transient_fft_par_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/pir_view.h"
#include "shell/transient_rec.h"
#include "shell/ui/file_chooser.h"
#include "tests/shell/frame_fixture.h"
#include "tests/shell/sig_rec_loopback.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 20000, kN = 4096, kRate = 48000;
const double kPeakDbV = 20 * std::log10(0.25) + 3.0103;  // 0.5 V sine, Hann window, bin 128

std::vector<std::string> Boxes() {
    std::vector<std::string> t;
    for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
    testgui::RecordedBoxes().clear();
    return t;
}

void Command(wxWindow& w, int command) {
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    w.GetEventHandler()->ProcessEvent(e);
}

void Choose(wxWindow& w, int id, int index) {
    auto* c = dynamic_cast<wxChoice*>(w.FindWindow(id));
    ASSERT_NE(c, nullptr) << id;
    c->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, id);
    e.SetInt(index);
    e.SetEventObject(c);
    c->GetEventHandler()->ProcessEvent(e);
}

void Radio(wxWindow& w, int id) {
    auto* r = dynamic_cast<wxRadioButton*>(w.FindWindow(id));
    ASSERT_NE(r, nullptr) << id;
    r->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    e.SetEventObject(r);
    r->GetEventHandler()->ProcessEvent(e);
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TranSpectrumWindow : FrameFixture {
    void SetUp() override {
        FrwinRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        *SorvTranSpectrumViewParamsGet() = TranSpectrumViewParams{};
        SorvTranSpectrumViewParamsGet()->spectrumMode = 1;
        theTranSpectrumOverlay.Clear();
        FrameFixture::SetUp();
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            choices.push_back(c);
            return answer;
        });
        FillSineRecord();
    }
    void TearDown() override {
        SetFileChooser({});
        theTranSpectrumOverlay.Clear();
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
    // A time record: 1500 Hz at 0.5 V with a little noise, 48 kHz; the cursor at 0, no marker.
    void FillSineRecord() {
        CVamDoc& d = Doc();
        d.params = PirParams{};
        d.params.sampleRate = kRate;
        d.params.sampleRateKhz = 48.0f;
        d.params.sampleCount = kCount;
        d.params.contentKind = 0;
        d.params.micSensVPa = 1.0f;
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 1e-4f);
        std::fill(d.impulseResponse.begin(), d.impulseResponse.end(), 0.0f);
        for (int i = 0; i < kCount; ++i)
            d.impulseResponse[std::size_t(i)] =
                float(0.5 * std::sin(2 * std::numbers::pi * 1500.0 * i / kRate)) + noise(rng);
        View().LoadFromDocument();
        View().nav.cursor = 0;
        View().nav.marker = -1;
    }
    CPirView& View() { return *frame->PirView(); }
    // Runs the window from the frame's menu item with `action` inside it.
    void Open(int command, const std::function<void(CTranSpectrumDlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CTranSpectrumDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) {
                testgui::Pump(30);
                action(*dlg);
            }
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the window did not open";
    }
    void Open(const std::function<void(CTranSpectrumDlg&)>& action) { Open(sorv_id::kDftResponse, action); }

    std::vector<FileChoice> choices;
    std::optional<fs::path> answer;
};

// Both items are enabled on a time record and open "Spectrum (…)": the
// unsmoothed one on the log axis, the smoothed one on octave smoothing; the
// peak bin of the 0.5 V sine lies at 20·log10(0.25) + 3 dBV.
TEST_F(TranSpectrumWindow, BothItemsOpenTheSpectrum) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kDftResponse));
    EXPECT_TRUE(ItemEnabled(sorv_id::kFreqResponse));
    SorvTranSpectrumViewParamsGet()->freqAxisType = 3;
    Open(sorv_id::kDftResponse, [&](CTranSpectrumDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Spectrum (Untitled)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_EQ(d.FindWindow(CTranSpectrumDlg::kGraph), &d.graph);
        EXPECT_STREQ(d.graph.WindowClassName(), "DftFrCtrlClass");
        EXPECT_TRUE(d.GetIcon().IsOk());
        EXPECT_EQ(d.graph.model.params.freqAxisType, 1);
        EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(CTranSpectrumDlg::kAxisType))->GetSelection(), 1);
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(d.FindWindow(CTranSpectrumDlg::kScalingVolts))->GetValue());
        EXPECT_EQ(d.graph.model.fftSize, kN);
        EXPECT_NEAR(d.graph.model.levels[128], kPeakDbV, 0.02);
        EXPECT_NEAR(d.graph.model.maxLevel, kPeakDbV, 0.02);
        EXPECT_EQ(d.graph.model.RmsText(), "RMS =   -9.0 dBV");
        testgui::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000);
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&d), "transient_fft_window");
    });
    EXPECT_EQ(SorvTranSpectrumViewParamsGet()->freqAxisType, 1);
    Open(sorv_id::kFreqResponse, [&](CTranSpectrumDlg& d) {
        EXPECT_EQ(d.graph.model.params.freqAxisType, 2);
        EXPECT_GT(d.graph.model.bands.count, 0);
    });
    EXPECT_EQ(SorvTranSpectrumViewParamsGet()->freqAxisType, 2);
    // A refused gate opens nothing and says why.
    View().nav.cursor = kCount - 100;
    testgui::OnNextModal([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
    EXPECT_FALSE(View().RunAnalysisWindow(sorv_id::kDftResponse));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"FFT length exceeds number of samples"});
    testgui::OnNextModal({});
}

// The radios and lists change the curve and write the record; the setup's
// Update applies weighting A at once, OK keeps it.
TEST_F(TranSpectrumWindow, ControlsChangeCurveAndRecord) {
    TranSpectrumViewParams& record = *SorvTranSpectrumViewParamsGet();
    Open([&](CTranSpectrumDlg& d) {
        Choose(d, CTranSpectrumDlg::kVoltageUnit, 1);
        EXPECT_EQ(record.levelUnits, 1);
        EXPECT_NEAR(d.graph.model.levels[128], kPeakDbV - 20 * std::log10(0.775), 0.02);
        Radio(d, CTranSpectrumDlg::kScalingFs);
        EXPECT_EQ(record.spectrumMode, 0);
        EXPECT_NEAR(d.graph.model.levels[128], 20 * std::log10(0.25) + 6.0, 0.02);
        EXPECT_EQ(d.graph.model.AxisTitle(), "Spectrum magnitude dBFS");
        Radio(d, CTranSpectrumDlg::kScalingPsd);
        EXPECT_EQ(record.spectrumMode, 2);
        Choose(d, CTranSpectrumDlg::kAxisType, 3);
        Choose(d, CTranSpectrumDlg::kFraction, 4);
        EXPECT_EQ(record.freqAxisType, 3);
        EXPECT_EQ(record.frSmoothing, 24);
        EXPECT_EQ(d.graph.model.bands.bandsPerOctave, 24);
        Radio(d, CTranSpectrumDlg::kScalingVolts);
        Choose(d, CTranSpectrumDlg::kAxisType, 0);

        // The setup: Update applies weighting A, OK closes with it.
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& s) {
            ran = true;
            EXPECT_EQ(s.GetTitle(), wxS("Transient Record Spectrum"));
            Choose(s, CTranSpectrumViewPar::kWeighting, 1);
            testgui::Press(s, CTranSpectrumViewPar::kUpdate);
            EXPECT_EQ(d.graph.model.params.stdWeighting, 1);
            EXPECT_NE(d.graph.model.RmsText().find("dBu(A)"), std::string::npos) << d.graph.model.RmsText();
            testgui::Press(s, CTranSpectrumViewPar::kDefault);
            testgui::Press(s, CTranSpectrumViewPar::kViewAll);
            testgui::Press(s, wxID_OK);
        });
        Command(d, CTranSpectrumDlg::kSetupItem);
        EXPECT_TRUE(ran);
        // Default brought weighting None back; View all spans the bins.
        EXPECT_EQ(record.stdWeighting, 0);
        EXPECT_EQ(d.graph.model.params.stdWeighting, 0);
        EXPECT_NEAR(d.graph.model.params.freqLow, float(kRate) / kN, 0.01);
        EXPECT_NEAR(record.freqHigh, kRate / 2.0f - float(kRate) / kN, 0.05);
    });
}

// Exports go to spectrum.txt / spectrum.csv as the analyser writes them; a
// file that cannot be made says "Cant create file".
TEST_F(TranSpectrumWindow, Exports) {
    Open([&](CTranSpectrumDlg& d) {
        answer = dir.Path() / "s.txt";
        Command(d, CTranSpectrumDlg::kExportAscii);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].proposedName, "spectrum.txt");
        const std::string text = ReadFile(*answer);
        EXPECT_EQ(text.rfind("DFT Spectrum Magnitude Level\r\nNumpoints = 2048\r\nSamplingRate = 48000 Hz\r\n", 0), 0u);
        answer = dir.Path() / "s.csv";
        Command(d, CTranSpectrumDlg::kExportCsv);
        EXPECT_EQ(choices.back().proposedName, "spectrum.csv");
        EXPECT_EQ(ReadFile(*answer).rfind("DFT Spectrum,  -\r\n", 0), 0u);
        answer = dir.Path() / "missing" / "s.txt";
        Command(d, CTranSpectrumDlg::kExportAscii);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Cant create file"});
        EXPECT_FALSE(fs::exists(*answer));
    });
}

// Saving without an overlay says so before any file dialog; set, save, delete
// and load go through theTranSpectrumOverlay.
TEST_F(TranSpectrumWindow, Overlay) {
    Open([&](CTranSpectrumDlg& d) {
        Command(d, CTranSpectrumDlg::kOverlaySave);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Overlay curve is not defined!"});
        EXPECT_TRUE(choices.empty());
        // Ctrl+A, which the menu item shows, does nothing here; the item does.
        testgui::RealKey(&d.graph, 'A', wxMOD_CONTROL);
        EXPECT_FALSE(theTranSpectrumOverlay.Exists());
        Command(d, CTranSpectrumDlg::kOverlaySet);
        ASSERT_TRUE(theTranSpectrumOverlay.Exists());
        EXPECT_EQ(theTranSpectrumOverlay.pointCount, kN);
        EXPECT_NEAR(theTranSpectrumOverlay.buffer[128], d.graph.model.levels[128], 1e-3);
        answer = dir.Path() / "t.ovs";
        Command(d, CTranSpectrumDlg::kOverlaySave);
        EXPECT_EQ(choices.back().proposedName, "sp_ovl.ovs");
        EXPECT_TRUE(fs::exists(*answer));
        Command(d, CTranSpectrumDlg::kOverlayDelete);
        EXPECT_FALSE(theTranSpectrumOverlay.Exists());
        Command(d, CTranSpectrumDlg::kOverlayLoad);
        ASSERT_TRUE(theTranSpectrumOverlay.Exists());
        EXPECT_NEAR(theTranSpectrumOverlay.buffer[128], d.graph.model.levels[128], 1e-3);
        EXPECT_TRUE(Boxes().empty());
    });
    // The overlay outlives the window.
    EXPECT_TRUE(theTranSpectrumOverlay.Exists());
}

// The copy carries one footer line ("File: " and the date) below the graph;
// the B/W mark follows the window's own flag from the start and leaves the
// program's flag alone; Ctrl+A is not in the window's accelerators; the
// dialog cannot be made smaller than 550 × 330.
TEST_F(TranSpectrumWindow, CopyBlackWhiteKeysAndSize) {
    SorvIsBWBkgColorSet(1);
    Open([&](CTranSpectrumDlg& d) {
        const wxSize client = d.graph.GetClientSize();
        const wxBitmap plain = d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        const wxBitmap withFile = d.graph.RenderCopy("", 0, true, wxDateTime::Now());
        EXPECT_EQ(plain.GetSize(), client);
        EXPECT_EQ(withFile.GetWidth(), client.x);
        EXPECT_GT(withFile.GetHeight(), client.y);

        d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        d.EditMenu()->UpdateUI(&d);
        EXPECT_TRUE(d.EditMenu()->IsChecked(graphcmd::kBlackWhite));
        testgui::Press(d, graphcmd::kBlackWhiteButton);
        EXPECT_FALSE(d.graph.IsBlackWhite());
        d.EditMenu()->UpdateUI(&d);
        EXPECT_FALSE(d.EditMenu()->IsChecked(graphcmd::kBlackWhite));
        EXPECT_EQ(SorvIsBWBkgColorGet(), 1);

        const std::vector<int> keys = d.AcceleratorCommands();
        EXPECT_EQ(std::find(keys.begin(), keys.end(), CommandId(CTranSpectrumDlg::kOverlaySet)), keys.end());
        EXPECT_EQ(std::find(keys.begin(), keys.end(), graphcmd::kCtrlA), keys.end());

        EXPECT_EQ(d.MinTrackSize(), wxSize(550, 330));
        d.SetSize(wxSize(400, 200));
        testgui::Pump(150);  // the moved controls repaint before the picture
        EXPECT_GE(d.GetSize().x, 550);
        EXPECT_GE(d.GetSize().y, 330);
        testgui::SavePng(testgui::CaptureClient(&d), "transient_fft_minimum");
    });
}

// Keys and clicks: Up steps the top, Ctrl+Down the range (in the record), the
// arrows move the cursor, a right click asks for the setup.
TEST_F(TranSpectrumWindow, KeysAndMouse) {
    Open([&](CTranSpectrumDlg& d) {
        CTranSpectrumView& g = d.graph;
        const float top = g.model.params.levelTop, range = g.model.params.levelRange;
        testgui::KeyDown(&g, WXK_UP);
        EXPECT_EQ(g.model.params.levelTop, top - 20) << "one division of 20 dB";
        testgui::KeyDown(&g, WXK_DOWN, wxMOD_CONTROL);
        EXPECT_NE(g.model.params.levelRange, range);
        EXPECT_EQ(SorvTranSpectrumViewParamsGet()->levelRange, g.model.params.levelRange);
        const int cursor = g.model.cursorLog;
        testgui::KeyDown(&g, WXK_RIGHT);
        testgui::KeyDown(&g, WXK_RIGHT);
        testgui::KeyUp(&g, WXK_RIGHT);
        EXPECT_EQ(g.model.cursorLog, cursor + 3) << "steps of 1, then 2";
        // The right click posts the dialog's setup command (caught here before
        // the dialog's own handler, which would open the setup).
        bool setup = false;
        auto caught = [&](wxCommandEvent&) { setup = true; };
        d.Bind(wxEVT_MENU, caught, graphcmd::kSetup);
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, g.GetId(), wxPoint(5, 5));
        menu.SetEventObject(&g);
        g.GetEventHandler()->ProcessEvent(menu);
        testgui::PumpUntil([&] { return setup; }, 3000);
        EXPECT_TRUE(setup);
    });
}

// Repeat recording on the virtual loopback: a clap recorded through the
// signal recorder renews the document (title "Untitled", the new samples, the
// cursor kept); the window's spectrum stays the one it opened with.
struct TranSpectrumRepeat : TranSpectrumWindow, SigRecLoopback {
    void SetUp() override {
        AttachLoopback();
        TranSpectrumWindow::SetUp();
        ConfigureRecorder();
    }
    void TearDown() override {
        CloseInput();
        TranSpectrumWindow::TearDown();
        DetachLoopback();
    }
};

TEST_F(TranSpectrumRepeat, RenewsTheDocument) {
    View().nav.cursor = 1000;
    Open([&](CTranSpectrumDlg& d) {
        const std::vector<float> levels = d.graph.model.levels;
        bool recorded = false;
        testgui::OnNextModal([&](wxDialog& rec) {
            auto* t = dynamic_cast<wxToggleButton*>(rec.FindWindow(transient_id::kRecord));
            ASSERT_NE(t, nullptr);
            t->SetValue(true);
            wxCommandEvent e(wxEVT_TOGGLEBUTTON, transient_id::kRecord);
            e.SetEventObject(t);
            t->GetEventHandler()->ProcessEvent(e);
            ASSERT_TRUE(audio::WaveIsInputOpen());
            lb.InjectClap(0, lb.Now() + 20000, 0.5);
            for (int n = 0; n < 80000 && audio::WaveIsInputOpen(); n += 1024) testgui::PumpLoopback(lb, 1024);
            testgui::Pump(20);
            recorded = true;
            if (rec.IsModal() && rec.IsShown()) rec.EndModal(wxID_CANCEL);
        });
        Command(d, CTranSpectrumDlg::kRepeatRecording);
        lb.ClearInjections();
        EXPECT_TRUE(recorded);
        EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));
        EXPECT_EQ(Doc().params.sampleCount, 16384);
        EXPECT_EQ(Doc().params.contentKind, 0);
        EXPECT_NEAR(Doc().impulseResponse[500], 0.5f, 1e-4f);
        EXPECT_EQ(View().nav.cursor, 1000);
        EXPECT_EQ(View().nav.Count(), 16384);
        EXPECT_EQ(d.graph.model.levels, levels) << "the spectrum is not recomputed";
    });
}

// As a new user: Analysis > Signal recording catches a clap on the loopback,
// then Analysis > Unsmoothed DFT frequency response / Spectrum shows its spectrum.
TEST_F(TranSpectrumRepeat, RecordThenAnalyse) {
    Doc().params.contentKind = 1;
    testgui::OnNextModal([&](wxDialog& rec) {
        auto* t = dynamic_cast<wxToggleButton*>(rec.FindWindow(transient_id::kRecord));
        ASSERT_NE(t, nullptr);
        t->SetValue(true);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, transient_id::kRecord);
        e.SetEventObject(t);
        t->GetEventHandler()->ProcessEvent(e);
        lb.InjectClap(0, lb.Now() + 20000, 0.5);
        for (int n = 0; n < 80000 && audio::WaveIsInputOpen(); n += 1024) testgui::PumpLoopback(lb, 1024);
        testgui::Pump(20);
        if (rec.IsModal() && rec.IsShown()) rec.EndModal(wxID_CANCEL);
    });
    wxCommandEvent signal(wxEVT_MENU, CommandId(sorv_id::kSignalRecording));
    frame->GetEventHandler()->ProcessEvent(signal);
    lb.ClearInjections();
    ASSERT_EQ(Doc().params.contentKind, 0);
    ASSERT_EQ(Doc().params.sampleCount, 16384);
    View().nav.cursor = 0;
    View().nav.marker = 1000;
    Open(sorv_id::kDftResponse, [&](CTranSpectrumDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Spectrum (Untitled)"));
        EXPECT_EQ(d.graph.model.fftSize, kN);
        EXPECT_EQ(SorvPirAnalysisParamsGet()->gatedLength, 1000);
        // The clap is one sample of 0.5 V at the pre-delay (500), the peak of the
        // Hann window over the 1000 samples: a flat spectrum of 0.5/N per bin,
        // shown amplitude-corrected (+6 dB) in dBV (+3 dB).
        const double flat = 20 * std::log10(0.5 / kN) + 20 * std::log10(2.0) + 3.0;
        for (int k : {10, 300, 1500}) EXPECT_NEAR(d.graph.model.levels[std::size_t(k)], flat, 0.05) << k;
        EXPECT_NE(d.graph.model.RmsText().find("dBV"), std::string::npos);
    });
}

}  // namespace
