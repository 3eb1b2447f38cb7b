// Analysis > STI and RASTI on a loaded response of 2^18 samples: each report
// opens from its menu item with the document's report in its text, and Copy
// puts the whole text on the clipboard; a silent response reports no signal;
// a time record gets the message.
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "res/sorv/sorv_ids.h"
#include "room/ui/room_register.h"
#include "room/sti.h"
#include "room/ui/sti_dlg.h"
#include "shell/analysis_windows.h"
#include "shell/core/pir_file.h"
#include "shell/pir_view.h"
#include "tests/room/room_test_support.h"
#include "tests/room/room_gui_support.h"
#include "tests/shell/frame_fixture.h"

namespace {

namespace fs = std::filesystem;

// Compares the text of each speech report window with the report computed directly from the same
// header and samples. The fixture keeps both as members, writes them to a .pir file and opens it,
// so window and test start from equal data; Load must therefore run before an expected report is
// computed. One helper opens either report through their common base class, and the id of the text
// control then tells which one came up. The record lasts 262144 / 48000 = 5.46 s.
constexpr int kRate = 48000, kCount = 1 << 18;

struct SpeechReports : FrameFixture {
    void SetUp() override {
        RoomRegisterWindows();
        FrameFixture::SetUp();
        testgui::RecordedBoxes().clear();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
    }

    // Fills the members, then the file, so the test can compute the expected reports from what the
    // document loads.
    void Load(int contentKind = 1, bool silent = false) {
        header = roomtest::Header(kRate, kCount);
        header.micSensVPa = 1.0f;
        header.contentKind = contentKind;
        samples.assign(kCount, 0.0f);
        std::mt19937 rng(21);
        std::normal_distribution<float> g(0.0f, 0.4f);
        // Noise falling by 60 dB in 0.9 s: at sample 43200 the exponent is −3 and the factor
        // 0.001. A silent record skips the loop and keeps the zeros assigned above.
        for (int i = 0; i < kCount && !silent; ++i)
            samples[std::size_t(i)] = g(rng) * std::pow(10.0f, -3.0f * i / (0.9f * kRate));
        const auto bytes = PirEncode(header, samples, "");
        const fs::path file = dir.Path() / "hall.pir";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
    }

    // The command from the menu; false when no report opened.
    bool Open(int command, const std::function<void(CSpeechReportDlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            // The cast is to the base of both reports, so it succeeds for either and does not show
            // that the right one opened.
            auto* dlg = dynamic_cast<CSpeechReportDlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            // Without this the menu command below would not return.
            if (d.IsModal()) d.EndModal(wxID_OK);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
        return ran;
    }

    PirParams header;
    std::vector<float> samples;
};

TEST_F(SpeechReports, BothReportsShowAndCopyTheirText) {
    Load();
    // The expected reports are computed as the table is initialised, from the members that Load
    // has just filled.
    const struct {
        int command, textId;
        std::string title, report;
    } rows[] = {{sorv_id::kSti, CStiDlg::kText, "Speech Transmission Index", StiReportText(header, samples.data())},
                {sorv_id::kRasti, CRastiDlg::kText, "RASTI", RastiReportText(header, samples.data())}};
    for (const auto& r : rows) {
        ASSERT_TRUE(ItemEnabled(r.command));
        ASSERT_TRUE(Open(r.command, [&](CSpeechReportDlg& d) {
            EXPECT_EQ(d.GetTitle().utf8_string(), r.title);
            // Tells the two reports apart, which the cast in Open cannot do.
            ASSERT_EQ(d.Text()->GetId(), r.textId);
            // The report is laid out in columns of characters, which line up only in a fixed-width
            // font.
            EXPECT_TRUE(d.Text()->GetFont().IsFixedWidth());
            wxString shown = d.Text()->GetValue();
            // The report ends its lines with CR LF while the text control returns plain LF, so the
            // shown text is converted before comparing. The clipboard must hold the CR LF form
            // without any conversion.
            shown.Replace(wxS("\n"), wxS("\r\n"));
            EXPECT_EQ(shown.utf8_string(), r.report);
            testgui::Press(d, CSpeechReportDlg::kCopy);
            EXPECT_EQ(roomtest::ClipboardText(), r.report);
        })) << r.title;
    }
    // The comparisons above would also hold for two equal but useless texts; this makes sure that
    // the STI report really gives a rating.
    EXPECT_NE(rows[0].report.find("Rating: "), std::string::npos);
}

TEST_F(SpeechReports, ASilentResponseReportsNoSignalAndNoIndex) {
    Load(1, true);
    for (int command : {sorv_id::kSti, sorv_id::kRasti}) {
        ASSERT_TRUE(Open(command, [&](CSpeechReportDlg& d) {
            // Compares the whole text, so no index or table can follow the error. The error stands
            // in the window itself, and no message box comes with it.
            EXPECT_EQ(d.Text()->GetValue().utf8_string(), "Error: No signal in the impulse response!");
        })) << command;
    }
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

TEST_F(SpeechReports, TimeRecordGetsTheMessage) {
    Load(0);
    for (int command : {sorv_id::kSti, sorv_id::kRasti}) {
        // Both commands give the same message, so the list is emptied for each one to count its
        // own.
        testgui::RecordedBoxes().clear();
        // The action is empty because no report may open; the result false is what counts.
        EXPECT_FALSE(Open(command, [](CSpeechReportDlg&) {}));
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "To use this analysis, record or import impulse response file!");
    }
}

}  // namespace
