// Tools > Integrating SPL meter from the main frame: the meter opens over the
// process's level history and its graph draws the history's curves.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "audio/wave_driver.h"
#include "meters/ui/meters_register.h"
#include "meters/spl_history.h"
#include "meters/ui/spl_meter_dlg_ui.h"
#include "meters/ui/spl_view_params_ui.h"
#include "platform/messages.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/frame_modes.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/peak_meter.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/frame_commands.h"
#include "tests/support/loopback_pump.h"
#include "tests/support/named_pipe.h"

namespace {

using testgui::Press;

// The order of the set-up matters: windows are registered, the history created and the settings
// put back to their defaults before the frame comes up, and the frame goes down before the
// registrations and the history do. Every test therefore starts from an empty history and default
// settings, whatever the test before it stored.
struct SplMeterWindow : FrameFixture {
    void SetUp() override {
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        FrameFixture::SetUp();
    }
    // Runs in the reverse order of SetUp, so that no window of the frame outlives the history it
    // may draw from.
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SplHistoryFree();
    }

    // 60 s of history: LF 80 dB, Leq 60, LS 50, LI 40, LCpk 100 (dB).
    void Record() {
        // An ASSERT in this helper leaves only the helper, not the test that called it.
        CSplHistory& h = *theSplHistory;
        ASSERT_EQ(h.Begin('A', 'A', 60, 1.0, 0.1), 1);
        // 600 steps of 0.1 s make the 60 s. Each tenth step, b = 9, 19, up to 599, also closes a
        // second, which gives 60 entries in the seconds log beside the 600 fast ones.
        for (int b = 0; b < 600; ++b) {
            h.AppendFast(80.0f);
            if (b % 10 == 9) h.AppendSecond(60, 50, 40, 100, 0);
        }
        h.Finish();
        h.SetStatistics(50, 50, 80, 80, 40, 40, 100);
    }

    // Opens the meter by its menu command and runs the action while the dialog is modal.
    // ProcessEvent returns only after the dialog has ended, so the action may capture the test's
    // locals by reference, and what it changed can be tested after Open. An ASSERT inside the
    // action ends the action alone; the test goes on after Open.
    void Open(const std::function<void(CDlgSPL&)>& action) {
        bool ran = false;
        // The hook has to be set before the command is sent: once the modal loop runs, nothing
        // after ProcessEvent is reached until the dialog ends.
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CDlgSPL*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            // Ends the loop for a dialog of another type as well, which would otherwise hold the
            // test for good. An action may have closed the meter itself, and EndModal on a dialog
            // no longer modal is an error, hence the condition.
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kSplMeter));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the meter did not open";
    }
};

// The row of the plot's middle column that has about the colour, or -1.
int RowOfColour(const wxImage& img, const wxRect& plot, const wxColour& c) {
    const int x = plot.x + plot.width / 2;
    for (int y = plot.y + 1; y < plot.GetBottom(); ++y)
        if (testgui::ColourNear(img, x, y, c, 0)) return y;
    return -1;
}

// The meter opens once before the mode switches and once after them, so a switch that left the
// command or the dialog unusable would show here.
TEST_F(SplMeterWindow, ToolsMenuOpensTheMeterFromEveryMode) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kSplMeter));
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), int(sorv_id::kSplMeter)), 0);
    Open([](CDlgSPL& d) {
        EXPECT_TRUE(d.HasGraph());
        // The history's path is "noname.spl" until a file is read or written.
        EXPECT_EQ(d.GetTitle(), wxS("SPL meter (noname.spl)"));
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kLeqReadout), wxS("Leq"));
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kTimeReadout), wxS("Time:00:00:00"));
    });
    // Tools is on every mode's menu.
    for (int mode : kModes) {
        wxCommandEvent m(wxEVT_MENU, CommandId(mode));
        frame->GetEventHandler()->ProcessEvent(m);
        // Lets the events queued by the mode switch run before the menu's state is read.
        testgui::Pump(20);
        EXPECT_TRUE(ItemEnabled(sorv_id::kSplMeter)) << "mode " << mode;
    }
    Open([](CDlgSPL& d) { EXPECT_TRUE(d.HasGraph()); });
}

TEST_F(SplMeterWindow, GraphDrawsTheHistoryCurvesInTheOverlayColours) {
    Record();
    Open([](CDlgSPL& d) {
        CSplView& g = d.graph;
        // Top 120 dB over 100 dB: 80 dB lies 40 % down the plot, 60 dB 60 %.
        const auto expected = [&](float db) {
            // The layout is read anew at each call because a repaint may change it. For a plot at
            // y = 10 and 200 high, 80 dB gives 10 + 0.4 * 200 = row 90 and 60 dB gives row 130.
            const wxRect& p = g.LastLayout().plot;
            return p.y + int(std::lround((120.0 - db) / 100.0 * p.height));
        };
        // Kept outside the lambda so that a failure can print the rows found in the last attempt.
        int lf = -1, leq = -1;
        // The dialog has not painted when the action starts, and until it does the plot has no
        // width. The picture is therefore taken again until both curves are in place or 5 s have
        // passed. The two rows of tolerance cover rounding and line width; a colour not found
        // gives -1, far from either expected row.
        const bool drawn = testgui::PumpUntil([&] {
            if (g.LastLayout().plot.width <= 0) return false;
            const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
            lf = RowOfColour(img, g.LastLayout().plot, ColorRefToWx(g.Colors().OverlayColor(0)));
            leq = RowOfColour(img, g.LastLayout().plot, ColorRefToWx(g.Colors().OverlayColor(1)));
            return std::abs(lf - expected(80)) <= 2 && std::abs(leq - expected(60)) <= 2;
        }, 5000);
        if (!drawn) testgui::SavePng(testgui::CaptureClient(&g), "spl_meter_graph.png");
        EXPECT_TRUE(drawn) << "LF row " << lf << " (expected " << expected(80) << "), Leq row " << leq
                           << " (expected " << expected(60) << ")";
    });
}

