// Analysis > Step response on a loaded response, driven as a user would: the
// running sum drawn where the trace's scale puts it, the controls, both
// exports from the File menu (and a path that cannot be written), the zoom
// kept from one window to the next, and the refusal for a time record.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/spinbutt.h>

#include "res/sorv/sorv_ids.h"
#include "room/ui/room_register.h"
#include "room/ui/step_dlg.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

// Opens the step window from the frame's menu and checks what a user gets: the pixels of the
// curve, the effect of each control tried, the exported files and the message boxes. The record
// holds a single unit sample, so the curve is flat at 0, jumps once and is flat at 1, and its
// place in the image can be worked out by hand. Checks run in an action queued for the next modal
// dialog, and they build on each other: zoom, offset and gain carry on from one control to the
// next. The last zoom is expected again in a second window.
constexpr int kRate = 48000, kCount = 16384, kStepAt = 1000;

struct StepWindow : FrameFixture {
    void SetUp() override {
        // The analysis parameters are reset below, before the frame is set up, so a zoom stored by
        // an earlier test cannot change the scale the first window opens with.
        RoomRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        FrameFixture::SetUp();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        // The choosers refer to the running test and its locals, so none may be left set once it
        // ends.
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // A unit sample at 1000: the step is 0 before and 1 from there.
    void Load(int contentKind = 1) {
        PirParams p = roomtest::Header(kRate, kCount);
        p.micSensVPa = 1.0f;
        // Kind 1 is accepted as an impulse response; kind 0 is a time record, which the analysis
        // refuses.
        p.contentKind = contentKind;
        std::vector<float> samples(kCount, 0.0f);
        samples[kStepAt] = 1.0f;
        const auto bytes = PirEncode(p, samples, "");
        const fs::path file = dir.Path() / "room.pir";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed ASSERT returns from Load only, not from the test that called it.
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    // Analysis > Step response; false when no window opened.
    bool Open(const std::function<void(CStepViewDlg&)>& action) {
        // Stays false both when no dialog comes up and when one of another class does, so the
        // refusal test can use the same helper.
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CStepViewDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            // The window is closed as cancelled, and its zoom is kept all the same, as the second
            // window shows.
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kStepResponse));
        frame->GetEventHandler()->ProcessEvent(e);
        return ran;
    }

    // Sends the event to the spin control with this id, which must exist in the dialog; as a
    // command event it travels on to the parent when the control does not handle it.
    static void Spin(CStepViewDlg& d, int id, bool up) {
        wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        d.FindWindow(id)->GetEventHandler()->ProcessEvent(e);
    }
    // A menu command goes to the dialog itself, so no menu has to be opened.
    static void Menu(CStepViewDlg& d, int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        d.GetEventHandler()->ProcessEvent(e);
    }
};

