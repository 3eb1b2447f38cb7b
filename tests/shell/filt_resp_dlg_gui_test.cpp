// "Target Filter Response": the range checks, the cut-off check, the disabled
// frequency that keeps its value, and reopening with the last accepted values.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "shell/filt_resp_dlg.h"
#include "tests/support/gui_harness.h"

namespace {

struct FiltRespDlgTest : ::testing::Test {
    void SetUp() override { testgui::RecordedBoxes().clear(); }
    static wxTextCtrl* Edit(wxDialog& d, int id) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(id)); }
    // Runs the dialog, lets `inside` fill it, presses OK and reports whether it closed.
    static bool Run(FiltRespParams& params, const std::function<void(CFiltRespDlg&)>& inside) {
        CFiltRespDlg dlg(nullptr, &params);
        bool closed = false;
        testgui::OnNextModal([&](wxDialog& d) {
            inside(dlg);
            testgui::Press(d, wxID_OK);
            closed = !d.IsModal();
            if (!closed) d.EndModal(wxID_CANCEL);
        });
        dlg.ShowModal();
        return closed;
    }
};

TEST_F(FiltRespDlgTest, RefusesBadValuesAndKeepsTheLastAccepted) {
    FiltRespParams params;
    // Band-pass 1000 / 1000.
    EXPECT_FALSE(Run(params, [](CFiltRespDlg& d) {
        d.SelectType(2);
        Edit(d, CFiltRespDlg::kLower)->SetValue(wxS("1000"));
        Edit(d, CFiltRespDlg::kUpper)->SetValue(wxS("1000"));
    }));
    ASSERT_FALSE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(testgui::RecordedBoxes().back().text, "Error:Bad cut-off frequencies!");
    EXPECT_EQ(params, FiltRespParams{});
    // Out of range: Q 0.0005, 250 dB.
    for (auto [id, text] : {std::pair{int(CFiltRespDlg::kQ), "0.0005"}, std::pair{int(CFiltRespDlg::kLevel), "250"}}) {
        testgui::RecordedBoxes().clear();
        EXPECT_FALSE(Run(params, [id = id, text = text](CFiltRespDlg& d) { Edit(d, id)->SetValue(wxString::FromUTF8(text)); })) << text;
        ASSERT_FALSE(testgui::RecordedBoxes().empty());
        EXPECT_NE(testgui::RecordedBoxes().back().text.find("Please enter a number between"), std::string::npos);
    }
    EXPECT_EQ(params, FiltRespParams{});
    // A low-pass keeps its disabled lower frequency.
    EXPECT_TRUE(Run(params, [](CFiltRespDlg& d) {
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d.FindWindow(CFiltRespDlg::kLowPass))->GetValue());
        EXPECT_FALSE(Edit(d, CFiltRespDlg::kLower)->IsEnabled());
        EXPECT_TRUE(Edit(d, CFiltRespDlg::kUpper)->IsEnabled());
        Edit(d, CFiltRespDlg::kUpper)->SetValue(wxS("2500"));
        Edit(d, CFiltRespDlg::kLevel)->SetValue(wxS("-6"));
        auto* kinds = dynamic_cast<wxListBox*>(d.FindWindow(CFiltRespDlg::kKindList));
        kinds->SetSelection(9);
    }));
    EXPECT_EQ(params.lowerHz, 500.0f);
    EXPECT_EQ(params.upperHz, 2500.0f);
    EXPECT_EQ(params.levelDb, -6.0f);
    EXPECT_EQ(params.filterKind, 9);
    // Reopened: the last accepted type, kind and values.
    CFiltRespDlg again(nullptr, &params);
    EXPECT_EQ(Edit(again, CFiltRespDlg::kUpper)->GetValue(), wxS("2500"));
    EXPECT_EQ(Edit(again, CFiltRespDlg::kLevel)->GetValue(), wxS("-6"));
    EXPECT_EQ(dynamic_cast<wxListBox*>(again.FindWindow(CFiltRespDlg::kKindList))->GetSelection(), 9);
    EXPECT_EQ(again.GetTitle(), wxS("Target Filter Response"));
}

}  // namespace
