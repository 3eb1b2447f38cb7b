// The smoothed frequency-response window's graph setup (View > Setup, "Set"
// and the right click), Scale level, LF box diffraction and File > Export,
// opened from the view and driven through their commands and dialogs.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "frwin/fr_par_dlg.h"
#include "res/sorv/sorv_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/diffr_eq_dlg.h"
#include "shell/ui/graph_window.h"
#include "tests/frwin/fr_window_fixture.h"

namespace {

using testgui::ColourNear;

// Fixture for driving the window's setup, scale, box and export commands. Each test works inside
// the modal window that Open runs, and every dialog a command brings up must have its handler
// queued with OnNextModal before the command is sent.
struct FrSetupTest : FrWindowTest {
    // These parameters live outside the fixture, so values left by an earlier test would change
    // both the box dialog's enabled fields and the size of the step.
    void SetUp() override {
        *SorvDiffrEqParamsGet() = DiffrEqParams{};
        FrWindowTest::SetUp();
    }
    void TearDown() override {
        FrWindowTest::TearDown();
        // The export test leaves the canned box answer at wxCANCEL; it is put back so that later
        // tests start from OK.
        testgui::SetBoxAnswer(wxOK);
    }
    // ProcessEvent runs the handler before returning, so a modal dialog opened by the command has
    // already closed when Command comes back.
    static void Command(CFrDlg& dlg, int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        e.SetEventObject(&dlg);
        dlg.GetEventHandler()->ProcessEvent(e);
    }
    static wxTextCtrl* Edit(wxWindow& d, int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id)); }
    // Whether curve colour 1 is on screen at (f, v) of the main axes.
    static bool CurveAt(CFrDlg& dlg, double f, double v, const char* png = nullptr) {
        // Redrawing first makes the captured pixels and the mapper describe the same state of the
        // model.
        dlg.graph.Redraw();
        const wxBitmap shot = testgui::CaptureClient(&dlg.graph);
        if (png) testgui::SavePng(shot, png);
        const CPlotMapper& map = dlg.graph.Mapper();
        // The frequency axis is mapped in decades, so the mapper takes log10(f): 1000 Hz is passed
        // as 3.
        return ColourNear(shot.ConvertToImage(), map.WorldToPixelX(std::log10(f)), map.WorldToPixelY(v),
                          ColorRefToWx(SorvGraphColorsGet()->plot1), 2);
    }
};


