// "Directivity data definition" as a user drives it: Load Files (the file
// chooser answered by the test) lists the series, Default shows the settings
// again, OK builds the data set; no rows or 360 rows are refused with the
// dialog left open, a name without an angle is refused, Cancel leaves the set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "decay/directivity_data.h"
#include "decay/ui/directivity_make_dlg.h"
#include "shell/core/pir_file.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/report_ctrl.h"
#include "tests/support/gui_harness.h"

namespace {

namespace fs = std::filesystem;

// Drives the definition dialog through its modal loop: a test queues a handler with OnNextModal,
// calls ShowModal, and the handler presses buttons by control id while the dialog is up. A
// prepared path stands in for the file chooser, so Pick has to run before Load Files is pressed.
// The dialog fills a CDirectivityData owned by the test and shares the process-wide directivity
// settings, which the fixture saves, resets and restores around each test. What can only be seen
// while the dialog is open is copied out of the handler and checked after ShowModal returns.
class MakeDirectivity : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global to the process, so they are kept by value before the reset;
        // otherwise one test's choices would become the next test's starting values.
        saved = *SorvDirectivityParamsGet();
        *SorvDirectivityParamsGet() = DirectivityParams{};
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        // The chooser installed by Pick captures this fixture, so it has to go before the fixture
        // is destroyed.
        SetFileChooser({});
        *SorvDirectivityParamsGet() = saved;
    }
    // An impulse of the gain at 48 kHz.
    void Pir(const std::string& name, float gain) {
        PirParams p;
        p.sampleRate = 48000;
        p.sampleRateKhz = 48.0f;
        p.sampleCount = 2048;
        std::vector<float> x(2048, 0.0f);
        // The impulse sits at sample 10, so its flat response does not depend on the peak being
        // the first sample.
        x[10] = gain;
        const auto bytes = PirEncode(p, x, "");
        std::ofstream(dir.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Pick(const fs::path& file) {
        // Besides answering with the file, the function keeps the request it was given, so a test
        // can check the filter and default extension afterwards.
        SetFileChooser([this, file](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            chooser = c;
            return file;
        });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : testgui::RecordedBoxes()) t.push_back(b.text);
        return t;
    }
    template <class T>
    static T* Get(wxDialog& d, int id) {
        // The cast yields null when the id is missing or belongs to another kind of control.
        return dynamic_cast<T*>(d.FindWindow(id));
    }

    testgui::TempDir dir;
    DirectivityParams saved;
    FileChoice chooser;
};

