// The DFT frequency-response window opened from the impulse-response view of
// the main frame on a loaded response, driven as a user would: the curve it
// draws, the quantity and unit checks, the copy, the setup and phase-delay
// dialogs, the exports, a refused and a new gate, and Save PIR as.
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "frwin/dft_fr_dlg.h"
#include "frwin/dft_fr_par_dlg.h"
#include "frwin/frwin_register.h"
#include "frwin/ph_delay_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_meas_sheet.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_fonts.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

using testgui::Press;

namespace fs = std::filesystem;

// Two taps, 1 and 0.5, at sample 100: |H| from 3.52 dB at DC to -6 dB at Nyquist.
constexpr int kCount = 8192, kTap = 100;
// The response is 1 + 0.5·e^(−jw), so the squared real and imaginary parts add up to a power,
// hence 10·log10 and not 20. At DC this is 1.5² = 2.25, or 3.52 dB. The 100-sample delay before
// the taps only turns the phase and is left out. The 48000 must match the rate LoadTwoTaps writes.
float LevelDb(double f) {
    const double w = 2 * M_PI * f / 48000.0;
    return static_cast<float>(10 * std::log10(std::pow(1 + 0.5 * std::cos(w), 2) + std::pow(0.5 * std::sin(w), 2)));
}

// Writes the two-tap response as speaker.pir and opens it in the frame's document.
void LoadTwoTaps(FrameFixture& f, int contentKind = 1) {
    PirParams p;
    p.sampleRateKhz = 48.0f;
    p.sampleRate = 48000;
    p.sampleCount = kCount;
    p.micSensVPa = 1.0f;
    p.contentKind = contentKind;
    std::vector<float> s(kCount, 0.0f);
    s[kTap] = 1.0f;
    s[kTap + 1] = 0.5f;
    const auto bytes = PirEncode(p, s, "");
    const fs::path file = f.dir.Path() / "speaker.pir";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the document opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this helper only. The calling test goes on and fails again at
    // its next step.
    ASSERT_TRUE(f.Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    ASSERT_EQ(f.frame->PirView()->nav.Count(), kCount);
}

// Runs the window from the view's menu item with `action` inside it.
void OpenDftWindow(FrameFixture& f, const std::function<void(CDftFrDlg&)>& action) {
    // Showing a modal dialog blocks the caller, so the hook has to be in place before the menu
    // event is sent. The event returns only after the window has closed, and by then `ran` tells
    // whether the dialog was a CDftFrDlg.
    bool ran = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto* dlg = dynamic_cast<CDftFrDlg*>(&d);
        ran = dlg != nullptr;
        if (dlg) action(*dlg);
        // An action may have closed the window itself, and EndModal is valid only while the dialog
        // is modal. A failed ASSERT inside the action leaves just the action, so the window is
        // still closed here.
        if (d.IsModal()) d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kDftResponse));
    f.frame->GetEventHandler()->ProcessEvent(e);
    ASSERT_TRUE(ran) << "the window did not open";
}

// ProcessEvent runs the handler before it returns, so a test can check the result on its next
// line. No real menu is clicked, so a changed check mark comes from the program and not from the
// toolkit.
void Command(wxWindow& w, int command) {
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    w.GetEventHandler()->ProcessEvent(e);
}


// Empties the record as it reads it: each comparison covers just the boxes shown since the
// previous call, and a box left unread would turn up in the next one.
std::vector<std::string> Boxes() {
    std::vector<std::string> t;
    for (auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
    testgui::RecordedBoxes().clear();
    return t;
}

// Runs the window in a real frame. The view and analysis parameters are shared by the whole
// process, so they go back to defaults before the frame is built, or one test's display mode or
// units would leak into the next. File dialogs are replaced by a function that logs the request
// and returns `answer`.
struct DftWindow : FrameFixture {
    void SetUp() override {
        FrwinRegisterWindows();
        SorvFrViewParamsSetDefaults();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        FrameFixture::SetUp();
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            choices.push_back(c);
            return answer;
        });
    }
    void TearDown() override {
        // The installed chooser holds a pointer to this fixture, so it is taken out before the
        // fixture goes away.
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
    void Load(int contentKind = 1) { LoadTwoTaps(*this, contentKind); }
    void Open(const std::function<void(CDftFrDlg&)>& action) { OpenDftWindow(*this, action); }
    static bool Checked(wxMenu* menu, int command) { return menu->IsChecked(CommandId(command)); }
    static bool Radio(wxWindow& w, int id) { return static_cast<wxRadioButton*>(w.FindWindow(id))->GetValue(); }

    // Requests pile up over a whole test, refused or failed exports included, so the second export
    // of a test is choices[1].
    std::vector<FileChoice> choices;
    std::optional<fs::path> answer;
};

