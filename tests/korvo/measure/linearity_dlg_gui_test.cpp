// Record > Linearity function from Korvo's frame under Xvfb, on a pumped
// virtual loopback whose left input hears the generator 6 dB down and whose
// right input is a plain wire: the run measures every step and unchecks
// "Record", the relative dB mode draws the curve at -6.02 dBV/V, Save As
// writes a .vsl that reopens equal, both exports hold the points, the
// overlay dialog adds, hides and renames the curve, a Record the loopback
// refuses keeps the points, and closing during a run leaves both devices closed.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <wx/tglbtn.h>

#include "korvo/measure/linearity_dlg.h"
#include "korvo/measure/linearity_overlay.h"
#include "shell/trace/acq_view.h"
#include "shell/ui/report_ctrl.h"
#include "tests/korvo/measure/korvo_measure_dlg_fixture.h"
#include "tests/support/loopback_pump.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;
namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 5;

struct LinearityFrame : korvotest::MeasureDlgFrame<CLinearityDlg> {
    void TearDown() override {
        KorvoLinearityCurves().clear();
        KorvoLinearityData().Reset();
        MeasureDlgFrame::TearDown();
    }
    void StartWithLoopback() {
        audio::LoopbackSettings s;
        s.latency = 0;
        s.left.gainDb = -6.0;
        StartOnLoopback(s);
        LinearitySetup& ls = *LinearitySetupGet();
        ls.LinearityRespY = 0;
        ls.LinearityRespX = 1;
        ls.LinearityStart = 0.01f;
        ls.LinearityStop = 0.5f;
        ls.LinearityNumSteps = kSteps;
        ls.LinearityLogSteps = 1;
        ls.LinearityIntgTime = 0.05f;
        ls.intraPause = 0.0f;
        LinearityViewSetup& v = *LinearityViewSetupGet();
        v.LinearityLogLog = 0;
        v.LinearityRelResp = 1;
        v.LinearityDBymin = -20;
        v.LinearityDBymax = 20;
        v.LinearityDBxmin = -50;
        v.LinearityDBxmax = 0;
    }
    // Record > Linearity function, with `action` run inside the window.
    void OpenWindow(const std::function<void(CLinearityDlg&)>& action) {
        MeasureDlgFrame::OpenWindow(CommandId(kLinearity), action);
    }
    // Whether the graph shows the colour on the -6.02 dBV/V line halfway
    // between the 2nd and 3rd points, read from the screen.
    bool CurveShown(CLinearityDlg& dlg, const wxColour& c, const char* png) {
        CLinearityView& g = dlg.Graph();
        const LinearityKorvoData& d = KorvoLinearityData();
        const double x = 10.0 * (std::log10(d.excitationV[1]) + std::log10(d.excitationV[2]));
        const double y = 20.0 * std::log10(std::pow(10.0, -6.0 / 20.0));
        bool shown = false;
        testgui::PumpUntil([&] {
            g.Refresh(false);
            g.Update();
            const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
            shown = testgui::ColourNear(img, g.Mapper().WorldToPixelX(x), g.Mapper().WorldToPixelY(y), c, 2);
            return shown;
        }, 1000);
        if (png) testgui::SavePng(testgui::CaptureClient(&g), png);
        return shown;
    }
};

