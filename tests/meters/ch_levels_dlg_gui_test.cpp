// Tools > Levels of two input channels from the main frame: the meter opens,
// measures a sine on each input of the pumped virtual loopback in dBV, draws
// each display mode, sets and loads overlays, opens, saves and exports its
// record, shows its information, and keeps its choices for the next opening.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "tests/meters/band_meter_window_support.h"
#include "tests/meters/ch_levels_window_fixture.h"
#include "tests/support/loopback_pump.h"

namespace {

using testgui::Press;
using testmeters::Choose;
using testmeters::Command;
using testmeters::FileBytes;
using testmeters::PlotPixels;
using testmeters::Selection;

// A flat spectrum draws as a level line, so a curve's row can be read at any x of the plot. The
// two total levels are set to the same numbers as the bands; weighting, note and file path keep
// what the record held before.
void SetLevels(CThirdOct2ChData& r, double left, double right) {
    for (int k = 0; k < 30; ++k) {
        r.leftLevels[k] = left;
        r.rightLevels[k] = right;
    }
    r.leftLevel = left;
    r.rightLevel = right;
}

TEST_F(ChLevelsWindow, ToolsMenuOpensTheMeter) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kChannelLevels));
    // The command must be enabled and also absent from the pending list, so a menu entry that is
    // merely switched on does not pass.
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), int(sorv_id::kChannelLevels)), 0);
    Open([](CDlgChLevels& d) {
        EXPECT_TRUE(d.HasGraph());
        EXPECT_STREQ(d.graph.WindowClassName(), "Oct2ChGraphCtrlClass");
        EXPECT_EQ(d.GetTitle(), wxS("Level Meter and Third Octave Analyser (Untitled.VL3)"));
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kLeftReadout), wxS("Left Level"));
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kRightReadout), wxS("Right Level"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "Untitled.VL3");
        // The opening choices are combo positions: display mode 2 shows both channels, rate 1 is
        // the entry after 44100, weighting 0 is A.
        EXPECT_EQ(Selection(d, CDlgChLevels::kDisplayMode), 2);
        EXPECT_EQ(Selection(d, CDlgChLevels::kRate), 1);
        EXPECT_EQ(Selection(d, CDlgChLevels::kWeighting), 0);
        // The axis of the settings, not the graph's own.
        EXPECT_EQ(d.graph.model.top, 10);
        // The bottom is derived from the settings: top 10 less range 100 gives −90.
        EXPECT_EQ(d.graph.model.bottom, -90);
    });
}