TEST_F(DftWindow, OpensFromTheViewAndDrawsTheResponse) {
    Load();
    EXPECT_TRUE(ItemEnabled(sorv_id::kDftResponse));
    // With the cursor at sample 0 the gate starts ahead of both taps, and its 4096 samples hold
    // the whole response.
    frame->PirView()->nav.cursor = 0;
    Open([&](CDftFrDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("DFT frequency response (speaker.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_EQ(d.FindWindow(CDftFrDlg::kGraph), &d.graph);
        EXPECT_TRUE(GraphWindow::IsRegistered("DftFrCtrlClass"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "speaker.pir");
        EXPECT_EQ(d.graph.model.N(), 4096);
        EXPECT_TRUE(d.GetIcon().IsOk());
        EXPECT_EQ(d.MinTrackSize(), wxSize(550, 330));
        EXPECT_TRUE(d.FindWindow(CDftFrDlg::kRecordButton)->IsEnabled());

        // The copy is drawn before the scale and the mapper are read, because the pixel positions
        // below are looked up in this very image.
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "dft_fr_magnitude");
        const CPlotMapper& m = d.graph.Mapper();
        EXPECT_FLOAT_EQ(d.graph.model.Top(), 5.0f) << "fitted to the 3.5 dB peak";
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        // The frequency axis is logarithmic, so the mapper takes log10 of the frequency. The
        // search allows the curve to lie 2 pixels off.
        for (double f : {200.0, 1000.0, 5000.0, 15000.0})
            EXPECT_TRUE(testgui::ColourNear(img, m.WorldToPixelX(std::log10(f)), m.WorldToPixelY(LevelDb(f)), curve, 2))
                << f << " Hz";
        // The counter-check: at 1 kHz the curve lies near 3.5 dB, so no curve colour may be found
        // at −20 dB. Without it, a colour search that matched anywhere would pass.
        EXPECT_FALSE(testgui::ColourNear(img, m.WorldToPixelX(3.0), m.WorldToPixelY(-20.0), curve, 2));
        // A click in the plot puts the cursor on a bin of the clicked column (the
        // falling curve's peak there is its lowest bin).
        const wxPoint at(m.WorldToPixelX(std::log10(1000.0)), m.WorldToPixelY(-20.0));
        testgui::Click(&d.graph, at);
        const double df = 48000.0 / 4096;
        // Bins are 11.72 Hz apart, so 1000 Hz falls between bin 85 (996.1 Hz) and bin 86 (1007.8
        // Hz). The cursor's bin may not lie right of the click, nor the next bin more than one
        // pixel left of it.
        EXPECT_LE(m.WorldToPixelX(std::log10(d.graph.cursor * df)), at.x);
        EXPECT_GE(m.WorldToPixelX(std::log10((d.graph.cursor + 1) * df)), at.x - 1);
        EXPECT_FALSE(d.graph.dragging);
        // A capture of the client area needs the window on the screen, so the event loop runs
        // until it is shown and then a little longer for painting.
        testgui::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000);
        testgui::Pump(100);
        testgui::SavePng(testgui::CaptureClient(&d), "dft_fr_window");
    });
}

