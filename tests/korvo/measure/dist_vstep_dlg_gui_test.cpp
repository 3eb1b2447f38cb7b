// Record > Distortion vs. amplitude from Korvo's frame under Xvfb, on a
// pumped virtual loopback whose left input hears the generator through the
// polynomial u + 0.1 u^2 and whose right input is a plain wire: THD at 1 kHz
// and the CCIF 13+14 kHz difference tone follow their closed forms, the graph
// draws the points, Save As writes a .vsd that reopens equal, Open widens the
// voltage axis, both exports follow the graph's x choice, an overlay is drawn
// beside a new run, and the overlay manager deletes only the selected rows.
// The mode list's limits, the graph setup's refusal and closing during a run
// have their own test.
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "korvo/measure/dist_overlay.h"
#include "korvo/measure/dist_vstep_dlg.h"
#include "shell/ui/report_ctrl.h"
#include "tests/korvo/measure/korvo_measure_dlg_fixture.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;
namespace fs = std::filesystem;

namespace {

constexpr double kA2 = 0.1;
constexpr int kSteps = 4;

struct DistVStepFrame : korvotest::MeasureDlgFrame<CDistortionVStepDlg> {
    void TearDown() override {
        KorvoDistortionCurves().clear();
        KorvoDistortionData().Reset();
        MeasureDlgFrame::TearDown();
    }
    void StartWithLoopback() {
        audio::LoopbackSettings l;
        l.latency = 0;
        l.left.polynomial = {1.0, kA2};
        StartOnLoopback(l);
        DistVStepSetup& s = *DistVStepSetupGet();
        s.VStepDistortionMode = 0;
        s.VStepDistRespCh = 0;
        s.VStepDistFo = 1000;
        s.VStepDistStart = 0.05f;
        s.VStepDistStop = 0.4f;
        s.VStepDistNumSteps = kSteps;
        s.VStepDistLogSteps = 1;
        s.VStepDistIntgTime = 0.05f;
        s.intraPause = 0.0f;
        // Drive voltages on the x axis, 0.01 V to 1 V; 0.01 % to 100 %.
        DistVStepViewSetup& v = *DistVStepViewSetupGet();
        v.VStepDistXmeasured = 0;
        v.VStepDistlogX = v.VStepDistlogY = 1;
        v.VStepDistVlow = 0.01f;
        v.VStepDistVhigh = 1.0f;
        v.VStepDistGrTop = 20;
        v.VStepDistNumDecadesY = 4;
    }
    // Record > Distortion vs. amplitude, with `action` run inside the window.
    void OpenWindow(const std::function<void(CDistortionVStepDlg&)>& action) {
        MeasureDlgFrame::OpenWindow(CommandId(kDistortionVsAmplitude), action);
    }
    static void PickMode(CDistortionVStepDlg& dlg, int mode) {
        dlg.Combo(CDistortionVStepDlg::kMode)->SetSelection(mode);
        wxCommandEvent pick(wxEVT_CHOICE, CDistortionVStepDlg::kMode);
        dlg.ProcessWindowEvent(pick);
    }
    // Whether every point of the curve shows the colour on screen, the
    // positions taken from the axes (drive voltage, percent on log axes).
    bool PointsShown(CDistortionVStepDlg& dlg, const DistortionKorvoData& c, const wxColour& colour, const char* png) {
        CDistVStepView& g = dlg.Graph();
        bool shown = false;
        testgui::PumpUntil([&] {
            g.Refresh(false);
            g.Update();
            const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
            shown = true;
            for (int i = 0; i < c.count; ++i)
                shown = shown && testgui::ColourNear(img, g.Mapper().WorldToPixelX(std::log10(c.excitationV[i])),
                                                     g.Mapper().WorldToPixelY(std::log10(c.distortionPct[i])),
                                                     colour, 2);
            return shown;
        }, 1000);
        if (png) testgui::SavePng(testgui::CaptureClient(&g), png);
        return shown;
    }
};

TEST_F(DistVStepFrame, MeasuresThdAndIntermodulationShowsSavesExportsAndComparesOverlays) {
    StartWithLoopback();
    EXPECT_TRUE(Enabled(CommandId(kDistortionVsAmplitude)));
    KorvoSetMeasuring(1);
    EXPECT_FALSE(Enabled(CommandId(kDistortionVsAmplitude)));
    KorvoSetMeasuring(0);

    OpenWindow([&](CDistortionVStepDlg& dlg) {
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion vs. amplitude (untitled.vsd)"));
        EXPECT_EQ(StopText(dlg), wxS("Stop value (V rms)\n  (max<0.631V)"));
        testgui::RecordedBoxes().clear();
        Command(dlg, wxID_SAVEAS);
        EXPECT_EQ(LastBox(), "Warning: measure some data to be saved!");

        // THD at 1 kHz: D2 = a2 A / 2 of the peak A of the measured level.
        Record(dlg);
        const DistortionKorvoData& d = KorvoDistortionData();
        ASSERT_EQ(d.count, kSteps);
        EXPECT_EQ(d.cursor, kSteps - 1);
        EXPECT_EQ(d.mode, 0);
        for (int i = 0; i < kSteps; ++i) {
            SCOPED_TRACE(i);
            const double planned = 0.05 * std::pow(8.0, i / double(kSteps - 1));
            EXPECT_NEAR(d.excitationV[i] / planned, 1.0, 1e-3);
            const double r = kA2 * d.responseV[i] * std::numbers::sqrt2 / 2;
            const double expected = 100 * r / std::sqrt(1 + r * r);
            EXPECT_NEAR(20 * std::log10(d.distortionPct[i] / expected), 0.0, 0.05);
        }
        const wxColour plot1 = ColorRefToWx(dlg.Graph().Scheme().words[KorvoColors::kPlot1]);
        EXPECT_TRUE(PointsShown(dlg, d, plot1, "korvo_dist_vstep_thd"));
        EXPECT_EQ(dlg.Graph().Model().ReadOut(d).rfind("Crsr:", 0), 0u);

        // Save As, then the file reopens equal.
        chosen = dir.Path() / "amp.vsd";
        Command(dlg, wxID_SAVEAS);
        EXPECT_TRUE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Distortion vs. amplitude files (*.vsd)");
        EXPECT_EQ(lastChoice.proposedName, "untitled.vsd");
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion vs. amplitude (amp.vsd)"));
        DistortionKorvoData back;
        ASSERT_TRUE(back.Load(*chosen));
        ASSERT_EQ(back.count, kSteps);
        EXPECT_EQ(back.mode, 0);
        EXPECT_EQ(back.f0, d.f0);
        for (int i = 0; i < kSteps; ++i) {
            EXPECT_EQ(back.excitationV[i], d.excitationV[i]);
            EXPECT_EQ(back.responseV[i], d.responseV[i]);
            EXPECT_EQ(back.distortionPct[i], d.distortionPct[i]);
        }
        testgui::RecordedBoxes().clear();
        Command(dlg, CommandId(KorvoMeasureDlg::kInfo));
        EXPECT_NE(LastBox().find("THD"), std::string::npos) << LastBox();

        // The exports: the graph's x choice picks the first column.
        for (int measured : {1, 0}) {
            DistVStepViewSetupGet()->VStepDistXmeasured = measured;
            chosen = dir.Path() / (measured ? "m.txt" : "e.txt");
            Command(dlg, CommandId(KorvoMeasureDlg::kAsciiFile));
            EXPECT_EQ(lastChoice.proposedName, "amp.txt");
            chosen = dir.Path() / (measured ? "m.csv" : "e.csv");
            Command(dlg, CommandId(KorvoMeasureDlg::kCsvFile));
            EXPECT_EQ(lastChoice.filterName, "CSV Files (*.csv)");
            const float x0 = measured ? d.responseV[0] : d.excitationV[0];
            char first[32];
            std::snprintf(first, sizeof first, "%f", double(x0));
            for (const char* ext : {".txt", ".csv"}) {
                const std::string text = Read(dir.Path() / (std::string(measured ? "m" : "e") + ext));
                EXPECT_NE(text.find(measured ? "Response(V)" : "Excitation(V)"), std::string::npos) << text;
                EXPECT_NE(text.find(std::string("\r\n") + first), std::string::npos) << text;
            }
        }
        DistVStepViewSetupGet()->VStepDistXmeasured = 0;

        // Open of a file whose voltages lie outside the axis widens it and stores it.
        DistVStepViewSetupGet()->VStepDistVlow = 0.1f;
        KorvoDistortionData().Reset();
        chosen = dir.Path() / "amp.vsd";
        Command(dlg, wxID_OPEN);
        EXPECT_FALSE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Distortion vs. amplitude files (*.vsd)");
        ASSERT_EQ(KorvoDistortionData().count, kSteps);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion vs. amplitude (amp.vsd)"));
        EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVlow, back.excitationV[0]);
        EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVhigh, back.excitationV[kSteps - 1]);
        DistVStepViewSetupGet()->VStepDistVlow = 0.01f;
        DistVStepViewSetupGet()->VStepDistVhigh = 1.0f;
        // A file without points leaves the curve and the caption as they were.
        std::string empty = Read(dir.Path() / "amp.vsd");
        empty.replace(12, 4, std::string(4, '\0'));  // the point count
        chosen = File("empty.vsd", empty);
        Command(dlg, wxID_OPEN);
        EXPECT_EQ(KorvoDistortionData().count, kSteps);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion vs. amplitude (amp.vsd)"));

        // Overlay > Add, then a CCIF 13+14 kHz run: both curves in their colours.
        const wxColour overlay0 = ColorRefToWx(dlg.Graph().Scheme().Overlay(0));
        bool added = false;
        testgui::OnNextModal([&](wxDialog& od) {
            added = true;
            auto& o = dynamic_cast<CDistOverlay&>(od);
            EXPECT_EQ(o.GetTitle(), wxS("Distortion Overlays"));
            testgui::Press(o, CDistOverlay::kAdd);
            testgui::Press(o, wxID_OK);
        });
        testgui::Press(dlg, CDistortionVStepDlg::kOverlay);
        ASSERT_TRUE(added);
        ASSERT_EQ(KorvoDistortionCurves().size(), 1u);
        EXPECT_EQ(KorvoDistortionCurves()[0]->name, "amp");
        const DistortionKorvoData thd = *KorvoDistortionCurves()[0];

        PickMode(dlg, 3);
        Record(dlg);
        ASSERT_EQ(d.count, kSteps);
        EXPECT_EQ(d.mode, 3);
        EXPECT_EQ(dlg.GetTitle(), wxS("Distortion vs. amplitude (untitled.vsd)"));
        for (int i = 0; i < kSteps; ++i) {
            SCOPED_TRACE(i);
            // The difference tone a2 A1^2 over A1; each tone's peak A1 is the rms level (1 : 1).
            const double expected = 100 * kA2 * d.responseV[i];
            EXPECT_NEAR(20 * std::log10(d.distortionPct[i] / expected), 0.0, 0.05);
        }
        EXPECT_TRUE(PointsShown(dlg, d, plot1, "korvo_dist_vstep_ccif_with_overlay"));
        EXPECT_TRUE(PointsShown(dlg, thd, overlay0, nullptr));

        // With the measured levels on the x axis a click finds the first point at or above
        // the level clicked; the arrow keys then move the curve's own cursor.
        DistVStepViewSetupGet()->VStepDistXmeasured = 1;
        CDistVStepView& g = dlg.Graph();
        g.Refresh(false);
        g.Update();
        const double between = std::sqrt(double(d.responseV[1]) * d.responseV[2]) * 1.02;
        testgui::Click(&g, wxPoint(g.Mapper().WorldToPixelX(std::log10(between)), g.Mapper().WorldToPixelY(1.0)));
        EXPECT_EQ(d.cursor, 2);
        testgui::KeyDown(&g, WXK_LEFT);
        EXPECT_EQ(d.cursor, 1);
        DistVStepViewSetupGet()->VStepDistXmeasured = 0;

        // The manager deletes only the selected rows 1 and 3 of four.
        bool managed = false;
        testgui::OnNextModal([&](wxDialog& od) {
            managed = true;
            auto& o = dynamic_cast<CDistOverlay&>(od);
            for (int k = 0; k < 3; ++k) testgui::Press(o, CDistOverlay::kAdd);
            auto& curves = KorvoDistortionCurves();
            ASSERT_EQ(curves.size(), 4u);
            for (int k = 0; k < 4; ++k) curves[std::size_t(k)]->name = std::string(1, char('a' + k));
            CReportCtrl* list = o.List();
            list->SetAllItemStates(RC_ITEM_ALL, RC_ITEM_UNSELECTED);
            list->SetItemStates(1, RC_ITEM_SELECTED);
            list->SetItemStates(3, RC_ITEM_SELECTED);
            testgui::Press(o, CDistOverlay::kDeleteSelection);
            ASSERT_EQ(curves.size(), 2u);
            EXPECT_EQ(curves[0]->name, "a");
            EXPECT_EQ(curves[1]->name, "c");
            EXPECT_EQ(list->GetItemCount(), 2);
            testgui::Press(o, wxID_CANCEL);
        });
        testgui::Press(dlg, CDistortionVStepDlg::kOverlay);
        EXPECT_TRUE(managed);
        testgui::Press(dlg, wxID_OK);
    });
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_EQ(DistVStepSetupGet()->VStepDistortionMode, 3);
}