TEST_F(LinearityFrame, RecordMeasuresShowsSavesExportsAndTakesAnOverlay) {
    StartWithLoopback();
    EXPECT_TRUE(Enabled(CommandId(kLinearity)));
    KorvoSetMeasuring(1);
    EXPECT_FALSE(Enabled(CommandId(kLinearity)));
    KorvoSetMeasuring(0);
    KorvoSetDecimalSep(',');

    KorvoVoltagePlan plan;
    OpenWindow([&](CLinearityDlg& dlg) {
        EXPECT_EQ(dlg.GetTitle(), wxS("Linearity Function (untitled.vsl)"));
        EXPECT_EQ(StopText(dlg), wxS("Stop value (V rms)\n  (max<0.631V)"));
        EXPECT_EQ(dlg.Edit(CLinearityDlg::kStop)->GetValue(), wxS("0.5"));
        // Nothing measured yet: Save As warns.
        testgui::RecordedBoxes().clear();
        Command(dlg, wxID_SAVEAS);
        EXPECT_EQ(LastBox(), "Warning: measure some data to be saved!");

        ASSERT_NO_FATAL_FAILURE(Record(dlg));
        plan = dlg.Run().Plan();
        const LinearityKorvoData& d = KorvoLinearityData();
        ASSERT_EQ(d.count, kSteps);
        EXPECT_EQ(d.cursor, kSteps - 1);
        for (int i = 0; i < kSteps; ++i) {
            const double planned = 0.01 * std::pow(50.0, i / double(kSteps - 1));
            EXPECT_NEAR(d.excitationV[i] / planned, 1.0, 0.02) << i;
            EXPECT_NEAR(20 * std::log10(d.responseV[i] / d.excitationV[i]), -6.0, 0.05) << i;
        }
        EXPECT_TRUE(CurveShown(dlg, ColorRefToWx(dlg.Graph().Scheme().words[KorvoColors::kPlot1]),
                               "korvo_linearity_run"));

        // Save As, then the file reopens equal.
        chosen = dir.Path() / "amp.vsl";
        Command(dlg, wxID_SAVEAS);
        EXPECT_TRUE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Linearity - voltage sweep files (*.vsl)");
        EXPECT_EQ(lastChoice.proposedName, "untitled.vsl");
        EXPECT_EQ(dlg.GetTitle(), wxS("Linearity Function (amp.vsl)"));
        LinearityKorvoData back;
        ASSERT_TRUE(back.Load(*chosen));
        ASSERT_EQ(back.count, kSteps);
        for (int i = 0; i < kSteps; ++i) {
            EXPECT_EQ(back.excitationV[i], d.excitationV[i]);
            EXPECT_EQ(back.responseV[i], d.responseV[i]);
        }
        EXPECT_EQ(back.frequency, d.frequency);
        testgui::RecordedBoxes().clear();
        Command(dlg, CommandId(KorvoMeasureDlg::kInfo));
        EXPECT_EQ(LastBox().rfind("Linearity measured for frequency: ", 0), 0u) << LastBox();

        // Open: the excitation range widens to the file's first and last excitation.
        LinearityViewSetupGet()->LinearityDBxmin = -20;
        KorvoLinearityData().Reset();
        Command(dlg, wxID_OPEN);
        EXPECT_FALSE(lastChoice.save);
        EXPECT_EQ(lastChoice.filterName, "Linearity voltage sweep files (*.vsl)");
        EXPECT_EQ(dlg.GetTitle(), wxS("Linearity Function (amp.vsl)"));
        ASSERT_EQ(KorvoLinearityData().count, kSteps);
        EXPECT_FLOAT_EQ(LinearityViewSetupGet()->LinearityDBxmin, 20 * std::log10(back.excitationV[0]));
        EXPECT_FLOAT_EQ(LinearityViewSetupGet()->LinearityDBxmax, 20 * std::log10(back.excitationV[kSteps - 1]));

        // The exports: CR LF lines, five rows of numbers, the user's separator in the CSV.
        chosen = dir.Path() / "amp.txt";
        Command(dlg, CommandId(KorvoMeasureDlg::kAsciiFile));
        chosen = dir.Path() / "amp.csv";
        Command(dlg, CommandId(KorvoMeasureDlg::kCsvFile));
        EXPECT_EQ(lastChoice.filterName, "CSV Files (*.csv)");
        EXPECT_EQ(lastChoice.proposedName, "amp.csv");
        for (const char* name : {"amp.txt", "amp.csv"}) {
            const std::string text = Read(dir.Path() / name);
            int rows = 0, lines = 0;
            std::size_t at = 0;
            for (std::size_t e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2) {
                ++lines;
                const std::string line = text.substr(at, e - at);
                if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                    ++rows;
                    if (std::string(name) == "amp.csv") {
                        EXPECT_NE(line.find(';'), std::string::npos) << line;
                        EXPECT_EQ(line.find('.'), std::string::npos) << line;
                    }
                }
            }
            EXPECT_EQ(at, text.size()) << name << ": every line ends in CR LF";
            EXPECT_EQ(rows, kSteps) << name;
            EXPECT_GE(lines, kSteps + 1) << name;
        }

        // The overlay dialog adds the curve, hides it and renames it on OK.
        const wxColour overlay0 = ColorRefToWx(dlg.Graph().Scheme().Overlay(0));
        bool overlayRan = false;
        testgui::OnNextModal([&](wxDialog& od) {
            overlayRan = true;
            auto& o = dynamic_cast<CLinearityOverlay&>(od);
            // Out of the graph's way, so its repaints can be read on screen.
            o.Move(dlg.GetScreenPosition() + wxPoint(dlg.GetSize().x, 0));
            testgui::Pump(30);
            testgui::Press(o, CLinearityOverlay::kAdd);
            ASSERT_EQ(KorvoLinearityCurves().size(), 1u);
            EXPECT_EQ(KorvoLinearityCurves()[0]->name, "amp");
            CReportCtrl* list = o.List();
            // The device is now a wire: the overlay keeps the -6 dB curve apart from it.
            LinearityKorvoData& cur = KorvoLinearityData();
            for (int i = 0; i < cur.count; ++i) cur.responseV[i] = cur.excitationV[i];
            EXPECT_TRUE(CurveShown(dlg, overlay0, "korvo_linearity_overlay_shown"));
            // Its check box hides it at once.
            const wxRect box = list->GetCheckBoxRect(0);
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            click.SetPosition(wxPoint(box.x + box.width / 2, box.y + box.height / 2));
            click.SetEventObject(list->GetBody());
            list->GetBody()->GetEventHandler()->ProcessEvent(click);
            testgui::PumpUntil([] { return KorvoLinearityCurves()[0]->shown == 0; }, 2000);
            EXPECT_EQ(KorvoLinearityCurves()[0]->shown, 0);
            EXPECT_FALSE(CurveShown(dlg, overlay0, "korvo_linearity_overlay_hidden"));
            ASSERT_TRUE(list->StartEdit(0, 0));
            list->GetEditor()->SetValue(wxS("amplifier"));
            list->EndEdit(true);
            testgui::Pump(20);
            testgui::Press(o, wxID_OK);
        });
        testgui::Press(dlg, CLinearityDlg::kOverlay);
        EXPECT_TRUE(overlayRan);
        ASSERT_EQ(KorvoLinearityCurves().size(), 1u);
        EXPECT_EQ(KorvoLinearityCurves()[0]->name, "amplifier");
        testgui::Press(dlg, wxID_OK);
    });
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    KorvoSetDecimalSep('.');

    // View > Time Record shows the window's last record at its own length and rate.
    ASSERT_TRUE(Enabled(CommandId(kTimeRecord)));
    bool shown = false;
    testgui::OnNextModal([&](wxDialog& d) {
        auto* t = dynamic_cast<CAcqViewDlg*>(&d);
        shown = t != nullptr;
        if (t) {
            EXPECT_EQ(t->view.nSamples, plan.timing.L);
            EXPECT_EQ(t->view.sampleRate, plan.rate);
        }
        d.EndModal(wxID_CANCEL);
    });
    Menu(CommandId(kTimeRecord));
    EXPECT_TRUE(shown);
}