TEST_F(ChLevelsWindow, EachDisplayModeDrawsItsCurves) {
    Open([](CDlgChLevels& d) {
        CThirdOct2ChView& g = d.graph;
        SetLevels(d.record, -20, -25);  // differences ±5 dB, all inside −90 … 10
        // PlotPixels takes the plot rectangle from the last layout, which is empty until the graph
        // has painted once, so the events are pumped until it has a width.
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const ColorRef left = g.Colors().plot1, right = g.Colors().plot2;
        struct Mode {
            bool left, right;
            const char* title;
            const char* picture;
        };
        // The position in this table is the combo entry and the stored displayMode. The two flags
        // say which channel's pen must be seen; both difference modes draw their single curve with
        // the left pen.
        const Mode modes[] = {
            {true, false, "Left channel 1/3-octave levels", "ch_levels_left"},
            {false, true, "Right channel 1/3-octave levels", "ch_levels_right"},
            {true, true, "Left & Right channels 1/3-octave levels", "ch_levels_both"},
            {true, false, "Left/Right channels 1/3-octave level differences", "ch_levels_left_minus_right"},
            {true, false, "Right/Left channels 1/3-octave level differences", "ch_levels_right_minus_left"},
        };
        // Rows found for modes 3 and 4. If no curve pixel is found the entry stays 0, which lies
        // outside the tolerance of the check at the end.
        int diffRow[2] = {0, 0};
        for (int m : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(modes[m].picture);
            Choose(d, CDlgChLevels::kDisplayMode, m);
            EXPECT_EQ(SorvChLevelsParamsGet()->displayMode, m);
            EXPECT_EQ(g.model.displayMode, m);
            EXPECT_EQ(g.model.Title(), modes[m].title);
            // Both flags are compared for equality, so this waits for the new curve to appear and
            // also for the previous mode's curve to go. More than 100 pixels counts as a drawn
            // curve, which a few stray pixels of the same colour do not reach.
            const bool drawn = testgui::PumpUntil([&] {
                return (PlotPixels(g, left) > 100) == modes[m].left && (PlotPixels(g, right) > 100) == modes[m].right;
            }, 5000);
            // The picture is saved before the check, so a mode that fails still leaves one to look
            // at.
            testgui::SavePng(testgui::CaptureClient(&g), modes[m].picture);
            EXPECT_TRUE(drawn) << PlotPixels(g, left) << " left, " << PlotPixels(g, right) << " right pixels";
            if (m >= 3) {
                // The difference stands at +5 or −5 dB: the row of the curve's pixels.
                const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
                const wxRect p = g.LastLayout().plot;
                // Any column would do because the difference is the same in every band; the middle
                // keeps clear of the plot's edges.
                const int x = p.x + p.width / 2;
                for (int y = p.y + 1; y < p.GetBottom(); ++y)
                    if (testgui::ColourNear(img, x, y, ColorRefToWx(left), 0)) {
                        diffRow[m - 3] = y;
                        break;
                    }
            }
        }
        // Top 10, range 100: +5 dB is 5 dB below the top, −5 dB 15 dB below.
        const wxRect p = g.LastLayout().plot;
        // Mode 3 is −20 − (−25) = +5 dB, at (10 − 5) / 100 = 0.05 of the height. Mode 4 has the
        // sign reversed and stands at (10 + 5) / 100 = 0.15. Swapped operands would exchange the
        // two rows.
        EXPECT_NEAR(diffRow[0], p.y + p.height * 0.05, 3);
        EXPECT_NEAR(diffRow[1], p.y + p.height * 0.15, 3);
    });
}

