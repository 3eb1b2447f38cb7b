// The smoothed frequency-response window opened from the impulse-response
// view's Analysis items, as registered at start-up: the curve on screen, the
// toggles and their check marks, saving the response and the items that wait
// for their windows.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>

#include "frwin/fr_dlg.h"
#include "frwin/frwin_register.h"
#include "frwin/ph_delay_dlg.h"
#include "platform/numbers.h"
#include "res/sorv/sorv_ids.h"
#include "shell/analysis_windows.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "tests/frwin/fr_window_fixture.h"

namespace {

using testgui::ColourNear;

// The magnitude of [1, 0.5] at f: 10·log10(1.25 + cos ωf).
double FirDb(double f) { return 10 * std::log10(1.25 + std::cos(2 * M_PI * f / 48000)); }

TEST_F(FrWindowTest, BothAnalysisItemsOpenTheWindowAndDrawTheCurve) {
    const GraphColors& c = *SorvGraphColorsGet();
    for (int command : {sorv_id::kFreqResponse, sorv_id::kDualGated}) {
        EXPECT_TRUE(ItemEnabled(command));
        ASSERT_TRUE(Open(command, [&](CFrDlg& dlg) {
            EXPECT_EQ(dlg.GetTitle(), wxS("Smoothed frequency response (") + Doc().GetUserReadableName() + wxS(")"));
            ASSERT_TRUE(dlg.HasGraph());
            const FrModel& m = dlg.graph.model;
            // The dual gate takes 16384 points and the single one 4096. At 48000 Hz that is a bin
            // every 2.9 Hz against one every 11.7 Hz.
            EXPECT_EQ(m.FftLength(), command == sorv_id::kDualGated ? 16384 : 4096);
            EXPECT_EQ(dlg.graph.GetSourceFileName(), Doc().GetUserReadableName().utf8_string());
            wxBitmap shot;
            // Each try redraws and captures afresh, because an early capture may come before the
            // window is painted. The last capture stays in shot, so a picture is saved below even
            // when the curve was not found.
            const bool drawn = testgui::PumpUntil([&] {
                dlg.graph.Redraw();
                shot = testgui::CaptureClient(&dlg.graph);
                const CPlotMapper& map = dlg.graph.Mapper();
                const wxImage img = shot.ConvertToImage();
                // The horizontal axis counts in log10 of the frequency: 3.0 is 1 kHz and 4.0 is 10
                // kHz. The curve should pass at 10·log10(1.25 + cos 7.5°) = 3.51 dB and
                // 10·log10(1.25 + cos 75°) = 1.79 dB.
                return ColourNear(img, map.WorldToPixelX(3.0), map.WorldToPixelY(FirDb(1000)), ColorRefToWx(c.plot1),
                                  2) &&
                       ColourNear(img, map.WorldToPixelX(4.0), map.WorldToPixelY(FirDb(10000)),
                                  ColorRefToWx(c.plot1), 2);
            });
            testgui::SavePng(shot, command == sorv_id::kDualGated ? "fr_dual_gated" : "fr_single_gated");
            testgui::SavePng(testgui::CaptureClient(&dlg), "fr_window");
            EXPECT_TRUE(drawn) << "the curve at 1 kHz and 10 kHz";
            EXPECT_NEAR(m.magnitude[m.FirstPointAtOrAbove(1000)], FirDb(1000), 0.05);
        }));
        EXPECT_EQ(SorvPirAnalysisParamsGet()->dualGate, command == sorv_id::kDualGated ? 1 : 0);
    }
}

TEST_F(FrWindowTest, MagnitudeAndPhaseDrawsThePhaseOnTheRightAxis) {
    // Both settings are written before Open, because the window takes its plot type and its range
    // from them as it opens.
    SorvFrViewParamsGet()->displayMode = 3;
    SorvFrViewParamsGet()->magnRange = 40;
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kViewMagPhase));
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg.FindWindow(CFrDlg::kMagPhaseRadio))->GetValue());
        const FrModel& m = dlg.graph.model;
        const GraphColors& c = *SorvGraphColorsGet();
        bool drawn = false;
        testgui::PumpUntil([&] {
            dlg.graph.Redraw();
            const wxImage img = testgui::CaptureClient(&dlg.graph).ConvertToImage();
            const int i = m.FirstPointAtOrAbove(5000);
            const CPlotMapper& right = dlg.graph.RightMapper();
            // The right mapper's vertical scale is degrees; the left one would place the phase on
            // the dB scale. The grid's own frequency is used instead of 5000, so that the pixel
            // and the phase value belong to the same point.
            drawn = ColourNear(img, right.WorldToPixelX(std::log10(m.grid[i])), right.WorldToPixelY(m.wrappedPhase[i]),
                               ColorRefToWx(c.plot2), 2);
            return drawn;
        });
        EXPECT_TRUE(drawn) << "the wrapped phase at 5 kHz on the right axis";
        // 40 dB in steps of 5 gives 8 divisions. The right axis has 90 degrees a division with
        // -180 at the bottom, so its top is -180 + 8 · 90 = 540.
        EXPECT_EQ(m.Divisions(), 8);
        EXPECT_EQ(m.RightPhaseTop(), 540.0f);
    });
}

