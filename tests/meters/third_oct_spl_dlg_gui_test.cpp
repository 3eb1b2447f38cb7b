// Tools > Third octave SPL and Loudness from the main frame: the meter opens,
// measures pink noise on the pumped virtual loopback, shows its levels and
// loudness, switches between its two graphs, averages with an overlay, opens,
// saves and exports its record, stops before the calibration, and keeps its
// choices for the next opening.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "meters/loudness.h"
#include "meters/meter_overlays.h"
#include "meters/ui/third_oct_spl_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "tests/meters/band_meter_window_support.h"

namespace {

using testgui::Press;

using testmeters::Choose;
using testmeters::Command;
using testmeters::FileBytes;
using testmeters::Selection;

// The parameters and the overlay list live outside the dialog, so the lambda handed to the base
// puts both back to their start. Without it a test would inherit the choices and overlays an
// earlier one stored.
struct ThirdOctMeterWindow : testmeters::MeterWindowFixture<CThirdOctSplDlg> {
    ThirdOctMeterWindow()
        : MeterWindowFixture(sorv_id::kThirdOctaveSpl, [] {
              *SorvOct3SplParamsGet() = Oct3SplParams{};
              SorvThirdOctSplOverlaysGet().DeleteAll();
          }) {}
};
using ThirdOctMeterRun = testmeters::MeterRunFixture<ThirdOctMeterWindow>;

// Ticks or clears a check box as the user does.
void Tick(CThirdOctSplDlg& d, int id, bool on) {
    // The id must belong to a check box: the cast gives null for any other control, and the next
    // line uses the result unchecked.
    auto* c = dynamic_cast<wxCheckBox*>(d.FindWindow(id));
    c->SetValue(on);
    // SetValue changes the box without sending an event, so the dialog's handler would not run.
    // The click event is built by hand, with the box as its source and the new state as its
    // integer.
    wxCommandEvent e(wxEVT_CHECKBOX, id);
    e.SetEventObject(c);
    e.SetInt(on ? 1 : 0);
    c->GetEventHandler()->ProcessEvent(e);
}

// Gives all bands and the wideband level the same value, then recomputes the loudness so that the
// record agrees with itself. The argument 1 selects the diffuse field, as in the loudness the
// averaging test expects.
void SetLevels(CThirdOctSplData& r, double db) {
    for (double& l : r.bandLevels) l = db;
    r.spl = db;
    r.ComputeLoudness(1);
}

// The plot's pixels as one string, to see that a drawing changed.
std::string PlotPixels(GraphWindow& g) {
    const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
    // The rectangle comes from the last drawing, so the window must have been drawn once. Callers
    // first pump until the plot width is above zero.
    const wxRect p = g.LastLayout().plot;
    std::string s;
    // Every second pixel each way is enough, since the strings are only compared with each other
    // for a difference.
    for (int y = p.y; y < p.GetBottom(); y += 2)
        for (int x = p.x; x < p.GetRight(); x += 2) s += char(img.GetRed(x, y)) + char(img.GetGreen(x, y));
    return s;
}

TEST_F(ThirdOctMeterWindow, ToolsMenuOpensTheMeter) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kThirdOctaveSpl));
    // The command must be absent from the list of pending ones, besides being enabled in the menu.
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), int(sorv_id::kThirdOctaveSpl)), 0);
    Open([](CThirdOctSplDlg& d) {
        EXPECT_TRUE(d.HasGraph());
        EXPECT_EQ(d.GetTitle(), wxS("Third Octave SPL and Loudness (Untitled.oc3)"));
        // Before the first measurement the read-outs show only their bare labels, with no number.
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kSplReadout), wxS("SPL"));
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kLoudnessReadout), wxS("Sone"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "Untitled.oc3");
        EXPECT_EQ(Selection(d, CThirdOctSplDlg::kRate), 1);
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(CThirdOctSplDlg::kDiffuseField))->GetValue());
        EXPECT_TRUE(d.graph.ThickLines());
        // The Overlay button opens the overlay manager.
        EXPECT_TRUE(d.FindWindow(CThirdOctSplDlg::kOverlayButton)->IsEnabled());
    });
}