TEST_F(MakeDirectivity, LoadFilesListsTheSeriesDefaultResetsAndOkBuilds) {
    Pir("spk_deg0.pir", 1.0f);
    Pir("spk_deg30.pir", 0.5f);
    Pir("spk_deg60.pir", 0.25f);
    Pir("other_deg10.pir", 1.0f);
    // Set before the dialog is made, since it takes its first values from the settings: 6 / 3
    // selects list entry 2.
    SorvDirectivityParamsGet()->smoothing = 6;
    Pick(dir.Path() / "spk_deg30.pir");
    CDirectivityData data;
    CDlgMakeDirectivity dlg(nullptr, &data);
    std::vector<std::string> names;
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Press(d, CDlgMakeDirectivity::kLoadFiles);
        const CReportCtrl* list = Get<CReportCtrl>(d, CDlgMakeDirectivity::kList);
        ASSERT_NE(list, nullptr);
        // Column 1 holds the file name; other_deg10.pir must not appear, as its prefix differs
        // from that of the picked file.
        for (int i = 0; i < list->GetItemCount(); ++i) names.push_back(list->GetItemText(i, 1));
        EXPECT_EQ(list->GetItemText(1, 0), "  30");
        EXPECT_EQ(list->GetItemText(1, 3), dir.Path().string() + "/");
        EXPECT_EQ(Get<wxChoice>(d, CDlgMakeDirectivity::kSmoothing)->GetSelection(), 2);
        // The picture is taken only once the list has painted, or its rows could be absent from
        // it.
        testgui::PumpUntil([&] { return list->PaintCount() > 0; }, 3000);
        testgui::SavePng(testgui::CaptureClient(&d), "directivity_definition");

        // Changed values, then Default shows the settings again.
        Get<wxTextCtrl>(d, CDlgMakeDirectivity::kLow)->ChangeValue(wxS("100"));
        Get<wxTextCtrl>(d, CDlgMakeDirectivity::kUserInfo)->ChangeValue(wxS("lost"));
        testgui::Press(d, CDlgMakeDirectivity::kDefault);
        EXPECT_EQ(Get<wxTextCtrl>(d, CDlgMakeDirectivity::kLow)->GetValue(), wxS("50"));
        EXPECT_EQ(Get<wxTextCtrl>(d, CDlgMakeDirectivity::kUserInfo)->GetValue(), wxS(""));

        // Entry 4 stands for a smoothing of 12, which must reach both the data set and the
        // settings after OK.
        Get<wxChoice>(d, CDlgMakeDirectivity::kSmoothing)->SetSelection(4);
        Get<wxTextCtrl>(d, CDlgMakeDirectivity::kUserInfo)->ChangeValue(wxS("baffle"));
        testgui::Press(d, wxID_OK);
        // Had OK been refused, the dialog would still be modal and ShowModal would not return;
        // ending it with wxID_CANCEL turns a hang into a failed check.
        if (d.IsModal()) d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(chooser.filterName, "Pir Files (*.pir)");
    EXPECT_EQ(chooser.defaultExt, "pir");
    EXPECT_EQ(names, (std::vector<std::string>{"spk_deg0.pir", "spk_deg30.pir", "spk_deg60.pir"}));
    EXPECT_TRUE(Texts().empty());
    // Mirrored: −60 … 60.
    ASSERT_EQ(data.responseCount, 5);
    EXPECT_EQ(data.angles[0], -60.0f);
    EXPECT_EQ(data.angles[4], 60.0f);
    EXPECT_EQ(data.note, "baffle");
    EXPECT_EQ(data.smoothing, 12);
    EXPECT_EQ(SorvDirectivityParamsGet()->smoothing, 12);
    EXPECT_EQ(data.qValid, 1);
    EXPECT_EQ(int(data.bandPolar.size()), 27);
    // Index 2 is the middle of −60, −30, 0, 30, 60 once the set is sorted; its impulse has gain 1,
    // hence 0 dB.
    EXPECT_NEAR(data.responses[2][100], 0.0f, 0.01);  // 0° is the loudest
}

TEST_F(MakeDirectivity, NoRowsOr360RowsKeepTheDialogOpenAndCancelKeepsTheSet) {
    // A single byte is enough: the listing goes by file names, and the refusal for the row count
    // comes before the samples matter.
    for (int a = 0; a < 360; ++a) std::ofstream(dir.Path() / ("s_deg" + std::to_string(a) + ".pir")) << "x";
    std::ofstream(dir.Path() / "plain.pir") << "x";
    CDirectivityData data;
    data.note = "kept";
    CDlgMakeDirectivity dlg(nullptr, &data);
    std::vector<std::string> shown;
    // Recorded inside the handler, because once ShowModal has returned the dialog is no longer
    // modal in any case.
    bool openAfterNone = false, openAfter360 = false;
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Press(d, wxID_OK);
        openAfterNone = d.IsModal();
        // The name has no _deg part, so loading it adds a message and the test goes on with the
        // same open dialog.
        Pick(dir.Path() / "plain.pir");
        testgui::Press(d, CDlgMakeDirectivity::kLoadFiles);
        Pick(dir.Path() / "s_deg0.pir");
        testgui::Press(d, CDlgMakeDirectivity::kLoadFiles);
        EXPECT_EQ(Get<CReportCtrl>(d, CDlgMakeDirectivity::kList)->GetItemCount(), 360);
        testgui::Press(d, wxID_OK);
        openAfter360 = d.IsModal();
        // Copied before Cancel, so the list holds just what the three refusals showed, in the
        // order they were provoked.
        shown = Texts();
        testgui::Press(d, wxID_CANCEL);
        // wxID_ABORT differs from the expected wxID_CANCEL, so a Cancel button that fails to close
        // the dialog is noticed below.
        if (d.IsModal()) d.EndModal(wxID_ABORT);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(openAfterNone);
    EXPECT_TRUE(openAfter360);
    EXPECT_EQ(shown, (std::vector<std::string>{"You must choose a file to complete operation!",
                                               "Files name must have form: <name>_deg[+|-]<num>.pir",
                                               "Number of measured angles must be less than 360!"}));
    EXPECT_EQ(data.note, "kept");
    // No frequency table was built either: the refusals came before the set was touched.
    EXPECT_EQ(data.frequencyCount, 0);
    EXPECT_EQ(*SorvDirectivityParamsGet(), DirectivityParams{});
}

}  // namespace