TEST_F(DistVStepFrame, ModeLimitsSetupRefusalAndClosingDuringARun) {
    StartWithLoopback();
    DistVStepSetupGet()->VStepDistStop = 1.0f;  // above the default output's 0.631 V
    OpenWindow([&](CDistortionVStepDlg& dlg) {
        // Each mode's limit in the stop-value text; the frequency only for THD.
        const char* limits[] = {"0.631", "0.520", "0.520", "0.446", "0.446"};
        for (int mode : {1, 2, 3, 4, 0}) {
            PickMode(dlg, mode);
            EXPECT_EQ(StopText(dlg), wxString::FromUTF8(std::string("Stop value (V rms)\n  (max<") + limits[mode] + "V)")) << mode;
            EXPECT_EQ(dlg.Edit(CDistortionVStepDlg::kFrequency)->IsEnabled(), mode == 0) << mode;
        }
        testgui::RecordedBoxes().clear();
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        EXPECT_EQ(LastBox(), "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < 0.631345V");
        EXPECT_FALSE(RecordChecked(dlg));
        EXPECT_EQ(KorvoIsMeasuring(), 0);

        // The graph setup refuses a low limit not below the high one and stays open;
        // Update stores and stays; OK stores and closes.
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& sd) {
            ran = true;
            auto& s = dynamic_cast<CDistVStepViewPar&>(sd);
            EXPECT_EQ(s.GetTitle(), wxS("Distortion graph setup"));
            s.Edit(CDistVStepViewPar::kLow)->ChangeValue(wxS("2"));
            s.Edit(CDistVStepViewPar::kHigh)->ChangeValue(wxS("1"));
            testgui::RecordedBoxes().clear();
            testgui::Press(s, wxID_OK);
            EXPECT_EQ(LastBox(), "Low value must be lower than high value!");
            EXPECT_TRUE(s.IsModal());
            testgui::Press(s, CDistVStepViewPar::kUpdate);
            EXPECT_TRUE(s.IsModal());
            EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVlow, 0.01f);
            s.Edit(CDistVStepViewPar::kLow)->ChangeValue(wxS("0.02"));
            s.Edit(CDistVStepViewPar::kHigh)->ChangeValue(wxS("2"));
            s.Decades()->SetSelection(6);
            s.Check(CDistVStepViewPar::kXMeasured)->SetValue(true);
            testgui::Press(s, CDistVStepViewPar::kUpdate);
            EXPECT_TRUE(s.IsModal());
            EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVlow, 0.02f);
            EXPECT_EQ(DistVStepViewSetupGet()->VStepDistNumDecadesY, 7);
            EXPECT_TRUE(dlg.Graph().XMeasured());
            // Default shows the default copy, stores nothing until OK.
            testgui::Press(s, CDistVStepViewPar::kDefault);
            EXPECT_EQ(s.Edit(CDistVStepViewPar::kLow)->GetValue(), wxS("0.1"));
            EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVlow, 0.02f);
            testgui::Press(s, wxID_OK);
        });
        testgui::Press(dlg, KorvoMeasureDlg::kSetup);
        EXPECT_TRUE(ran);
        EXPECT_FLOAT_EQ(DistVStepViewSetupGet()->VStepDistVlow, 0.1f);
        EXPECT_NEAR(dlg.Graph().CurrentAxes().xmin, 0.1, 1e-7);

        // Closing during a run leaves nothing running.
        dlg.Edit(CDistortionVStepDlg::kStop)->ChangeValue(wxS("0.4"));
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
        RunUntil([] { return KorvoDistortionData().count >= 1; });
        ASSERT_EQ(KorvoIsMeasuring(), 1);
        dlg.Close();
        EXPECT_FALSE(dlg.IsModal());
    });
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());

    // OK stores the fields (mode, times in seconds, the rate from its list); Cancel does not.
    for (int ok : {0, 1}) {
        OpenWindow([&](CDistortionVStepDlg& dlg) {
            PickMode(dlg, 2);
            dlg.Edit(CDistortionVStepDlg::kIntgTime)->ChangeValue(wxS("120"));
            dlg.Combo(CDistortionVStepDlg::kRate)->SetSelection(5);
            testgui::Press(dlg, ok ? wxID_OK : wxID_CANCEL);
        });
        const DistVStepSetup& s = *DistVStepSetupGet();
        EXPECT_EQ(s.VStepDistortionMode, ok ? 2 : 0);
        EXPECT_FLOAT_EQ(s.VStepDistIntgTime, ok ? 0.12f : 0.05f);
        EXPECT_EQ(s.VStepDistSampleRate, ok ? 96000 : 48000);
    }
}

// The window's buttons, menus and accelerators all reach their handlers.
// The key the File popup shows beside "Open..." works from the keyboard:
// Ctrl+O asks for a file to open.
TEST_F(DistVStepFrame, CtrlOFromTheKeyboardOpensAsTheFilePopupShows) {
    StartWithLoopback();
    OpenWindow([&](CDistortionVStepDlg& dlg) {
        wxWindow* focus = dlg.FindWindow(KorvoMeasureDlg::kRecord);
        ASSERT_NE(focus, nullptr);
        lastChoice = {};
        chosen.reset();  // the chooser cancelled
        testgui::RealKey(focus, 'O', wxMOD_CONTROL);
        EXPECT_FALSE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Distortion vs. amplitude files (*.vsd)");
    });
}

TEST_F(DistVStepFrame, EveryCommandOfTheWindowReachesAHandler) {
    StartWithLoopback();
    int shown = 0;
    EXPECT_EQ(testgui::DeadCommandsInModals([&] { Menu(CommandId(kDistortionVsAmplitude)); }, "DistVStepDlg", &shown),
              std::vector<std::string>{});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
}

}  // namespace