TEST_F(ChLevelsWindow, OverlaysAreSetLoadedDeletedAndDrawnWithTheirPens) {
    const auto bad = dir.Path() / "other.VL3";
    // The length is given because the text holds a zero byte, at which a plain C string would end;
    // 30 counts the 29 characters and the literal's own terminator. The stream is a temporary, so
    // the file is closed and complete at the end of the statement.
    std::ofstream(bad, std::ios::binary) << std::string("OC3\0 not a two-channel record", 30);
    std::filesystem::path next = bad;
    // The chooser captures next by reference: assigning next before a command decides which file
    // that command gets. The filter name is checked at every call.
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        EXPECT_EQ(c.filterName, "Third octave voltage levels(*.VL3)");
        return std::optional<std::filesystem::path>(next);
    });
    Open([&](CDlgChLevels& d) {
        auto& overlays = SorvThirdOct2ChOverlaysGet();
        CThirdOct2ChView& g = d.graph;
        // Only left curves are drawn in mode 0. The pixel counts below need this, because the
        // right curve of overlay 0 would use pen 1, the colour that must be absent.
        Choose(d, CDlgChLevels::kDisplayMode, 0);
        SetLevels(d.record, -30, -60);
        Command(d, CDlgChLevels::kSetAsOverlay);
        ASSERT_EQ(overlays.Count(), 1);
        EXPECT_EQ(overlays[0].name, "Untitled.VL3");
        // A file that is no record adds nothing.
        Command(d, CDlgChLevels::kLoadOverlay);
        EXPECT_EQ(overlays.Count(), 1);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Bad .VL3 file signature");
        // From here the chooser hands out a valid record, written by the record's own WriteFile,
        // so the second load differs from the first only in the file.
        next = dir.Path() / "loud.VL3";
        CThirdOct2ChData loud;
        SetLevels(loud, -10, -70);
        ASSERT_EQ(loud.WriteFile(next), 1);
        Command(d, CDlgChLevels::kLoadOverlay);
        ASSERT_EQ(overlays.Count(), 2);
        EXPECT_EQ(overlays[1].name, "loud.VL3");
        EXPECT_EQ(overlays[1].colorIndex, 1);
        // Overlay 1's left curve has pen 2 (its colour index would be 1).
        SetLevels(d.record, -50, -50);
        // The curve at −50 dB keeps the current record clear of the overlays at −30 and −10, where
        // it could hide their pixels. Overlay k draws left with pen 2k and right with 2k + 1, so k
        // = 1 gives pens 2 and 3.
        const ColorRef pen2 = g.Colors().OverlayColor(2);
        // If the two pens had the same colour, the count of zero below could not tell the curve's
        // pen from the colour index.
        ASSERT_NE(pen2, g.Colors().OverlayColor(1));
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, pen2) > 100; }, 5000));
        EXPECT_EQ(PlotPixels(g, g.Colors().OverlayColor(1)), 0);
        // With both curves, the right one has pen 3.
        Choose(d, CDlgChLevels::kDisplayMode, 2);
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, g.Colors().OverlayColor(3)) > 100; }, 5000));
        testgui::SavePng(testgui::CaptureClient(&g), "ch_levels_overlays");
        // The last overlay is the one from loud.VL3, so its pen 2 must leave the plot while
        // overlay 0 stays.
        Command(d, CDlgChLevels::kDeleteLast);
        EXPECT_EQ(overlays.Count(), 1);
        EXPECT_TRUE(testgui::PumpUntil([&] { return PlotPixels(g, pen2) == 0; }, 5000));
        Command(d, CDlgChLevels::kDeleteAll);
        EXPECT_EQ(overlays.Count(), 0);
    });
}

TEST_F(ChLevelsWindow, FilesOpenSaveExportAndTheInformation) {
    const auto bad = dir.Path() / "new.VL3";
    {
        CThirdOct2ChData newer;
        std::string bytes = newer.FileBytes();
        // A 2 in this byte counts 2 × 256 = 512. The rest is an ordinary record, so the signature
        // passes and the refusal can only come from the version.
        bytes[5] = 2;  // version 512
        std::ofstream(bad, std::ios::binary) << bytes;
    }
    std::filesystem::path next = bad;
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        // The extension is compared without its dot, so next has to be set to a name of the right
        // type before each command: "VL3" for records, "txt" and "csv" for the exports.
        EXPECT_EQ(c.defaultExt, next.extension().string().substr(1));
        return std::optional<std::filesystem::path>(next);
    });
    Open([&](CDlgChLevels& d) {
        Command(d, CDlgChLevels::kOpen);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Wrong .VL3 file version");
        // A refused file leaves the title as it was, still naming the untitled record.
        EXPECT_EQ(d.GetTitle(), wxS("Level Meter and Third Octave Analyser (Untitled.VL3)"));

        SetLevels(d.record, -12.5, -24.25);
        d.record.weighting = 'C';
        // The bytes are taken before the save, so the comparison shows that the file holds the
        // record as it stood when the command was given.
        const std::string saved = d.record.FileBytes();
        next = dir.Path() / "pair.VL3";
        Command(d, CDlgChLevels::kSave);
        EXPECT_EQ(FileBytes(next), saved);
        EXPECT_EQ(d.GetTitle(), wxS("Third octave voltage levels (pair.VL3)"));
        EXPECT_EQ(d.graph.GetSourceFileName(), "pair.VL3");
        // The levels are overwritten so that the −24.25 found after opening can only have come
        // from the file.
        SetLevels(d.record, 0, 0);
        Command(d, CDlgChLevels::kOpen);
        EXPECT_EQ(d.record.rightLevels[3], -24.25);
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kLeftReadout), wxS("L -12.50 dBV(C)"));
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kRightReadout), wxS("R -24.25 dBV(C)"));
        for (const char* name : {"volt-level.txt", "volt-level.csv"}) {
            next = dir.Path() / name;
            Command(d, next.extension() == ".txt" ? CDlgChLevels::kExportText : CDlgChLevels::kExportCsv);
            // The exports write three decimals, −24.250, where the read-outs show two.
            EXPECT_NE(FileBytes(next).find("-24.250"), std::string::npos) << name;
        }

        // File and user info: the statistics of the record, and a note kept on OK.
        bool shown = false;
        // The handler is set before the command, because the command returns only after the
        // information dialog has closed.
        testgui::OnNextModal([&](wxDialog& info) {
            shown = true;
            EXPECT_EQ(info.GetTitle(), wxS("File and User Info"));
            EXPECT_EQ(info.GetId(), 256);
            auto* stats = dynamic_cast<wxTextCtrl*>(info.FindWindow(CMeterInfoDlg::kIdStatistics));
            ASSERT_NE(stats, nullptr);
            // The text control hands its lines back with a bare LF, while the information text
            // uses CR LF, so the ends are converted before comparing.
            wxString text = stats->GetValue();
            text.Replace(wxS("\n"), wxS("\r\n"));
            EXPECT_EQ(text.utf8_string(), ChLevelsInfoText(d.record));
            auto* note = dynamic_cast<wxTextCtrl*>(info.FindWindow(CMeterInfoDlg::kIdNote));
            // SetValue leaves a text control marked as unmodified; MarkDirty puts it in the state
            // that typing would.
            note->SetValue(wxS("left: mic, right: reference"));
            note->MarkDirty();
            Press(info, wxID_OK);
        });
        Command(d, CDlgChLevels::kFileInfo);
        EXPECT_TRUE(shown);
        EXPECT_EQ(d.record.note, "left: mic, right: reference");
    });
}

