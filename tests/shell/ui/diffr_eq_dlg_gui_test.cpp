// "LF Box Diffraction": the height follows the box form, sizes out of range
// are refused, and OK stores the values and gives the equivalent size.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "shell/ui/diffr_eq_dlg.h"
#include "tests/support/gui_harness.h"

namespace {

// Runs one dialog through a refused OK and an accepted one. The recorded message boxes are shared,
// so they are cleared first and entry 0 belongs to this test.
TEST(DiffrEqDlg, FormSizeAndStoredValues) {
    testgui::RecordedBoxes().clear();
    BoxDiffrValues values;
    CDlgDiffrEq dlg(nullptr, values);
    auto* form = dynamic_cast<wxChoice*>(dlg.FindWindow(1328));
    auto* width = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1235));
    auto* height = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1258));
    ASSERT_TRUE(form && width && height);
    EXPECT_EQ(dlg.GetTitle(), wxS("LF Box Diffraction"));
    EXPECT_EQ(form->GetSelection(), 0);
    EXPECT_FALSE(height->IsEnabled());
    testgui::OnNextModal([&](wxDialog& d) {
        form->SetSelection(2);
        // SetSelection sends no event, so the choice event is made by hand; the dialog enables the
        // height field when it handles it.
        wxCommandEvent e(wxEVT_CHOICE, 1328);
        e.SetInt(2);
        form->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(height->IsEnabled());
        width->SetValue(wxS("1001"));
        testgui::Press(d, wxID_OK);
        // 1001 is one above the limit: OK leaves the dialog open, and form 2, already selected,
        // has not reached values.
        EXPECT_TRUE(d.IsModal()) << "a width above 1000 cm";
        EXPECT_EQ(values.boxForm, 0) << "nothing stored";
        width->SetValue(wxS("50"));
        height->SetValue(wxS("30"));
        testgui::Press(d, wxID_OK);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(values.boxForm, 2);
    EXPECT_EQ(values.widthCm, 50.0f);
    EXPECT_EQ(values.heightCm, 30.0f);
    EXPECT_NEAR(dlg.SizeMetres(), 0.3557, 5e-5);
    EXPECT_EQ(dlg.BoxForm(), 2);
    // Stops the test here if no box was recorded, since entry 0 is read next.
    ASSERT_FALSE(testgui::RecordedBoxes().empty());
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Please enter a number between 1 and 1000.");
}

}  // namespace
