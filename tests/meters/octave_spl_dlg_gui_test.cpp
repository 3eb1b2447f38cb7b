// Tools > Octave SPL and Noise Rating from the main frame: the meter opens,
// measures pink noise on the pumped virtual loopback, rates it, draws the
// schemes' curves, sets overlays and averages, opens, saves and exports its
// record, and keeps its choices for the next opening.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <wx/image.h>
#include <wx/textctrl.h>

#include "meters/meter_overlays.h"
#include "meters/noise_rating.h"
#include "meters/ui/octave_spl_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "tests/meters/band_meter_window_support.h"

namespace {

using testgui::Press;

using testmeters::Choose;
using testmeters::Command;
using testmeters::FileBytes;
using testmeters::Selection;

// Both stores emptied here are reached through global accessors, so they outlive a dialog. The
// lambda handed to the base fixture puts the parameters back to a default-constructed OctSplParams
// and deletes the overlays, which gives the tests a known start. A test that needs another stored
// choice writes it before Open.
struct OctaveMeterWindow : testmeters::MeterWindowFixture<COctaveSplDlg> {
    OctaveMeterWindow()
        : MeterWindowFixture(sorv_id::kOctaveSpl, [] {
              *SorvOctSplParamsGet() = OctSplParams{};
              SorvOctSplOverlaysGet().DeleteAll();
          }) {}
};
using OctaveMeterRun = testmeters::MeterRunFixture<OctaveMeterWindow>;

// Gives the bands and the broadband level one value, then recomputes the ratings, which would
// otherwise still belong to the former levels. It changes the record only and does not tell the
// dialog, so the tests read the level read-out after a command has refreshed it.
void SetLevels(COctaveSplData& r, double db) {
    for (double& l : r.bandLevels) l = db;
    r.level = db;
    r.ComputeRatings();
}

TEST_F(OctaveMeterWindow, ToolsMenuOpensTheMeter) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kOctaveSpl));
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), int(sorv_id::kOctaveSpl)), 0);
    Open([](COctaveSplDlg& d) {
        EXPECT_TRUE(d.HasGraph());
        EXPECT_EQ(d.GetTitle(), wxS("Octave SPL (Untitled.oc1)"));
        // With nothing measured the read-outs carry only their captions, without a number.
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kLevelReadout), wxS("SPL"));
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kRatingReadout), wxS("NR"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "Untitled.oc1");
        // The list index equals the scheme's value, so 1 is NR, in step with the "NR" caption
        // above.
        EXPECT_EQ(Selection(d, COctaveSplDlg::kRatingType), 1);
        EXPECT_EQ(Selection(d, COctaveSplDlg::kRate), 1);
        // The Overlay button opens the overlay manager.
        EXPECT_TRUE(d.FindWindow(COctaveSplDlg::kOverlayButton)->IsEnabled());
    });
}