// Each plot type draws its own curve: a point of the displayed curve at 2 kHz
// is on screen in curve colour 1.
TEST_F(FrWindowTest, EveryPlotTypeDrawsItsCurve) {
    const GraphColors& c = *SorvGraphColorsGet();
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        for (int type : {1, 2, 3, 4}) {
            dlg.SetPlotType(type);
            const FrModel& m = dlg.graph.model;
            wxBitmap shot;
            const bool drawn = testgui::PumpUntil([&] {
                dlg.graph.Redraw();
                shot = testgui::CaptureClient(&dlg.graph);
                const int i = m.FirstPointAtOrAbove(2000);
                const CPlotMapper& map = dlg.graph.Mapper();
                return ColourNear(shot.ConvertToImage(), map.WorldToPixelX(std::log10(m.grid[i])),
                                  map.WorldToPixelY(m.DisplayedCurve()[i]), ColorRefToWx(c.plot1), 2);
            });
            testgui::SavePng(shot, "fr_plot_type_" + std::to_string(type));
            EXPECT_TRUE(drawn) << "plot type " << type;
        }
    });
}

TEST_F(FrWindowTest, TogglesKeepTheirChecksAndSettings) {
    // Value 2 has to stand before Open, because the menu takes its first check mark from it. 2
    // belongs to the 1 Pa item and 0 to the 20 µPa item, and choosing one clears the other.
    SorvFrViewParamsGet()->apLevelUnits = 2;
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kSpl1Pa));
        EXPECT_FALSE(dlg.ItemChecked(CFrDlg::kSpl20uPa));
        dlg.SetSplReference(0);
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kSpl20uPa));
        EXPECT_FALSE(dlg.ItemChecked(CFrDlg::kSpl1Pa));
        EXPECT_EQ(SorvFrViewParamsGet()->apLevelUnits, 0);

        dlg.SetPlotType(2);
        dlg.ToggleExcessPhase();
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kExcessPhase));
        dlg.ToggleMinimumPhase();  // minimum and excess phase exclude each other
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kMinimumPhase));
        EXPECT_FALSE(dlg.ItemChecked(CFrDlg::kExcessPhase));
        EXPECT_EQ(SorvFrViewParamsGet()->phaseKind, 1);
        testgui::Pump(20);
        dlg.graph.Redraw();
        EXPECT_EQ(dlg.graph.model.Title().rfind("Minimum phase", 0), 0u);

        // Smoothing from the combo and from the menu; the settings keep 1/9.
        auto* combo = dynamic_cast<wxChoice*>(dlg.FindWindow(CFrDlg::kSmoothingCombo));
        EXPECT_EQ(combo->GetSelection(), 2);
        combo->SetSelection(4);
        // SetSelection on a wxChoice sends no event, so the one a user's choice would cause is
        // built by hand. It carries the index too, for a handler that reads the event rather than
        // the control.
        wxCommandEvent e(wxEVT_CHOICE, CFrDlg::kSmoothingCombo);
        e.SetInt(4);
        dlg.ProcessWindowEvent(e);
        EXPECT_EQ(dlg.graph.model.Smoothing(), 9);
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kSmooth9));
        EXPECT_EQ(SorvFrViewParamsGet()->smoothing, 9);
        // The menu path has to move both the combo and the check mark, or the two ways of choosing
        // would disagree.
        wxCommandEvent m(wxEVT_MENU, CommandId(CFrDlg::kSmooth24));
        dlg.ProcessWindowEvent(m);
        EXPECT_EQ(combo->GetSelection(), 6);
        EXPECT_FALSE(dlg.ItemChecked(CFrDlg::kSmooth9));

        dlg.ToggleUnwrap();
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kUnwrap));
        dlg.ToggleTimeBandwidth();
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kTimeBandwidth));
        dlg.ToggleThickPen();
        EXPECT_TRUE(dlg.ItemChecked(CFrDlg::kThickPen));
        EXPECT_EQ(dlg.graph.Pens().Pen(GraphPenSet::kPlot1).GetWidth(), 2);
    });
    // The plot type and the unwrap toggle stay in the settings after the window has closed, and
    // the next window starts from them.
    EXPECT_EQ(SorvFrViewParamsGet()->displayMode, 2);
    EXPECT_EQ(SorvFrViewParamsGet()->unwrapPhase, 1);
}

