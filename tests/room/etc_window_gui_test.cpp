// Analysis > ETC on a loaded response, driven as a user would: the envelope
// drawn, the window choice (stored, cursor back at 0), the zoom kept from one
// window to the next, and the time band's right click; a response without
// signal says so once and shows no envelope and no level.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/spinbutt.h>

#include "res/sorv/sorv_ids.h"
#include "room/envelope.h"
#include "room/ui/etc_dlg.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "tests/room/room_gui_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000, kCount = 16384;

// Drives the real menu command on a document opened from disk. The windows are registered and the
// shared parameters reset before the frame is built, and the registrations are cleared only after
// the frame has gone.
struct EtcWindow : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        *SorvPirAnalysisParamsGet() = PirAnalysisParams{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // Decaying noise after 200 samples of silence; silent: every sample 0.
    void Load(int contentKind = 1, bool silent = false) {
        // The rate is given twice, in kHz and in Hz, and both must describe the same 48 kHz.
        PirParams p;
        p.sampleRateKhz = kRate / 1000.0f;
        p.sampleRate = kRate;
        p.sampleCount = kCount;
        p.micSensVPa = 1.0f;
        p.contentKind = contentKind;
        samples.assign(kCount, 0.0f);
        std::mt19937 rng(5);
        std::normal_distribution<float> g(0.0f, 0.3f);
        // The silent case never enters the loop, so the record keeps its length and header and
        // differs from the normal one only in holding zeros.
        for (int i = 200; i < kCount && !silent; ++i) samples[std::size_t(i)] = g(rng) * std::exp(-float(i - 200) / 2000.0f);
        const auto bytes = PirEncode(p, samples, "");
        const fs::path file = dir.Path() / "hall.pir";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the document opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    // Runs the action inside the modal window. The hook has to be set before the menu event is
    // sent, because the command does not return until the dialog ends.
    void Open(const std::function<void(CEtcDlg&)>& action) {
        EXPECT_TRUE(ItemEnabled(sorv_id::kEtc));
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CEtcDlg*>(&d);
            // Stays false if no dialog appears or if another kind of dialog does, so the final
            // assertion catches both.
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            // Ends the dialog if the action left it open; without this the menu command would
            // never return and the test would hang.
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kEtc));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the window did not open";
    }

    // The samples as written to the file, kept so that a test can compute the expected envelope
    // from them itself.
    std::vector<float> samples;
};

TEST_F(EtcWindow, DrawsTheEnvelopeAndKeepsItsChoices) {
    Load();
    Open([&](CEtcDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Impulse response envelope - ETC (hall.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("GraphCtrlClass"));
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), "etc_half_hann");
        const EtcModel& m = d.graph.model;
        EXPECT_EQ(m.nav.samplesPerPixel, 16) << "first opening";
        const CPlotMapper& map = d.graph.Mapper();
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        for (int x : {20, 60, 120}) {
            float v = -1e9f;
            // At 16 samples a pixel one column stands for 16 envelope values and the curve is
            // expected at their maximum. Column 20, for example, covers samples 320 to 335 after
            // the first one shown.
            for (int k = 0; k < 16; ++k) v = std::max(v, m.envelope[std::size_t(m.nav.first + x * 16 + k)]);
            // Levels outside the visible range are drawn on the plot's edge, so the expected
            // height is clamped in the same way.
            const double y = std::clamp(double(v), m.top - m.range, m.top);
            EXPECT_TRUE(testgui::ColourNear(img, map.WorldToPixelX(x), map.WorldToPixelY(y), curve, 2)) << x;
        }
        // The grid: 10 level divisions (9 lines across the plot) and 5 time divisions (4 lines down it).
        {
            const wxRect p = d.graph.LastLayout().plot;
            const wxColour grid = d.graph.Pens().Pen(GraphPenSet::kGrid).GetColour();
            // Counts the grid lines in the picture, across the plot (rows) or down it. A row or
            // column belongs to a line when more than a quarter of its pixels have the exact grid
            // colour, which leaves room for the curve to cover part of it.
            auto gridLines = [&](bool rows) {
                int lines = 0;
                bool inLine = false;
                const int count = rows ? p.height : p.width, across = rows ? p.width : p.height;
                // The two outermost rows or columns on each side are skipped, so that lines on the
                // plot's border are not counted with the inner ones.
                for (int i = 2; i < count - 2; ++i) {
                    int hits = 0;
                    for (int j = 0; j < across; ++j) {
                        const int x = rows ? p.x + j : p.x + i, y = rows ? p.y + i : p.y + j;
                        if (testgui::ColourNear(img, x, y, grid, 0)) ++hits;
                    }
                    const bool line = hits > across / 4;
                    // Counts only the step into a line, so a line several pixels thick still
                    // counts once.
                    if (line && !inLine) ++lines;
                    inLine = line;
                }
                return lines;
            };
            EXPECT_EQ(gridLines(true), 9) << "level grid lines";
            EXPECT_EQ(gridLines(false), 4) << "time grid lines";
        }

        // Another window: stored, the envelope of that window, the cursor at 0.
        d.graph.model.nav.cursor = 500;
        auto* window = static_cast<wxChoice*>(d.FindWindow(CEtcDlg::kWindow));
        window->SetSelection(3);
        // SetSelection changes the control without sending an event, so the user's choice is
        // completed by an event made by hand that carries the same index.
        wxCommandEvent pick(wxEVT_CHOICE, CEtcDlg::kWindow);
        pick.SetInt(3);
        window->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(SorvPirAnalysisParamsGet()->etcWindow, 3);
        EXPECT_EQ(d.graph.model.nav.cursor, 0);
        std::vector<float> causal(static_cast<std::size_t>(kCount));
        EtcEnvelopeCausalDb(samples.data(), causal.data(), kCount);
        // Exact equality also shows that the samples came through the file unchanged, since the
        // expected curve is computed from those in memory.
        EXPECT_EQ(d.graph.model.envelope, causal);

        // Zoom in twice by the spin; the right click on the time band shows samples.
        for (int i = 0; i < 2; ++i) {
            // Each event is one step up the ladder: 16 to 8, then 8 to 4 samples a pixel.
            wxSpinEvent up(wxEVT_SPIN_UP, CEtcDlg::kZoomSpin);
            d.FindWindow(CEtcDlg::kZoomSpin)->GetEventHandler()->ProcessEvent(up);
        }
        EXPECT_EQ(d.graph.model.nav.samplesPerPixel, 4);
        const wxRect band = d.graph.LastLayout().bottom;
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        right.SetPosition(wxPoint(band.x + band.width / 2, band.y + band.height / 2));
        d.graph.GetEventHandler()->ProcessEvent(right);
        EXPECT_FALSE(d.graph.xInMs);
    });
    // This is a newly opened dialog, so the zoom and the window choice can only come from what the
    // first one left stored.
    Open([&](CEtcDlg& d) {
        EXPECT_EQ(d.graph.model.nav.samplesPerPixel, 4) << "the zoom of the last window";
        EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(CEtcDlg::kWindow))->GetSelection(), 3);
    });
}

