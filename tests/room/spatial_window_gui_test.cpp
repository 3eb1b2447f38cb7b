// Analysis > Spatial acoustical parameters with a current and an overlay
// response, driven as a user would: Estimate
// fills the IACC rows, the LF radio changes only the caption until Estimate,
// and Save (.csv) writes the table; a response without signal in the pair
// gives no value and says so once for each Estimate.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/grid.h>

#include "res/sorv/sorv_ids.h"
#include "room/ui/room_register.h"
#include "room/ui/spatial_dlg.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/ui/file_chooser.h"
#include "shell/vam_doc.h"
#include "tests/room/room_gui_support.h"
#include "tests/room/room_test_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the spatial window from menu command to saved file, on responses synthesised with fixed
// seeds. Each test writes one or two .pir files, opens one as the current response, loads the
// other (or the same) as overlay through a replaced file chooser, then queues an action that runs
// inside the modal window. The action has to be queued before the menu command is sent, as the
// command does not return until the window has closed. Message boxes are recorded rather than
// shown, in a list the tests share and clear before they count.
constexpr int kRate = 48000, kCount = 65536;

struct SpatialWindow : FrameFixture {
    void SetUp() override {
        // Registration comes before the frame is set up and its clearing comes after the frame is
        // torn down, so the frame lives wholly within the time the windows are registered.
        RoomRegisterWindows();
        FrameFixture::SetUp();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        // The choosers set by the tests capture locals by reference, so they must go before a
        // later test could call them.
        SetFileChooser({});
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // A spike at 1000 and decaying noise behind it, written as a .pir file;
    // silent: every sample 0.
    fs::path Write(const std::string& name, unsigned seed, bool silent = false) {
        PirParams p = roomtest::Header(kRate, kCount);
        p.micSensVPa = 1.0f;
        // A fixed seed gives the same noise on each run; the silent test uses seeds 1 and 2 so
        // that its two files get different noise.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<float> samples(kCount, 0.0f);
        samples[1000] = 1.0f;
        // The envelope falls to 1/e in 4800 samples, 0.1 s at 48 kHz: at sample 5800 the noise is
        // at most 0.09 · 0.368 = 0.033. It starts below a tenth of the spike, so sample 1000 stays
        // the largest.
        for (int i = 1001; i < kCount; ++i) samples[std::size_t(i)] = 0.09f * u(rng) * float(std::exp(-(i - 1000) / 4800.0));
        // Silence replaces the samples only after they are made, so header and length match those
        // of a file with signal and nothing but the content differs.
        if (silent) std::fill(samples.begin(), samples.end(), 0.0f);
        const auto bytes = PirEncode(p, samples, "");
        const fs::path file = dir.Path() / name;
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps bytes that look like line ends
        // unchanged.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

    // ProcessEvent runs the handler at once, so whatever the command did can be checked on the
    // next line.
    void Command(int id) {
        wxCommandEvent e(wxEVT_MENU, CommandId(id));
        frame->GetEventHandler()->ProcessEvent(e);
    }

    // Runs the action inside the window and returns true only if a dialog of the expected class
    // came up. A failed ASSERT inside the action leaves just the action, so the dialog is still
    // closed and the caller goes on.
    bool Open(const std::function<void(CSpatialAcParDlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<CSpatialAcParDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            // Ending the modal loop lets the menu command below return; the check covers a dialog
            // that the action has already closed, for which EndModal would be wrong.
            if (d.IsModal()) d.EndModal(wxID_OK);
        });
        Command(sorv_id::kSpatial);
        return ran;
    }
};

// The name in column 0 is part of the result, so a row without any entry compares equal to nine
// "-".
std::vector<std::string> Row(wxGrid* g, int r) {
    std::vector<std::string> row;
    for (int c = 0; c < g->GetNumberCols(); ++c) row.push_back(g->GetCellValue(r, c).utf8_string());
    return row;
}

TEST_F(SpatialWindow, EstimatesIaccAndLfOfTheCurrentAndTheOverlay) {
    const fs::path current = Write("left.pir", 1);
    ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(current.string())));
    EXPECT_TRUE(ItemEnabled(sorv_id::kSpatial)) << "without an overlay it measures";

    // Overlay > Load: the same response, so IACC is 1 throughout.
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<fs::path>(current); });
    // The chooser set above answers this command in place of a dialog, so it has to be in place
    // first.
    Command(kIdOverlayLoad);
    ASSERT_TRUE(Doc().HasOverlay());
    ASSERT_TRUE(ItemEnabled(sorv_id::kSpatial));

    const fs::path csv = dir.Path() / "chosen.csv";
    // Filled by the last chooser inside the window and compared after it has closed; it stays
    // empty if the action stops early, and the comparison then fails.
    std::string proposed;
    const bool opened = Open([&](CSpatialAcParDlg& d) {
        wxGrid* g = d.Grid();
        ASSERT_EQ(g->GetNumberRows(), 4);
        // Column 0 names the parameter and columns 1 to 8 hold its values.
        ASSERT_EQ(g->GetNumberCols(), 9);
        EXPECT_EQ(Row(g, 1), std::vector<std::string>(9, "-"));
        EXPECT_EQ(d.EstimateButton()->GetLabel(), wxS("Estimate IACC"));

        testgui::Press(d, CSpatialAcParDlg::kEstimate);
        for (int r = 1; r <= 3; ++r) {
            const auto row = Row(g, r);
            // The index picks one letter of the string: r = 1 gives IACC_A, r = 2 IACC_E and r = 3
            // IACC_L.
            EXPECT_EQ(row[0], std::string("IACC_") + "AEL"[r - 1]);
            // Two identical signals correlate to exactly their own energy at zero lag, so the
            // normalised maximum is 1 whatever the noise, in each column.
            for (int c = 1; c < 9; ++c) EXPECT_EQ(row[std::size_t(c)], "1.000") << r << " " << c;
        }

        // The LF radio changes the caption, not the table.
        wxCommandEvent radio(wxEVT_RADIOBUTTON, CSpatialAcParDlg::kLf);
        // The event carries the radio's id to the dialog; it does not set the state of the radio
        // control itself.
        d.GetEventHandler()->ProcessEvent(radio);
        EXPECT_EQ(d.EstimateButton()->GetLabel(), wxS("Estimate LF"));
        EXPECT_EQ(g->GetCellValue(1, 0), wxS("IACC_A"));
        // Save names and heads the table by what it holds, not by the radio.
        const fs::path txt = dir.Path() / "still-iacc.txt";
        std::string proposedText;
        // This replaces the overlay's chooser, so the save below gets the .txt path and its
        // proposed name is caught.
        SetFileChooser([&](const FileChoice& c, wxWindow*) {
            proposedText = c.proposedName;
            return std::optional<fs::path>(txt);
        });
        testgui::Press(d, CSpatialAcParDlg::kSaveText);
        EXPECT_EQ(proposedText, "IACC.txt");
        const std::string written = roomtest::ReadFile(txt);
        EXPECT_NE(written.find("Inter-aural crosscorrelation parameters:"), std::string::npos) << written;
        EXPECT_EQ(written.find("Lateral"), std::string::npos) << written;
        EXPECT_NE(written.find("IACC_A"), std::string::npos) << written;

        // LF fills two rows where IACC filled three. The third must go back to "-", or the IACC_L
        // values of the first Estimate would stand below the LF ones.
        testgui::Press(d, CSpatialAcParDlg::kEstimate);
        EXPECT_EQ(g->GetCellValue(1, 0), wxS("LF"));
        EXPECT_EQ(g->GetCellValue(2, 0), wxS("LFC"));
        EXPECT_EQ(Row(g, 3), std::vector<std::string>(9, "-"));

        SetFileChooser([&](const FileChoice& c, wxWindow*) {
            proposed = c.proposedName;
            return std::optional<fs::path>(csv);
        });
        testgui::Press(d, CSpatialAcParDlg::kSaveCsv);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(proposed, "LF.csv");
    const auto lines = roomtest::Lines(roomtest::ReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    // Searching from position 0 backwards matches only at the start of the line, and the comma
    // keeps "LFC," from passing for "LF,".
    EXPECT_EQ(lines[1].rfind("LF,", 0), 0u) << lines[1];
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

// The current or the overlay response without signal: each Estimate, IACC
// then LF, says so once and the table holds no value.
TEST_F(SpatialWindow, ASilentResponseOfThePairGivesNoValueAndSaysSoOnce) {
    // Both passes use the same frame and file names: the first has a silent current response and
    // an overlay with signal, the second the reverse. Either one alone must be enough to withhold
    // the values.
    for (const bool currentSilent : {true, false}) {
        SCOPED_TRACE(currentSilent ? "current silent" : "overlay silent");
        const fs::path current = Write("current.pir", 1, currentSilent);
        const fs::path overlay = Write("overlay.pir", 2, !currentSilent);
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(current.string())));
        SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<fs::path>(overlay); });
        Command(kIdOverlayLoad);
        ASSERT_TRUE(Doc().HasOverlay());
        // Cleared after the loads, so what the window finds recorded can come only from opening
        // it.
        testgui::RecordedBoxes().clear();
        ASSERT_TRUE(Open([&](CSpatialAcParDlg& d) {
            EXPECT_TRUE(testgui::RecordedBoxes().empty()) << "nothing estimated yet";
            // IACC is the choice the window opens with, so only the second pass needs the radio
            // event.
            for (const bool lf : {false, true}) {
                if (lf) {
                    wxCommandEvent radio(wxEVT_RADIOBUTTON, CSpatialAcParDlg::kLf);
                    d.GetEventHandler()->ProcessEvent(radio);
                }
                // Cleared before each Estimate, so the text expected below is that of one press
                // and not the sum of both.
                testgui::RecordedBoxes().clear();
                testgui::Press(d, CSpatialAcParDlg::kEstimate);
                EXPECT_EQ(roomtest::SaidTexts(), roomtest::kSaidNoSignal) << (lf ? "LF" : "IACC");
                for (int r = 1; r <= 3; ++r) {
                    const auto row = Row(d.Grid(), r);
                    // Starts at column 1 because the name column is not part of this check.
                    for (int c = 1; c < 9; ++c)
                        EXPECT_EQ(row[std::size_t(c)], "-") << (lf ? "LF" : "IACC") << " row " << r << " column " << c;
                }
            }
        }));
    }
}

// Rates that differ give their message and leave the table as it was.
TEST_F(SpatialWindow, UnequalRatesAreRefused) {
    const fs::path current = Write("left.pir", 1);
    ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(current.string())));
    SetFileChooser([&](const FileChoice&, wxWindow*) { return std::optional<fs::path>(current); });
    Command(kIdOverlayLoad);
    // Both responses come from the same 48000 Hz file, so changing the loaded overlay's rate in
    // the document makes the rate their only difference.
    Doc().overlayParams.sampleRate = 44100;
    ASSERT_TRUE(Open([&](CSpatialAcParDlg& d) {
        testgui::Press(d, CSpatialAcParDlg::kEstimate);
        // The name column is still "-" too, so Estimate stopped before it wrote to the table.
        EXPECT_EQ(Row(d.Grid(), 1), std::vector<std::string>(9, "-"));
    }));
    // An ASSERT, because the next line reads the first entry and needs it to exist.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Sample rate of current OIR and overlay different!");
}

}  // namespace