TEST_F(ThirdOctMeterWindow, SetAsOverlayThenAverageAndDeleteThem) {
    Open([](CThirdOctSplDlg& d) {
        auto& overlays = SorvThirdOctSplOverlaysGet();
        SetLevels(d.record, 60);
        Command(d, CThirdOctSplDlg::kAverage);  // nothing visible: nothing changes
        EXPECT_EQ(d.record.bandLevels[17], 60.0);
        // One overlay 10 dB up in the 1 kHz band.
        d.record.bandLevels[17] = 70;
        // The overlay keeps the levels of this moment: resetting the record to 60 dB below leaves
        // 70 dB in the overlay's 1 kHz band.
        Command(d, CThirdOctSplDlg::kSetAsOverlay);
        ASSERT_EQ(overlays.Count(), 1);
        EXPECT_EQ(overlays[0].name, "Untitled.oc3");
        SetLevels(d.record, 60);
        const double before = d.record.loudness;
        Command(d, CThirdOctSplDlg::kAverage);
        // Averaging works on energies, not on decibels: 60 dB is 1e6 and 70 dB is 1e7, their mean
        // 5.5e6 is 67.40 dB. A mean of the decibel values would give 65.
        EXPECT_NEAR(d.record.bandLevels[17], 10 * std::log10((1e6 + 1e7) / 2), 1e-9);  // 67.40 dB
        EXPECT_NEAR(d.record.bandLevels[16], 60.0, 1e-9);
        // The loudness is computed anew from the averaged bands, not averaged itself. The bands
        // are passed from index 1, so the lowest one takes no part.
        EXPECT_EQ(d.record.loudness, LoudnessFromThirdOctaves(d.record.bandLevels + 1, 1));
        EXPECT_GT(d.record.loudness, before);
        // The wideband level stays at 60 dB because only a band of the overlay was raised; its own
        // wideband level was 60 dB too.
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kSplReadout), wxS("LAS 60.00 dB"));
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kLoudnessReadout).substr(0, 2), wxS("N "));
        const auto footer = d.graph.FooterOverlays();
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_EQ(footer[0].name, "Untitled.oc3");
        // A second overlay is added so that deleting the last one must leave exactly one behind.
        Command(d, CThirdOctSplDlg::kSetAsOverlay);
        Command(d, CThirdOctSplDlg::kDeleteLast);
        EXPECT_EQ(overlays.Count(), 1);
        Command(d, CThirdOctSplDlg::kDeleteAll);
        EXPECT_EQ(overlays.Count(), 0);
    });
}

TEST_F(ThirdOctMeterWindow, FilesOpenSaveExportAndLoadAsOverlay) {
    const auto bad = dir.Path() / "other.oc3";
    std::ofstream(bad, std::ios::binary) << "SPL\0 not a third-octave record";
    std::filesystem::path next = bad;
    // Stands in for every file dialog of this test. It captures next by reference, so setting next
    // before a command decides which file that command gets. It also checks that the command asks
    // for the matching extension, ".oc3" without its dot being "oc3".
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        EXPECT_EQ(c.defaultExt, next.extension().string().substr(1));
        return std::optional<std::filesystem::path>(next);
    });
    Open([&](CThirdOctSplDlg& d) {
        Command(d, CThirdOctSplDlg::kOpen);
        // A rejected file must raise a message box and leave the title as it was. A failed ASSERT
        // here leaves only the lambda, not the whole test.
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(d.GetTitle(), wxS("Third Octave SPL and Loudness (Untitled.oc3)"));
        Command(d, CThirdOctSplDlg::kLoadOverlay);  // nothing added
        EXPECT_EQ(SorvThirdOctSplOverlaysGet().Count(), 0);

        SetLevels(d.record, 42.5);
        // The bytes are taken before saving, so the comparison also shows that the file holds
        // exactly the record's own serialised form.
        const std::string saved = d.record.FileBytes();
        next = dir.Path() / "quiet.oc3";
        Command(d, CThirdOctSplDlg::kSave);
        EXPECT_EQ(FileBytes(next), saved);
        EXPECT_EQ(d.GetTitle(), wxS("Third octave SPL and Loudness (quiet.oc3)"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "quiet.oc3");
        // Clears the levels so that the 42.5 dB read below can only have come from the file.
        SetLevels(d.record, 0);
        Command(d, CThirdOctSplDlg::kOpen);
        EXPECT_EQ(d.record.bandLevels[3], 42.5);
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kSplReadout), wxS("LAS 42.50 dB"));
        Command(d, CThirdOctSplDlg::kLoadOverlay);
        EXPECT_EQ(SorvThirdOctSplOverlaysGet().Count(), 1);
        // The extension of next picks the export command, and the chooser above checks it against
        // the one the command asks for.
        for (const char* name : {"third-oct-spl.txt", "third-oct-spl.csv"}) {
            next = dir.Path() / name;
            Command(d, next.extension() == ".txt" ? CThirdOctSplDlg::kExportText : CThirdOctSplDlg::kExportCsv);
            EXPECT_NE(FileBytes(next).find("42.50"), std::string::npos) << name;
        }
    });
}

