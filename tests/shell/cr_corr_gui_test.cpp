// The input cross-correlation window from the dual-channel mode under Xvfb:
// the generator's periodic noise plays through the pumped virtual loopback,
// the device (left) channel 48 frames late, the reference (right) a wire.
// After one block Recorder > Crosscorrelation opens the window from the
// frame's menu: the estimate, the trace's peak where lag 48 is drawn, keys,
// mouse, controls, the export from the menu and the copy's size; Accept sets
// the frame's delay, and with the channels swapped warns and sets nothing.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "shell/cr_corr_dlg.h"
#include "shell/ctf_view.h"
#include "shell/ui/graph_fonts.h"
#include "tests/shell/fr_view_fixture.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

using namespace frtest;

constexpr int kLag = 48;

struct CrossCorrTest : FrViewFixture<CCtfView> {
    void SetUp() override {
        FrViewFixture::SetUp();
        plat::Profile lp(plat::kCompanyKey, "SorvCrCorrLoopback", dir.Path());
        lp.SetInt("Loopback", "Latency", 0);
        lp.SetInt("Loopback", "LeftDelay", kLag);
        std::vector<std::string> problems;
        const audio::LoopbackSettings ls = audio::LoopbackSettings::FromProfile(lp, &problems);
        ASSERT_TRUE(problems.empty()) << problems.front();
        lb.SetSettings(ls);
        SorvTfSetupGet()->averagingType = 0;
        OpenMode(kModeFr2);
    }
    // Opens the window from the frame's menu; `inside` runs in its modal loop
    // and ends it (through Accept, OK or EndModal).
    void OpenWindow(const std::function<void(CDlgCrossCorr&)>& inside) {
        bool shown = false;
        testgui::OnNextModal([&](wxDialog& d) {
            shown = true;
            auto* dlg = dynamic_cast<CDlgCrossCorr*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "another dialog: " << d.GetTitle();
                d.EndModal(wxID_CANCEL);
                return;
            }
            inside(*dlg);
            if (dlg->IsModal()) dlg->EndModal(wxID_OK);
        });
        Command(sorv_id::kCrossCorrelation);
        EXPECT_TRUE(shown) << "the window did not open";
    }
    std::string FrameDelayText() {
        auto* edit = dynamic_cast<wxTextCtrl*>(frame->FindWindow(1305));
        return edit ? edit->GetValue().utf8_string() : "";
    }
    static wxBitmap Render(CCrCorrGraph& g) {
        const wxSize size = g.GetClientSize();
        wxBitmap bmp(size, 24);
        {
            wxMemoryDC mem(bmp);
            g.Draw(mem, wxRect(wxPoint(0, 0), size));
        }
        return bmp;
    }
};