// A response without signal: the command says once, before the window opens,
// what the other room windows say; the window draws no envelope (in any
// window type) and reads no level at the cursor.
TEST_F(EtcWindow, ASilentResponseSaysSoOnceAndShowsNoLevel) {
    Load(1, true);
    // Clears any boxes recorded while the file was loaded, so that the count at the end covers
    // this window alone.
    testgui::RecordedBoxes().clear();
    Open([&](CEtcDlg& d) {
        // Checked before the action touches anything, so the message must come from opening the
        // window and not from a later choice.
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidNoSignal) << "said on opening";
        ASSERT_TRUE(d.HasGraph());
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        for (int type : {1, 3}) {
            auto* window = static_cast<wxChoice*>(d.FindWindow(CEtcDlg::kWindow));
            window->SetSelection(type);
            wxCommandEvent pick(wxEVT_CHOICE, CEtcDlg::kWindow);
            pick.SetInt(type);
            window->GetEventHandler()->ProcessEvent(pick);
            testgui::KeyDown(&d.graph, WXK_RIGHT);
            const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
            testgui::SavePng(wxBitmap(img), "etc_silent_" + std::to_string(type));
            const wxRect plot = d.graph.LastLayout().plot;
            // An empty plot rectangle would contain no curve pixels either, so the count below
            // means something only if the plot has a width.
            ASSERT_GT(plot.width, 0);
            // Only the plot area is searched, so the curve's colour elsewhere in the picture does
            // not matter.
            EXPECT_EQ(testgui::CountColourNear(img.GetSubImage(plot), curve, 8), 0) << "an envelope drawn, type " << type;
            // A search anchored at position 0 tests for a prefix: the level must be a dash, while
            // the time and sample number after it are left open.
            EXPECT_EQ(d.graph.model.CursorReadOut().rfind("Cursor:    -    dB, ", 0), 0u)
                << d.graph.model.CursorReadOut() << ", type " << type;
        }
    });
    // Still a single box after both window types were chosen and drawn, so recomputing the
    // envelope does not repeat the message.
    EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
}

// Content kind 0 marks a time record instead of an impulse response, and the same command then
// opens the window under another title.
TEST_F(EtcWindow, TimeRecordIsANormalizedEnvelope) {
    Load(0);
    Open([&](CEtcDlg& d) { EXPECT_EQ(d.GetTitle(), wxS("Normalized envelope (hall.pir)")); });
}

}  // namespace