TEST_F(OctaveMeterWindow, EachSchemeDrawsItsCurvesAndLabels) {
    SorvOctSplParamsGet()->nrType = kRatingNone;  // the first picture has no curves
    Open([](COctaveSplDlg& d) {
        COctaveSplView& g = d.graph;
        SetLevels(d.record, 45);
        const wxColour label = ColorRefToWx(g.Colors().windowFrame2);
        // Pixels of the labels' colour inside the plot.
        const auto labelPixels = [&] {
            const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
            const wxRect p = g.LastLayout().plot;
            int n = 0;
            for (int y = p.y + 1; y < p.GetBottom(); ++y)
                for (int x = p.x + 1; x < p.GetRight(); ++x)
                    if (img.GetRed(x, y) == label.Red() && img.GetGreen(x, y) == label.Green() &&
                        img.GetBlue(x, y) == label.Blue())
                        ++n;
            return n;
        };
        EXPECT_EQ(g.model.ratingType, kRatingNone);
        // Until the first paint has laid out the graph the plot is empty, and the baseline below
        // would be a meaningless 0.
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const int none = labelPixels();
        testgui::SavePng(testgui::CaptureClient(&g), "octave_spl_none");
        // Indexed by the scheme's value. The empty first entry fills index 0, so that NR at 1
        // finds "nr".
        const char* names[] = {"", "nr", "nc", "pnc", "rc", "ncb"};
        for (int scheme = kRatingNR; scheme <= kRatingNCB; ++scheme) {
            Choose(d, COctaveSplDlg::kRatingType, scheme);
            EXPECT_EQ(SorvOctSplParamsGet()->nrType, scheme);
            EXPECT_EQ(g.model.ratingType, scheme);
            int count = 0;
            // The predicate stores its latest count, so a failure reports the number last seen.
            // More than 20 pixels above the baseline count as labels, while the way back below
            // accepts up to 5, and the gap keeps the two states apart.
            const bool drawn = testgui::PumpUntil([&] { return (count = labelPixels()) > none + 20; }, 5000);
            testgui::SavePng(testgui::CaptureClient(&g), std::string("octave_spl_") + names[scheme]);
            EXPECT_TRUE(drawn) << names[scheme] << ": " << count << " label pixels, " << none << " without curves";
            // Back to no curves, so the next scheme's picture is its own.
            Choose(d, COctaveSplDlg::kRatingType, kRatingNone);
            EXPECT_TRUE(testgui::PumpUntil([&] { return labelPixels() <= none + 5; }, 5000));
        }
        Choose(d, COctaveSplDlg::kRatingType, kRatingNCB);
        // The read-outs follow the scheme at once.
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kRatingReadout).utf8_string(), OctSplRatingReadout(d.record, kRatingNCB));
    });
}

TEST_F(OctaveMeterWindow, SetAsOverlayThenAverageAndDeleteThem) {
    Open([](COctaveSplDlg& d) {
        auto& overlays = SorvOctSplOverlaysGet();
        // Nothing visible: Average does nothing.
        SetLevels(d.record, 50);
        // Without an overlay there is nothing to average with, so the 50 dB must come through
        // unchanged.
        Command(d, COctaveSplDlg::kAverage);
        EXPECT_EQ(d.record.bandLevels[5], 50.0);
        SetLevels(d.record, 60);
        Command(d, COctaveSplDlg::kSetAsOverlay);
        ASSERT_EQ(overlays.Count(), 1);
        EXPECT_EQ(overlays[0].name, "Untitled.oc1");
        SetLevels(d.record, 50);
        Command(d, COctaveSplDlg::kAverage);
        // Average works on energies and counts the record itself as one member: 50 dB is 1e5 and
        // 60 dB is 1e6, their mean is 5.5e5, or 57.40 dB. A mean of the decibel values would give
        // 55.
        const double mean = 10 * std::log10((1e5 + 1e6) / 2);  // 57.40 dB
        EXPECT_NEAR(d.record.bandLevels[5], mean, 1e-9);
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kLevelReadout), wxS("LAS 57.40 dB"));
        // The copy's footer lists the visible overlay.
        const auto footer = d.graph.FooterOverlays();
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_EQ(footer[0].name, "Untitled.oc1");
        // This makes two overlays, so deleting the last leaves one and deleting all leaves none.
        Command(d, COctaveSplDlg::kSetAsOverlay);
        Command(d, COctaveSplDlg::kDeleteLast);
        EXPECT_EQ(overlays.Count(), 1);
        Command(d, COctaveSplDlg::kDeleteAll);
        EXPECT_EQ(overlays.Count(), 0);
    });
}