// The setup dialog is modal inside the modal meter. Its hook is set first, and pressing the Set
// button further down then blocks until the setup closes, so the whole inner lambda has run by the
// time setupRan is tested.
TEST_F(SplMeterWindow, GraphSetupRefusesThenSwitchesToLargeFigures) {
    Record();
    Open([](CDlgSPL& d) {
        bool setupRan = false;
        testgui::OnNextModal([&](wxDialog& sd) {
            auto* s = dynamic_cast<CSplViewParams*>(&sd);
            setupRan = s != nullptr;
            if (!s) return;
            auto text = [&](int id) { return dynamic_cast<wxTextCtrl*>(s->FindWindow(id)); };
            auto check = [&](int id) { return dynamic_cast<wxCheckBox*>(s->FindWindow(id)); };
            // The fields open from the settings: 0:01:00 to 0:00:00.
            EXPECT_EQ(text(CSplViewParams::kMaxMinutes)->GetValue(), wxS("1"));
            // An end not after the start: the message, a span of 60 s stored, the dialog stays.
            text(CSplViewParams::kMaxMinutes)->ChangeValue(wxS("0"));
            // ChangeValue sends no text event, so the dialog can learn of these values only by
            // reading its fields at OK. The new top goes in together with the refused time to show
            // which values are stored before the refusal.
            text(CSplViewParams::kTop)->ChangeValue(wxS("110"));
            testgui::Press(*s, wxID_OK);
            // back() on an empty list is undefined, so the first message is asserted to exist
            // before it is read.
            ASSERT_FALSE(testgui::RecordedBoxes().empty());
            EXPECT_EQ(testgui::RecordedBoxes().back().text, "Please increase Max Time");
            EXPECT_TRUE(s->IsModal());
            EXPECT_EQ(SorvSplMeterParamsGet()->timeSpan, 60.0);
            EXPECT_EQ(SorvSplMeterParamsGet()->magnTop, 110.0f);  // stored before the message
            // No curve: the other message.
            text(CSplViewParams::kMaxMinutes)->ChangeValue(wxS("2"));
            for (int id : {CSplViewParams::kLeq, CSplViewParams::kLf, CSplViewParams::kLs, CSplViewParams::kLi,
                           CSplViewParams::kLcpk})
                check(id)->SetValue(false);
            testgui::Press(*s, wxID_OK);
            EXPECT_EQ(testgui::RecordedBoxes().back().text, "Please choose at least one SPL curve!");
            EXPECT_TRUE(s->IsModal());
            // The spins step their field and stop at its ends.
            wxSpinEvent up(wxEVT_SPIN_UP, CSplViewParams::kMinSecondsSpin), down(wxEVT_SPIN_DOWN, CSplViewParams::kMinHoursSpin);
            // The spin events go to the dialog with the spin's id, as no real arrow is pressed.
            // Seconds step from 0 to 1, while hours are already at their lower end and stay at 0.
            s->GetEventHandler()->ProcessEvent(up);
            s->GetEventHandler()->ProcessEvent(down);
            EXPECT_EQ(text(CSplViewParams::kMinSeconds)->GetValue(), wxS("1"));
            EXPECT_EQ(text(CSplViewParams::kMinHours)->GetValue(), wxS("0"));
            // Takes back the step of the spin, so that the start is 0:00:00 again and the span
            // stored at OK is 2 * 60 = 120 s.
            text(CSplViewParams::kMinSeconds)->ChangeValue(wxS("0"));
            // Leq in large figures: OK closes and the meter applies it.
            check(CSplViewParams::kLeq)->SetValue(true);
            // The index in the choice becomes the display mode: entry 1 is expected as model.mode
            // 1 after OK.
            dynamic_cast<wxChoice*>(s->FindWindow(CSplViewParams::kShow))->SetSelection(1);
            testgui::Press(*s, wxID_OK);
        });
        testgui::Press(d, graphcmd::kSetButton);
        ASSERT_TRUE(setupRan);
        EXPECT_EQ(SorvSplMeterParamsGet()->timeSpan, 120.0);
        EXPECT_EQ(d.graph.model.mode, 1);
        // With figures in place of curves there is no level scale to move and no time range to
        // show whole, so these controls are disabled.
        EXPECT_FALSE(d.FindWindow(graphcmd::kTopSpin)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(CDlgSPL::kAllButton)->IsEnabled());
        // The large figures in the marker colour.
        d.graph.model.SetLevels(93.4f, 0, 0, 0);
        // SetLevels changes the model alone; the repaint has to be asked for, and it comes only
        // when events are pumped.
        d.graph.Refresh(false);
        const wxColour marker = ColorRefToWx(d.graph.Colors().marker);
        const bool drawn = testgui::PumpUntil([&] {
            const wxImage img = testgui::CaptureClient(&d.graph).ConvertToImage();
            // Every second pixel of every second row is looked at, a quarter of the picture, so
            // more than 200 hits stand for roughly 800 pixels. The colour must match exactly,
            // which leaves out the smoothed edges of the glyphs.
            int count = 0;
            for (int y = 0; y < img.GetHeight(); y += 2)
                for (int x = 0; x < img.GetWidth(); x += 2)
                    if (img.GetRed(x, y) == marker.Red() && img.GetGreen(x, y) == marker.Green() &&
                        img.GetBlue(x, y) == marker.Blue())
                        ++count;
            return count > 200;
        }, 5000);
        EXPECT_TRUE(drawn) << "no large figures in the marker colour";
    });
}

// Binary mode keeps line ends as they are on disk, which the byte comparisons rely on. A file that
// cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The event is handled before this returns, so messages, files and captions can be tested on the
// next line.
void Command(wxWindow& w, int command) {
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    w.GetEventHandler()->ProcessEvent(e);
}