TEST_F(ThirdOctMeterWindow, EnterStaysAndTheChoicesSurviveCloseAndReopen) {
    Open([](CThirdOctSplDlg& d) {
        wxCommandEvent enter(wxEVT_BUTTON, wxID_OK), escape(wxEVT_BUTTON, wxID_CANCEL);
        // Enter arrives as the OK button's event, which would normally end a modal dialog; the
        // meter must stay open.
        d.GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(d.IsModal());
        Choose(d, CThirdOctSplDlg::kWeighting, 1);
        Choose(d, CThirdOctSplDlg::kTimeWeighting, 3);
        EXPECT_EQ(SorvOct3SplParamsGet()->avgMode, 3);  // stored at once
        Choose(d, CThirdOctSplDlg::kRate, 0);
        Tick(d, CThirdOctSplDlg::kDiffuseField, false);
        // ChangeValue sends no text event, so the stored 2.5 checked below shows that the field is
        // read at closing at the latest.
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CThirdOctSplDlg::kUserTime))->ChangeValue(wxS("2.5"));
        d.GetEventHandler()->ProcessEvent(escape);
        EXPECT_FALSE(d.IsModal());
    });
    const Oct3SplParams& p = *SorvOct3SplParamsGet();
    EXPECT_EQ(p.weightChar, 'C');
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.usrIntgTime, 2.5);
    EXPECT_EQ(p.diffuseField, 0);
    Open([](CThirdOctSplDlg& d) {
        EXPECT_EQ(Selection(d, CThirdOctSplDlg::kWeighting), 1);
        EXPECT_EQ(Selection(d, CThirdOctSplDlg::kTimeWeighting), 3);
        EXPECT_EQ(Selection(d, CThirdOctSplDlg::kRate), 0);
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(d.FindWindow(CThirdOctSplDlg::kDiffuseField))->GetValue());
        Choose(d, CThirdOctSplDlg::kWeighting, 2);
        // The close box is a different way out from the Cancel event used above, and it must keep
        // the choices as well.
        d.Close();  // the close box
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(SorvOct3SplParamsGet()->weightChar, 'Z');
    Open([](CThirdOctSplDlg& d) { EXPECT_EQ(Selection(d, CThirdOctSplDlg::kWeighting), 2); });
}