TEST_F(ChLevelsWindow, EnterStaysEscapeAndTheCloseBoxStoreTheChoices) {
    Open([](CDlgChLevels& d) {
        wxCommandEvent enter(wxEVT_BUTTON, wxID_OK), escape(wxEVT_BUTTON, wxID_CANCEL);
        // Enter arrives as a press of the OK button, which would end an ordinary dialog. The meter
        // must stay modal, or the choices below would be made in a closed window.
        d.GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(d.IsModal());
        Choose(d, CDlgChLevels::kWeighting, 1);
        Choose(d, CDlgChLevels::kTimeWeighting, 3);
        EXPECT_EQ(SorvChLevelsParamsGet()->avgMode, 3);  // at once
        Choose(d, CDlgChLevels::kRate, 0);
        // ChangeValue sends no text event, so the window is not told of the 2.5; it reaches the
        // settings only if the control is read on closing.
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CDlgChLevels::kUserTime))->ChangeValue(wxS("2.5"));
        d.GetEventHandler()->ProcessEvent(escape);
        EXPECT_FALSE(d.IsModal());
    });
    // Read after the modal loop has ended, since the weighting, rate and user time are checked as
    // stored by the closing, unlike the time weighting above.
    const ChLevelsParams& p = *SorvChLevelsParamsGet();
    EXPECT_EQ(p.weightChar, 'C');
    EXPECT_EQ(p.avgMode, 3);
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.usrIntgTime, 2.5);
    Open([](CDlgChLevels& d) {
        EXPECT_EQ(Selection(d, CDlgChLevels::kWeighting), 1);  // C came back
        EXPECT_EQ(Selection(d, CDlgChLevels::kTimeWeighting), 3);
        EXPECT_EQ(Selection(d, CDlgChLevels::kRate), 0);
        Choose(d, CDlgChLevels::kWeighting, 0);
        // The close box must store the choices just as Escape does, here the change from C back to
        // A.
        d.Close();  // the close box
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(SorvChLevelsParamsGet()->weightChar, 'A');
    // A letter other than A or C comes back as Z.
    SorvChLevelsParamsGet()->weightChar = 'S';
    Open([](CDlgChLevels& d) {
        EXPECT_EQ(Selection(d, CDlgChLevels::kWeighting), 2);
        wxCommandEvent escape(wxEVT_BUTTON, wxID_CANCEL);
        d.GetEventHandler()->ProcessEvent(escape);
    });
    // Nothing was chosen in this opening. Closing writes back the letter of the selected entry, so
    // the stored S becomes Z.
    EXPECT_EQ(SorvChLevelsParamsGet()->weightChar, 'Z');
}

TEST_F(ChLevelsWindow, GraphSetupFitSpinsAndTheBandUnderAClick) {
    Open([](CDlgChLevels& d) {
        for (int k = 0; k < 30; ++k) {
            // The left levels rise evenly from −19.9 to −7.6 dB. The fit puts the top at −7, the
            // next whole dB above the peak, and range 21 sets the bottom at −28, below the lowest
            // band. The right channel at −100 does not widen the range, as mode 0 does not show
            // it.
            d.record.leftLevels[k] = -19.9 + 12.3 * k / 29.0;
            d.record.rightLevels[k] = -100;
        }
        Choose(d, CDlgChLevels::kDisplayMode, 0);
        Press(d, graphcmd::kFitButton);
        EXPECT_DOUBLE_EQ(SorvChLevelsParamsGet()->magnTop, -7);
        EXPECT_DOUBLE_EQ(SorvChLevelsParamsGet()->magnRange, 21);
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& s) {
            ran = dynamic_cast<CDlgChLevelsPar*>(&s) != nullptr;
            EXPECT_EQ(s.GetTitle(), wxS("1/3 octave level graph"));
            auto text = [&](int id) { return dynamic_cast<wxTextCtrl*>(s.FindWindow(id)); };
            EXPECT_EQ(text(CDlgChLevelsPar::kTop)->GetValue(), wxS("-7"));
            EXPECT_EQ(Selection(s, CDlgChLevelsPar::kDisplayMode), 0);
            text(CDlgChLevelsPar::kRange)->ChangeValue(wxS("500"));  // out of range: the message, nothing stored
            Press(s, CDlgChLevelsPar::kUpdate);
            EXPECT_EQ(SorvChLevelsParamsGet()->magnRange, 21.0);
            // With the top still at −7, range 40 gives the bottom of −47 expected below.
            text(CDlgChLevelsPar::kRange)->ChangeValue(wxS("40"));
            // Setting the selection from code sends no event, so the new mode takes effect through
            // Update alone.
            dynamic_cast<wxComboBox*>(s.FindWindow(CDlgChLevelsPar::kDisplayMode))->SetSelection(3);
            Press(s, CDlgChLevelsPar::kUpdate);
            EXPECT_EQ(d.graph.model.bottom, -47.0);
            EXPECT_EQ(d.graph.model.displayMode, 3);
            EXPECT_EQ(Selection(d, CDlgChLevels::kDisplayMode), 3);  // the meter's combo follows
            // Default fills the fields and applies them without a press of Update: 10 − 100 = −90,
            // with both channels shown.
            Press(s, CDlgChLevelsPar::kDefault);
            EXPECT_EQ(text(CDlgChLevelsPar::kTop)->GetValue(), wxS("10"));
            EXPECT_EQ(text(CDlgChLevelsPar::kRange)->GetValue(), wxS("100"));
            EXPECT_EQ(d.graph.model.bottom, -90.0);
            EXPECT_EQ(d.graph.model.displayMode, 2);
            s.EndModal(wxID_CANCEL);  // what Default applied stays
        });
        Press(d, graphcmd::kSetButton);
        EXPECT_TRUE(ran);
        EXPECT_EQ(SorvChLevelsParamsGet()->displayMode, 2);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        // The first recorded box is the refusal of the range 500.
        EXPECT_EQ(testgui::RecordedBoxes().front().text, "Please enter a number between 1 and 400.");

        // The spins: Top up by a tenth of the range, Range narrower.
        CThirdOct2ChView& g = d.graph;
        // The range is back at 100 after Default, so one step up moves the top by 10, from 10 to
        // 20.
        wxSpinEvent up(wxEVT_SPIN_UP, graphcmd::kTopSpin);
        d.FindWindow(graphcmd::kTopSpin)->GetEventHandler()->ProcessEvent(up);
        EXPECT_EQ(g.model.top, 20);
        EXPECT_EQ(SorvChLevelsParamsGet()->magnTop, 20);
        wxSpinEvent down(wxEVT_SPIN_DOWN, graphcmd::kRangeSpin);
        d.FindWindow(graphcmd::kRangeSpin)->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(SorvChLevelsParamsGet()->magnRange, 90);

        // A click at 900 Hz puts the cursor on the 1 kHz band; the arrows step.
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const wxRect p = g.LastLayout().plot;
        // The click's place as a fraction of a logarithmic axis from 16 Hz to 20 kHz: log10(900 /
        // 16) / log10(20000 / 16) = 1.750 / 3.097, about 0.565 of the width.
        const double x = (std::log10(900.0) - std::log10(16.0)) / (std::log10(20000.0) - std::log10(16.0));
        testgui::Click(&g, wxPoint(p.x + int(x * p.width), p.y + p.height / 2));
        // Band 0 is 20 Hz and there are ten bands to a decade, so 200 Hz is band 10 and 1 kHz band
        // 17; one step right is 1.25 kHz.
        EXPECT_EQ(g.cursor, 17);
        testgui::KeyDown(&g, WXK_RIGHT);
        EXPECT_EQ(g.cursor, 18);
        testgui::KeyDown(&g, WXK_UP);  // the level axis does not move by keys
        EXPECT_EQ(g.model.top, 20);
    });
}