// "Record" that the loopback refuses (a [Loopback] key it cannot read) after a
// measured and saved run: the points, the file's name in the caption and the
// record saved again are as they were; the refusal is said once.
TEST_F(LinearityFrame, ARefusedRecordKeepsThePointsMeasured) {
    StartWithLoopback();
    const testgui::LoopbackKeys keys(lb, *profile);
    keys.Write("Latency=i:0\n");
    OpenWindow([&](CLinearityDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(Record(dlg));
        chosen = dir.Path() / "amp.vsl";
        Command(dlg, wxID_SAVEAS);
        const std::string saved = Read(*chosen);
        ASSERT_FALSE(saved.empty());
        const wxString caption = dlg.GetTitle();

        keys.Write("Latency=s:2000\n");
        testgui::RecordedBoxes().clear();
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        EXPECT_EQ(KorvoIsMeasuring(), 0);
        EXPECT_FALSE(RecordChecked(dlg));
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_NE(LastBox().find("Latency"), std::string::npos) << LastBox();
        EXPECT_EQ(dlg.GetTitle(), caption);
        EXPECT_EQ(KorvoLinearityData().count, kSteps);
        chosen = dir.Path() / "again.vsl";
        Command(dlg, wxID_SAVEAS);
        EXPECT_EQ(Read(*chosen), saved);
    });
}