TEST_F(CrossCorrTest, EstimatesTheDelayAndAcceptSetsTheFramesDelay) {
    EXPECT_TRUE(HasItem(sorv_id::kCrossCorrelation));
    frame->SetDelayMs(0.0);
    // The channels swapped: the analysed right channel leads, the estimate is
    // negative, Accept warns and takes nothing.
    SorvTfSetupGet()->inputChannel = 1;
    Measure(1);
    EXPECT_TRUE(ItemEnabled(sorv_id::kCrossCorrelation)) << "enabled while no input is open";
    OpenWindow([&](CDlgCrossCorr& dlg) {
        EXPECT_EQ(dlg.graph.model.delaySamples, -kLag);
        testgui::Press(dlg, crcorr::kAccept);
    });
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Warning: Delay negative!\r\nExchange channels!");
    EXPECT_EQ(FrameDelayText(), "0.000");
    EXPECT_EQ(SorvTfSetupGet()->delayMs, 0.0);

    testgui::RecordedBoxes().clear();
    SorvTfSetupGet()->inputChannel = 0;
    Measure(1);
    OpenWindow([&](CDlgCrossCorr& dlg) {
        EXPECT_EQ(dlg.GetTitle(), wxS("Input Channels Cross-correlation"));
        ASSERT_TRUE(dlg.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("CorrCtrlClass"));
        CCrCorrGraph& g = dlg.graph;
        const CrCorrModel& m = g.model;
        EXPECT_EQ(m.n, kN);
        EXPECT_EQ(m.sampleRate, int(kRate));
        EXPECT_EQ(m.delaySamples, kLag);
        EXPECT_EQ(m.valid, 1);
        EXPECT_EQ(m.DelayText(), "Est. delay: 48 samples (1.00 ms)");
        auto* edit = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(crcorr::kDelayEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), wxS("1.000"));

        // The whole record across the plot; the peak (value 1 at divisor
        // 512) 64 pixels above the middle in the column of lag 48.
        const wxBitmap bmp = Render(g);
        testgui::SavePng(bmp, "cross_correlation");
        const wxRect p = g.LastLayout().plot;
        EXPECT_EQ(m.samplesPerPixel, kN / p.GetWidth());
        const int column = (kN / 2 + kLag - m.first) / m.samplesPerPixel * m.pixelsPerSample;
        const wxImage img = bmp.ConvertToImage();
        const wxColour trace = ColorRefToWx(g.Colors().plot1);
        EXPECT_TRUE(testgui::ColourNear(img, p.GetLeft() + column - 1, p.GetTop() + p.GetHeight() / 2 - 64, trace, 1))
            << "the peak at lag 48";
        int highest = p.GetBottom();
        for (int y = p.GetTop() + 1; y < p.GetBottom(); ++y)
            for (int x = p.GetLeft() + 1; x < p.GetRight(); ++x)
                if (testgui::ColourNear(img, x, y, trace, 0)) highest = std::min(highest, y);
        EXPECT_EQ(highest, p.GetTop() + p.GetHeight() / 2 - 64) << "nothing of the trace above the peak";

        testgui::Press(dlg, crcorr::kAccept);
    });
    EXPECT_EQ(FrameDelayText(), "1.000");
    EXPECT_DOUBLE_EQ(SorvTfSetupGet()->delayMs, 1.0);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());

    // A run recorded with a delay in force: the estimate is that delay plus
    // what is left between the channels, so Accept after Accept keeps it, and
    // the negative-delay warning judges the whole delay.
    struct Case {
        int channel;
        double inForceMs;
        int estimate;  // samples
        bool warns;
    };
    const Case cases[] = {
        {0, 1.0, kLag, false},  // Accept right after Accept
        {0, 2.0, kLag, false},  // too much in force: what is left is negative, the delay is not
        {1, 1.0, -kLag, true},  // swapped: nothing left between them, yet the delay is negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", " << c.inForceMs << " ms in force");
        testgui::RecordedBoxes().clear();
        SorvTfSetupGet()->inputChannel = c.channel;
        frame->SetDelayMs(c.inForceMs);
        Measure(1);
        OpenWindow([&](CDlgCrossCorr& dlg) {
            EXPECT_EQ(dlg.graph.model.delaySamples, c.estimate);
            testgui::Press(dlg, crcorr::kAccept);
        });
        EXPECT_EQ(testgui::RecordedBoxes().size(), c.warns ? 1u : 0u);
        EXPECT_DOUBLE_EQ(SorvTfSetupGet()->delayMs, c.warns ? c.inForceMs : 1.0);
    }
    SorvTfSetupGet()->inputChannel = 0;
}

// Before any block the inputs hold nothing: the estimate is not trusted, and
// Accept still takes it by the window's rule, so it warns of a negative delay.
// A record without a block length computes nothing, and Accept takes nothing.
TEST_F(CrossCorrTest, NothingRecordedIsALowCorrelationAndNoRecordNoEstimate) {
    frame->SetDelayMs(0.5);
    std::fill_n(SorvInputBlockLeftGet(), kBlockBufferFloats, 0.0f);
    std::fill_n(SorvInputBlockRightGet(), kBlockBufferFloats, 0.0f);
    OpenWindow([&](CDlgCrossCorr& dlg) {
        EXPECT_TRUE(dlg.computed);
        EXPECT_EQ(dlg.graph.model.valid, 0);
        EXPECT_EQ(dlg.graph.model.DelayText(), "Error:Low cross-correlation");
        testgui::Press(dlg, crcorr::kAccept);
    });
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(FrameDelayText(), "0.500");

    testgui::RecordedBoxes().clear();
    Doc().acquisition.blockLength = 0;
    OpenWindow([&](CDlgCrossCorr& dlg) {
        EXPECT_FALSE(dlg.computed);
        EXPECT_EQ(dlg.graph.model.n, 0);
        auto* edit = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(crcorr::kDelayEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), wxS(""));
        // Drawn without a correlation: the frame and grid, no trace.
        const wxBitmap bmp = Render(dlg.graph);
        EXPECT_EQ(testgui::CountColourNear(bmp.ConvertToImage(), ColorRefToWx(dlg.graph.Colors().plot1), 0), 0);
        testgui::Press(dlg, crcorr::kAccept);
    });
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(FrameDelayText(), "0.500");
}