TEST_F(ThirdOctMeterWindow, GraphSetupFitAndTheCursorByMouseAndKeys) {
    Open([](CThirdOctSplDlg& d) {
        // Levels rise evenly from 40.3 dB in band 0 to 75.6 dB in band 29, a span of 35.3 dB.
        for (int k = 0; k < 30; ++k) d.record.bandLevels[k] = 40.3 + (75.6 - 40.3) * k / 29.0;
        Press(d, graphcmd::kFitButton);
        // The result matches a span of 35.3 taken as 40, giving 35.6 to 75.6, and both ends then
        // moved out to whole decibels: 35 and 76, hence a range of 41.
        EXPECT_EQ(SorvOct3SplParamsGet()->magnTop, 76.0);
        EXPECT_EQ(SorvOct3SplParamsGet()->magnRange, 41.0);
        bool ran = false;
        // The callback has to be registered before the Set button is pressed, because the modal
        // dialog blocks until it is closed. The flag shows that the right dialog came up;
        // otherwise the checks inside could be skipped unnoticed.
        testgui::OnNextModal([&](wxDialog& s) {
            ran = dynamic_cast<CThirdOctSplViewParams*>(&s) != nullptr;
            auto text = [&](int id) { return dynamic_cast<wxTextCtrl*>(s.FindWindow(id)); };
            EXPECT_EQ(text(CThirdOctSplViewParams::kTop)->GetValue(), wxS("76"));
            text(CThirdOctSplViewParams::kSoneRange)->ChangeValue(wxS("500"));  // out of range: nothing stored
            Press(s, CThirdOctSplViewParams::kUpdate);
            EXPECT_EQ(SorvOct3SplParamsGet()->soneRange, 2.0);
            text(CThirdOctSplViewParams::kSoneRange)->ChangeValue(wxS("5"));
            text(CThirdOctSplViewParams::kRange)->ChangeValue(wxS("40"));
            Press(s, CThirdOctSplViewParams::kUpdate);
            // The bottom follows from the top and the range: 76 − 40 = 36.
            EXPECT_EQ(d.graph.model.bottom, 36.0);
            EXPECT_EQ(d.graph.model.soneRange, 5.0);
            Press(s, CThirdOctSplViewParams::kDefault);  // the fields only
            EXPECT_EQ(text(CThirdOctSplViewParams::kTop)->GetValue(), wxS("100"));
            EXPECT_EQ(text(CThirdOctSplViewParams::kSoneRange)->GetValue(), wxS("2"));
            EXPECT_EQ(d.graph.model.bottom, 36.0);
            // Cancel closes the dialog but does not undo an earlier Update, so the range of 40 is
            // still stored afterwards.
            Press(s, wxID_CANCEL);
        });
        Press(d, graphcmd::kSetButton);
        EXPECT_TRUE(ran);
        EXPECT_EQ(SorvOct3SplParamsGet()->magnRange, 40.0);
        // A click at 900 Hz puts the cursor on the 1 kHz band; one below the plot moves nothing.
        CThirdOctSplView& g = d.graph;
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const wxRect p = g.LastLayout().plot;
        // The axis is logarithmic from 16 Hz to 20 kHz, which puts 900 Hz at about 0.565 of the
        // plot's width.
        const double x = (std::log10(900.0) - std::log10(16.0)) / (std::log10(20000.0) - std::log10(16.0));
        testgui::Click(&g, wxPoint(p.x + int(x * p.width), p.y + p.height / 2));
        EXPECT_EQ(g.cursor, 17);
        testgui::Click(&g, wxPoint(p.x + p.width / 10, p.GetBottom() + 5));
        EXPECT_EQ(g.cursor, 17);
        wxKeyEvent right(wxEVT_KEY_DOWN);
        right.m_keyCode = WXK_RIGHT;
        // Four presses from band 27 go to 28 and 29, and the last two must change nothing.
        g.cursor = 27;
        for (int i = 0; i < 4; ++i) g.GetEventHandler()->ProcessEvent(right);
        EXPECT_EQ(g.cursor, 29);  // the last band stays
        // In specific-loudness mode a click at 12.5 Bark picks entry 124, and
        // the band cursor waits for the other mode.
        Tick(d, CThirdOctSplDlg::kSpecific, true);
        EXPECT_TRUE(g.model.specificLoudness);
        // Draws the new mode at once, so that the click below meets the specific-loudness layout.
        g.Redraw();
        // The axis has 240 entries of 0.1 Bark and entry k stands at (k + 1) / 10 Bark, so 12.5
        // Bark lies at 125/240 of the width and is entry 124.
        testgui::Click(&g, wxPoint(p.x + int(std::lround(125.0 / 240 * p.width)), p.y + p.height / 2));
        EXPECT_EQ(g.cursor, 124);
        EXPECT_EQ(g.model.CursorReadout().substr(0, 21), "Cursor:    12.5 Bark,");
        g.cursor = 237;
        for (int i = 0; i < 4; ++i) g.GetEventHandler()->ProcessEvent(right);
        EXPECT_EQ(g.cursor, 239);
        Tick(d, CThirdOctSplDlg::kSpecific, false);
        // Each mode keeps its own cursor: the band cursor returns at 29 although the other one
        // moved on to 239.
        EXPECT_EQ(g.cursor, 29);
    });
}