TEST_F(LinearityFrame, RefusedPlanningAndClosingDuringARunLeaveNothingRunning) {
    StartWithLoopback();
    LinearitySetupGet()->LinearityStop = 1.0f;  // above the default output's 0.631 V
    OpenWindow([&](CLinearityDlg& dlg) {
        testgui::RecordedBoxes().clear();
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        EXPECT_EQ(LastBox(), "Max. output voltage too high for current power amp. gain!\n\n Enter Vmax < 0.631345V");
        EXPECT_FALSE(RecordChecked(dlg));
        EXPECT_EQ(KorvoIsMeasuring(), 0);

        // The channels are tied: Left for X makes Y Right.
        dlg.Combo(CLinearityDlg::kRespX)->SetSelection(0);
        wxCommandEvent pick(wxEVT_CHOICE, CLinearityDlg::kRespX);
        dlg.ProcessWindowEvent(pick);
        EXPECT_EQ(dlg.Combo(CLinearityDlg::kRespY)->GetSelection(), 1);
        dlg.Combo(CLinearityDlg::kRespY)->SetSelection(0);
        wxCommandEvent back(wxEVT_CHOICE, CLinearityDlg::kRespY);
        dlg.ProcessWindowEvent(back);
        EXPECT_EQ(dlg.Combo(CLinearityDlg::kRespX)->GetSelection(), 1);

        // B/W color from the Edit menu checks "B/W" and gives the graph the black-and-white scheme.
        Command(dlg, CommandId(KorvoMeasureDlg::kBwColor));
        EXPECT_TRUE(dynamic_cast<wxToggleButton*>(dlg.FindWindow(KorvoMeasureDlg::kBlackWhite))->GetValue());
        EXPECT_TRUE(dlg.Graph().UsesBW());
        Toggle(dlg, KorvoMeasureDlg::kBlackWhite, false);
        EXPECT_FALSE(dlg.Graph().UsesBW());

        // Resizing: the graph stretches, the buttons below it move down, OK moves both ways, the
        // settings right of the graph move with the right edge.
        auto inDialog = [&](int id) {
            wxWindow* w = dlg.FindWindow(id);
            wxPoint at = w->GetPosition();
            for (wxWindow* p = w->GetParent(); p && p != &dlg; p = p->GetParent()) at += p->GetPosition();
            return at;
        };
        const wxRect graph = dlg.Graph().GetRect(), record = dlg.FindWindow(KorvoMeasureDlg::kRecord)->GetRect();
        const wxRect ok = dlg.FindWindow(wxID_OK)->GetRect();
        const wxPoint rate = inDialog(CLinearityDlg::kRate);
        dlg.SetClientSize(dlg.GetClientSize() + wxSize(60, 40));
        testgui::PumpUntil([&] { return dlg.Graph().GetRect().width == graph.width + 60; }, 2000);
        EXPECT_EQ(dlg.Graph().GetRect().GetSize(), graph.GetSize() + wxSize(60, 40));
        EXPECT_EQ(dlg.FindWindow(KorvoMeasureDlg::kRecord)->GetRect().GetPosition(), record.GetPosition() + wxPoint(0, 40));
        EXPECT_EQ(dlg.FindWindow(wxID_OK)->GetRect().GetPosition(), ok.GetPosition() + wxPoint(60, 40));
        EXPECT_EQ(inDialog(CLinearityDlg::kRate), rate + wxPoint(60, 0));

        dlg.Edit(CLinearityDlg::kStop)->ChangeValue(wxS("0.5"));
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
        RunUntil([] { return KorvoLinearityData().count >= 1; });
        ASSERT_EQ(KorvoIsMeasuring(), 1);
        dlg.Close();
        EXPECT_FALSE(dlg.IsModal());
    });
    // Planning stored the run's values though the window closed without OK.
    EXPECT_FLOAT_EQ(LinearitySetupGet()->LinearityStop, 0.5f);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    const int points = KorvoLinearityData().count;
    // A late record message adds nothing.
    testloop::RunUntil(lb, [] { return false; }, [] { testgui::Pump(1); }, 40000);
    EXPECT_EQ(KorvoLinearityData().count, points);

    // OK stores the fields (times in seconds, the rate from its list); Cancel does not.
    for (int ok : {0, 1}) {
        OpenWindow([&](CLinearityDlg& dlg) {
            dlg.Edit(CLinearityDlg::kFrequency)->ChangeValue(wxS("2000"));
            dlg.Edit(CLinearityDlg::kIntgTime)->ChangeValue(wxS("120"));
            dlg.Combo(CLinearityDlg::kRate)->SetSelection(5);
            testgui::Press(dlg, ok ? wxID_OK : wxID_CANCEL);
        });
        const LinearitySetup& s = *LinearitySetupGet();
        EXPECT_FLOAT_EQ(s.LinearityFo, ok ? 2000.0f : 1000.0f);
        EXPECT_FLOAT_EQ(s.LinearityIntgTime, ok ? 0.12f : 0.05f);
        EXPECT_EQ(s.LinearitySampleRate, ok ? 96000 : 48000);
    }
}

// The window's buttons, menus and accelerators all reach their handlers.
TEST_F(LinearityFrame, EveryCommandOfTheWindowReachesAHandler) {
    StartWithLoopback();
    int shown = 0;
    EXPECT_EQ(testgui::DeadCommandsInModals([&] { Menu(CommandId(kLinearity)); }, "LinearityDlg", &shown),
              std::vector<std::string>{});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(KorvoIsMeasuring(), 0);
}

}  // namespace