TEST_F(CrossCorrTest, KeysMouseControlsExportAndCopy) {
    frame->SetDelayMs(0.75);
    Measure(1);
    OpenWindow([&](CDlgCrossCorr& dlg) {
        CCrCorrGraph& g = dlg.graph;
        CrCorrModel& m = g.model;
        Render(g);
        testgui::SavePng(testgui::CaptureClient(&dlg), "cross_correlation_dialog");
        // A plot narrower than a pixel: nothing traced, nothing divided by it.
        {
            wxBitmap tiny(20, 20, 24);
            wxMemoryDC mem(tiny);
            g.Draw(mem, wxRect(0, 0, 20, 20));
        }
        Render(g);
        g.SetFocus();
        testgui::KeyDown(&g, WXK_HOME);
        EXPECT_EQ(m.cursor, kN / 2) << "Home: the zero lag";
        const int spp = m.samplesPerPixel;
        testgui::KeyDown(&g, WXK_PAGEUP);
        EXPECT_LT(m.samplesPerPixel, spp);
        testgui::KeyDown(&g, WXK_INSERT, wxMOD_CONTROL);
        EXPECT_EQ(m.marker, kN / 2);
        EXPECT_EQ(m.GateText(), "      Gate:    0.000 ms  (0) ");

        // A right click in the bottom band below the plot switches ms and samples.
        const wxRect p = g.LastLayout().plot;
        const wxPoint below(p.GetLeft() + 20, g.GetClientSize().y - 2);
        ASSERT_FALSE(p.Contains(below));
        for (auto type : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}) {
            wxMouseEvent e(type);
            e.SetPosition(below);
            e.SetEventObject(&g);
            g.GetEventHandler()->ProcessEvent(e);
        }
        EXPECT_FALSE(m.xInMs);
        EXPECT_EQ(m.UnitText(), "samples");
        // A left click in the plot puts the cursor there.
        testgui::Click(&g, wxPoint(p.GetLeft() + 10, p.GetTop() + 10));
        EXPECT_EQ(m.cursor, m.SampleAtPixel(10));

        // The controls: zoom to the whole record, gain to its largest.
        auto spin = [&](int id, wxEventType type) {
            wxSpinEvent e(type, id);
            e.SetEventObject(dlg.FindWindow(id));
            dlg.FindWindow(id)->GetEventHandler()->ProcessEvent(e);
        };
        testgui::Press(dlg, 1088);
        EXPECT_EQ(m.samplesPerPixel, kN / p.GetWidth());
        spin(1085, wxEVT_SPIN_UP);
        EXPECT_EQ(m.samplesPerPixel, kN / p.GetWidth() / 2) << "the zoom spin's upper arrow zooms in";
        testgui::Press(dlg, 1083);
        EXPECT_EQ(m.yDivisor, 1);
        spin(1312, wxEVT_SPIN_DOWN);
        EXPECT_EQ(m.yDivisor, 2);
        spin(1086, wxEVT_SPIN_DOWN);
        EXPECT_EQ(m.first, 40 * m.samplesPerPixel);

        // File > Export ASCII from the dialog's menu.
        const auto path = dir.Path() / "xcorr.txt";
        FileChoice asked;
        SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<std::filesystem::path> {
            asked = c;
            return path;
        });
        wxCommandEvent exportCmd(wxEVT_MENU, crcorr::kExportAscii);
        dlg.ProcessWindowEvent(exportCmd);
        SetFileChooser({});
        EXPECT_EQ(asked.proposedName, "xcorr.txt");
        const std::vector<std::string> lines = FileLines(path);
        ASSERT_EQ(lines.size(), 3u + kN);
        EXPECT_EQ(lines[1], "NumSamples = 8192\r");

        // The copy: the graph and a strip of two lines (date, caption) as
        // high as "12346" in the small font, plus 4 pixels.
        const wxSize client = g.GetClientSize();
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(client)));
        const int line = dc.GetTextExtent(wxS("12346")).y;
        EXPECT_EQ(g.RenderCopy("a caption", 0, true, wxDateTime::Now()).GetHeight(), client.y + 2 * line + 4);
        EXPECT_EQ(g.RenderCopy("", 0, false, wxDateTime::Now()).GetHeight(), client.y);
    });
    EXPECT_EQ(FrameDelayText(), "0.750") << "closed with OK: nothing accepted";
}

// The window's menus and accelerators reach their handlers.
TEST_F(CrossCorrTest, MenusOfTheWindowReachTheirHandlers) {
    menuwalk::AddSorvMenuSources();
    Measure(1);
    int shown = 0;
    const std::vector<std::string> dead =
        testgui::DeadCommandsInModals([&] { Command(sorv_id::kCrossCorrelation); }, "cross-correlation", &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(dead, ::testing::IsEmpty());
}

}  // namespace