TEST_F(OctaveMeterWindow, FilesOpenSaveExportAndLoadAsOverlay) {
    const auto bad = dir.Path() / "other.oc1";
    std::ofstream(bad, std::ios::binary) << "SPL\0 not an octave record at all";
    std::filesystem::path next = bad;
    // Stands in for the file dialog and answers with whatever next holds at that moment, as it is
    // captured by reference. Each step must therefore set next before its command. The check
    // compares the extension without its dot, so next needs a non-empty extension.
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        EXPECT_EQ(c.defaultExt, next.extension().string().substr(1));
        return std::optional<std::filesystem::path>(next);
    });
    Open([&](COctaveSplDlg& d) {
        Command(d, COctaveSplDlg::kOpen);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Bad .oc1 file signature");
        EXPECT_EQ(d.GetTitle(), wxS("Octave SPL (Untitled.oc1)"));
        Command(d, COctaveSplDlg::kLoadOverlay);  // nothing added
        EXPECT_EQ(SorvOctSplOverlaysGet().Count(), 0);

        SetLevels(d.record, 42.5);
        // Taken before the save, so the comparison also shows that saving writes the record as it
        // stood.
        const std::string saved = d.record.FileBytes();
        next = dir.Path() / "quiet.oc1";
        Command(d, COctaveSplDlg::kSave);
        EXPECT_EQ(FileBytes(next), saved);
        EXPECT_EQ(d.GetTitle(), wxS("Octave SPL (quiet.oc1)"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "quiet.oc1");
        // Wipes the levels, so that the 42.5 read back can only come from the file.
        SetLevels(d.record, 0);
        Command(d, COctaveSplDlg::kOpen);
        EXPECT_EQ(d.record.bandLevels[3], 42.5);
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kLevelReadout), wxS("LAS 42.50 dB"));
        // The chooser still answers quiet.oc1, so the file just saved becomes the overlay.
        Command(d, COctaveSplDlg::kLoadOverlay);
        EXPECT_EQ(SorvOctSplOverlaysGet().Count(), 1);
        for (const char* name : {"oct-spl.txt", "oct-spl.csv"}) {
            next = dir.Path() / name;
            Command(d, next.extension() == ".txt" ? COctaveSplDlg::kExportText : COctaveSplDlg::kExportCsv);
            EXPECT_NE(FileBytes(next).find("42.50"), std::string::npos) << name;
        }
    });
}