TEST_F(FrSetupTest, SetupOpensFromTheMenuTheButtonAndTheRightClickAndUpdatesAtOnce) {
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        int opened = 0;
        // Queues one handler for the next modal dialog. Counting happens before the type check, so
        // a wrong dialog also raises the count shown in the failure text.
        auto onSetup = [&](const std::function<void(CFrPar&)>& inside) {
            // `inside` is captured by copy because the handler runs after onSetup has returned,
            // when a reference to its parameter would dangle.
            testgui::OnNextModal([&, inside](wxDialog& d) {
                auto* par = dynamic_cast<CFrPar*>(&d);
                ++opened;
                if (!par) {
                    ADD_FAILURE() << "not the setup dialog: " << d.GetTitle() << " (" << opened << ")";
                    // The wrong dialog still has to be ended, or the command that opened it would
                    // not return.
                    return d.EndModal(wxID_CANCEL);
                }
                inside(*par);
                // Ends a dialog that `inside` left open, as the refused range below does.
                if (par->IsModal()) par->EndModal(wxID_CANCEL);
            });
        };
        // View > Setup: Update moves the top label at once.
        dlg.graph.Redraw();
        // The reference picture must be taken before the dialog opens, because Update repaints the
        // graph while the dialog is still up.
        const wxImage before = testgui::CaptureClient(&dlg.graph).ConvertToImage();
        onSetup([&](CFrPar& par) {
            EXPECT_EQ(par.GetTitle(), wxS("Graph Setup"));
            // The window opens in the magnitude view, where the magnitude fields can be edited and
            // the phase fields cannot.
            EXPECT_TRUE(Edit(par, CFrPar::kMagTop)->IsEnabled());
            EXPECT_FALSE(Edit(par, CFrPar::kPhaseTop)->IsEnabled());
            Edit(par, CFrPar::kMagTop)->SetValue(wxS("-20"));
            testgui::Press(par, CFrPar::kUpdate);
            // Update writes to two places, the graph's model and the stored view parameters, and
            // both are checked while the dialog is still open.
            EXPECT_EQ(dlg.graph.model.magnitudeTop, -20.0f);
            EXPECT_EQ(SorvFrViewParamsGet()->magnTop, -20.0f);
            // The repaint may land a few events later on a loaded display.
            int changed = 0;
            EXPECT_TRUE(testgui::PumpUntil([&] {
                const wxImage after = testgui::CaptureClient(&dlg.graph).ConvertToImage();
                const wxRect band = dlg.graph.LastLayout().left;
                // Each poll compares a new capture with `before`, so the count starts again from
                // zero instead of adding up over the polls.
                changed = 0;
                for (int y = band.y; y < band.GetBottom(); ++y)
                    for (int x = band.x; x < band.GetRight(); ++x)
                        changed += after.GetRed(x, y) != before.GetRed(x, y) ||
                                   after.GetGreen(x, y) != before.GetGreen(x, y);
                // More than 20 differing pixels in the left band count as moved labels; fewer make
                // PumpUntil try again.
                if (changed <= 20) return false;
                testgui::SavePng(wxBitmap(after), "fr_setup_updated");
                return true;
            })) << "the value labels moved (" << changed << " pixels changed)";
            // Cancel after Update keeps what Update stored.
            testgui::Press(par, wxID_CANCEL);
        });
        // The dialog has closed with Cancel by the time this returns, so the check after it shows
        // that the updated top survives.
        Command(dlg, 37555);
        EXPECT_EQ(dlg.graph.model.magnitudeTop, -20.0f);
        // The "Set" button; OK hands the values to the graph, the limits only when low < high.
        onSetup([&](CFrPar& par) {
            // 20000 is not below 10000, so the graph keeps 20 and 20000 Hz, while the range of 40
            // from the same OK is taken.
            Edit(par, CFrPar::kLow)->SetValue(wxS("20000"));
            Edit(par, CFrPar::kHigh)->SetValue(wxS("10000"));
            Edit(par, CFrPar::kMagRange)->SetValue(wxS("40"));
            testgui::Press(par, wxID_OK);
        });
        testgui::Press(dlg, graphcmd::kSetButton);
        EXPECT_EQ(dlg.graph.model.magnitudeRange, 40.0f);
        EXPECT_EQ(dlg.graph.model.lowFrequency, 20.0f);
        EXPECT_EQ(dlg.graph.model.highFrequency, 20000.0f);
        // The right click (it posts View > Setup, so the dialog is awaited
        // after the post); a range of 0.05 dB is refused and the dialog stays.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, dlg.graph.GetId(), wxDefaultPosition);
        dlg.graph.GetEventHandler()->ProcessEvent(menu);
        // Queuing the handler after the event works because the posted command is still waiting;
        // it runs only when PumpUntil handles events.
        onSetup([&](CFrPar& par) {
            Edit(par, CFrPar::kMagRange)->SetValue(wxS("0.05"));
            testgui::Press(par, wxID_OK);
            EXPECT_TRUE(par.IsModal());
        });
        EXPECT_TRUE(testgui::PumpUntil([&] { return opened == 3; }));
        EXPECT_EQ(dlg.graph.model.magnitudeRange, 40.0f);
    });
}