TEST_F(DftWindow, QuantityAndUnitChecks) {
    Load();
    // Set before the window opens, since the check marks tested first are those of the opening.
    // The values used in this test are 0 for SPL per V, 1 for SPL per 2.83 V and 2 for Pa per V.
    SorvFrViewParamsGet()->apLevelUnits = 2;
    Open([&](CDftFrDlg& d) {
        wxMenu* view = d.ViewMenu();
        EXPECT_TRUE(Checked(view, CDftFrDlg::kPaPerV));
        EXPECT_FALSE(Checked(view, CDftFrDlg::kSplPerV));
        EXPECT_FALSE(Checked(view, CDftFrDlg::kSplPer283V));
        EXPECT_TRUE(Checked(view, CDftFrDlg::kMagnitude));
        EXPECT_TRUE(Radio(d, CDftFrDlg::kMagRadio));

        // The M+P radio button: its button and its menu item only.
        auto* mp = static_cast<wxRadioButton*>(d.FindWindow(CDftFrDlg::kMagnPhaseRadio));
        // SetValue changes the button without sending an event, so the click's event is sent by
        // hand.
        mp->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, CDftFrDlg::kMagnPhaseRadio);
        e.SetEventObject(mp);
        mp->GetEventHandler()->ProcessEvent(e);
        // The two arrays run in parallel: index i names the menu item and the radio button of one
        // quantity, and exactly one pair may be on.
        const int items[] = {CDftFrDlg::kMagnitude, CDftFrDlg::kMagnPhase, CDftFrDlg::kPhase, CDftFrDlg::kGroupDelay};
        const int radios[] = {CDftFrDlg::kMagRadio, CDftFrDlg::kMagnPhaseRadio, CDftFrDlg::kPhaseRadio,
                              CDftFrDlg::kGdRadio};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Checked(view, items[i]), i == 1) << items[i];
            EXPECT_EQ(Radio(d, radios[i]), i == 1) << radios[i];
        }
        // The stored mode has its own numbering: magnitude with phase is 3, though it stands at
        // index 1 above.
        EXPECT_EQ(SorvFrViewParamsGet()->displayMode, 3);
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "dft_fr_magn_phase");

        // The group delay from the menu: the item and the button follow.
        Command(d, CDftFrDlg::kGroupDelay);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Checked(view, items[i]), i == 3) << items[i];
            EXPECT_EQ(Radio(d, radios[i]), i == 3) << radios[i];
        }
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        const double w = 2 * M_PI * 500 / 4096;  // two taps: (0.5 cos w + 0.25) / (1.25 + cos w) samples past the first
        const double gdSamples = kTap + (0.5 * std::cos(w) + 0.25) / (1.25 + std::cos(w));
        // At bin 500 cos w is 0.72, so the fraction is 0.61 / 1.97 = 0.31 and the delay 100.31
        // samples, or 2.090 ms. The tolerance of 0.001 ms is about a twentieth of a sample, tight
        // enough to need that fraction.
        EXPECT_NEAR(d.graph.model.groupDelay[500], 1000.0 * gdSamples / 48000, 1e-3);

        Command(d, CDftFrDlg::kSplPerV);
        EXPECT_TRUE(Checked(view, CDftFrDlg::kSplPerV));
        EXPECT_FALSE(Checked(view, CDftFrDlg::kPaPerV));
        EXPECT_EQ(SorvFrViewParamsGet()->apLevelUnits, 0);
        Command(d, CDftFrDlg::kTimeBandwidth);
        EXPECT_TRUE(Checked(view, CDftFrDlg::kTimeBandwidth));
        EXPECT_TRUE(d.graph.model.timeBandwidth);
    });
    // The unit stays for the next opening.
    SorvFrViewParamsGet()->apLevelUnits = 1;
    // The unit comes from the 1 written between the two openings, not from the 0 the first window
    // left. The group delay was not touched in between, so its check mark shows what the first
    // window stored.
    Open([&](CDftFrDlg& d) {
        EXPECT_TRUE(Checked(d.ViewMenu(), CDftFrDlg::kSplPer283V));
        EXPECT_FALSE(Checked(d.ViewMenu(), CDftFrDlg::kSplPerV));
        EXPECT_FALSE(Checked(d.ViewMenu(), CDftFrDlg::kPaPerV));
        EXPECT_TRUE(Checked(d.ViewMenu(), CDftFrDlg::kGroupDelay)) << "the quantity kept for the run";
    });
}

