// Analysis > Burst decay as a user reaches it: a response measured with MLS
// through the virtual loopback, whose left channel rings at 1 kHz, opened
// from the menu: the progress display runs once per frequency, the late rows
// are loudest near 1 kHz and every mode draws. A time record is refused, a
// short gate too (after the setup stored its fields), and limits that leave
// fewer than two frequencies are said once and draw only the title.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "decay/ui/burst_decay_dlg.h"
#include "decay/ui/burst_setup_dlg.h"
#include "decay/ui/decay_register.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "tests/decay/decay_window_support.h"
#include "tests/shell/pir_meas_fixture.h"

namespace {

namespace fs = std::filesystem;
using decaytest::Choose;

// Opens the window from the menu: the setup (changed by `setup`, then OK), the window (`inWindow`).
void OpenBurst(FrameFixture& f, const std::function<void(CBurstSetup&)>& setup,
               const std::function<void(CBurstDecayDlg&)>& inWindow) {
    decaytest::OpenThroughSetup<CBurstSetup, CBurstDecayDlg>(*f.frame, sorv_id::kBurstDecay, setup, inWindow);
}

// Until a repaint shows something other than the background in the graph's middle band.
wxBitmap Painted(CBurstDecayView& g, const std::string& name) {
    wxBitmap shot;
    auto drawn = [&] {
        const wxImage img = shot.ConvertToImage();
        const wxColour bk = g.Background();
        int other = 0;
        for (int x = 0; x < img.GetWidth(); x += 3)
            for (int y = img.GetHeight() / 4; y < img.GetHeight() * 3 / 4; y += 3)
                other += img.GetRed(x, y) != bk.Red() || img.GetGreen(x, y) != bk.Green() ||
                         img.GetBlue(x, y) != bk.Blue();
        return other > 200;
    };
    testgui::PumpUntil([&] {
        g.Redraw();
        shot = testgui::CaptureClient(&g);
        return drawn();
    }, 15000);
    testgui::SavePng(shot, name);
    EXPECT_TRUE(drawn()) << name;
    return shot;
}

struct BurstMeasured : testmeas::PirMeasTest {
    void SetUp() override {
        DecayRegisterWindows();
        *SorvBurstDecayParamsGet() = *SorvBurstDecayParamsDefaultsGet();
        PirMeasTest::SetUp();
        // The device under test: a direct path and a 1 kHz resonance decaying with a 10 ms time constant.
        ls.left.fir.resize(4800);
        for (std::size_t n = 0; n < ls.left.fir.size(); ++n)
            ls.left.fir[n] = std::exp(-double(n) / 480.0) * std::sin(2.0 * std::numbers::pi * 1000.0 * n / 48000.0);
        ls.left.fir[0] = 2.0;
        lb.SetSettings(ls);
    }
    void TearDown() override {
        PirMeasTest::TearDown();
        SorvClearAnalysisWindows();
    }
};

TEST_F(BurstMeasured, LateRowsRingAtTheResonanceAndEveryModeDraws) {
    ASSERT_TRUE(Measure(testmeas::kMls));
    ASSERT_EQ(Doc().params.contentKind != 0, true);
    OpenBurst(*this, [](CBurstSetup& s) { EXPECT_EQ(s.values.resolutionIndex, 1); }, [&](CBurstDecayDlg& d) {
        CBurstDecayView& g = d.graph;
        const BurstDecayData& data = g.data;
        const int k = data.frequencyCount;
        ASSERT_GT(k, 50);
        EXPECT_EQ(g.progressRange, k);
        EXPECT_EQ(g.progressSteps, k);
        EXPECT_TRUE(d.GetTitle().StartsWith(wxS("Burst Decay  ("))) << d.GetTitle();
        int nearest = 0;
        for (int i = 0; i < k; ++i)
            if (std::abs(std::log(data.frequencies[i] / 1000.0)) < std::abs(std::log(data.frequencies[nearest] / 1000.0)))
                nearest = i;
        // Rows 10 to 15 periods on: the direct path's burst has passed, the resonance still rings.
        ASSERT_EQ(data.pointsPerPeriod, 3);
        for (int row = 30; row <= 45; row += 3) {
            const float* levels = data.levels.data() + std::size_t(row) * k;
            EXPECT_EQ(std::max_element(levels, levels + k) - levels, nearest) << "row " << row;
        }
        Painted(g, "burst_waterfall_f");
        Choose(d, DecayDlg::kMode, 1);
        EXPECT_EQ(SorvBurstDecayParamsGet()->drawMode, 1);
        Painted(g, "burst_waterfall_p");
        EXPECT_EQ(g.firstFrequency, std::floor(data.frequencies.front())) << "Waterfall_P rounds the limits";
        EXPECT_EQ(g.lastFrequency, std::ceil(data.frequencies.back()));
        Choose(d, DecayDlg::kMode, 2);
        Painted(g, "burst_sonogram");
        Choose(d, DecayDlg::kPalette, 1);
        decaytest::Tick(d, DecayDlg::kContoured, true);
        EXPECT_EQ(SorvBurstDecayParamsGet()->colorPalette, 1);
        EXPECT_EQ(SorvBurstDecayParamsGet()->contouredColors, 1);
        Painted(g, "burst_sonogram_grey_contoured");
    });
}

struct BurstWindow : FrameFixture {
    void SetUp() override {
        DecayRegisterWindows();
        *SorvBurstDecayParamsGet() = *SorvBurstDecayParamsDefaultsGet();
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }
    void Load(int contentKind, int rate = 48000, int count = 8192) {
        PirParams p;
        p.sampleRateKhz = rate / 1000.0f;
        p.sampleRate = rate;
        p.sampleCount = count;
        p.micSensVPa = 1.0f;
        p.contentKind = contentKind;
        std::vector<float> s(std::size_t(count), 0.0f);
        for (int i = 0; i < 2000 && 100 + i < count; ++i)
            s[std::size_t(100 + i)] = float(std::exp(-i / 300.0) * std::sin(0.3 * i));
        const auto bytes = PirEncode(p, s, "");
        const fs::path file = dir.Path() / "ring.pir";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
        frame->PirView()->nav.cursor = 0;
        frame->PirView()->nav.marker = -1;
    }
};

TEST_F(BurstWindow, TimeRecordIsRefusedBeforeTheSetup) {
    Load(0);
    EXPECT_TRUE(ItemEnabled(sorv_id::kBurstDecay));
    EXPECT_FALSE(frame->PirView()->RunAnalysisWindow(sorv_id::kBurstDecay));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "To use this analysis, record or import impulse response file!");
}