// Gating again (as after a repeated measurement) follows the dual-gate flag
// the window opened with; the level offset goes back to 0; a refusal shows
// its message and keeps the curve.
TEST_F(FrWindowTest, GatingAgainRecomputesAndARefusalKeepsTheCurve) {
    for (int command : {sorv_id::kFreqResponse, sorv_id::kDualGated}) {
        Open(command, [&](CFrDlg& dlg) {
            FrModel& m = dlg.graph.model;
            const int at1k = m.FirstPointAtOrAbove(1000);
            dlg.graph.Redraw();
            const int n = m.FftLength();
            // Twice the samples is 20·log10(2) = 6.02 dB more, so 3.51 dB at 1 kHz becomes 9.53
            // dB. The offset of 10 is set only to see it cleared; if it stayed, the level would
            // read 19.53 dB.
            for (float& v : Doc().impulseResponse) v *= 2.0f;
            m.levelOffset = 10.0f;
            ASSERT_TRUE(dlg.ComputeSpectrum());
            EXPECT_EQ(m.FftLength(), n);
            EXPECT_EQ(m.levelOffset, 0.0f);
            dlg.graph.Redraw();
            EXPECT_NEAR(m.magnitude[at1k], FirDb(1000) + 20 * std::log10(2.0), 0.05) << command;
            testgui::RecordedBoxes().clear();
            // Only 100 samples are left after the cursor in a record of 32768, too few for either
            // gate, and each gate words its refusal differently.
            View().nav.cursor = 32768 - 100;
            EXPECT_FALSE(dlg.ComputeSpectrum());
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, command == sorv_id::kDualGated
                                                            ? "At least 16384 samples after the cursor is needed for analysis!"
                                                            : "FFT length exceeds number of samples");
            dlg.graph.Redraw();
            EXPECT_NEAR(m.magnitude[at1k], FirDb(1000) + 20 * std::log10(2.0), 0.05);
            View().nav.cursor = kOnset - 10;
            // This leaves only the callback; the loop outside goes on with the halving and the
            // next command.
            if (command != sorv_id::kDualGated) return;
            // A new rate lengthens the dual gate's FFT: the graph takes the
            // new length (and reads no more than the scratch holds).
            Doc().params.sampleRate = 96000;
            Doc().params.sampleRateKhz = 96.0f;
            Doc().params.sampleCount = 65536;
            // The view is loaded again to take up the new parameters. Cursor and marker are set
            // after that, so the gate does not depend on where the load leaves them.
            View().LoadFromDocument();
            View().nav.cursor = kOnset - 10;
            View().nav.marker = -1;
            ASSERT_TRUE(dlg.ComputeSpectrum());
            // Twice the rate with twice the length keeps the bins 48000 / 16384 = 96000 / 32768 =
            // 2.93 Hz apart.
            EXPECT_EQ(m.FftLength(), 32768);
            EXPECT_EQ(m.SampleRate(), 96000.0f);
            dlg.graph.Redraw();
            // FirDb is fixed to 48000 Hz, so the formula is written out for 96000: 10·log10(1.25 +
            // cos 3.75°) = 3.52 dB, and the doubled samples bring it to 9.54 dB. The index is
            // looked up anew, as the old one belongs to the grid of the old rate.
            EXPECT_NEAR(m.magnitude[m.FirstPointAtOrAbove(1000)], 10 * std::log10(1.25 + std::cos(2 * M_PI * 1000 / 96000)) +
                                                                     20 * std::log10(2.0), 0.05);
        });
        // Undoes the doubling, so the second command starts from the same response as the first.
        // It stands outside the callback and so runs even after a failed assertion in there.
        for (float& v : Doc().impulseResponse) v *= 0.5f;
    }
}