// Three openings share one history: empty, then recorded and passed through save, open and export,
// and last with its fast log taken away.
TEST_F(SplMeterWindow, FileMenuSavesOpensAndExportsTheHistory) {
    Open([&](CDlgSPL& d) {
        // An empty history: File statistics and the logs refuse, no dialog opens.
        Command(d, CDlgSPL::kStatistics);
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Load or record some data, first!");
        Command(d, CDlgSPL::kExportTenCsv);
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "File must contain at least 10 second of data!");
    });
    Record();
    const auto spl = dir.Path() / "walk.spl";
    std::filesystem::path next = spl;
    // The chooser answers with whatever path is in next at the moment of the call, so a test picks
    // a file by assigning next before it sends the command.
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(next); });
    // Taken before saving, these bytes serve twice: the saved file must equal them, and so must
    // the history after it has been cleared and read back.
    const std::string saved = theSplHistory->FileBytes();
    Open([&](CDlgSPL& d) {
        Command(d, CDlgSPL::kSave);
        EXPECT_EQ(d.GetTitle(), wxS("Integrating SPL meter (walk.spl)"));
        EXPECT_EQ(FileBytes(spl), saved);
        // Without this the comparison after Open would hold even if the file had not been read at
        // all.
        theSplHistory->Clear();
        Command(d, CDlgSPL::kOpen);
        EXPECT_EQ(d.GetTitle(), wxS("SPL meter (walk.spl)"));
        EXPECT_EQ(theSplHistory->FileBytes(), saved);
        const std::pair<int, const char*> exports[] = {
            {CDlgSPL::kExportFastText, "f.txt"},    {CDlgSPL::kExportSecondsText, "s.txt"},
            {CDlgSPL::kExportTenText, "t.txt"},     {CDlgSPL::kExportFastCsv, "f.csv"},
            {CDlgSPL::kExportSecondsCsv, "s.csv"}, {CDlgSPL::kExportTenCsv, "t.csv"}};
        for (const auto& [command, name] : exports) {
            next = dir.Path() / name;
            Command(d, command);
            // file_size throws for a missing file, and the size shows that more than a heading
            // line was written. Only the seconds CSV is compared in full, below.
            EXPECT_GT(std::filesystem::file_size(next), 100u) << name;
        }
        EXPECT_EQ(FileBytes(dir.Path() / "s.csv"), theSplHistory->SecondsLog(true));
    });
    // A history without its 100 ms log still gives the 10 s logs.
    theSplHistory->storeLF = 0;
    // Flag, entries and count are changed together, since they describe the same log and have to
    // agree.
    theSplHistory->lf.clear();
    theSplHistory->fastCount = 0;
    Open([&](CDlgSPL& d) {
        next = dir.Path() / "t2.txt";
        // The refusals from the first opening are still in the list and would make the test for no
        // message fail.
        testgui::RecordedBoxes().clear();
        Command(d, CDlgSPL::kExportTenText);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        EXPECT_TRUE(std::filesystem::exists(next));
    });
    // The chooser holds a reference to the local next and has to be removed before the test
    // returns. ASSERTs inside the openings do not skip this line, because they leave only their
    // lambda or Open.
    SetFileChooser({});
}

// File > Open SPL history file with damaged files and a named pipe: each is
// refused with its message, and the history and the caption stay as they were.
TEST_F(SplMeterWindow, FileOpenRefusesDamagedHistoriesAndAPipe) {
    Record();
    const std::string good = theSplHistory->FileBytes();
    // Returns a copy of the good file with one value overwritten. The type of the argument sets
    // the number of bytes: 591.0 writes the 8 of a double, nanf the 4 of a float, 'X' a single
    // one, so a literal of another type would damage the neighbouring fields too.
    auto with = [&good](std::size_t offset, auto value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, sizeof value);
        return b;
    };
    // 120 bytes announcing 10^8 entries of each log over 10^8 s, with no array stored.
    std::string huge = good.substr(0, 120);
    // Both counts are 32-bit integers, at offsets 8 and 12. Just one of the announced logs would
    // take 400 MB at 4 bytes an entry, against a file of 120 bytes.
    const std::int32_t hugeCount = 100000000;
    for (std::size_t at : {8, 12}) std::memcpy(huge.data() + at, &hugeCount, 4);
    std::memset(huge.data() + 16, 0, 4 + 24);
    const double hugeTime = 1e8;
    std::memcpy(huge.data() + 68, &hugeTime, 8);
    // Each case spoils one thing in a file that is otherwise good, except for the first. The 591 s
    // stand against a fast log of 600 entries at 0.1 s, which is 60 s; the level made NaN is the
    // eighth float after the 120 bytes of header.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"counts of 10^8 and no arrays", huge, "Bad .spl file data"},
        {"recorded time ten times the log", with(68, 591.0), "Bad .spl file data"},
        {"recorded time NaN", with(68, std::nan("")), "Bad .spl file data"},
        {"a level NaN", with(120 + 4 * 7, std::nanf("")), "Bad .spl file data"},
        {"signature", with(3, 'X'), "Bad .spl file signature"},
    };
    testpipe::NamedPipe pipe;
    // Asserted before the chooser is set, so leaving here cannot leave behind a chooser that
    // refers to a dead local.
    ASSERT_TRUE(pipe.Made());
    std::filesystem::path next;
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(next); });
    Open([&](CDlgSPL& d) {
        const wxString title = d.GetTitle();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            next = dir.Path() / "bad.spl";
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the Open command reads a complete file. Opening it also truncates the bytes of the
            // case before.
            std::ofstream(next, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
            // Cleared in each pass, so a size of 1 means this file produced exactly one message.
            testgui::RecordedBoxes().clear();
            Command(d, CDlgSPL::kOpen);
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, c.message);
            // The whole history is compared, which shows that a refused file replaces no part of
            // it, not even the fields read before the damage was found.
            EXPECT_EQ(theSplHistory->FileBytes(), good);
            EXPECT_EQ(d.GetTitle(), title);
        }
        next = pipe.Path();
        testgui::RecordedBoxes().clear();
        // A plain open of a pipe for reading waits until someone opens it for writing. Nobody does
        // here, so the command has to return without such a wait.
        EXPECT_TRUE(pipe.ReturnsAtOnce([&] { Command(d, CDlgSPL::kOpen); })) << "waited for a writer";
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Can't open the file");
        EXPECT_EQ(theSplHistory->FileBytes(), good);
        EXPECT_EQ(d.GetTitle(), title);
    });
    SetFileChooser({});
}

