// Tools > Integrating SPL meter from the main frame: the meter opens over the
// process's level history and its graph draws the history's curves.
#include <gtest/gtest.h>

#include <cmath>

#include <wx/image.h>

#include "meters/meters_register.h"
#include "meters/spl_history.h"
#include "meters/spl_meter_dlg_ui.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/frame_modes.h"
#include "tests/shell/frame_fixture.h"

namespace {

struct SplMeterWindow : FrameFixture {
    void SetUp() override {
        MetersRegisterWindows();
        SplHistoryCreate();
        *SorvSplMeterParamsGet() = SplMeterParams{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        SplHistoryFree();
    }

    // 60 s of history: LF 80 dB, Leq 60, LS 50, LI 40, LCpk 100 (dB).
    void Record() {
        CSplHistory& h = *theSplHistory;
        ASSERT_EQ(h.Begin('A', 'A', 60, 1.0, 0.1), 1);
        for (int b = 0; b < 600; ++b) {
            h.AppendFast(80.0f);
            if (b % 10 == 9) h.AppendSecond(60, 50, 40, 100, 0);
        }
        h.Finish();
        h.SetStatistics(50, 50, 80, 80, 40, 40, 100);
    }

    void Open(const std::function<void(CDlgSPL&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CDlgSPL*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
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

TEST_F(SplMeterWindow, ToolsMenuOpensTheMeterFromEveryMode) {
    EXPECT_TRUE(ItemEnabled(sorv_id::kSplMeter));
    const auto pending = SorvPendingCommands();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), int(sorv_id::kSplMeter)), 0);
    Open([](CDlgSPL& d) {
        EXPECT_TRUE(d.HasGraph());
        // The history's path is "noname.spl" until a file is read or written.
        EXPECT_EQ(d.GetTitle(), "SPL meter (noname.spl)");
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kLeqReadout), "Leq");
        EXPECT_EQ(d.ReadoutText(CDlgSPL::kTimeReadout), "Time:00:00:00");
    });
    // Tools is on every mode's menu.
    for (int mode : kModes) {
        wxCommandEvent m(wxEVT_MENU, CommandId(mode));
        frame->GetEventHandler()->ProcessEvent(m);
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
            const wxRect& p = g.LastLayout().plot;
            return p.y + int(std::lround((120.0 - db) / 100.0 * p.height));
        };
        int lf = -1, leq = -1;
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

}  // namespace
