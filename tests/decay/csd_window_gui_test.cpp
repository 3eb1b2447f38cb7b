// Analysis > Cumulative spectrum on a loaded response, as a user reaches it:
// the setup, then the window. A unit impulse half a block into the gate gives
// slices whose level is the Hann window at the impulse's place in each block
// (a closed form), so the sonogram's rows and the waterfall's curves can be
// read back from the screen. The display controls, the range spin, the copy
// sizes, the refused gate and a time record's STF title.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "decay/ui/csd_dlg.h"
#include "decay/ui/csd_setup_dlg.h"
#include "decay/ui/decay_register.h"
#include "platform/profile.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/core/settings.h"
#include "shell/vam_app.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_fonts.h"
#include "tests/decay/decay_window_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using decaytest::Choose;
using decaytest::Tick;

constexpr int kRate = 48000, kCount = 4096, kImpulse = 128, kN = 256, kShift = 2, kBlocks = 60;

struct CsdWindow : FrameFixture {
    void SetUp() override {
        DecayRegisterWindows();
        *SorvCsdParamsGet() = CsdParams{};
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // A unit impulse at kImpulse, as an impulse response (1) or a time record (0).
    void Load(int contentKind = 1) {
        PirParams p;
        p.sampleRateKhz = kRate / 1000.0f;
        p.sampleRate = kRate;
        p.sampleCount = kCount;
        p.micSensVPa = 1.0f;
        p.contentKind = contentKind;
        std::vector<float> s(kCount, 0.0f);
        s[kImpulse] = 1.0f;
        const auto bytes = PirEncode(p, s, "");
        const fs::path file = dir.Path() / "impulse.pir";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
        frame->PirView()->nav.cursor = 0;
        frame->PirView()->nav.marker = -1;
    }

    // The menu item, the setup (changed by `setup`, then OK), the window (`inWindow`).
    void Open(const std::function<void(CCSDsetup&)>& setup, const std::function<void(CsdDlg&)>& inWindow) {
        EXPECT_TRUE(ItemEnabled(sorv_id::kCsd));
        decaytest::OpenThroughSetup<CCSDsetup, CsdDlg>(*frame, sorv_id::kCsd, setup, inWindow);
    }

    // STF over a linear axis, N = 256, 60 blocks 2 samples apart.
    static void StfLinear(CCSDsetup& s) {
        s.values.analysisMode = 1;
        s.values.logFrAxis = 0;
        s.values.fftLenIndex = 1;
        s.values.maxSlices = kBlocks;
        s.values.shift = kShift;
        s.values.dbRange = 25.0f;
        s.TransferDataToWindow();
    }
};

// The level of block b of the impulse: the periodic Hann window where the impulse lies, in dB.
double HannLevel(int b) {
    const int n = kN / 2 - b * kShift;
    return 20.0 * std::log10(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kN));
}

// True when the pixel has palette entry index - 1, index or index + 1 (float rounding at a boundary).
bool HasEntry(const wxImage& img, int x, int y, const ColorMapTable& palette, int index) {
    for (int i = std::max(index - 1, 0); i <= std::min(index + 1, 249); ++i) {
        const ColorRef c = palette[std::size_t(i)];
        if (img.GetRed(x, y) == (c & 0xFF) && img.GetGreen(x, y) == ((c >> 8) & 0xFF) &&
            img.GetBlue(x, y) == ((c >> 16) & 0xFF))
            return true;
    }
    return false;
}