TEST_F(SplMeterWindow, EnterStaysEscapeClosesTheCloseBoxStoresTheChoices) {
    // Set before the opening because the dialog takes its selections from the settings: 'S' is
    // entry 0 of the time weightings and 'C' entry 1 of the level weightings.
    SorvSplMeterParamsGet()->intgTimeChar = 'S';
    SorvSplMeterParamsGet()->weightingChar = 'C';
    Open([](CDlgSPL& d) {
        auto* time = dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kTimeWeighting));
        auto* level = dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kLevelWeighting));
        EXPECT_EQ(time->GetSelection(), 0);
        EXPECT_EQ(level->GetSelection(), 1);
        // The logging time opens at 0:10:30; hours stop at 24, minutes and seconds wrap.
        auto field = [&](int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id)); };
        EXPECT_EQ(field(CDlgSPL::kMinutes)->GetValue(), wxS("10"));
        EXPECT_EQ(field(CDlgSPL::kSeconds)->GetValue(), wxS("30"));
        // Sends the dialog the event that a click on the arrow would send, with the id telling
        // which field to step.
        auto spin = [&](int id, bool up) {
            wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
            d.GetEventHandler()->ProcessEvent(e);
        };
        field(CDlgSPL::kHours)->ChangeValue(wxS("24"));
        spin(CDlgSPL::kHoursSpin, true);
        EXPECT_EQ(field(CDlgSPL::kHours)->GetValue(), wxS("24"));
        field(CDlgSPL::kMinutes)->ChangeValue(wxS("59"));
        spin(CDlgSPL::kMinutesSpin, true);
        EXPECT_EQ(field(CDlgSPL::kMinutes)->GetValue(), wxS("0"));
        field(CDlgSPL::kSeconds)->ChangeValue(wxS("0"));
        spin(CDlgSPL::kSecondsSpin, false);
        EXPECT_EQ(field(CDlgSPL::kSeconds)->GetValue(), wxS("59"));
        // The toolkit turns Enter and Escape into these button commands of the dialog.
        wxCommandEvent enter(wxEVT_BUTTON, wxID_OK), escape(wxEVT_BUTTON, wxID_CANCEL);
        // By default a wxDialog closes on wxID_OK. The meter has to handle the button itself for
        // Enter to leave it open.
        d.GetEventHandler()->ProcessEvent(enter);
        EXPECT_TRUE(d.IsModal());
        // Both boxes are changed before Escape, so that there is something that could wrongly be
        // stored. The time weighting must still be 'S' after the dialog is gone.
        time->SetSelection(2);
        dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kRate))->SetSelection(2);
        d.GetEventHandler()->ProcessEvent(escape);  // closes without storing
        // The dialog is already out of its modal state while this action still runs, and Open then
        // skips its own EndModal.
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(SorvSplMeterParamsGet()->intgTimeChar, 'S');
    Open([](CDlgSPL& d) {
        dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kTimeWeighting))->SetSelection(2);
        dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kRate))->SetSelection(0);
        // Close sends the close event, the same path as the box in the title bar. Entry 2 is
        // stored as 'I' and rate entry 0 as 44100, while the level weighting, not touched, stays
        // 'C'.
        d.Close();
        EXPECT_FALSE(d.IsModal());
    });
    EXPECT_EQ(SorvSplMeterParamsGet()->intgTimeChar, 'I');
    EXPECT_EQ(SorvSplMeterParamsGet()->weightingChar, 'C');
    EXPECT_EQ(SorvSplMeterParamsGet()->sampleRate, 44100);
    Open([](CDlgSPL& d) {
        EXPECT_EQ(dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kTimeWeighting))->GetSelection(), 2);
        EXPECT_EQ(dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kRate))->GetSelection(), 0);
    });
}

// Hands a mouse event directly to the window's handlers, with the position in client coordinates,
// so the real pointer plays no part. A click takes two calls, down and up.
void Mouse(wxWindow* w, wxEventType type, wxPoint at) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.m_x = at.x;
    e.m_y = at.y;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

TEST_F(SplMeterWindow, MouseSetsCursorAndMarkerAndTogglesLocalTime) {
    Record();
    Open([](CDlgSPL& d) {
        CSplView& g = d.graph;
        // The click positions are computed from the plot, which has no size before the first
        // paint.
        ASSERT_TRUE(testgui::PumpUntil([&] { return g.LastLayout().plot.width > 0; }, 5000));
        const wxRect plot = g.LastLayout().plot;
        // The axis runs from 0 to 60 s, so in a plot 600 pixels wide 30 s lies 300 pixels from the
        // left and one pixel is 0.1 s. The cut to a whole pixel is why the times below are
        // compared within 0.3 s.
        const auto xAt = [&](double t) { return plot.x + int(t / 60.0 * plot.width); };
        const wxPoint at30(xAt(30), plot.y + plot.height / 2), at45(xAt(45), plot.y + plot.height / 2);
        // A left click while logging does nothing.
        const double before = theSplHistory->CursorTime();
        // The view's flag is set by hand, so no audio device or real run is needed to see that
        // clicks are ignored.
        g.logging = true;
        Mouse(&g, wxEVT_LEFT_DOWN, at30);
        Mouse(&g, wxEVT_LEFT_UP, at30);
        EXPECT_EQ(theSplHistory->CursorTime(), before);
        g.logging = false;
        Mouse(&g, wxEVT_LEFT_DOWN, at30);
        Mouse(&g, wxEVT_LEFT_UP, at30);
        EXPECT_NEAR(theSplHistory->CursorTime(), 30.0, 0.3);
        Mouse(&g, wxEVT_RIGHT_DOWN, at45);
        Mouse(&g, wxEVT_RIGHT_UP, at45);
        ASSERT_TRUE(theSplHistory->HasMarker());
        EXPECT_NEAR(theSplHistory->MarkerTime(), 45.0, 0.3);
        Mouse(&g, wxEVT_RIGHT_DCLICK, at45);
        EXPECT_FALSE(theSplHistory->HasMarker());
        // A right click on the time labels switches to local time and stores it.
        const wxPoint labels(plot.x + plot.width / 2, plot.GetBottom() + 4);
        Mouse(&g, wxEVT_RIGHT_DOWN, labels);
        Mouse(&g, wxEVT_RIGHT_UP, labels);
        EXPECT_TRUE(g.model.localTime);
        EXPECT_EQ(SorvSplMeterParamsGet()->showLocalTime, 1);
        // Keys: PgUp zooms out (stored), Down lowers the top, Ctrl+Left moves the cursor one entry earlier.
        testgui::KeyDown(&g, WXK_PAGEUP);
        // One step out multiplies the span by 1.5: 60 s becomes 90 s.
        EXPECT_EQ(g.model.span, 90.0);
        EXPECT_EQ(SorvSplMeterParamsGet()->timeSpan, 90.0);
        testgui::KeyDown(&g, WXK_DOWN);
        EXPECT_LT(g.model.top, 120.0f);
        const double cursorBefore = theSplHistory->CursorTime();
        testgui::KeyDown(&g, WXK_LEFT, wxMOD_CONTROL);
        // The cursor moves along the fast log, whose entries are 0.1 s apart, so the step is an
        // exact entry and not a number of pixels.
        EXPECT_NEAR(theSplHistory->CursorTime(), cursorBefore - 0.1, 1e-6);
        // The copy's footer: the copy time, then the caption, a line each (no file name).
        const wxDateTime now = wxDateTime::Now();
        const int plain = g.RenderCopy("", 0, false, now).GetHeight();
        const int caption = g.RenderCopy("hall", 0, false, now).GetHeight();
        const int both = g.RenderCopy("hall", 0, true, now).GetHeight();
        EXPECT_GT(caption, plain);
        EXPECT_GT(both, caption);
    });
    // The next opening starts with local time.
    Open([](CDlgSPL& d) { EXPECT_TRUE(d.graph.model.localTime); });
}