// The meter on the pumped virtual loopback with the default device setup
// (1000 mV full scale, gain 1: full scale is 0 dBV).
struct ChLevelsRun : ChLevelsWindow {
    // The record buffers must exist before the bridge is given their addresses, and the loopback
    // is in place before the window fixture starts. The device setup is written last, so the
    // defaults hold whatever the base SetUp leaves there.
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        ChLevelsWindow::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
    }
    // A test that ends while the meter runs leaves devices open, so they are closed first. The
    // driver list is emptied last, but before the fixture's member lb is destroyed.
    void TearDown() override {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        ChLevelsWindow::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    // Frames are pumped in whole blocks of 1024, so the count is rounded up: 96000 takes 94
    // blocks, 96256 frames.
    void RunFor(std::int64_t frames) {
        for (std::int64_t t = 0; t < frames; t += 1024) testgui::PumpLoopback(lb, 1024);
    }
    // With the manual clock the sound advances only as it is pumped, so the results do not depend
    // on the machine's speed.
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

TEST_F(ChLevelsRun, ASineOnEachInputReadsInItsOwnLevels) {
    SorvChLevelsParamsGet()->avgMode = 1;  // Fast: settled within the run
    SorvChLevelsParamsGet()->weightChar = 'Z';
    // A sine's level is its RMS against full scale: 0.5 / √2 = 0.3536 is −9.03 dB, and 0.1 / √2 =
    // 0.0707 is −23.01 dB. Different frequencies and amplitudes make swapped channels show up.
    lb.InjectSine(0, 1000, 0.5);
    lb.InjectSine(1, 125, 0.1);
    Open([&](CDlgChLevels& d) {
        Press(d, CDlgChLevels::kStart);
        ASSERT_TRUE(d.Running());
        // The choices that the running measurement was started with are locked until it stops; the
        // display mode only changes the drawing and stays free.
        for (int id : {CDlgChLevels::kWeighting, CDlgChLevels::kRate, CDlgChLevels::kUserTime,
                       CDlgChLevels::kTimeWeighting})
            EXPECT_FALSE(d.FindWindow(id)->IsEnabled()) << id;
        EXPECT_TRUE(d.FindWindow(CDlgChLevels::kDisplayMode)->IsEnabled());
        RunFor(2 * 48000);
        ASSERT_GE(d.engine.blockCounter, 15u);
        // −9.03 dBV and −23.01 dBV, and the read-outs say so.
        EXPECT_NEAR(d.record.leftLevel, -9.03, 0.02);
        EXPECT_NEAR(d.record.rightLevel, -23.01, 0.02);
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kLeftReadout).utf8_string(), ChLevelsReadout(d.record, 0));
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kRightReadout).utf8_string(), ChLevelsReadout(d.record, 1));
        // Only the start of each text is compared. The right one is cut after the point, since its
        // decimals may differ by a hundredth within the tolerance above.
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kLeftReadout).substr(0, 7), wxS("L -9.03"));
        EXPECT_EQ(d.ReadoutText(CDlgChLevels::kRightReadout).substr(0, 6), wxS("R -23."));
        // Band 17 is 1 kHz and band 8 is 125 Hz, the two injected tones.
        EXPECT_NEAR(d.record.leftLevels[17], -9.03, 0.1);
        EXPECT_NEAR(d.record.rightLevels[8], -23.01, 0.1);
        // The right input has no 1 kHz tone, so a high level in this band would mean that the left
        // channel leaks into it.
        EXPECT_LT(d.record.rightLevels[17], -60);
        EXPECT_EQ(d.record.integrationTime, 0.125);
        // The display mode changes the graph at once, also while running.
        Choose(d, CDlgChLevels::kDisplayMode, 1);
        EXPECT_EQ(d.graph.model.displayMode, 1);
        testgui::SavePng(testgui::CaptureClient(&d), "ch_levels_running");
        Press(d, CDlgChLevels::kStop);
        EXPECT_FALSE(d.Running());
        for (int id : {CDlgChLevels::kWeighting, CDlgChLevels::kRate, CDlgChLevels::kUserTime})
            EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
    });
}

