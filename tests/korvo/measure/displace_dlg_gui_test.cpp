// Record > Loudspeaker displacement/distortion from Korvo's frame under Xvfb,
// on a pumped virtual loopback whose left input hears a device with the
// transfer x + 0.1 x^2 (the response channel) and whose right input is a
// plain wire standing for a distance sensor of 30 mV/mm. The run stops at the
// THD break, reads D2, the displacement and, with the IMD switch, MD2 as the
// closed forms of x^2 give them; Save As writes a .vdx that reopens equal,
// Open widens the voltage axis, the exports hold the steps, and the captions
// and the stop-value limit follow the window's moments.
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "audio/wave_device.h"
#include "korvo/measure/displace_dlg.h"
#include "tests/korvo/measure/korvo_measure_dlg_fixture.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;
namespace fs = std::filesystem;

namespace {

constexpr double kA2 = 0.1;  // the left wire's second-order coefficient

struct DisplaceFrame : korvotest::MeasureDlgFrame<CDisplaceDlg> {
    void SetUp() override {
        MeasureDlgFrame::SetUp();
        // The loopback without latency.
        audio::LoopbackSettings s = lb.Settings();
        s.latency = 0;
        s.left.polynomial = {1.0, kA2};
        s.right.invert = false;
        lb.SetSettings(s);
    }
    void TearDown() override {
        KorvoDisplaceData().Reset();
        MeasureDlgFrame::TearDown();
    }
    void StartWithLoopback() {
        StartOnLoopback(lb.Settings());
        DisplaceSetup& s = *DisplaceSetupGet();
        s.DisplacementResponseChannel = 0;
        s.DisplacementDoMeasure = 1;
        s.DisplacementLaserDistSensitivity = 30.0f;
        s.DisplacementMeasureIMD = 0;
        s.DisplacementF1 = 100.0f;
        s.DisplacementVoltageStart = 0.05f;
        s.DisplacementVoltageStop = 0.5f;
        s.DisplacementNumVoltageSteps = 5;
        s.DisplacementUseVoltageStep = 1;
        s.DisplacementTHDbreak = 1.0f;
        s.DisplacementIntgTime = 0.05f;
        s.DisplacementIntraDelay = 0.0f;
        DisplaceViewSetup& v = *DisplaceViewSetupGet();
        v.DisplacementLogXaxis = 1;
        v.DisplacementLogYaxis = 1;
        v.DisplacementVoltLow = 0.01f;
        v.DisplacementVoltHigh = 1.0f;
        KorvoDisplaceData().Reset();
    }
    // Record > Loudspeaker displacement/distortion, with `action` run inside the window.
    void OpenWindow(const std::function<void(CDisplaceDlg&)>& action) {
        MeasureDlgFrame::OpenWindow(CommandId(kDisplacement), action);
    }
};

TEST_F(DisplaceFrame, RecordStopsAtTheThdBreakThenSavesReopensAndExports) {
    StartWithLoopback();
    EXPECT_TRUE(Enabled(CommandId(kDisplacement)));
    KorvoSetMeasuring(1);
    EXPECT_FALSE(Enabled(CommandId(kDisplacement)));
    KorvoSetMeasuring(0);

    OpenWindow([&](CDisplaceDlg& dlg) {
        EXPECT_TRUE(dlg.HasGraph());
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortons and Displacement (untitled.vdx)"));
        // The empty record took its header from the fields.
        EXPECT_EQ(KorvoDisplaceData().displacementMeasured, 1);
        EXPECT_EQ(KorvoDisplaceData().imdMeasured, 0);
        EXPECT_FLOAT_EQ(KorvoDisplaceData().freq1, 100.0f);
        EXPECT_EQ(dlg.Edit(CDisplaceDlg::kIntgTime)->GetValue(), wxS("50"));
        // The stop-value limit follows the IMD switch: 1000 mV / crest / 1120.
        EXPECT_EQ(StopText(dlg), wxS("Stop value (V rms)\n  (max<0.631V)"));
        Tick(dlg, CDisplaceDlg::kImd, true);
        EXPECT_EQ(StopText(dlg), wxS("Stop value (V rms)\n  (max<0.520V)"));
        Tick(dlg, CDisplaceDlg::kImd, false);
        EXPECT_EQ(StopText(dlg), wxS("Stop value (V rms)\n  (max<0.631V)"));
        testgui::RecordedBoxes().clear();
        Command(dlg, wxID_SAVEAS);
        EXPECT_EQ(LastBox(), "Warning: measure some data to be saved!");

        // 0.05 V to 0.5 V in 5 log steps: THD = 100 a2 A / 2 with A = sqrt2 v
        // reaches 1 % first at the third step, 0.158 V.
        Record(dlg);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortions and Displacement(untitled.vdx)"));
        const DisplaceKorvoData& d = KorvoDisplaceData();
        ASSERT_EQ(d.count, 3);
        EXPECT_EQ(d.cursor, 2);
        EXPECT_NEAR(d.voltage[2], 0.05 * std::sqrt(10.0), 1e-5);
        EXPECT_LT(d.thdPct[1], 1.0f);
        EXPECT_GE(d.thdPct[2], 1.0f);
        for (int i = 0; i < d.count; ++i) {
            SCOPED_TRACE(i);
            const double v = d.voltage[i];
            // The sensor hears v volts rms: v * 1000 mV * 1.412 / 30 mV/mm.
            const double mm = v * 1000 * 1.412 / 30;
            EXPECT_NEAR(d.displacementMm[i], mm, 1e-3 * mm);
            const double d2 = 100 * kA2 * std::numbers::sqrt2 * v / 2;
            EXPECT_NEAR(d.d2Pct[i], d2, 2e-3 * d2);
        }
        // The graph shows THD and the displacement.
        CDisplaceView& g = dlg.Graph();
        EXPECT_TRUE(testgui::PumpUntil([&] {
            g.Refresh(false);
            g.Update();
            const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
            const double x = (std::log10(d.voltage[0]) + std::log10(d.voltage[1])) / 2;
            const double y = (std::log10(d.thdPct[0]) + std::log10(d.thdPct[1])) / 2;
            return testgui::ColourNear(img, g.Mapper().WorldToPixelX(x), g.Mapper().WorldToPixelY(y),
                                       ColorRefToWx(g.Scheme().words[KorvoColors::kPlot1]), 2);
        }, 2000));
        testgui::SavePng(testgui::CaptureClient(&dlg), "korvo_displace_run");

        // Save As, then the file reopens equal.
        chosen = dir.Path() / "woofer.vdx";
        Command(dlg, wxID_SAVEAS);
        EXPECT_TRUE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Displacement/distortions files (*.vdx)");
        EXPECT_EQ(lastChoice.proposedName, "untitled.vdx");
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortions and Displacement (woofer.vdx)"));
        DisplaceKorvoData back;
        ASSERT_TRUE(back.Load(*chosen));
        ASSERT_EQ(back.count, 3);
        EXPECT_EQ(back.d2Count, d.d2Count);
        EXPECT_EQ(back.displacementMeasured, 1);
        EXPECT_EQ(back.freq1, d.freq1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back.voltage[i], d.voltage[i]);
            EXPECT_EQ(back.thdPct[i], d.thdPct[i]);
            EXPECT_EQ(back.d2Pct[i], d.d2Pct[i]);
            EXPECT_EQ(back.displacementMm[i], d.displacementMm[i]);
        }

        // Open: the voltage axis widens to the file's first and last voltage.
        DisplaceViewSetupGet()->DisplacementVoltLow = 0.1f;
        KorvoDisplaceData().Reset();
        Command(dlg, wxID_OPEN);
        EXPECT_FALSE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Displacement/distortions files (*.vdx)");
        ASSERT_EQ(KorvoDisplaceData().count, 3);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortions and Displacement (woofer.vdx)"));
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltLow, back.voltage[0]);
        EXPECT_FLOAT_EQ(DisplaceViewSetupGet()->DisplacementVoltHigh, back.voltage[2]);
        testgui::RecordedBoxes().clear();
        Command(dlg, CommandId(KorvoMeasureDlg::kInfo));
        EXPECT_FALSE(LastBox().empty());

        // A file without displacement is captioned as distortions only.
        back.displacementMeasured = 0;
        ASSERT_TRUE(back.Save(dir.Path() / "amp.vdx"));
        chosen = dir.Path() / "amp.vdx";
        Command(dlg, wxID_OPEN);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortions (amp.vdx)"));

        // The exports: CR LF lines, three rows of numbers.
        chosen = dir.Path() / "amp.txt";
        Command(dlg, CommandId(KorvoMeasureDlg::kAsciiFile));
        EXPECT_EQ(lastChoice.proposedName, "amp.txt");
        chosen = dir.Path() / "amp.csv";
        Command(dlg, CommandId(KorvoMeasureDlg::kCsvFile));
        EXPECT_EQ(lastChoice.filterName, "CSV Files (*.csv)");
        EXPECT_EQ(lastChoice.proposedName, "amp.csv");
        for (const char* name : {"amp.txt", "amp.csv"}) {
            const std::string text = Read(dir.Path() / name);
            int rows = 0;
            std::size_t at = 0;
            for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
                if (e > at && std::isdigit(static_cast<unsigned char>(text[at]))) ++rows;
            EXPECT_EQ(at, text.size()) << name << ": every line ends in CR LF";
            EXPECT_EQ(rows, 3) << name;
        }
        testgui::Press(dlg, wxID_OK);
    });
    EXPECT_EQ(KorvoIsMeasuring(), 0);
}