// The meter on the pumped virtual loopback, a 1 kHz sine of amplitude 0.5 on
// the left input, the default device setup (140 dB at full scale).
struct SplMeterRun : SplMeterWindow {
    // Buffers, bridge and loopback are in place before the base fixture brings up the frame. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        SplMeterWindow::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        lb.InjectSine(0, 1000, 0.5);
    }
    // An ASSERT in the middle of a run can leave the input open. It is closed while the windows
    // and the driver still exist, and the driver is taken off the list before lb is destroyed with
    // the fixture.
    void TearDown() override {
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        SplMeterWindow::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    // Pumps whole steps of 1024 frames and so rounds up: 4800 frames take 5 steps, 5120 frames,
    // and 48000 take 47 steps, 48128.
    void RunFor(std::int64_t frames) {
        for (std::int64_t t = 0; t < frames; t += 1024) testgui::PumpLoopback(lb, 1024);
    }
    // Skips the four characters of the name, as in "LAF ", and atof stops at the unit. A text too
    // short to hold a number gives -999, which none of the expected levels comes near.
    static double Level(const CDlgSPL& d) {
        const std::string t = d.ReadoutText(CDlgSPL::kLevelReadout).utf8_string();  // "LAF 130.97 dB"
        return t.size() > 4 ? std::atof(t.c_str() + 4) : -999.0;
    }
    // With the manual clock audio advances only when the test pumps it, so seconds of recording do
    // not depend on real time or on the load of the machine.
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

TEST_F(SplMeterRun, RecResetLogsTheSineAndStopUnlocksTheControls) {
    Open([&](CDlgSPL& d) {
        Press(d, CDlgSPL::kRecReset);
        ASSERT_TRUE(d.Running());
        for (int id : {CDlgSPL::kLevelWeighting, CDlgSPL::kRate, CDlgSPL::kHours, CDlgSPL::kRecordHistory})
            EXPECT_FALSE(d.FindWindow(id)->IsEnabled()) << id;
        EXPECT_TRUE(d.FindWindow(CDlgSPL::kTimeWeighting)->IsEnabled());
        RunFor(12 * 48000);
        // A sine of amplitude 0.5 peaks 6.02 dB below full scale and its RMS lies 3.01 dB below
        // the peak: 140 - 6.02 - 3.01 = 130.97 dB. A weighting leaves 1 kHz unchanged.
        EXPECT_NEAR(Level(d), 130.97, 0.1) << d.ReadoutText(CDlgSPL::kLevelReadout);
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kTimeReadout), wxS("Time: 0:00:11"));
        EXPECT_EQ(theSplHistory->secondCount, 11u);
        // Impulse chosen while running: the next block's read-outs show it.
        auto* time = dynamic_cast<wxComboBox*>(d.FindWindow(CDlgSPL::kTimeWeighting));
        time->SetSelection(2);
        // SetSelection sends no event, so the meter would not notice the choice. The event that a
        // user's pick causes is sent by hand.
        wxCommandEvent chosen(wxEVT_COMBOBOX, CDlgSPL::kTimeWeighting);
        chosen.SetEventObject(time);
        time->GetEventHandler()->ProcessEvent(chosen);
        RunFor(4800);
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kLevelReadout).substr(0, 4), wxS("LAI "));
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kMaxReadout).substr(0, 6), wxS("LAmax "));
        Press(d, CDlgSPL::kStop);
        EXPECT_FALSE(d.Running());
        for (int id : {CDlgSPL::kLevelWeighting, CDlgSPL::kRate, CDlgSPL::kHours, CDlgSPL::kRecordHistory})
            EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
    });
}

// What the graph draws from its model now.
wxImage DrawnNow(CSplView& g) {
    const wxSize size = g.GetClientSize();
    wxBitmap bmp(size.x, size.y, 24);
    {
        // The inner block ends the memory DC before the bitmap is converted; while selected into a
        // DC, the bitmap's contents may not be complete.
        wxMemoryDC dc(bmp);
        g.Draw(dc, wxRect(wxPoint(0, 0), size));
    }
    return bmp.ConvertToImage();
}

// The pixels in which two pictures differ by more than a shade.
int PixelsApart(const wxImage& a, const wxImage& b) {
    // The differences of the three channels are added: 20 in each makes 60 and still counts as
    // equal, 61 does not. Only the area common to both pictures is compared.
    int off = 0;
    for (int y = 0; y < std::min(a.GetHeight(), b.GetHeight()); ++y)
        for (int x = 0; x < std::min(a.GetWidth(), b.GetWidth()); ++x)
            if (std::abs(a.GetRed(x, y) - b.GetRed(x, y)) + std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                    std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) > 60)
                ++off;
    return off;
}