TEST_F(CsdWindow, SonogramRowsFollowTheHannWindowAndTheWaterfallIsFlat) {
    Load();
    Open(StfLinear, [&](CsdDlg& d) {
        EXPECT_TRUE(d.GetTitle().StartsWith(wxS("Cumulative STF Spectrum ("))) << d.GetTitle();
        EXPECT_TRUE(d.GetTitle().EndsWith(wxS("impulse.pir)"))) << d.GetTitle();
        ASSERT_TRUE(d.HasGraph());
        EXPECT_TRUE(GraphWindow::IsRegistered("GraphCtrlClass"));
        CsdView& g = d.graph;
        ASSERT_TRUE(g.Computed());
        ASSERT_EQ(g.slices.BlockCount(), kBlocks);
        ColorMapTable palette;
        ColorMapFill(palette, 0, true);

        // Sonogram: every row one colour across frequency, the colour of the window's level.
        Choose(d, DecayDlg::kMode, 1);
        EXPECT_EQ(SorvCsdParamsGet()->drawMode, 1);
        auto rowsRight = [&](const wxImage& img, bool report) {
            const int left = g.Mapper().DeviceLeft(), right = g.Mapper().DeviceRight();
            const int top = g.Mapper().DeviceTop(), h = g.Mapper().DeviceBottom() - top;
            if (right - left < 100 || h < 2 * kBlocks) return false;
            bool ok = true;
            for (int b = 0; b < kBlocks; b += 3) {
                const int y = top + (int(std::lround(b * double(h) / kBlocks)) +
                                     int(std::lround((b + 1) * double(h) / kBlocks))) / 2;
                const int index = DecayColorIndex(float(HannLevel(b)), 25.0f);
                for (double u : {0.1, 0.45, 0.8}) {
                    const int x = left + int(u * (right - left));
                    if (!HasEntry(img, x, y, palette, index)) {
                        ok = false;
                        if (report) ADD_FAILURE() << "block " << b << " at x " << x << ": not entry " << index;
                    }
                }
            }
            return ok;
        };
        wxBitmap shot;
        testgui::PumpUntil([&] {
            g.Redraw();
            shot = testgui::CaptureClient(&g);
            return rowsRight(shot.ConvertToImage(), false);
        }, 15000);
        testgui::SavePng(shot, "csd_sonogram");
        rowsRight(shot.ConvertToImage(), true);

        // Waterfall: flat curves, block b at the window's level, its depth fraction (B - 1 - b) / (B - 1) up and right.
        Choose(d, DecayDlg::kMode, 0);
        EXPECT_EQ(SorvCsdParamsGet()->drawMode, 0);
        const double r = 25.0, dy = 2.25 * r;
        const int k = g.slices.PointCount();
        const double dx = 0.15 * (k - 1);
        auto curvesRight = [&](const wxImage& img, bool report) {
            const CPlotMapper& m = g.Mapper();
            if (m.DeviceRight() - m.DeviceLeft() < 100) return false;
            bool ok = true;
            for (int b : {1, 15, 30, 45}) {
                const double q = double(kBlocks - 1 - b) / (kBlocks - 1);
                const double a = std::min(-HannLevel(b), r);
                const int index = DecayColorIndex(float(-a), 25.0f);
                for (double u : {0.1, 0.5, 0.9}) {
                    const int x = m.WorldToPixelX(u * (k - 1) + q * dx), y = m.WorldToPixelY(r - a + q * dy);
                    // Float levels may put the line one pixel off the closed form's.
                    const bool on = HasEntry(img, x, y, palette, index) || HasEntry(img, x, y - 1, palette, index) ||
                                    HasEntry(img, x, y + 1, palette, index);
                    if (report) {
                        EXPECT_TRUE(on) << "block " << b << " at " << x << "," << y;
                    }
                    ok = ok && on;
                }
            }
            return ok;
        };
        testgui::PumpUntil([&] {
            g.Redraw();
            shot = testgui::CaptureClient(&g);
            return curvesRight(shot.ConvertToImage(), false);
        }, 15000);
        testgui::SavePng(shot, "csd_waterfall");
        curvesRight(shot.ConvertToImage(), true);
    });
}

TEST_F(CsdWindow, DisplayControlsWriteTheRecordAndSurviveTheSettings) {
    Load();
    Open([](CCSDsetup& s) { s.TransferDataToWindow(); }, [&](CsdDlg& d) {
        EXPECT_TRUE(d.GetTitle().StartsWith(wxS("Cumulative Spectral Decay  ("))) << d.GetTitle();
        const CsdParams& rec = *SorvCsdParamsGet();
        Choose(d, DecayDlg::kMode, 1);
        Choose(d, DecayDlg::kPalette, 2);
        Tick(d, DecayDlg::kColored, false);
        Tick(d, DecayDlg::kContoured, true);
        Tick(d, DecayDlg::kGrid, true);
        EXPECT_EQ(rec.drawMode, 1);
        EXPECT_EQ(rec.paletteType, 2);
        EXPECT_EQ(rec.coloredWaterfall, 0);
        EXPECT_EQ(rec.contouredColors, 1);
        EXPECT_EQ(rec.showSonogramGrid, 1);
        EXPECT_TRUE(d.graph.grid);
        EXPECT_FALSE(d.graph.coloredWaterfall);
        // A new palette stays stepped while "Contoured" is checked.
        Choose(d, DecayDlg::kPalette, 3);
        ColorMapTable stepped;
        ColorMapFillStepped(stepped, 3, true, 13);
        EXPECT_EQ(d.graph.Palette(), stepped);
        Tick(d, DecayDlg::kContoured, false);
        ColorMapTable smooth;
        ColorMapFill(smooth, 3, true);
        EXPECT_EQ(d.graph.Palette(), smooth);

        // The range spin: 25 up is 30; a typed 23 down is 20; 70 up stays 70; the record keeps 25.
        auto* edit = dynamic_cast<wxTextCtrl*>(d.FindWindow(DecayDlg::kRangeEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), wxS("25"));
        decaytest::Spin(d, true);
        EXPECT_EQ(d.graph.Range(), 30.0f);
        edit->ChangeValue(wxS("23"));
        decaytest::Spin(d, false);
        EXPECT_EQ(d.graph.Range(), 20.0f);
        EXPECT_EQ(edit->GetValue(), wxS("20"));
        edit->ChangeValue(wxS("70"));
        decaytest::Spin(d, true);
        EXPECT_EQ(d.graph.Range(), 70.0f);
        EXPECT_EQ(rec.dbRange, 25.0f);
    });

    // Saved with the settings and read back.
    const CsdParams chosen = *SorvCsdParamsGet();
    plat::Profile profile(plat::kCompanyKey, "SorvCsdTest", dir.Path());
    AppSettings app;
    SaveSettings(profile, app, SorvDefaultServices());
    *SorvCsdParamsGet() = CsdParams{};
    LoadSettings(profile, app, SorvDefaultServices());
    const CsdParams& back = *SorvCsdParamsGet();
    EXPECT_EQ(back.drawMode, chosen.drawMode);
    EXPECT_EQ(back.paletteType, 3);
    EXPECT_EQ(back.coloredWaterfall, 0);
    EXPECT_EQ(back.contouredColors, 0);
    EXPECT_EQ(back.showSonogramGrid, 1);
}