// A click in the plot puts the cursor on the first point at or above the
// frequency under the mouse; Cut below cursor then starts the curve there.
TEST_F(FrWindowTest, MouseCursorAndCutBelow) {
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        CFrView& g = dlg.graph;
        FrModel& m = g.model;
        // The mapper gives useful pixels only once the plot has been laid out, so the click waits
        // for a plot area with some width.
        testgui::PumpUntil([&] {
            g.Redraw();
            return g.LastLayout().plot.width > 0;
        });
        const int x = g.Mapper().WorldToPixelX(3.0);
        testgui::Click(&g, wxPoint(x, g.LastLayout().plot.y + 20));
        g.Redraw();
        // The click lands on a whole pixel, which is only roughly 1 kHz, so the expected frequency
        // is computed back from that pixel.
        const float f = static_cast<float>(std::pow(10.0, g.Mapper().PixelToWorldX(x)));
        EXPECT_EQ(g.cursor, m.FirstPointAtOrAbove(f));
        EXPECT_NEAR(m.grid[g.cursor], 1000.0f, 30.0f);
        EXPECT_EQ(m.Readout().rfind("Cursor: " + plat::FormatFixed(m.grid[g.cursor], 1) + " Hz, ", 0), 0u);
        // Kept as a value because the cut moves the points: the one under the cursor becomes point
        // 0.
        const float at = m.grid[g.cursor];
        wxCommandEvent cut(wxEVT_MENU, CommandId(CFrDlg::kCutBelow));
        dlg.ProcessWindowEvent(cut);
        EXPECT_EQ(m.grid[0], at);
        EXPECT_EQ(g.CursorCount(), m.pointCount);
        EXPECT_LT(m.pointCount, 720);
    });
}

// Delay for phase estimation: the delay the dialog stores is removed from the
// group delay at the graph's next drawing.
TEST_F(FrWindowTest, DelayForPhaseEstimationShiftsTheGroupDelay) {
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        FrModel& m = dlg.graph.model;
        dlg.SetPlotType(4);
        const int i = m.FirstPointAtOrAbove(1000);
        const float before = m.groupDelay[i];
        EXPECT_TRUE(dlg.ItemEnabled(CFrDlg::kPhaseDelay));
        // Registered before the command goes out, because the command opens the dialog modally and
        // returns only when it has closed.
        testgui::OnNextModal([&](wxDialog& p) {
            // Three steps of the spin button give the 0.03 ms checked below, 0.01 ms for each
            // step.
            for (int k = 0; k < 3; ++k) {
                wxSpinEvent ev(wxEVT_SPIN_UP, CDlgPhDelay::kDelaySpin);
                ev.SetEventObject(p.FindWindow(CDlgPhDelay::kDelaySpin));
                p.FindWindow(CDlgPhDelay::kDelaySpin)->GetEventHandler()->ProcessEvent(ev);
            }
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            p.ProcessWindowEvent(ok);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(CFrDlg::kPhaseDelay));
        dlg.ProcessWindowEvent(e);
        dlg.graph.RenderCopy("", 0, false, wxDateTime::Now());
        EXPECT_NEAR(m.phaseDelayMs, 0.03f, 1e-6f);
        EXPECT_NEAR(m.groupDelay[i], before - 0.03f, 1e-4f);
    });
    // The parameters are shared and outlive the window; a delay left here could shift the phase in
    // a later test.
    SorvPirAnalysisParamsGet()->phaseDelayMs = 0;
}