TEST_F(SplMeterRun, GraphLargeFiguresAndPeakMeterFollowTheRun) {
    // The history graph (its cursor on the newest entry) and the Fast level in large figures.
    for (int mode : {0, 3}) {
        // Stored before the opening, since the dialog takes its display mode from the settings.
        SorvSplMeterParamsGet()->displayMode = mode;
        Open([&](CDlgSPL& d) {
            ASSERT_EQ(d.graph.model.mode, mode);
            ASSERT_TRUE(testgui::PumpUntil([&] { return d.graph.GetClientSize().x > 100; }, 5000));
            const wxImage atStart = DrawnNow(d.graph);
            Press(d, CDlgSPL::kRecReset);
            ASSERT_TRUE(d.Running());
            // Some 3 s, ending on a block the meter repaints after (every fifth).
            RunFor(3 * 48000);
            // With blocks of 0.1 s, 4800 frames at 48 kHz, five blocks need at most 24 steps of
            // 1024. The limit of 40 only ends the loop if the counter has stopped moving.
            for (int i = 0; i < 40 && d.engine.blockCounter % 5 != 0; ++i) testgui::PumpLoopback(lb, 1024);
            ASSERT_EQ(d.engine.blockCounter % 5, 0u);
            // The repaint asked for after the last block is still queued; it has to reach the
            // screen before the capture.
            testgui::Pump(50);
            if (mode == 3) {
                EXPECT_NEAR(d.graph.model.LargeLevelValue(), Level(d), 0.05) << d.ReadoutText(CDlgSPL::kLevelReadout);
            } else {
                ASSERT_GT(theSplHistory->fastCount, 20u);
                EXPECT_EQ(theSplHistory->cursor, int(theSplHistory->fastCount) - 1);
            }
            // The screen shows the newest state, not the one of the click (the
            // two drawings differ in many pixels, the screen and the newest
            // one at most in the edges of the glyphs).
            const wxImage shown = testgui::CaptureClient(&d.graph).ConvertToImage(), now = DrawnNow(d.graph);
            const int toNow = PixelsApart(shown, now), toStart = PixelsApart(shown, atStart);
            testgui::SavePng(wxBitmap(shown), "spl_meter_live_" + std::to_string(mode));
            // Tested ahead of the ratio below, which says little unless the start and the newest
            // state really look different. With 4000 pixels between them, the screen may differ
            // from the newest drawing in fewer than 1000.
            EXPECT_GT(PixelsApart(now, atStart), 1000) << "mode " << mode;
            EXPECT_LT(toNow * 4, toStart) << "mode " << mode << ": the graph on screen is not the run's newest state";
            // The peak meter shows both inputs: the sine's -6 dB on the left, silence on the right.
            const auto* peak = dynamic_cast<CPeakMeter*>(d.FindWindow(CMeterDlg::kPeakMeter));
            ASSERT_NE(peak, nullptr);
            EXPECT_NEAR(peak->State().LeftDb(), 20 * std::log10(0.5), 0.2);
            EXPECT_NEAR(peak->State().LeftPeakDb(), 20 * std::log10(0.5), 0.2);
            // The sine goes to the left input alone, so the right one must show exactly the lowest
            // value of the meter.
            EXPECT_EQ(peak->State().RightDb(), -100.0);
            Press(d, CDlgSPL::kStop);
        });
    }
}

TEST_F(SplMeterRun, ARunLocksTheLogExportsAndRecResetWithoutHistoryStartsAnew) {
    // Searches the dialog's menus in turn and answers from the first one that has the item. A
    // missing item is reported as a failure, because the false returned with it would otherwise
    // pass as locked.
    auto enabled = [](CDlgSPL& d, int command) {
        for (wxMenu* m : d.Menus())
            if (wxMenuItem* item = m->FindItem(CommandId(command))) return item->IsEnabled();
        ADD_FAILURE() << "no menu item " << command;
        return false;
    };
    const int locked[] = {CDlgSPL::kOpen, CDlgSPL::kSave, CDlgSPL::kExportFastText, CDlgSPL::kExportSecondsText,
                          CDlgSPL::kExportFastCsv, CDlgSPL::kExportSecondsCsv};
    const int open[] = {CDlgSPL::kExportTenText, CDlgSPL::kExportTenCsv, CDlgSPL::kStatistics};
    Open([&](CDlgSPL& d) {
        dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgSPL::kRecordHistory))->SetValue(false);
        Press(d, CDlgSPL::kRecReset);
        ASSERT_TRUE(d.Running());
        for (int c : locked) EXPECT_FALSE(enabled(d, c)) << c;
        for (int c : open) EXPECT_TRUE(enabled(d, c)) << c;
        RunFor(2 * 48000);
        ASSERT_GE(d.engine.blockCounter, 15u);
        // Rec/Reset while running without a history: a full start, the block count from 0.
        Press(d, CDlgSPL::kRecReset);
        EXPECT_TRUE(d.Running());
        // No frames are pumped between the press and this line, so even one block kept from the
        // run before would show. One second of sound is then enough for the Fast level, whose time
        // constant is 125 ms, to settle again.
        EXPECT_EQ(d.engine.blockCounter, 0u);
        EXPECT_EQ(d.engine.elapsed, 0.0);
        RunFor(48000);
        EXPECT_NEAR(Level(d), 130.97, 0.1) << d.ReadoutText(CDlgSPL::kLevelReadout);
        Press(d, CDlgSPL::kStop);
        for (int c : locked) EXPECT_TRUE(enabled(d, c)) << c;
    });
}