TEST_F(OctaveMeterWindow, EnterStaysEscapeAndTheCloseBoxStoreTheChoices) {
    Open([](COctaveSplDlg& d) {
        // These are the button events that the Enter and Escape keys stand for, processed
        // synchronously, so IsModal can be checked right after each one.
        wxCommandEvent enter(wxEVT_BUTTON, wxID_OK), escape(wxEVT_BUTTON, wxID_CANCEL);
        d.GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(d.IsModal());
        Choose(d, COctaveSplDlg::kWeighting, 1);
        Choose(d, COctaveSplDlg::kTimeWeighting, 3);
        Choose(d, COctaveSplDlg::kRate, 0);
        // ChangeValue sends no text event, so the dialog has to read the field itself when it
        // closes for the 2.5 to be stored.
        dynamic_cast<wxTextCtrl*>(d.FindWindow(COctaveSplDlg::kUserTime))->ChangeValue(wxS("2.5"));
        d.GetEventHandler()->ProcessEvent(escape);
        EXPECT_FALSE(d.IsModal());
    });
    const OctSplParams& p = *SorvOctSplParamsGet();
    EXPECT_EQ(p.weightChar, 'C');
    EXPECT_EQ(p.avgMode, 3);
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.usrIntgTime, 2.5);
    // A second dialog must start from the stored parameters, and its close box must store them
    // just as Escape did.
    Open([](COctaveSplDlg& d) {
        EXPECT_EQ(Selection(d, COctaveSplDlg::kWeighting), 1);
        EXPECT_EQ(Selection(d, COctaveSplDlg::kTimeWeighting), 3);
        EXPECT_EQ(Selection(d, COctaveSplDlg::kRate), 0);
        Choose(d, COctaveSplDlg::kWeighting, 2);
        d.Close();  // the close box
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(SorvOctSplParamsGet()->weightChar, 'Z');
}

TEST_F(OctaveMeterWindow, GraphSetupFitAndTheBandUnderAClick) {
    Open([](COctaveSplDlg& d) {
        // A straight ramp over the ten bands, from 42.3 dB at the lowest to 67.8 dB at the
        // highest.
        for (int k = 0; k < 10; ++k) d.record.bandLevels[k] = 42.3 + (67.8 - 42.3) * k / 9.0;
        Press(d, graphcmd::kFitButton);
        // The top is the next whole decibel above 67.8. A range of 31 puts the bottom at 37, below
        // the lowest band's 42.3.
        EXPECT_EQ(SorvOctSplParamsGet()->magnTop, 68.0);
        EXPECT_EQ(SorvOctSplParamsGet()->magnRange, 31.0);
        bool ran = false;
        // Must be registered before the button is pressed, because the setup dialog is modal and
        // Press returns only after it has closed. The flag shows afterwards that the hook ran and
        // met the expected dialog type.
        testgui::OnNextModal([&](wxDialog& s) {
            ran = dynamic_cast<COctSplViewParams*>(&s) != nullptr;
            auto text = [&](int id) { return dynamic_cast<wxTextCtrl*>(s.FindWindow(id)); };
            EXPECT_EQ(text(COctSplViewParams::kTop)->GetValue(), wxS("68"));
            text(COctSplViewParams::kRange)->ChangeValue(wxS("500"));  // out of range: the message, nothing stored
            Press(s, COctSplViewParams::kUpdate);
            EXPECT_EQ(SorvOctSplParamsGet()->magnRange, 31.0);
            text(COctSplViewParams::kRange)->ChangeValue(wxS("40"));
            Press(s, COctSplViewParams::kUpdate);
            // Update reaches the graph while the dialog is still open: top 68 less range 40 gives
            // 28.
            EXPECT_EQ(d.graph.model.bottom, 28.0);
            Press(s, COctSplViewParams::kDefault);
            EXPECT_EQ(text(COctSplViewParams::kTop)->GetValue(), wxS("100"));
            EXPECT_EQ(d.graph.model.bottom, 0.0);
            Press(s, wxID_OK);
        });
        Press(d, graphcmd::kSetButton);
        EXPECT_TRUE(ran);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().front().text, "Please enter a number between 1 and 400.");
        // A click at 700 Hz puts the cursor on the 1 kHz band.
        COctaveSplView& g = d.graph;
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const wxRect p = g.LastLayout().plot;
        // The click's place as a fraction of a logarithmic axis from 16 Hz to 20 kHz: (2.845 −
        // 1.204) / (4.301 − 1.204) is about 0.53 of the plot's width.
        const double x = (std::log10(700.0) - std::log10(16.0)) / (std::log10(20000.0) - std::log10(16.0));
        testgui::Click(&g, wxPoint(p.x + int(x * p.width), p.y + p.height / 2));
        EXPECT_EQ(g.cursor, 5);
        wxKeyEvent right(wxEVT_KEY_DOWN);
        right.m_keyCode = WXK_RIGHT;
        g.GetEventHandler()->ProcessEvent(right);
        // Band 5 is 1 kHz, so the right arrow moves on to 2 kHz.
        EXPECT_EQ(g.cursor, 6);
    });
}