TEST_F(DisplaceFrame, IntermodulationFollowsTheSecondOrderTermAndOkStoresTheFields) {
    StartWithLoopback();
    DisplaceSetupGet()->DisplacementVoltageStop = 0.0889f;
    DisplaceSetupGet()->DisplacementNumVoltageSteps = 2;
    OpenWindow([&](CDisplaceDlg& dlg) {
        Tick(dlg, CDisplaceDlg::kImd, true);
        Record(dlg);
        const DisplaceKorvoData& d = KorvoDisplaceData();
        ASSERT_EQ(d.count, 2);
        EXPECT_EQ(d.imdMeasured, 1);
        EXPECT_FLOAT_EQ(d.freq2, 8.5f * d.freq1);
        for (int i = 0; i < d.count; ++i) {
            SCOPED_TRACE(i);
            // f1's peak from the sensor; x^2 puts a2 A1 A2 at f2 - f1 and at f2 + f1.
            const double a1 = d.displacementMm[i] * 30 / 1.412 / 1000 * std::numbers::sqrt2;
            EXPECT_NEAR(a1, d.voltage[i] * kKorvoCrest41 * 0.8, 0.02 * a1);
            EXPECT_NEAR(d.md2Pct[i], 100 * 2 * kA2 * a1, 2e-3 * 100 * 2 * kA2 * a1);
            // x^2 makes no third-order products: what is read is leakage, far below MD2.
            EXPECT_LT(d.md3Pct[i], 0.01);
        }

        // A stop value above the limit is refused before anything plays.
        dlg.Edit(CDisplaceDlg::kStop)->ChangeValue(wxS("0.6"));
        testgui::RecordedBoxes().clear();
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        // 1000 mV / 1.718 / 1120 = 0.5197 V
        EXPECT_EQ(LastBox().rfind("Max. output voltage (stop value) too high for current power amp. gain!\n\n Enter Vmax < "
                                  "0.5197",
                                  0),
                  0u)
            << LastBox();
        EXPECT_EQ(LastBox().substr(LastBox().size() - 5), "V rms");
        EXPECT_FALSE(RecordChecked(dlg));
        EXPECT_EQ(KorvoIsMeasuring(), 0);
        EXPECT_EQ(KorvoDisplaceData().count, 2) << "the last run's steps stay";

        // Closing during a run leaves nothing running.
        dlg.Edit(CDisplaceDlg::kStop)->ChangeValue(wxS("0.5"));
        dlg.Edit(CDisplaceDlg::kSteps)->ChangeValue(wxS("5"));
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
        RunUntil([] { return KorvoDisplaceData().count >= 1; });
        dlg.Close();
        EXPECT_FALSE(dlg.IsModal());
    });
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    // OK stores the fields (times in seconds, the rate from its list); Cancel does not.
    for (int ok : {0, 1}) {
        OpenWindow([&](CDisplaceDlg& dlg) {
            // A record with steps keeps its header.
            EXPECT_EQ(KorvoDisplaceData().imdMeasured, 1);
            dlg.Edit(CDisplaceDlg::kF1)->ChangeValue(wxS("40"));
            dlg.Edit(CDisplaceDlg::kTransTime)->ChangeValue(wxS("120"));
            dlg.Combo(CDisplaceDlg::kRate)->SetSelection(5);
            dlg.Check(CDisplaceDlg::kSensor)->SetValue(false);
            testgui::Press(dlg, ok ? wxID_OK : wxID_CANCEL);
        });
        const DisplaceSetup& s = *DisplaceSetupGet();
        EXPECT_FLOAT_EQ(s.DisplacementF1, ok ? 40.0f : 100.0f);
        EXPECT_FLOAT_EQ(s.DisplacementTransitTime, ok ? 0.12f : 0.05f);
        EXPECT_EQ(s.DisplacementSamplerate, ok ? 96000 : 48000);
        EXPECT_EQ(s.DisplacementDoMeasure, ok ? 0 : 1);
    }
}

// The window's buttons, menus and accelerators all reach their handlers.
TEST_F(DisplaceFrame, EveryCommandOfTheWindowReachesAHandler) {
    StartWithLoopback();
    int shown = 0;
    EXPECT_EQ(testgui::DeadCommandsInModals([&] { Menu(CommandId(kDisplacement)); }, "DisplaceDlg", &shown),
              std::vector<std::string>{});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
}

}  // namespace