// Rec/Reset that the loopback refuses (a [Loopback] key it cannot read) after
// a logged run: the history stays as logged, the caption as it was, the
// refusal is said once; with the key mended the next Rec/Reset logs anew.
TEST_F(SplMeterRun, ARefusedRecResetKeepsTheHistoryLogged) {
    const testgui::LoopbackKeys keys(lb, *profile);
    // A key that can be read comes first, so the refusal later is due to the changed key and not
    // to the set-up.
    keys.Write("Latency=i:0\n");
    Open([&](CDlgSPL& d) {
        Press(d, CDlgSPL::kRecReset);
        ASSERT_TRUE(d.Running()) << testgui::LastBox();
        RunFor(3 * 48000);
        Press(d, CDlgSPL::kStop);
        // The log must hold something, or the comparison after the refused start would prove
        // nothing.
        ASSERT_GE(theSplHistory->secondCount, 2u);
        const std::string logged = theSplHistory->FileBytes();
        const wxString caption = d.GetTitle();

        keys.Write("Latency=s:2000\n");
        testgui::RecordedBoxes().clear();
        Press(d, CDlgSPL::kRecReset);
        EXPECT_FALSE(d.Running());
        EXPECT_FALSE(audio::WaveIsInputOpen());
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_NE(testgui::RecordedBoxes()[0].text.find("Latency"), std::string::npos)
            << testgui::RecordedBoxes()[0].text;
        // Equal bytes show that the start is refused before the old log is emptied, not cleared
        // first and then given up.
        EXPECT_EQ(theSplHistory->FileBytes(), logged);
        EXPECT_EQ(d.GetTitle(), caption);
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgSPL::kRecordHistory))->GetValue());

        keys.Write("Latency=i:0\n");
        Press(d, CDlgSPL::kRecReset);
        ASSERT_TRUE(d.Running()) << testgui::LastBox();
        // The history is emptied at once by a start that succeeds, before any audio has been
        // pumped.
        EXPECT_EQ(theSplHistory->secondCount, 0u);
        Press(d, CDlgSPL::kStop);
    });
}

TEST_F(SplMeterRun, ALoggingTimeOutOfRangeGetsTheMessageAndNoRun) {
    struct Case {
        int field;
        const char* text;
        const char* message;
    };
    // The hours and minutes lie one above their limit, and "x" is no number at all. Typed hours
    // may go up to 1000, although the spin stops at 24.
    const Case cases[] = {
        {CDlgSPL::kHours, "1001", "Please enter an integer between 0 and 1000."},
        {CDlgSPL::kMinutes, "60", "Please enter an integer between 0 and 59."},
        {CDlgSPL::kSeconds, "x", "Please enter an integer between 0 and 59."},
    };
    Open([&](CDlgSPL& d) {
        for (const Case& c : cases) {
            testgui::RecordedBoxes().clear();
            auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(c.field));
            // Put back at the end of the pass, so each case has just one wrong field and its
            // message belongs to that field.
            const wxString kept = edit->GetValue();
            edit->ChangeValue(wxString::FromUTF8(c.text));
            Press(d, CDlgSPL::kRecReset);
            EXPECT_FALSE(d.Running()) << c.text;
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << c.text;
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, c.message);
            edit->ChangeValue(kept);
        }
        // Back in range, the run starts.
        testgui::RecordedBoxes().clear();
        Press(d, CDlgSPL::kRecReset);
        EXPECT_TRUE(d.Running());
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        Press(d, CDlgSPL::kStop);
    });
}

TEST_F(SplMeterRun, StopsOnReachingTheLoggingTime) {
    Open([&](CDlgSPL& d) {
        // Minutes go to 0 and seconds to 2, while the hours keep their initial 0, which makes a
        // logging time of two seconds.
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CDlgSPL::kMinutes))->ChangeValue(wxS("0"));
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CDlgSPL::kSeconds))->ChangeValue(wxS("2"));
        dynamic_cast<wxCheckBox*>(d.FindWindow(CDlgSPL::kStopOnLogged))->SetValue(true);
        Press(d, CDlgSPL::kRecReset);
        // Pumps well past the logging time; the time read-out must stand at 2 s and not follow the
        // extra three.
        RunFor(5 * 48000);
        EXPECT_FALSE(d.Running());
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kTimeReadout), wxS("Time: 0:00:02"));
        EXPECT_TRUE(d.FindWindow(CDlgSPL::kRate)->IsEnabled());
    });
    // The flag is never written back.
    EXPECT_EQ(SorvSplMeterParamsGet()->stopOnLogged, 0);
}

TEST_F(SplMeterRun, RightMicrophoneChannelReadsSilenceAndAnOverflowStopsTheRun) {
    // Set after the fixture has put the device setup back to its defaults and before the start.
    // The sine is on the left input only, so the right channel measures silence, shown as -200 dB.
    SorvDeviceSetupGet()->micChannel = 1;
    Open([&](CDlgSPL& d) {
        Press(d, CDlgSPL::kRecReset);
        RunFor(3 * 48000);
        EXPECT_NEAR(Level(d), -200.0, 0.01) << d.ReadoutText(CDlgSPL::kLevelReadout);
        const std::uint32_t seconds = theSplHistory->secondCount;
        EXPECT_GE(seconds, 1u);
        testgui::RecordedBoxes().clear();
        lb.InjectStatus(audio::WaveDir::In);
        // The injected status is noticed only as audio moves on, so some frames have to follow it.
        RunFor(48000);
        EXPECT_FALSE(d.Running());
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "This computer is slow for realtime SPL metering");
        EXPECT_GE(theSplHistory->secondCount, seconds);  // the history is kept
        EXPECT_FALSE(theSplHistory->IsEmpty());
    });
}