TEST_F(ThirdOctMeterRun, PinkNoiseGivesEqualThirdOctavesAndALoudness) {
    ASSERT_EQ(AudioPlayNoise(1, 2, 2, 48000), 1);
    Open([&](CThirdOctSplDlg& d) {
        Choose(d, CThirdOctSplDlg::kTimeWeighting, 3);
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CThirdOctSplDlg::kUserTime))->ChangeValue(wxS("10"));
        Press(d, CThirdOctSplDlg::kStart);
        ASSERT_TRUE(d.Running());
        // These settings shape a running measurement, so their controls are locked from Start
        // until the stop.
        const int locked[] = {CThirdOctSplDlg::kWeighting, CThirdOctSplDlg::kRate, CThirdOctSplDlg::kUserTime,
                              CThirdOctSplDlg::kTimeWeighting, CThirdOctSplDlg::kDiffuseField};
        for (int id : locked)
            EXPECT_FALSE(d.FindWindow(id)->IsEnabled()) << id;
        // 489600 samples are 10.2 s at 48 kHz, or 102 blocks of 4800. That fills the 10 s
        // averaging time and leaves two blocks to spare over the 100 required below.
        RunFor(10 * 48000 + 9600);
        ASSERT_GE(d.engine.blockCounter, 100u);
        // Pink noise carries equal energy in bands of equal frequency ratio, so the third octaves
        // should read alike. The long average keeps the random spread of the narrow low bands
        // small enough for the 2 dB limit.
        double lo = 1e9, hi = -1e9;
        for (int k = 5; k <= 26; ++k) {  // 63 Hz … 8 kHz
            lo = std::min(lo, d.record.bandLevels[k]);
            hi = std::max(hi, d.record.bandLevels[k]);
        }
        EXPECT_LT(hi - lo, 2.0) << "63 Hz … 8 kHz from " << lo << " to " << hi << " dB";
        EXPECT_GT(lo, 50.0);
        EXPECT_TRUE(std::isfinite(d.record.loudness));
        EXPECT_GT(d.record.loudness, 1.0);
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kLoudnessReadout).utf8_string(), ThirdOctLoudnessReadout(d.record));
        EXPECT_EQ(d.ReadoutText(CThirdOctSplDlg::kSplReadout).substr(0, 3), wxS("LA "));  // a user time of 10 s

        // "Show Specific Loudness " switches the graph at once, measuring or not.
        CThirdOctSplView& g = d.graph;
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const std::string unfitted = PlotPixels(g);
        Press(d, graphcmd::kFitButton);  // the levels lie above the default axis
        // The repaint may come only after the button's handler has returned, so events are pumped
        // until the pixels differ from the earlier picture.
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g) != unfitted; }, 5000));
        const std::string levels = PlotPixels(g);
        testgui::SavePng(testgui::CaptureClient(&g), "third_oct_spl_levels");
        Tick(d, CThirdOctSplDlg::kSpecific, true);
        EXPECT_EQ(SorvOct3SplParamsGet()->showSpecLoudness, 1);
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g) != levels; }, 5000));
        const std::string specific = PlotPixels(g);
        Press(d, graphcmd::kFitButton);
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g) != specific; }, 5000));
        EXPECT_LT(g.model.soneRange, 200.0);
        testgui::SavePng(testgui::CaptureClient(&g), "third_oct_spl_specific_loudness");

        // Calibrate audio devices while measuring stops first.
        bool stopped = false;
        // The callback takes the place of the user in the calibration dialog. It notes whether the
        // meter is still running at the moment that dialog is up, then closes it, so a stop that
        // came only afterwards would fail.
        testgui::OnNextModal([&](wxDialog& c) {
            stopped = !d.Running();
            c.EndModal(wxID_CANCEL);
        });
        Command(d, CMeterDlg::kCalibrate);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(d.Running());
        for (int id : locked)
            EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
    });
}

TEST_F(ThirdOctMeterRun, AStoredRateOf96000IsKeptAndUsedAndAnOverflowStops) {
    SorvOct3SplParamsGet()->sampleRate = 96000;
    SorvOct3SplParamsGet()->avgMode = 1;  // Fast: settled within the run
    lb.InjectSine(0, 1000, 0.5);
    Open([&](CThirdOctSplDlg& d) {
        // The list has no entry for 96000 Hz, so nothing is selected, yet the stored rate must
        // still reach the engine.
        EXPECT_EQ(Selection(d, CThirdOctSplDlg::kRate), wxNOT_FOUND);
        Press(d, CThirdOctSplDlg::kStart);
        ASSERT_TRUE(d.Running());
        EXPECT_EQ(d.engine.fs, 96000);
        // A block is a tenth of a second: 96000 / 10 = 9600 samples.
        EXPECT_EQ(d.stream.BlockLength(), 9600);
        RunFor(96000);
        // Full scale 1 corresponds to 140 dB here. A sine of peak 0.5 has an RMS of 0.354, which
        // is 9.03 dB lower, so 130.97 dB is expected.
        EXPECT_NEAR(d.record.bandLevels[17], 140 + 20 * std::log10(0.5 / std::sqrt(2.0)), 0.3);
        // Emptied so that the box found below must come from the injected input status.
        testgui::RecordedBoxes().clear();
        lb.InjectStatus(audio::WaveDir::In);
        RunFor(96000);
        EXPECT_FALSE(d.Running());
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "This computer is slow for realtime octave filtering");
        EXPECT_TRUE(d.FindWindow(CThirdOctSplDlg::kRate)->IsEnabled());
    });
    // With no entry selected, closing must not replace the stored rate with one from the list.
    EXPECT_EQ(SorvOct3SplParamsGet()->sampleRate, 96000);  // closing keeps it
}

}  // namespace