TEST_F(FrSetupTest, ScaleLevelAndBoxDiffractionChangeTheDrawnCurve) {
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        FrModel& m = dlg.graph.model;
        const double f = 1000;
        // The grid need not hold exactly 1000 Hz, so the curve is looked up at m.grid[i] and not
        // at f.
        const auto i = static_cast<std::size_t>(m.FirstPointAtOrAbove(f));
        dlg.graph.Redraw();
        // A copy taken before scaling, since the model's curve is changed by the command.
        const float level = m.magnitude[i];
        testgui::OnNextModal([](wxDialog& d) {
            EXPECT_EQ(d.GetTitle(), wxS("Scale Magnitude"));
            Edit(d, FrMScaleDlg::kValue)->SetValue(wxS("-6"));
            testgui::Press(d, wxID_OK);
        });
        Command(dlg, CFrDlg::kScaleLevel);
        EXPECT_TRUE(testgui::PumpUntil([&] { return CurveAt(dlg, m.grid[i], level - 6.0, "fr_scaled"); }));
        EXPECT_NEAR(m.magnitude[i], level - 6.0f, 1e-3);

        // The box step lowers the low end in the magnitude view.
        const auto low = static_cast<std::size_t>(m.FirstPointAtOrAbove(30));
        // Read after the scaling, so it already holds the -6 dB and the difference below is the
        // box step alone.
        const float lowBefore = m.magnitude[low];
        testgui::OnNextModal([](wxDialog& d) {
            EXPECT_EQ(d.GetTitle(), wxS("LF Box Diffraction"));
            EXPECT_FALSE(d.FindWindow(1258)->IsEnabled()) << "the height waits for a rectangular box";
            testgui::Press(d, wxID_OK);
        });
        Command(dlg, CFrDlg::kLfDiffraction);
        // The step approaches 10*log10(0.25) = -6.02 dB towards low frequencies, and 30 Hz lies
        // close to that limit.
        EXPECT_NEAR(m.magnitude[low], lowBefore - 5.8, 0.2);
        EXPECT_TRUE(
            testgui::PumpUntil([&] { return CurveAt(dlg, m.grid[low], m.magnitude[low], "fr_box_diffraction"); }));
        // The phase view refuses with its message and keeps its curve.
        dlg.SetPlotType(2);
        dlg.graph.Redraw();
        // A copy of the phase curve, to compare with after the refused command.
        const std::vector<float> phase = m.DisplayedCurve();
        // Emptied so that the count of one below covers only the box this command raises.
        testgui::RecordedBoxes().clear();
        testgui::OnNextModal([](wxDialog& d) { testgui::Press(d, wxID_OK); });
        Command(dlg, CFrDlg::kLfDiffraction);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "This operation allowed in Magnitude View!");
        EXPECT_EQ(m.DisplayedCurve(), phase);
    });
}

TEST_F(FrSetupTest, ExportsWriteTheirFilesThroughTheChooser) {
    std::vector<FileChoice> asked;
    // Stands in for the file dialog: it records each request and accepts the proposed name inside
    // the temporary folder, so reading a file back under a fixed name also checks the proposal.
    SetFileChooser([&](const FileChoice& c, wxWindow*) {
        asked.push_back(c);
        return std::optional<std::filesystem::path>(dir.Path() / c.proposedName);
    });
    auto read = [&](const char* name) {
        // Binary mode keeps the CR LF line ends, so the comparison is byte for byte. A file that
        // was not written reads as an empty string.
        std::ifstream in(dir.Path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    Open(sorv_id::kFreqResponse, [&](CFrDlg& dlg) {
        // Plot type 3 has magnitude and phase, which gives the text table its second value column.
        dlg.SetPlotType(3);
        dlg.graph.Redraw();
        testgui::SetBoxAnswer(wxOK);  // plain .FRD
        Command(dlg, CFrDlg::kExportAscii);
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Press OK if you want export in plain .FRD format!");
        EXPECT_EQ(read("magph.frd"), dlg.graph.model.FrdExport());
        // The same command writes either format: OK gave magph.frd, any text table needs the box
        // to answer Cancel.
        testgui::SetBoxAnswer(wxCANCEL);  // the text table with both columns
        Command(dlg, CFrDlg::kExportAscii);
        EXPECT_EQ(read("stf.txt"), dlg.graph.model.TextExport());
        EXPECT_NE(read("stf.txt").find("Phase(deg)"), std::string::npos);
        Command(dlg, CFrDlg::kExportCsv);
        EXPECT_EQ(read("frs.csv"), dlg.graph.model.CsvExport(SorvDecimalSeparatorGet()));
        // Fatal on failure, since the indexing below needs all three requests to have been
        // recorded.
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[0].filterPattern, "*.frd");
        EXPECT_EQ(asked[1].defaultExt, "txt");
        EXPECT_EQ(asked[2].filterName, "CSV Files (*.csv)");
        // A folder that does not exist.
        SetFileChooser([&](const FileChoice&, wxWindow*) {
            // Nothing creates the "missing" folder, so the file cannot be opened and the export
            // has to report it.
            return std::optional<std::filesystem::path>(dir.Path() / "missing" / "frs.csv");
        });
        Command(dlg, CFrDlg::kExportCsv);
        EXPECT_EQ(testgui::RecordedBoxes().back().text, "Cant create file");
    });
}

}  // namespace