// A sound card of the test's own: it takes the meter's buffers and hands
// them back only at a stop; its host says the device went away once `lost`
// is set (a sound server that died).
class LosableCard : public audio::WaveDriver {
public:
    // Atomic because the test sets it while the audio side may ask for it from another thread.
    std::atomic<bool> lost{false};
    int DeviceCount(audio::WaveDir) override { return 1; }
    std::string DeviceName(audio::WaveDir, int index) override { return index == 0 ? "Test card" : ""; }
    int DefaultDevice(audio::WaveDir) override { return 0; }
    // Takes every format for device 0, so the meter's choice of rate cannot be what stops a start.
    int QueryFormat(audio::WaveDir, int index, int, int, int) override {
        return index == 0 ? audio::kWaveOk : audio::kWaveErrBadDevice;
    }
    int Open(audio::WaveDir, int, int, int, int, audio::WaveDoneProc done, void* context,
             std::unique_ptr<audio::WaveStream>& out) override {
        // The stream keeps a reference to the card, so the card has to outlive every stream opened
        // on it.
        out = std::make_unique<Stream>(*this, done, context);
        return audio::kWaveOk;
    }

private:
    class Stream : public audio::WaveStream {
    public:
        Stream(LosableCard& card, audio::WaveDoneProc done, void* context)
            : card_(card), done_(done), context_(context) {}
        // Hands back buffers still queued if the stream goes without a Close. After a Close the
        // queue is empty and this does nothing.
        ~Stream() override { Reset(); }
        // The flags are set before the header enters the queue. In the other order a Reset on
        // another thread could mark it done and have that mark wiped out here.
        int Queue(audio::WaveHeader* h) override {
            h->flags.fetch_and(~audio::kWhdrDone);
            h->flags.fetch_or(audio::kWhdrInQueue);
            std::lock_guard lock(m_);
            queue_.push_back(h);
            return audio::kWaveOk;
        }
        int Pause() override { return audio::kWaveOk; }
        int Restart() override { return audio::kWaveOk; }
        int Start() override { return audio::kWaveOk; }
        int Stop() override { return Reset(); }
        // The queue is emptied under the lock, but the callbacks run outside it: one that queues
        // its buffer again would lock m_ a second time and deadlock. Such a buffer lands in the
        // fresh queue and is not returned twice in this pass.
        int Reset() override {
            std::vector<audio::WaveHeader*> back;
            {
                std::lock_guard lock(m_);
                back.swap(queue_);
            }
            for (audio::WaveHeader* h : back) {
                // Zero bytes tell the receiver that the buffer holds no sound. Length and flags
                // are final before the callback, which may look at them.
                h->bytesRecorded.store(0);
                h->flags.fetch_and(~audio::kWhdrInQueue);
                h->flags.fetch_or(audio::kWhdrDone);
                done_(context_, h);
            }
            return audio::kWaveOk;
        }
        int Close() override { return Reset(); }
        bool Lost() override { return card_.lost.load(); }

    private:
        LosableCard& card_;
        audio::WaveDoneProc done_;
        void* context_;
        std::mutex m_;
        std::vector<audio::WaveHeader*> queue_;
    };
};

// A sound server that dies makes both an input overrun and a stopped
// device, noticed in either order: the meter's one message names the stop.
TEST_F(SplMeterWindow, AnOverrunAndAStoppedDeviceInEitherOrderNameTheStop) {
    // The fixture with the loopback does this in its SetUp; this test uses the plain one and
    // brings its own card, so it prepares the buffers itself.
    ASSERT_EQ(SorvBuffersAlloc(), 1);
    ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
    for (const bool overrunFirst : {true, false}) {
        SCOPED_TRACE(overrunFirst ? "the overrun first" : "the stop first");
        LosableCard card;
        audio::WaveDeviceList::SetDrivers({&card});
        audio::WaveSetInDevice(0);
        audio::WaveSetOutDevice(0);
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        Open([&](CDlgSPL& d) {
            Press(d, CDlgSPL::kRecReset);
            ASSERT_TRUE(d.Running()) << testgui::LastBox();
            testgui::RecordedBoxes().clear();
            // The test makes both signs of the failure itself: the flag is found when the device
            // is next asked, and the overrun message is delivered at once by ProcessWindowEvent.
            card.lost.store(true);
            plat::PostedMessageEvent overrun(UM_INPUT_OVERRUN);
            // Nothing has been pumped since the flag was set, so the meter learns of the overrun
            // while the stop is still unnoticed. It must not yet blame a slow computer.
            if (overrunFirst) d.ProcessWindowEvent(overrun);
            testgui::PumpUntil([] { return !testgui::RecordedBoxes().empty(); }, 5000);
            if (!overrunFirst) d.ProcessWindowEvent(overrun);
            // Leaves time for a second message to appear, so that the count of one below means
            // something.
            testgui::Pump(300);
            EXPECT_FALSE(d.Running());
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << testgui::LastBox();
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, "The sound device stopped: Test card");
        });
        // The input is closed and the driver list emptied before the card goes out of scope at the
        // end of the pass, because both refer to it.
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        audio::WaveDeviceList::SetDrivers({});
    }
}

// While the sine is measured, the LCpk read-out shows its C peak after every
// block, the tenth of each second included (140 dB at full scale, amplitude
// 0.5: about 134 dB), never the -200 dB of a second not yet begun.
TEST_F(SplMeterRun, TheSecondsPeakReadOutShowsTheSinesPeakAtEveryBlock) {
    Open([&](CDlgSPL& d) {
        Press(d, CDlgSPL::kRecReset);
        ASSERT_TRUE(d.Running());
        std::vector<std::string> tenth;
        unsigned seen = 0;
        // Less than a block per step: every processed block's read-out is seen.
        for (int step = 0; step < 3 * 48000 / 1024; ++step) {
            testgui::PumpLoopback(lb, 1024);
            // This step completed no block, so the read-out is still the one already tested.
            if (d.engine.blockCounter == seen) continue;
            seen = d.engine.blockCounter;
            const std::string text = d.ReadoutText(CDlgSPL::kPeakReadout).utf8_string();
            if (seen % 10 == 0) tenth.push_back(text);
            // rfind from position 0 tests for a beginning. It is an ASSERT because the number is
            // read from the fifth character on, which needs the prefix to be there.
            ASSERT_EQ(text.rfind("LCpk ", 0), 0u) << text;
            EXPECT_NEAR(std::atof(text.c_str() + 5), 140 + 20 * std::log10(0.5), 1.0) << "block " << seen << ": " << text;
        }
        // Makes sure the blocks that end a second really occurred, as the loop would also pass
        // without ever reaching one.
        EXPECT_GE(tenth.size(), 2u);
        Press(d, CDlgSPL::kStop);
    });
}

}  // namespace