TEST_F(DftWindow, CopySizeOfThePreset) {
    Load();
    Open([&](CDftFrDlg& d) {
        // A memory DC needs a bitmap selected into it before it can measure text; one pixel is
        // enough.
        wxBitmap probe(1, 1);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(0, 0, 600, 400)));
        const int h = dc.GetTextExtent(wxS("12346")).y;
        // Preset 3 gives a 600 × 400 graph, and the copy grows by two lines of small text and 4
        // pixels. With a text height of 12, for instance, the copy is 428 high.
        EXPECT_EQ(d.graph.RenderCopy("caption", 3, true, wxDateTime::Now()).GetSize(), wxSize(600, 400 + 2 * h + 4));
    });
}

TEST_F(DftWindow, SetupAndPhaseDelay) {
    Load();
    Open([&](CDftFrDlg& d) {
        // The setup dialog opens inside the already modal window, so its steps are queued before
        // the button that shows it is pressed.
        testgui::OnNextModal([&](wxDialog& s) {
            auto* range = static_cast<wxTextCtrl*>(s.FindWindow(CDftFrPar::kMagRange));
            EXPECT_TRUE(range->IsEnabled());
            // The window shows the magnitude, so the group delay's top field is disabled.
            EXPECT_FALSE(s.FindWindow(CDftFrPar::kGdTop)->IsEnabled());
            range->ChangeValue(wxS("40"));
            Press(s, CDftFrPar::kUpdate);
            // Update applies the values with the dialog still open: a range of 40 dB gives 8
            // divisions, 5 dB each.
            EXPECT_EQ(d.graph.model.divisions, 8);
            EXPECT_EQ(SorvFrViewParamsGet()->magnRange, 40.0f);
            range->ChangeValue(wxS("0.05"));
            Press(s, wxID_OK);  // refused: stays open
            EXPECT_TRUE(s.IsModal());
            range->ChangeValue(wxS("45"));
            // Reversed limits together with a valid range: the second OK must close the dialog and
            // take the 45 dB, yet leave both frequency limits as they were.
            static_cast<wxTextCtrl*>(s.FindWindow(CDftFrPar::kLow))->ChangeValue(wxS("20000"));
            static_cast<wxTextCtrl*>(s.FindWindow(CDftFrPar::kHigh))->ChangeValue(wxS("10000"));
            static_cast<wxCheckBox*>(s.FindWindow(CDftFrPar::kTimeBandwidth))->SetValue(true);
            Press(s, wxID_OK);
        });
        Press(d, graphcmd::kSetButton);
        // Just one box is expected, from the range of 0.05. The reversed limits are dropped
        // without a message.
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number between 0.1 and 200."});
        EXPECT_EQ(d.graph.model.magRange, 45.0f);
        EXPECT_EQ(d.graph.model.low, 20.0f) << "low above high keeps the limits";
        EXPECT_TRUE(d.graph.model.timeBandwidth);
        EXPECT_TRUE(Checked(d.ViewMenu(), CDftFrDlg::kTimeBandwidth));

        testgui::OnNextModal([&](wxDialog& p) {
            // Three steps up must add up to 0.03 ms, so one step is 0.01 ms.
            for (int i = 0; i < 3; ++i) {
                wxSpinEvent ev(wxEVT_SPIN_UP, CDlgPhDelay::kDelaySpin);
                ev.SetEventObject(p.FindWindow(CDlgPhDelay::kDelaySpin));
                p.FindWindow(CDlgPhDelay::kDelaySpin)->GetEventHandler()->ProcessEvent(ev);
            }
            Press(p, wxID_OK);
        });
        Command(d, CDftFrDlg::kPhaseDelay);
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        EXPECT_NEAR(d.graph.model.delayMs, 0.03f, 1e-6f) << "the graph takes the delay at its next drawing";
    });
    // The delay is kept in the shared parameters and outlives the window, so it is put back to
    // zero.
    SorvPirAnalysisParamsGet()->phaseDelayMs = 0;
}

