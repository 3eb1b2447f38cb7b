// Target responses in both frequency-response modes, from the Overlay menu:
// Generate through "Target Filter Response" (a second-order Butterworth
// low-pass against its closed form, Cancel adding nothing), Load of a target
// file written here and of a malformed one, Delete of every curve, and the
// target pen on the graph.
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "res/sorv/sorv_ids.h"
#include "shell/filt_resp_dlg.h"
#include "shell/fr_response_view.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_helpers.h"
#include "tests/shell/frame_fixture.h"

namespace fs = std::filesystem;

namespace {

struct FrTargetsTest : FrameFixture, ::testing::WithParamInterface<int> {
    void SetUp() override {
        FrameFixture::SetUp();
        *SorvFiltRespParamsGet() = FiltRespParams{};
        SorvFour1ViewParamsSetDefaults();
        SorvFour2ViewParamsSetDefaults();
        frame->SetSize(900, 650);
        frame->SwitchMode(GetParam());
        testgui::Pump(20);
        view = dynamic_cast<CFrResponseView*>(frame->ActiveView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        SetFileChooser({});
        FrameFixture::TearDown();
    }
    void Command(int command) {
        wxCommandEvent e(wxEVT_MENU, CommandId(command));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // Pixels of the target pen's colour inside the plot of the drawn graph.
    int TargetPixels(const std::string& name) {
        wxBitmap bmp(wxSize(800, 500), 24);
        {
            wxMemoryDC mem(bmp);
            view->DrawGraph(mem, wxRect(0, 0, 800, 500));
        }
        testgui::SavePng(bmp, name);
        const wxImage img = bmp.ConvertToImage();
        const wxColour c = ColorRefToWx(SorvActiveGraphColors().target);
        int count = 0;
        for (int y = 60; y < 440; ++y)
            for (int x = 80; x < 720; ++x)
                count += std::abs(img.GetRed(x, y) - c.Red()) <= 40 && std::abs(img.GetGreen(x, y) - c.Green()) <= 40 &&
                         std::abs(img.GetBlue(x, y) - c.Blue()) <= 40;
        return count;
    }

    CFrResponseView* view = nullptr;
};

TEST_P(FrTargetsTest, GenerateLoadAndDelete) {
    for (int command : {sorv_id::kTargetGenerate, sorv_id::kTargetLoad}) EXPECT_TRUE(ItemEnabled(command)) << command;
    // Nothing to delete yet.
    EXPECT_FALSE(ItemEnabled(sorv_id::kTargetDelete));
    // Cancel adds nothing.
    testgui::OnNextModal([](wxDialog& d) { d.EndModal(wxID_CANCEL); });
    Command(sorv_id::kTargetGenerate);
    EXPECT_TRUE(Doc().targets.empty());

    // A second-order Butterworth low-pass at 1 kHz, 10 dB below 0 dB V/V.
    std::string title;
    testgui::OnNextModal([&](wxDialog& d) {
        title = d.GetTitle().utf8_string();
        auto& dlg = dynamic_cast<CFiltRespDlg&>(d);
        dlg.SelectType(0);
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CFiltRespDlg::kUpper))->SetValue(wxS("1000"));
        dynamic_cast<wxTextCtrl*>(d.FindWindow(CFiltRespDlg::kLevel))->SetValue(wxS("-10"));
        dynamic_cast<wxListBox*>(d.FindWindow(CFiltRespDlg::kKindList))->SetSelection(2);
        testgui::Press(d, wxID_OK);
    });
    Command(sorv_id::kTargetGenerate);
    EXPECT_EQ(title, "Target Filter Response");
    ASSERT_EQ(Doc().targets.size(), 1u);
    const CTargetFr& t = *Doc().targets[0];
    ASSERT_GT(t.m_freq.size(), 100u);
    EXPECT_NEAR(t.m_freq.front(), 1.0, 1e-3);
    EXPECT_NEAR(t.m_freq.back(), 50000.0, 1.0);
    // |H|² = 1 / (1 + (f/fc)⁴): 3.01 dB down at 1 kHz.
    for (std::size_t i = 0; i < t.m_freq.size(); ++i) {
        const double f = t.m_freq[i], want = -10.0 - 10.0 * std::log10(1.0 + std::pow(f / 1000.0, 4));
        ASSERT_NEAR(t.m_value[i], want, 0.01) << f;
    }
    EXPECT_GT(TargetPixels("fr_target_generated_" + std::to_string(GetParam())), 50);

    // A target file of frequency, magnitude and phase.
    const fs::path good = dir.Path() / "target.frd", bad = dir.Path() / "bad.txt";
    {
        std::ofstream out(good);
        out << "* a target\n100 -20 0\n1000 -15 -45\n10000 -25 -90\n";
        std::ofstream junk(bad);
        junk << "100 -20\n200\n300 -5\n";
    }
    std::vector<FileChoice> asked;
    fs::path chosen = good;
    SetFileChooser([&](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
        asked.push_back(c);
        return chosen;
    });
    Command(sorv_id::kTargetLoad);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_TRUE(asked[0].mustExist);
    EXPECT_EQ(asked[0].filterName, "Target FR files (*.txt;*.frd)");
    EXPECT_EQ(asked[0].filterPattern, "*.txt;*.frd");
    ASSERT_EQ(Doc().targets.size(), 2u);
    EXPECT_EQ(Doc().targets[1]->m_freq, (std::vector<float>{100, 1000, 10000}));
    EXPECT_EQ(Doc().targets[1]->m_value, (std::vector<float>{-20, -15, -25}));
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    chosen = bad;
    Command(sorv_id::kTargetLoad);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Lexical error in line 2!");
    EXPECT_EQ(Doc().targets.size(), 2u);

    // Delete removes every curve; the graph has no target pen left.
    Command(sorv_id::kTargetDelete);
    EXPECT_TRUE(Doc().targets.empty());
    EXPECT_EQ(TargetPixels("fr_target_deleted_" + std::to_string(GetParam())), 0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, FrTargetsTest, ::testing::Values(kModeFr1, kModeFr2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == kModeFr1 ? "Single" : "Dual");
                         });

}  // namespace