TEST_F(ChLevelsRun, AStoredRateOf96000IsKeptAndUsedAndAnOverrunStops) {
    SorvChLevelsParamsGet()->sampleRate = 96000;
    SorvChLevelsParamsGet()->avgMode = 1;
    lb.InjectSine(0, 1000, 0.5);
    Open([&](CDlgChLevels& d) {
        // The combo has no entry for 96000 and so selects none. Starting must then take the rate
        // from the settings, and closing must not replace it with one from the combo.
        EXPECT_EQ(Selection(d, CDlgChLevels::kRate), wxNOT_FOUND);
        Press(d, CDlgChLevels::kStart);
        ASSERT_TRUE(d.Running());
        EXPECT_EQ(d.engine.fs, 96000);
        // 9600 frames at 96 kHz are a tenth of a second, so the block length follows the rate in
        // use.
        EXPECT_EQ(d.stream.BlockLength(), 9600);
        RunFor(96000);
        EXPECT_NEAR(d.record.leftLevels[17], 20 * std::log10(0.5 / std::sqrt(2.0)), 0.3);
        // Earlier boxes are cleared so that the one read below was raised after the injected
        // status.
        testgui::RecordedBoxes().clear();
        // The status is reported on the input while the meter runs. The meter must stop by itself,
        // with no press of Stop, give its message and unlock the controls.
        lb.InjectStatus(audio::WaveDir::In);
        RunFor(96000);
        EXPECT_FALSE(d.Running());
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "This computer is too slow for realtime 1/3-octave filtering");
        EXPECT_TRUE(d.FindWindow(CDlgChLevels::kRate)->IsEnabled());
    });
    EXPECT_EQ(SorvChLevelsParamsGet()->sampleRate, 96000);  // closing keeps it
}

}  // namespace