TEST_F(DftWindow, ExportsAndGateErrors) {
    Load();
    Open([&](CDftFrDlg& d) {
        answer = dir.Path() / "dtf.txt";
        Command(d, CDftFrDlg::kExportAscii);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].proposedName, "dtf.txt");
        EXPECT_TRUE(fs::exists(dir.Path() / "dtf.txt"));
        // The folder is never created, so opening the file for writing fails after the name has
        // been chosen.
        answer = dir.Path() / "missing" / "dft.csv";
        Command(d, CDftFrDlg::kExportCsv);
        EXPECT_EQ(choices[1].proposedName, "dft.csv");
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't create the file"});

        // A marker closer than the minimum gate: the message, and the graph keeps its spectrum.
        const std::vector<float> before = d.graph.model.spectrum;
        CPirView& view = *frame->PirView();
        // Cursor and marker bound the gate: 150 − 90 = 60 samples, below the minimum of 128.
        view.nav.cursor = 90;
        view.nav.marker = 150;
        EXPECT_FALSE(d.RegateSpectrum());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Error:Gated length < 128 samples"});
        EXPECT_EQ(d.graph.model.spectrum, before);
        // A gate longer than N asks its question; Cancel keeps the spectrum too.
        view.nav.marker = 90 + 5000;
        // The answer stays in force for later boxes, so OK is restored right after the call.
        testgui::SetBoxAnswer(wxCANCEL);
        EXPECT_FALSE(d.RegateSpectrum());
        testgui::SetBoxAnswer(wxOK);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Gated length > FFT length!\nUse Gated length = FFTlength"});
        EXPECT_EQ(d.graph.model.spectrum, before);
        // A good gate: the new spectrum (the taps now 10 samples in).
        view.nav.marker = -1;
        EXPECT_TRUE(d.RegateSpectrum());
        // Both gates contain both taps, so |H| is the same. The spectra differ because moving the
        // start by 90 samples turns the phase.
        EXPECT_NE(d.graph.model.spectrum, before);
        EXPECT_EQ(d.graph.model.GatedLength(), 4096);
    });
}

TEST_F(DftWindow, SavePirAsKeepsTheCaptionWhenTheSaveFails) {
    Load();
    Open([&](CDftFrDlg& d) {
        answer = dir.Path() / "missing" / "new.pir";
        Command(d, CDftFrDlg::kSavePir);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].proposedName, "untitled.pir");
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't create the file"});
        // A failed save may not rename anything: the window, the document's title and its file
        // path are checked separately, as each could change alone.
        EXPECT_EQ(d.GetTitle(), wxS("DFT frequency response (speaker.pir)"));
        EXPECT_EQ(Doc().GetTitle(), wxS("speaker.pir"));
        EXPECT_EQ(fs::path(Doc().GetFilename().utf8_string()).filename(), "speaker.pir");

        answer = dir.Path() / "new.pir";
        Command(d, CDftFrDlg::kSavePir);
        EXPECT_TRUE(fs::exists(dir.Path() / "new.pir"));
        EXPECT_EQ(d.GetTitle(), wxS("DFT frequency response (new.pir)"));
    });
}