TEST_F(BurstWindow, ShortGateIsRefusedAfterTheSetupStoredItsFields) {
    Load(1);
    frame->PirView()->nav.marker = 199;  // 200 samples
    testgui::OnNextModal([](wxDialog& d) {
        auto* s = dynamic_cast<CBurstSetup*>(&d);
        if (!s) return d.EndModal(wxID_CANCEL);
        // Default fills the controls from the defaults copy.
        SorvBurstDecayParamsGet()->numPeriods = 50;
        s->values.periods = 50;
        s->TransferDataToWindow();
        testgui::Press(*s, CBurstSetup::kDefault);
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(s->FindWindow(CBurstSetup::kPeriods))->GetValue(), wxS("30"));
        dynamic_cast<wxTextCtrl*>(s->FindWindow(CBurstSetup::kLow))->ChangeValue(wxS("100"));
        dynamic_cast<wxTextCtrl*>(s->FindWindow(CBurstSetup::kHigh))->ChangeValue(wxS("60"));
        Choose(*s, CBurstSetup::kResolution, 0);
        testgui::Press(*s, wxID_OK);
    });
    EXPECT_FALSE(frame->PirView()->RunAnalysisWindow(sorv_id::kBurstDecay));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Gated time series length < 256!");
    const BurstDecayParams& rec = *SorvBurstDecayParamsGet();
    EXPECT_EQ(rec.frLow, 100.0f);
    EXPECT_EQ(rec.frHigh, 60.0f) << "a high limit below the low one is accepted";
    EXPECT_EQ(rec.numPeriods, 30);
    EXPECT_EQ(rec.tfResolution, 3);
}

TEST_F(BurstWindow, TooFewFrequenciesIsSaidOnceAndOnlyTheTitleIsDrawn) {
    // At 8 kHz the high limit falls to 8000 / 2.35 Hz, below a low limit of 10 kHz.
    Load(1, 8000);
    OpenBurst(*this, [](CBurstSetup& s) {
        s.values.low = 10000;
        s.TransferDataToWindow();
    }, [&](CBurstDecayDlg& d) {
        EXPECT_TRUE(d.graph.TooFewFrequencies());
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, kBurstTooFewFrequencies);
        for (int mode = 0; mode < 3; ++mode) {
            Choose(d, DecayDlg::kMode, mode);
            const wxBitmap shot = d.graph.RenderCopy("", 0, false, wxDateTime::Now());
            const wxImage img = shot.ConvertToImage();
            const wxColour bk = d.graph.Background();
            int other = 0;
            for (int y = img.GetHeight() / 5; y < img.GetHeight(); y += 2)
                for (int x = 0; x < img.GetWidth(); x += 2)
                    other += img.GetRed(x, y) != bk.Red() || img.GetGreen(x, y) != bk.Green() ||
                             img.GetBlue(x, y) != bk.Blue();
            EXPECT_EQ(other, 0) << "mode " << mode << ": only the background below the title";
        }
    });
    EXPECT_EQ(testgui::RecordedBoxes().size(), 1u) << "said once";
}

}  // namespace
