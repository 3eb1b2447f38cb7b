// The generator, compensation and FR measurement setup dialogs, driven as a
// user would: ranges, defaults, OK and Cancel, the graph and its cursor.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include "audio/fr_comp.h"
#include "platform/profile.h"
#include "shell/gen_setup_dlg.h"
#include "shell/setup_cmds.h"
#include "shell/core/settings.h"
#include "shell/core/sorv_records.h"
#include "shell/tf_setup_dlg.h"
#include "shell/ui/dialog_range.h"
#include "shell/ui/fr_comp_dlg.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_app.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

namespace fs = std::filesystem;

// Puts the global records back to their defaults and empties the message box log before a test.
// The choosers are static and hold lambdas that refer to a test's locals, so TearDown replaces
// them before a later test could call into a dead frame. The compensation curve and its switch are
// global too and would otherwise carry over.
struct Dialogs : ::testing::Test {
    void SetUp() override {
        SorvRecordsReset();
        SorvSetRecordDefaults();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        CFrCompDlg::SetFileChooser({});
        CDlgGenSave::SetFileChooser({});
        theFrComp.Clear();
        theFrComp.useComp = 0;
    }
    // SetValue and SetSelection change a wx control without raising an event. A test that needs
    // the dialog to react sets the control first, then sends the matching command event through
    // here; the handler finds the new value both in the control and in the event's int.
    static void Event(wxWindow& d, int id, wxEventType type, int value = 0) {
        wxCommandEvent ev(type, id);
        ev.SetEventObject(d.FindWindow(id));
        ev.SetInt(value);
        d.FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
    }
    // Stands for one click on an up-down arrow. The event goes straight to the button's handler,
    // so what is tested is the dialog's own stepping of the edit field beside it.
    static void Spin(wxWindow& d, int id, bool up) {
        wxSpinEvent ev(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        ev.SetEventObject(d.FindWindow(id));
        d.FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
    }
    static wxTextCtrl* Edit(wxWindow& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static wxChoice* Combo(wxWindow& d, int id) { return static_cast<wxChoice*>(d.FindWindow(id)); }
    static wxCheckBox* Check(wxWindow& d, int id) { return static_cast<wxCheckBox*>(d.FindWindow(id)); }
    static std::string Text(wxWindow& d, int id) { return d.FindWindow(id)->GetLabel().utf8_string(); }
};

// ---- FR measurement setup

TEST_F(Dialogs, MeasurementSetupRangesAndChannelMode) {
    // The rows sit on and just past the limits: averages 0 and 100001 are refused while 1 and
    // 100000 pass, and a delay of 1000.5 is refused while 0 and 1000 pass. "x" covers text that is
    // no number.
    struct Case {
        const char *averages, *delay;
        bool accepted;
    };
    const Case cases[] = {{"0", "1", false},    {"100001", "1", false}, {"1", "1000.5", false}, {"1", "x", false},
                          {"1", "0", true},     {"100000", "1000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.averages) + " / " + c.delay);
        // Taken anew for each row, since an accepted row changes the live record and a refused one
        // is compared with the state just before it.
        const AnalyzerSetup before = *SorvTfSetupGet();
        testgui::RecordedBoxes().clear();
        // The handler is only queued here. It runs once the dialog opened further down is modal,
        // so it has to be set before that call.
        testgui::OnNextModal([&](wxDialog& d) {
            Edit(d, CTfMeasureSetup::kMaxAverages)->ChangeValue(wxString::FromUTF8(c.averages));
            Edit(d, CTfMeasureSetup::kDelay)->ChangeValue(wxString::FromUTF8(c.delay));
            Check(d, CTfMeasureSetup::kShowPhase)->SetValue(true);
            Check(d, CTfMeasureSetup::kShowCoherence)->SetValue(true);
            Press(d, wxID_OK);
            // A refused OK leaves the modal loop running with one message shown. The handler must
            // then end the dialog itself, or the opening call would not return.
            if (!c.accepted) {
                EXPECT_TRUE(d.IsModal()) << "stays open";
                EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
                d.EndModal(wxID_CANCEL);
            }
        });
        const int result = SorvTfMeasureSetupDialog(nullptr, true);
        if (c.accepted) {
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(SorvTfSetupGet()->maxAverages, std::stoi(c.averages));
            EXPECT_EQ(SorvTfSetupGet()->delayMs, std::stod(c.delay));
            EXPECT_EQ(SorvTfSetupGet()->channelMode, 3);
        } else {
            EXPECT_TRUE(*SorvTfSetupGet() == before) << "Cancel leaves the record";
        }
    }
}

TEST_F(Dialogs, MeasurementSetupDefaultAndUnlistedSizes) {
    // A reference to the live record, not a copy: the values set now are what the dialog loads,
    // and the checks after it closes read what OK stored in the same place.
    AnalyzerSetup& s = *SorvTfSetupGet();
    s.delayMs = 12.5;
    s.freqDomainAveraging = 1;
    s.preAveraging = 0;
    s.fftLength = 262144;  // not in the list
    s.sampleRate = 12345;
    s.channelMode = 2;
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_FALSE(d.FindWindow(CTfMeasureSetup::kFreqDomainAveraging)->IsEnabled()) << "single channel";
        EXPECT_FALSE(d.FindWindow(CTfMeasureSetup::kShowPhase)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(CTfMeasureSetup::kShowCoherence)->IsEnabled());
        EXPECT_TRUE(d.FindWindow(CTfMeasureSetup::kPreAveraging)->IsEnabled());
        EXPECT_TRUE(Check(d, CTfMeasureSetup::kShowCoherence)->GetValue()) << "shows its value";
        EXPECT_EQ(Combo(d, CTfMeasureSetup::kFftSize)->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(Combo(d, CTfMeasureSetup::kRate)->GetSelection(), wxNOT_FOUND);
        // Ticked in the dialog while the record still holds 0, so a Default that reread the record
        // would untick it and fail the "kept" check below.
        Check(d, CTfMeasureSetup::kPreAveraging)->SetValue(true);
        Press(d, CTfMeasureSetup::kDefault);
        EXPECT_EQ(Edit(d, CTfMeasureSetup::kDelay)->GetValue(), wxS("0"));
        EXPECT_TRUE(Check(d, CTfMeasureSetup::kFreqDomainAveraging)->GetValue()) << "kept";
        EXPECT_TRUE(Check(d, CTfMeasureSetup::kPreAveraging)->GetValue()) << "kept";
        EXPECT_EQ(Combo(d, CTfMeasureSetup::kFftSize)->GetSelection(),
                  FftSizeToIndex(SorvTfSetupDefaultsGet()->fftLength));
        // Back to the unlisted values: OK stores the fall-backs.
        DlgSelect(Combo(d, CTfMeasureSetup::kFftSize), -1);
        DlgSelect(Combo(d, CTfMeasureSetup::kRate), -1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(SorvTfMeasureSetupDialog(nullptr, false), wxID_OK);
    // Both expectations call the index conversions with -1, so they follow whatever fall-back
    // those functions define instead of fixing a number here.
    EXPECT_EQ(s.fftLength, IndexToFftSize(-1));
    EXPECT_EQ(s.sampleRate, IndexToSampleRate(-1));
    EXPECT_EQ(s.delayMs, 0.0);
    // The box was disabled for the whole run of the dialog, yet its value has to pass through OK
    // unchanged.
    EXPECT_EQ(s.freqDomainAveraging, 1);
    EXPECT_EQ(s.preAveraging, 1);
}

// ---- generator setup

TEST_F(Dialogs, VoltageTexts) {
    // 10^(-3/20) × 1000 mV / 1412 = 0.501378 V.
    EXPECT_EQ(GenVoltageText(-3, 1000, false), "RMS Voltage:0.501378 V");
    EXPECT_EQ(GenVoltageText(-3, 1000, true), "RMS Voltage: 0.501 V");
    // 10^(-40/20) × 1000 / 1412 = 7.082153 mV, so the unit has changed from V to mV between -3 and
    // -40 dB. The long form keeps six decimals, the short one three.
    EXPECT_EQ(GenVoltageText(-40, 1000, false), "RMS Voltage:7.082153 mV");
    // The short millivolt text carries a different label from the V and uV ones. The strings are
    // compared whole, so label and spacing count as well as the number.
    EXPECT_EQ(GenVoltageText(-40, 1000, true), "OutVoltage: 7.082 mV");
    EXPECT_EQ(GenVoltageText(-80, 1000, true), "RMS Voltage: 70.822 uV");
}

TEST_F(Dialogs, GeneratorSetupStepsDefaultsAndOk) {
    GenParams& live = *SorvGenParamsGet();
    // Differs from the 1000 that Default brings, so the frequency checked after OK can't be a
    // value that was there from the start.
    live.sineFreq = 440;
    int restarts = 0;
    GenConfigureHooks hooks;
    // Counts the restarts asked for. The same hooks serve both openings of the dialog, so the
    // count runs on from the first to the second.
    hooks.restart = [&](bool, bool) { ++restarts; };
    testgui::OnNextModal([&](wxDialog& d) {
        // On opening, the dialog shows the long voltage text; after a step of the up-down, the
        // short one is expected.
        EXPECT_EQ(Text(d, CGenSetup::kVoltage), "RMS Voltage:0.501378 V");
        Edit(d, CGenSetup::kSineLevel)->ChangeValue(wxS("-99"));
        // The first step goes from -99 to -100 and the other two must change nothing.
        for (int i = 0; i < 3; ++i) Spin(d, CGenSetup::kSineSpin, false);
        EXPECT_EQ(Edit(d, CGenSetup::kSineLevel)->GetValue(), wxS("-100")) << "the up-down stops at -100";
        // At -100 dB the formula gives 10^-5 × 1000 / 1412 V = 7.082 uV, which shows that the text
        // follows the stepped level.
        EXPECT_EQ(Text(d, CGenSetup::kVoltage), "RMS Voltage: 7.082 uV");
        Spin(d, CGenSetup::kSineSpin, true);
        EXPECT_EQ(Edit(d, CGenSetup::kSineLevel)->GetValue(), wxS("-99"));
        // The noise level has its own floor of -50, again approached from one above with more
        // steps than fit.
        Edit(d, CGenSetup::kNoiseLevel)->ChangeValue(wxS("-49"));
        for (int i = 0; i < 3; ++i) Spin(d, CGenSetup::kNoiseSpin, false);
        EXPECT_EQ(Edit(d, CGenSetup::kNoiseLevel)->GetValue(), wxS("-50"));
        Press(d, CGenSetup::kDefault);
        EXPECT_EQ(Edit(d, CGenSetup::kSineFreq)->GetValue(), wxS("1000"));
        EXPECT_EQ(Edit(d, CGenSetup::kSineLevel)->GetValue(), wxS("-3"));
        Edit(d, CGenSetup::kSineLevel)->ChangeValue(wxS("-20"));
        Edit(d, CGenSetup::kPinkCutOff)->ChangeValue(wxS("5"));  // below 10
        // This OK is refused because of the cut-off of 5, so the dialog must still be modal. The
        // second OK, with 50, is the one that closes it.
        Press(d, wxID_OK);
        EXPECT_TRUE(d.IsModal());
        Edit(d, CGenSetup::kPinkCutOff)->ChangeValue(wxS("50"));
        Combo(d, CGenSetup::kDither)->SetSelection(0);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(SorvGeneratorConfigure(nullptr, hooks), wxID_OK);
    EXPECT_EQ(live.sineFreq, 1000.0f);
    // The dialog works in dB but the record holds a linear factor: 10^(-20/20) = 0.1.
    EXPECT_FLOAT_EQ(live.sineMagnitude, 0.1f);
    EXPECT_EQ(live.pinkCutOff, 50.0f);
    EXPECT_EQ(live.ditherType, 0);
    // Steps, Default and the refused OK must not restart the generator; the accepted OK does so
    // once.
    EXPECT_EQ(restarts, 1);
    // Nothing changed: no restart.
    testgui::OnNextModal([&](wxDialog& d) { Press(d, wxID_OK); });
    EXPECT_EQ(SorvGeneratorConfigure(nullptr, hooks), wxID_OK);
    EXPECT_EQ(restarts, 1);
}

TEST_F(Dialogs, GeneratorFileDialog) {
    GenParams& live = *SorvGenParamsGet();
    live.sampleRate = 192000;  // not offered: the list starts at 44,100
    // Copied after the odd sample rate is set, so the comparison at the end also shows that the
    // dialog's 44100 was not written back over 192000.
    const GenParams before = live;
    testgui::TempDir dir;
    const fs::path out = dir.Path() / "sig.wav";
    // Answers the save prompt with a fixed path, so no native file dialog opens that the test
    // could not drive.
    CDlgGenSave::SetFileChooser([&](wxWindow*) { return out; });
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(Combo(d, CDlgGenSave::kRate)->GetStringSelection(), wxS("44100"));
        EXPECT_FALSE(d.FindWindow(CDlgGenSave::kC)->IsEnabled()) << "stereo: FL and FR only";
        EXPECT_TRUE(d.FindWindow(CDlgGenSave::kFR)->IsEnabled());
        // Choosing the entry alone raises no event. The command event that follows is what makes
        // the dialog enable or disable the channel boxes for the layout.
        Combo(d, CDlgGenSave::kLayout)->SetSelection(2);
        Event(d, CDlgGenSave::kLayout, wxEVT_CHOICE, 2);
        EXPECT_TRUE(d.FindWindow(CDlgGenSave::kBR)->IsEnabled());
        Combo(d, CDlgGenSave::kLayout)->SetSelection(0);
        Event(d, CDlgGenSave::kLayout, wxEVT_CHOICE, 0);
        EXPECT_FALSE(d.FindWindow(CDlgGenSave::kFL)->IsEnabled());
        Combo(d, CDlgGenSave::kType)->SetSelection(kGenSine);
        Event(d, CDlgGenSave::kType, wxEVT_CHOICE, kGenSine);
        EXPECT_EQ(Text(d, CDlgGenSave::kInfo), " F = 1000.00Hz");
        // A temporary setup changes this dialog's copy only.
        testgui::OnNextModal([&](wxDialog& g) {
            Edit(g, CGenSetup::kSineFreq)->ChangeValue(wxS("500"));
            Press(g, wxID_OK);
        });
        // Opens a second modal dialog inside the first. Its handler is queued just before, while
        // the outer handler is already running, so the two can't be mixed up.
        Press(d, CDlgGenSave::kTemporarySetup);
        EXPECT_EQ(Text(d, CDlgGenSave::kInfo), " F = 500.00Hz");
        Edit(d, CDlgGenSave::kDuration)->ChangeValue(wxS("0.1"));
        Press(d, CDlgGenSave::kSave);
        // No message box means that the save reported no problem. It is checked while the dialog
        // is still open.
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        d.EndModal(wxID_CANCEL);
    });
    SorvGeneratorSaveWav(nullptr);
    EXPECT_TRUE(live == before) << "the main settings stay";
    ASSERT_TRUE(fs::exists(out));
    // 0.1 min at 44.1 kHz in whole blocks, one 16-bit channel.
    EXPECT_EQ(fs::file_size(out) % 2, 0u);
    // 0.1 min is 6 s, and 6 × 44100 = 264600 samples of 2 bytes make 529200 bytes. The file must
    // be larger, as header and rounding up to whole blocks add to that.
    EXPECT_GT(fs::file_size(out), 2u * 264600);
}

// ---- compensation

fs::path WriteMic(const fs::path& dir) {
    const fs::path p = dir / "mic.mic";
    std::ofstream f(p, std::ios::binary);
    // The first line is plain text without numbers, so the loader has to get past it to reach the
    // ten pairs.
    f << "Test microphone\r\n";
    const float freqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    // The levels cycle through -1, 0 and 1, which gives the drawn curve some relief. The tests
    // below count on ten knots in ascending frequency.
    for (int i = 0; i < 10; ++i) f << freqs[i] << "\t" << (i % 3) - 1 << "\r\n";
    return p;
}

TEST_F(Dialogs, CompensationDialogLoadsDrawsAndSteps) {
    SorvGraphColorsSetDefaults();
    testgui::TempDir dir;
    const fs::path mic = WriteMic(dir.Path());
    CFrCompDlg::SetFileChooser([&](wxWindow*) { return mic; });
    // The dialog gets a pointer to this, so it is declared first and outlives the dialog.
    int range = 1;
    CFrCompDlg dlg(nullptr, theFrComp, &range);
    // Shown without a modal loop, so the test drives it directly and has to pump events itself
    // before the graph is laid out and painted.
    dlg.Show();
    testgui::Pump(50);
    ASSERT_NE(dlg.Graph(), nullptr);
    Press(dlg, 1044);
    EXPECT_EQ(Edit(dlg, 1042)->GetValue().utf8_string(), mic.string());
    // Ends the test on a mismatch, since the cursor positions checked later rest on knots 0 to 9.
    ASSERT_EQ(theFrComp.x.size(), 10u);
    Check(dlg, 1319)->SetValue(true);
    Event(dlg, 1319, wxEVT_CHECKBOX, 1);
    EXPECT_TRUE(dlg.Graph()->showInterpolated);
    // The knots' curve is drawn in the first curve colour (lines are smoothed:
    // near that colour, far from the grid's). A loaded machine may paint late:
    // capture until the curve is there (bounded).
    const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
    wxBitmap shot;
    int hits = 0;
    testgui::PumpUntil([&] {
        // Refresh marks the graph as dirty and Update paints it at once, so each round captures a
        // new picture.
        dlg.Graph()->Refresh();
        dlg.Graph()->Update();
        shot = testgui::CaptureClient(dlg.Graph());
        hits = testgui::CountColourNear(shot.ConvertToImage(), curve, 60);
        return hits > 50;
    });
    testgui::SavePng(shot, "fr_comp_graph");
    // The loop can also end at its time limit, so the count is checked once more here.
    EXPECT_GT(hits, 50);

    // A held Right arrow moves 1, 2, 3 knots; the release starts again at 1.
    CFrCompGraph* g = dlg.Graph();
    // The steps add up: 0 + 1 = 1, 1 + 2 = 3, 3 + 3 = 6. From 6, three more reach 9, the last of
    // the ten knots, and a longer step must be held there too.
    theFrComp.cursor = 0;
    testgui::KeyDown(g, WXK_RIGHT);
    EXPECT_EQ(theFrComp.cursor, 1);
    testgui::KeyDown(g, WXK_RIGHT);
    EXPECT_EQ(theFrComp.cursor, 3);
    testgui::KeyDown(g, WXK_RIGHT);
    EXPECT_EQ(theFrComp.cursor, 6);
    testgui::KeyDown(g, WXK_RIGHT);
    EXPECT_EQ(theFrComp.cursor, 9) << "stops at the last knot";
    testgui::KeyUp(g, WXK_RIGHT);
    testgui::KeyDown(g, WXK_LEFT);
    EXPECT_EQ(theFrComp.cursor, 8);
    testgui::KeyUp(g, WXK_LEFT);
    testgui::Pump(20);
    // A click right of the last knot keeps the cursor; one inside the knots
    // takes the first knot at or above.
    const wxRect plot = g->LastLayout().plot;
    testgui::Click(g, wxPoint(plot.GetRight() - 2, plot.y + plot.height / 2));
    EXPECT_EQ(theFrComp.cursor, 8);
    testgui::Click(g, wxPoint(plot.x + 3, plot.y + plot.height / 2));
    EXPECT_EQ(theFrComp.cursor, 0);
    // Ctrl+B's command switches the graph between its schemes.
    const bool bw = g->IsBlackWhite();
    wxCommandEvent ctrlB(wxEVT_MENU, FrCompDlgLayout{}.blackWhiteCommand);
    dlg.GetEventHandler()->ProcessEvent(ctrlB);
    EXPECT_NE(g->IsBlackWhite(), bw);
    dlg.Hide();
}

TEST_F(Dialogs, CompensationSwitchSurvivesARestart) {
    testgui::TempDir dir;
    const fs::path mic = WriteMic(dir.Path());
    CFrCompDlg::SetFileChooser([&](wxWindow*) { return mic; });
    testgui::OnNextModal([&](wxDialog& d) {
        Press(d, 1044);
        // Set without an event, so it is the button's state that has to reach the global switch by
        // the time OK returns.
        static_cast<wxToggleButton*>(d.FindWindow(1040))->SetValue(true);
        Combo(d, 1060)->SetSelection(4);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(SorvFrCompensationDialog(nullptr), wxID_OK);
    EXPECT_EQ(theFrComp.useComp, 1);
    // The program's save and a new start.
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    AppSettings app;
    // A curve is loaded, so its path must replace this older one. The last part of the test covers
    // the opposite case, with no curve loaded.
    app.micCompPath = "/old/curve.mic";
    SorvKeepMicCompPath(app, "");
    EXPECT_EQ(app.micCompPath, mic.string());
    app.useMicComp = theFrComp.useComp;
    SaveSettings(profile, app, SorvDefaultServices());
    profile.Save();
    // Wipes the curve and the switch in memory, so what is found after the load can come only from
    // the saved profile.
    theFrComp.Clear();
    theFrComp.useComp = 0;
    plat::Profile again(plat::kCompanyKey, "Sorv", dir.Path());
    again.Load();
    AppSettings restarted;
    LoadSettings(again, restarted, SorvDefaultServices());
    EXPECT_EQ(restarted.useMicComp, 1);
    // Loading the settings must also read the curve file again, since the global curve was emptied
    // above.
    EXPECT_EQ(theFrComp.fileName, mic.string());
    // The range index is kept for the run.
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(Combo(d, 1060)->GetSelection(), 4);
        d.EndModal(wxID_CANCEL);
    });
    SorvFrCompensationDialog(nullptr);
    // A saved path that did not load at start-up is kept.
    theFrComp.Clear();
    AppSettings missing;
    missing.micCompPath = "/media/usb/curve.mic";
    SorvKeepMicCompPath(missing, "");
    EXPECT_EQ(missing.micCompPath, "/media/usb/curve.mic");
}

}  // namespace