TEST_F(StepWindow, DrawsTheStepAndRoutesItsControls) {
    Load();
    ASSERT_TRUE(ItemEnabled(sorv_id::kStepResponse));
    const bool opened = Open([&](CStepViewDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Step response (room.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("StepCtrlClass"));
        const StepModel& m = d.graph.model;
        EXPECT_EQ(m.nav.first, kStepAt - 300);
        EXPECT_EQ(m.nav.samplesPerPixel, 4) << "the stored zoom";

        // At gain 512 one unit of the step is 32768/512 = 64 pixels above the centre line.
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "step_response");
        // Read after the rendering, so that the positions below belong to this image.
        const wxRect plot = d.graph.LastLayout().plot;
        // The step's column is (1000 − 700) / 4 = 75 pixels from the left edge of the plot.
        const int centre = plot.y + plot.height / 2, stepColumn = (kStepAt - m.nav.first) / 4;
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        // Columns 10 and 65 lie before the step, where the curve runs on the centre line; columns
        // 85 and 175 below lie behind it, 64 pixels higher. Keeping 10 columns away avoids the
        // vertical edge, and one pixel of tolerance allows for rounding.
        for (int x : {10, stepColumn - 10}) EXPECT_TRUE(testgui::ColourNear(img, plot.x + x, centre, curve, 1)) << x;
        for (int x : {stepColumn + 10, stepColumn + 100})
            EXPECT_TRUE(testgui::ColourNear(img, plot.x + x, centre - 64, curve, 1)) << x;
        // The centre line must be free of the curve's colour behind the step; otherwise a line
        // drawn there in the same colour would let the checks before the step pass.
        EXPECT_FALSE(testgui::ColourNear(img, plot.x + stepColumn + 100, centre, curve, 1));

        // The controls: gain, offset by a twelfth of the height, zoom and scroll.
        Spin(d, 1312, true);
        // One step up halves the gain number, which doubles the height of the curve.
        EXPECT_EQ(m.nav.gain, 256);
        Spin(d, 1309, false);
        // Positive is down, as pixel rows count downwards.
        EXPECT_EQ(m.nav.yOffset, m.nav.Height() / 12);
        testgui::Press(d, 1089);
        EXPECT_EQ(m.nav.yOffset, 0);
        testgui::Press(d, 1083);
        EXPECT_EQ(m.nav.gain, 1);
        Spin(d, 1085, true);
        // One step in from 4 samples per pixel; this is the zoom the second window has to open
        // with.
        EXPECT_EQ(m.nav.samplesPerPixel, 2);
        // Taken after the zoom step, which may itself move the first sample.
        const int first = m.nav.first;
        Spin(d, 1086, false);
        // One scroll step is 40 pixels whatever the zoom, so at 2 samples per pixel it moves by 80
        // samples.
        EXPECT_EQ(m.nav.first, first + 40 * 2);
        EXPECT_EQ(d.graph.model.CursorReadOut().rfind("Cursor:", 0), 0u);

        // Both exports from the File menu, then a folder that does not exist.
        fs::path chosen;
        SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            EXPECT_TRUE(c.save);
            // Stores the path and returns it in one step, so the test can read the very file that
            // the export wrote.
            return chosen = dir.Path() / c.proposedName;
        });
        Menu(d, CStepViewDlg::kExportText);
        EXPECT_EQ(chosen.filename(), "stepresp.txt");
        auto lines = roomtest::Lines(roomtest::ReadFile(chosen));
        ASSERT_EQ(lines.size(), 5u + kCount);
        EXPECT_EQ(lines[0], "Step Response");
        // Sample 1000 is at 1000 / 48000 = 2.083333E-02 s and is the first with the value 1. The
        // CSV check below takes the one before it, 999 / 48000 = 2.081250E-02 s, where the sum is
        // still 0.
        EXPECT_EQ(lines[5 + kStepAt], "2.083333E-02\t1.000000E+00");
        Menu(d, CStepViewDlg::kExportCsv);
        EXPECT_EQ(chosen.filename(), "stepresp.csv");
        lines = roomtest::Lines(roomtest::ReadFile(chosen));
        ASSERT_EQ(lines.size(), 4u + kCount);
        EXPECT_EQ(lines[3], "Time(s), StepResponse(V)");
        EXPECT_EQ(lines[4 + kStepAt - 1], "2.081250E-02, 0.000000E+00");
        EXPECT_TRUE(testgui::RecordedBoxes().empty());

        SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            return dir.Path() / "missing" / c.proposedName;
        });
        // Called directly rather than through the menu, because the return value is checked as
        // well. No box was recorded up to here, so the one expected next comes from this failure.
        EXPECT_FALSE(d.ExportCsv());
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Cant create file");
        EXPECT_FALSE(fs::exists(dir.Path() / "missing"));

        // The time band's right click shows samples.
        const wxRect band = d.graph.LastLayout().bottom;
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        // The middle of the band, so that the click falls inside it whatever size the window has.
        right.SetPosition(wxPoint(band.x + band.width / 2, band.y + band.height / 2));
        d.graph.GetEventHandler()->ProcessEvent(right);
        EXPECT_FALSE(d.graph.xInMs);
    });
    ASSERT_TRUE(opened) << "the window did not open";
    // This is a new dialog with a new model, so 2 can reach it only through the stored parameters;
    // after the reset a window opens at 4.
    ASSERT_TRUE(Open([&](CStepViewDlg& d) {
        EXPECT_EQ(d.graph.model.nav.samplesPerPixel, 2) << "the zoom of the last window";
    }));
}

TEST_F(StepWindow, TimeRecordGetsTheMessage) {
    Load(0);
    EXPECT_FALSE(Open([](CStepViewDlg&) {}));
    // The refusal is one message in place of the window, and the count is checked before the entry
    // is read.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "To use this analysis, record or import impulse response file!");
}

}  // namespace