TEST_F(CsdWindow, StoredValuesOutsideTheirListsShowTheFirstEntryAndStay) {
    Load();
    CsdParams& rec = *SorvCsdParamsGet();
    rec.drawMode = 7;
    rec.paletteType = 9;
    Open([](CCSDsetup& s) { s.TransferDataToWindow(); }, [&](CsdDlg& d) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(DecayDlg::kMode))->GetSelection(), 0);
        EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(DecayDlg::kPalette))->GetSelection(), 0);
        EXPECT_EQ(d.graph.drawMode, 0);
        EXPECT_EQ(d.graph.PaletteType(), 0);
        ColorMapTable jet;
        ColorMapFill(jet, 0, true);
        EXPECT_EQ(d.graph.Palette(), jet);
        // Drawn as the waterfall without fault.
        d.graph.RenderCopy("", 0, false, wxDateTime::Now());
    });
    EXPECT_EQ(rec.drawMode, 7) << "kept until the user picks another";
    EXPECT_EQ(rec.paletteType, 9);
}

TEST_F(CsdWindow, CopyIsTheClientSizeOrTwoLinesTaller) {
    Load();
    Open(StfLinear, [&](CsdDlg& d) {
        const wxSize client = d.graph.GetClientSize();
        // Copy button, the caption dialog at "Current screen size" with no text and no file line.
        EXPECT_EQ(decaytest::CopyAtScreenSize(d).GetSize(), client);

        // Both footer lines: 2h + 4 taller, h the small font's line.
        const wxBitmap both = d.graph.RenderCopy("a caption", 0, true, wxDateTime::Now());
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(client)));
        const int h = dc.GetTextExtent(wxS("12345678")).y;
        EXPECT_EQ(both.GetWidth(), client.x);
        EXPECT_EQ(both.GetHeight(), client.y + 2 * h + 4);
    });
}

TEST_F(CsdWindow, GateShorterThanHalfABlockIsRefused) {
    Load();
    frame->PirView()->nav.marker = 50;  // 51 samples < 128
    testgui::OnNextModal([](wxDialog& d) {
        if (auto* s = dynamic_cast<CCSDsetup*>(&d)) {
            s->values.fftLenIndex = 1;
            s->TransferDataToWindow();
            testgui::Press(*s, wxID_OK);
        } else {
            d.EndModal(wxID_CANCEL);
        }
    });
    EXPECT_FALSE(frame->PirView()->RunAnalysisWindow(sorv_id::kCsd));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Gated time series length < fft_length/2!");
}

TEST_F(CsdWindow, TimeRecordOpensAsStfWithTheRiseTimeOff) {
    Load(0);
    SorvCsdParamsGet()->analysisMode = 0;
    Open([](CCSDsetup& s) {
        EXPECT_EQ(s.values.analysisMode, 1) << "a time record defaults to STF";
        EXPECT_FALSE(s.FindWindow(CCSDsetup::kRise)->IsEnabled());
        Choose(s, CCSDsetup::kKind, 0);
        EXPECT_TRUE(s.FindWindow(CCSDsetup::kRise)->IsEnabled());
        Choose(s, CCSDsetup::kKind, 1);
        EXPECT_FALSE(s.FindWindow(CCSDsetup::kRise)->IsEnabled());
    }, [](CsdDlg& d) { EXPECT_TRUE(d.GetTitle().StartsWith(wxS("Cumulative STF Spectrum ("))) << d.GetTitle(); });
}

}  // namespace