// Content kind 0 sends the same menu command to another window. The item stays enabled, so the
// choice is made when the command runs.
TEST_F(DftWindow, TimeRecordOpensTheTransientSpectrumInstead) {
    Load(0);
    EXPECT_TRUE(ItemEnabled(sorv_id::kDftResponse));
    frame->PirView()->nav.cursor = 0;
    bool spectrum = false;
    testgui::OnNextModal([&](wxDialog& d) {
        spectrum = dynamic_cast<CDftFrDlg*>(&d) == nullptr && d.GetTitle().StartsWith(wxS("Spectrum ("));
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(frame->PirView()->RunAnalysisWindow(sorv_id::kDftResponse));
    EXPECT_TRUE(spectrum);
}

// Repeat PIR measurement through the virtual loopback: the sheet's response
// replaces the document's and the window gates and shows it.
struct DftRepeat : testmeas::PirMeasTest {
    // As in DftWindow, the shared parameters are reset before the base fixture builds the frame.
    void SetUp() override {
        FrwinRegisterWindows();
        SorvFrViewParamsSetDefaults();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        PirMeasTest::SetUp();
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
    }
    // Repeat in the window with `inSheet` run inside the sheet.
    static void Repeat(CDftFrDlg& d, const std::function<void(CPirMeasSheet&)>& inSheet, std::string* caption = nullptr) {
        testgui::OnNextModal([&](wxDialog& dlg) {
            auto* sheet = dynamic_cast<CPirMeasSheet*>(&dlg);
            // Any other dialog is cancelled at once, or its modal loop would block the test for
            // good.
            if (!sheet) return dlg.EndModal(wxID_CANCEL);
            if (caption) *caption = dlg.GetTitle().utf8_string();
            inSheet(*sheet);
            // The sheet may already have closed, by its own setting or by `inSheet`.
            if (sheet->IsModal()) sheet->EndModal(wxID_CANCEL);
        });
        Press(d, CDftFrDlg::kRecordButton);
    }
};

TEST_F(DftRepeat, MeasuredResponseIsGatedAndShown) {
    LoadTwoTaps(*this);
    // With this set the sheet closes itself after the recording, and that is what ends the
    // RunClock loop below.
    SorvPirMeasParamsGet()->closeAfterRecording = 1;
    PirLastMeasurementMode() = testmeas::kMls;
    OpenDftWindow(*this, [&](CDftFrDlg& d) {
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        const std::vector<float> before = d.graph.model.spectrum;
        std::string caption;
        Repeat(d, [&](CPirMeasSheet& sheet) {
            Toggle(*sheet.Page(testmeas::kMls), CMlsPage::kRecord, true);
            RunClock([&] { return !sheet.IsModal(); });
        }, &caption);
        EXPECT_EQ(caption, "Impulse response measurement / Signal recording");
        EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));
        // An MLS of order 14 has 2^14 − 1 = 16383 samples. The count differs from the loaded 8192,
        // so it also proves the document was replaced.
        EXPECT_EQ(Doc().params.sampleCount, 16383);
        EXPECT_NE(d.graph.model.spectrum, before);
        // The loopback's response: half the level at 300 samples (scaled by the device setup).
        Command(d, CDftFrDlg::kGroupDelay);
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        // 300 samples at 48 kHz are 6.25 ms; the tolerance of 0.05 ms is 2.4 samples.
        EXPECT_NEAR(d.graph.model.groupDelay[200], 1000.0 * 300 / 48000, 0.05);
        Command(d, CDftFrDlg::kMagnitude);
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        EXPECT_NEAR(d.graph.model.magnitude[200], 20 * std::log10(0.5 * testmeas::kLeftScale), 0.3);
    });
}

TEST_F(DftRepeat, CancelChangesNothingAndOkRegatesTheDocument) {
    LoadTwoTaps(*this);
    OpenDftWindow(*this, [&](CDftFrDlg& d) {
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        const std::vector<float> before = d.graph.model.spectrum;
        // Moving the cursor does not regate by itself. The new gate is pending while the sheet is
        // cancelled, so the unchanged spectrum shows that Cancel does not apply it, and the OK
        // below does.
        frame->PirView()->nav.cursor = 90;
        Repeat(d, [](CPirMeasSheet& sheet) { sheet.EndModal(wxID_CANCEL); });
        EXPECT_EQ(d.graph.model.spectrum, before);
        EXPECT_EQ(Doc().GetTitle(), wxS("speaker.pir"));
        // OK with no new measurement: the unchanged document through the current gate.
        Repeat(d, [](CPirMeasSheet& sheet) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(&sheet);
            sheet.GetEventHandler()->ProcessEvent(ok);
        });
        EXPECT_EQ(Doc().GetTitle(), wxS("speaker.pir"));
        EXPECT_NE(d.graph.model.spectrum, before);
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        Command(d, CDftFrDlg::kGroupDelay);
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
        // Near DC the two-tap fraction tends to 0.75 / 2.25 = 1/3, so the delay is 10.33 samples,
        // or 0.215 ms, counted from the new gate start.
        EXPECT_NEAR(d.graph.model.groupDelay[1], 1000.0 * (kTap - 90 + 1.0 / 3) / 48000, 1e-3)
            << "the taps 10 samples after the new cursor";
    });
}

}  // namespace