TEST_F(OctaveMeterRun, PinkNoiseGivesEqualOctavesAndTheChosenRating) {
    ASSERT_EQ(AudioPlayNoise(1, 2, 2, 48000), 1);
    Open([&](COctaveSplDlg& d) {
        Choose(d, COctaveSplDlg::kTimeWeighting, 3);
        Choose(d, COctaveSplDlg::kRatingType, kRatingNC);
        // With a user time of 10 s the level is a plain mean until 10 s have passed, which
        // steadies the noise's bands.
        dynamic_cast<wxTextCtrl*>(d.FindWindow(COctaveSplDlg::kUserTime))->ChangeValue(wxS("10"));
        Press(d, COctaveSplDlg::kStart);
        ASSERT_TRUE(d.Running());
        // These choices shape the running measurement and are locked until Stop. The rating scheme
        // only selects what is shown from the record, so it stays open.
        for (int id : {COctaveSplDlg::kWeighting, COctaveSplDlg::kRate, COctaveSplDlg::kUserTime,
                       COctaveSplDlg::kTimeWeighting})
            EXPECT_FALSE(d.FindWindow(id)->IsEnabled()) << id;
        EXPECT_TRUE(d.FindWindow(COctaveSplDlg::kRatingType)->IsEnabled());
        // Ten seconds and two blocks more: 489600 samples in blocks of 4800 make 102, which leaves
        // a margin over the 100 required below.
        RunFor(10 * 48000 + 9600);
        ASSERT_GE(d.engine.blockCounter, 100u);
        double lo = 1e9, hi = -1e9;
        // Pink noise carries equal energy in each octave, so these eight bands should agree. The
        // outermost two, 31.5 Hz and 16 kHz, are left out.
        for (int k = 1; k <= 8; ++k) {
            lo = std::min(lo, d.record.bandLevels[k]);
            hi = std::max(hi, d.record.bandLevels[k]);
        }
        EXPECT_LT(hi - lo, 1.5) << "63 Hz … 8 kHz from " << lo << " to " << hi << " dB";
        EXPECT_GT(lo, 60.0);
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kRatingReadout).substr(0, 2), wxS("NC"));
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kRatingReadout).utf8_string(), OctSplRatingReadout(d.record, kRatingNC));
        EXPECT_EQ(d.ReadoutText(COctaveSplDlg::kLevelReadout).substr(0, 3), wxS("LA "));  // a user time of 10 s
        Press(d, COctaveSplDlg::kStop);
        EXPECT_FALSE(d.Running());
        for (int id : {COctaveSplDlg::kWeighting, COctaveSplDlg::kRate, COctaveSplDlg::kUserTime})
            EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
    });
}

TEST_F(OctaveMeterRun, AStoredRateOf96000IsKeptAndUsedAndAnOverflowStops) {
    SorvOctSplParamsGet()->sampleRate = 96000;
    SorvOctSplParamsGet()->avgMode = 1;  // Fast: settled within the run
    lb.InjectSine(0, 1000, 0.5);
    Open([&](COctaveSplDlg& d) {
        // The list does not offer 96000, so nothing is selected, and the run must take the rate
        // from the stored parameters.
        EXPECT_EQ(Selection(d, COctaveSplDlg::kRate), wxNOT_FOUND);
        Press(d, COctaveSplDlg::kStart);
        ASSERT_TRUE(d.Running());
        EXPECT_EQ(d.engine.fs, 96000);
        // A block is a tenth of a second at any of the rates used here, so 96000 gives 9600
        // samples.
        EXPECT_EQ(d.stream.BlockLength(), 9600);
        RunFor(2 * 96000);
        // Full scale is 140 dB here. A sine of amplitude 0.5 has an RMS of 0.354, which is 9.03 dB
        // less, so the 1 kHz band reads 130.97 dB.
        EXPECT_NEAR(d.record.bandLevels[5], 140 + 20 * std::log10(0.5 / std::sqrt(2.0)), 0.3);
        // Emptied first, so that the box found below was raised by the injected status.
        testgui::RecordedBoxes().clear();
        lb.InjectStatus(audio::WaveDir::In);
        RunFor(96000);
        EXPECT_FALSE(d.Running());
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "This computer is slow for realtime octave filtering");
        EXPECT_TRUE(d.FindWindow(COctaveSplDlg::kRate)->IsEnabled());
    });
    // Closing with no rate selected must not overwrite the stored value.
    EXPECT_EQ(SorvOctSplParamsGet()->sampleRate, 96000);  // closing keeps it
}

}  // namespace