// Every item of the window's menus and its buttons has its command now.
TEST_F(FrWindowTest, EveryItemAndButtonIsEnabled) {
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        EXPECT_TRUE(CFrDlg::PendingCommands().empty());
        for (int c : {CFrDlg::kExportAscii, CFrDlg::kExportCsv, CFrDlg::kScaleLevel, CFrDlg::kLfDiffraction,
                      CFrDlg::kSavePirAs, CFrDlg::kCutBelow, CFrDlg::kUnwrap, CFrDlg::kViewGroupDelay,
                      CFrDlg::kSetAsOverlay, CFrDlg::kManageOverlays, CFrDlg::kGenerateTarget, CFrDlg::kSubtractOverlay,
                      CFrDlg::kSubtractFromOverlay, CFrDlg::kPowerAverage, CFrDlg::kMergeBelow, CFrDlg::kMergeAbove})
            EXPECT_TRUE(dlg.ItemEnabled(c)) << c;
        EXPECT_TRUE(dlg.ItemEnabled(37555));
        // The cast gives both entries the type int; a braced list in a range loop needs one common
        // type to be deduced.
        for (int id : {int(CFrDlg::kOverlayButton), graphcmd::kSetButton})
            EXPECT_TRUE(dlg.FindWindow(id)->IsEnabled()) << id;
    });
}

TEST_F(FrWindowTest, SavePirAsRenamesTheCaptionOnlyWhenTheSaveWorks) {
    const auto good = dir.Path() / "woofer.pir";
    std::filesystem::path answer = dir.Path() / "missing" / "x.pir";
    // The chooser captures answer by reference, so changing the variable later changes what the
    // next save is told. The first answer lies in a folder that does not exist, which makes the
    // write fail.
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<std::filesystem::path>(answer); });
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        const wxString before = dlg.GetTitle(), file = Doc().GetFilename(), title = Doc().GetTitle();
        dlg.SavePirAs();  // the folder does not exist
        EXPECT_EQ(dlg.GetTitle(), before);
        EXPECT_EQ(Doc().GetFilename(), file);
        EXPECT_EQ(Doc().GetTitle(), title);
        EXPECT_FALSE(testgui::RecordedBoxes().empty());
        answer = good;
        dlg.SavePirAs();
        EXPECT_EQ(dlg.GetTitle(), wxS("Smoothed frequency response (woofer.pir)"));
        EXPECT_EQ(dlg.graph.GetSourceFileName(), "woofer.pir");
    });
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST_F(FrWindowTest, ATimeRecordOpensTheTransientSpectrumInstead) {
    Fill(32768, 0);
    EXPECT_TRUE(ItemEnabled(sorv_id::kFreqResponse));
    // Starts false, so the test also fails when no dialog appears. The cast tells the windows
    // apart by type, and the caption confirms which one came instead.
    bool spectrum = false;
    testgui::OnNextModal([&](wxDialog& d) {
        spectrum = dynamic_cast<CFrDlg*>(&d) == nullptr && d.GetTitle().StartsWith(wxS("Spectrum ("));
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(View().RunAnalysisWindow(sorv_id::kFreqResponse));
    EXPECT_TRUE(spectrum);
    // The dual gate says why it refuses.
    EXPECT_TRUE(ItemEnabled(sorv_id::kDualGated));
    testgui::RecordedBoxes().clear();
    EXPECT_FALSE(View().RunAnalysisWindow(sorv_id::kDualGated));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "To use this analysis, record or import impulse response file!");
}

}  // namespace
