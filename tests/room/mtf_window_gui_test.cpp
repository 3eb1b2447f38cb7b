// Analysis > Modulation transfer function on a loaded response of 2^18
// samples: the curve drawn where the model puts it, the 2000 Hz item redraws
// and retitles it, a band above the sample rate does nothing, the mouse and
// the arrow keys move the cursor, a time record gets the message, and a
// response without signal says so once and shows no curve and no value.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "res/sorv/sorv_ids.h"
#include "room/ui/mtf_dlg.h"
#include "room/ui/room_register.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "tests/room/room_gui_support.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 1 << 18;

struct MtfWindow : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        FrameFixture::SetUp();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // Decaying noise; silent: every sample 0.
    void Load(int rate, int contentKind = 1, bool silent = false) {
        PirParams p = roomtest::Header(rate, kCount);
        p.micSensVPa = 1.0f;
        p.contentKind = contentKind;
        std::vector<float> samples(kCount);
        std::mt19937 rng(4);
        std::normal_distribution<float> g(0.0f, 0.4f);
        for (int i = 0; i < kCount && !silent; ++i) samples[std::size_t(i)] = g(rng) * std::pow(10.0f, -3.0f * i / (1.2f * rate));
        const auto bytes = PirEncode(p, samples, "");
        const fs::path file = dir.Path() / "hall.pir";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    bool Open(const std::function<void(CMtfDlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CMtfDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(sorv_id::kMtf));
        frame->GetEventHandler()->ProcessEvent(e);
        return ran;
    }

    // The band's item of the menu, then the right arrow: no curve, no read-out.
    static void ExpectNoValueInBand(CMtfDlg& d, int k) {
        wxCommandEvent band(wxEVT_MENU, CMtfDlg::BandId(k));
        d.GetEventHandler()->ProcessEvent(band);
        EXPECT_EQ(d.graph.model.centre, MtfModel::kBands[k]);
        testgui::KeyDown(&d.graph, WXK_RIGHT);
        EXPECT_FALSE(d.graph.model.HasCurve()) << k;
        EXPECT_EQ(d.graph.model.ReadOut(), "") << k;
    }

    // Curve pixels: the plot colour at (log10(k·df), m[k]) for a few bins of the curve.
    static void ExpectCurve(CMtfDlg& d, const std::string& png) {
        const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
        testgui::SavePng(wxBitmap(img), png);
        const MtfModel& m = d.graph.model;
        const CPlotMapper& map = d.graph.Mapper();
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        const int k0 = m.FirstBin(), k1 = m.EndBin();
        for (int k : {k0 + 5, (k0 + k1) / 2, k1 - 2}) {
            const int x = map.WorldToPixelX(std::log10(k * double(m.df))), y = map.WorldToPixelY(m.mtf[std::size_t(k)]);
            EXPECT_TRUE(testgui::ColourNear(img, x, y, curve, 1)) << png << " bin " << k;
        }
    }
};

TEST_F(MtfWindow, DrawsTheBandAndFollowsItsMenuAndCursor) {
    Load(48000);
    ASSERT_TRUE(ItemEnabled(sorv_id::kMtf));
    ASSERT_TRUE(Open([&](CMtfDlg& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Modulation Transfer Function (hall.pir)"));
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("MtfCtrlClass"));
        EXPECT_EQ(d.graph.model.centre, 500.0f);
        EXPECT_EQ(d.graph.model.N, kCount);
        ExpectCurve(d, "mtf_500");
        const std::vector<float> at500 = d.graph.model.mtf;

        wxCommandEvent band(wxEVT_MENU, CMtfDlg::BandId(4));
        d.GetEventHandler()->ProcessEvent(band);
        EXPECT_EQ(d.graph.model.Title(), "MTF Magnitude -  2000 Hz");
        EXPECT_NE(d.graph.model.mtf, at500);
        ExpectCurve(d, "mtf_2000");

        // The mouse puts the cursor under the pointer; the arrow keys step it.
        const wxRect plot = d.graph.LastLayout().plot;
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(plot.x + plot.width / 2, plot.y + plot.height / 2));
        d.graph.GetEventHandler()->ProcessEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        d.graph.GetEventHandler()->ProcessEvent(up);
        const double middle = std::pow(10.0, d.graph.Mapper().PixelToWorldX(plot.x + plot.width / 2));
        const int c = d.graph.model.cursor;
        EXPECT_NEAR(c * d.graph.model.df, middle, 0.05 * middle);
        testgui::KeyDown(&d.graph, WXK_RIGHT);
        EXPECT_EQ(d.graph.model.cursor, c + 1);
        EXPECT_EQ(d.graph.model.ReadOut().rfind("Cursor: ", 0), 0u);
    }));
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

TEST_F(MtfWindow, BandsAboveTheSampleRateDoNothing) {
    Load(8000);
    ASSERT_TRUE(Open([&](CMtfDlg& d) {
        for (int k : {5, 6}) {
            wxCommandEvent band(wxEVT_MENU, CMtfDlg::BandId(k));
            d.GetEventHandler()->ProcessEvent(band);
            EXPECT_EQ(d.graph.model.centre, 500.0f) << k;
        }
    }));
}

// A response without signal: the command says once, before the window opens,
// what STI says; no band draws a curve or reads a value at the cursor.
TEST_F(MtfWindow, ASilentResponseSaysSoOnceAndShowsNoValue) {
    Load(48000, 1, true);
    ASSERT_TRUE(Open([&](CMtfDlg& d) {
        EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidNoSignal) << "said on opening";
        ASSERT_TRUE(d.HasGraph());
        const wxColour curve = ColorRefToWx(SorvGraphColorsGet()->plot1);
        for (int k : {2, 4}) {
            ExpectNoValueInBand(d, k);
            const wxImage img = d.graph.RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
            testgui::SavePng(wxBitmap(img), "mtf_silent_" + std::to_string(k));
            const wxRect plot = d.graph.LastLayout().plot;
            ASSERT_GT(plot.width, 0);
            EXPECT_EQ(testgui::CountColourNear(img.GetSubImage(plot), curve, 8), 0) << "a curve drawn, band " << k;
        }
    }));
    EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
}

// Records the other room windows call silent (one sample of 1e-30,
// denormals only): the MTF command says so too, once, and no band reads a
// value; the records with signal of the same table say nothing here.
TEST_F(MtfWindow, NearSilentRecordsAreSilentHereToo) {
    for (const roomtest::ShortRecord& r : roomtest::ShortRecords()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(roomtest::OpenRecord(Doc(), dir.Path(), r));
        const bool silent = r.kind == roomtest::RecordKind::kSilent;
        ASSERT_TRUE(Open([&](CMtfDlg& d) {
            EXPECT_EQ(roomtest::SaidTexts(), silent ? roomtest::kSaidNoSignal : std::vector<std::string>{})
                << "said on opening";
            if (!silent) return;
            for (int k : {0, 2, 5}) ExpectNoValueInBand(d, k);
        }));
        EXPECT_EQ(testgui::RecordedBoxes().size(), silent ? 1u : 0u);
    }
}

TEST_F(MtfWindow, TimeRecordGetsTheMessage) {
    Load(48000, 0);
    EXPECT_FALSE(Open([](CMtfDlg&) {}));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "To use this analysis, record or import impulse response file!");
}

}  // namespace
