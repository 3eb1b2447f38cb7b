/*
 * Drives the colour setup dialog and the overlay colour list through swatch clicks, button presses
 * and hand-made events, then compares the shared colour schemes and grid style with what was done.
 * ShowModal blocks until its dialog ends, so the steps are handed to OnNextModal beforehand, and
 * they have to close the dialog themselves. The fixture brings the shared settings into a known
 * state before a test and resets them after it.
 */
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

#include "shell/ui/color_dlg.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

// Replaces the colour chooser by one that counts its calls and picks 0x0000FF, so no second dialog
// opens and an ignored click shows as an unchanged count.
struct Fixture : ::testing::Test {
    void SetUp() override {
        SorvGraphColorsSetDefaults();
        SorvGridStyleSet(2);
        chosen = 0;
        SetColorChooser([this](wxWindow*, ColorRef& c) {
            ++chosen;
            c = 0x0000FF;
            return true;
        });
    }
    // The chooser lambda holds this, so it has to be taken out before the fixture object goes.
    void TearDown() override {
        SetColorChooser({});
        SorvGraphColorsSetDefaults();
        SorvGridStyleSet(0);
    }
    // SetValue changes a wxCheckBox without sending an event, so the event of a user's click is
    // built and processed here; the dialog would not hear of the change otherwise.
    static void Toggle(wxDialog& d, int id) {
        auto* box = static_cast<wxCheckBox*>(d.FindWindow(id));
        box->SetValue(!box->GetValue());
        wxCommandEvent ev(wxEVT_CHECKBOX, id);
        ev.SetEventObject(box);
        ev.SetInt(box->GetValue());
        box->GetEventHandler()->ProcessEvent(ev);
    }
    int chosen = 0;
};

}  // namespace

// Scheme 1 is the black and white one: its two clicked colours change, the colour scheme stays
// equal to the copy taken first, and grid style 2, shown by the set box 1236, survives OK.
TEST_F(Fixture, BlackAndWhiteEditsOnlyItsScheme) {
    const GraphColors colour = *SorvGraphColorsGet();
    CColorDlg dlg(1, nullptr);
    EXPECT_EQ(dlg.GetTitle(), wxS("Color Setup"));
    EXPECT_EQ(dlg.SingleSwatch(0)->m_color, SorvBWGraphColorsGet()->graphBackground);
    EXPECT_TRUE(static_cast<wxCheckBox*>(dlg.FindWindow(1236))->GetValue());
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::SavePng(testgui::CaptureClient(&d), "color_setup");
        testgui::Click(dlg.SingleSwatch(0), wxPoint(3, 3));
        testgui::Click(dlg.OverlaySwatch(4), wxPoint(3, 3));
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(SorvBWGraphColorsGet()->graphBackground, 0x0000FFu);
    EXPECT_EQ(SorvBWGraphColorsGet()->overlay[4], 0x0000FFu);
    EXPECT_EQ(*SorvGraphColorsGet(), colour);
    EXPECT_EQ(SorvGridStyleGet(), 2);
}

TEST_F(Fixture, SameColorBlocksOverlayClicksAndKeepsIndividualColours) {
    const GraphColors before = *SorvGraphColorsGet();
    CColorDlg dlg(0, nullptr);
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::Click(dlg.OverlaySwatch(3), wxPoint(3, 3));  // edited, then dropped by the box
        EXPECT_EQ(dlg.OverlaySwatch(3)->m_color, 0x0000FFu);
        Toggle(d, 1230);
        for (int i = 0; i < kOverlayColorCount; ++i) EXPECT_EQ(dlg.OverlaySwatch(i)->m_color, before.overlay[0]);
        testgui::Click(dlg.OverlaySwatch(6), wxPoint(3, 3));  // no chooser while the box is set
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg.ShowModal(), wxID_OK);
    // The click on swatch 3 is the one that counted; the click on swatch 6 never reached the
    // chooser.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(SorvGraphColorsGet()->distinctOverlayColors, 0);
    EXPECT_EQ(SorvGraphColorsGet()->overlay, before.overlay);

    // This dialog opens with the box set, so toggling it clears it and brings the stored colours
    // back into the swatches.
    CColorDlg again(0, nullptr);
    EXPECT_EQ(again.OverlaySwatch(5)->m_color, before.overlay[0]);
    testgui::OnNextModal([&](wxDialog& d) {
        Toggle(d, 1230);
        EXPECT_EQ(again.OverlaySwatch(5)->m_color, before.overlay[5]);
        d.EndModal(wxID_CANCEL);
    });
    again.ShowModal();
}

TEST_F(Fixture, DefaultThenCancelKeepsColoursButSolidGrid) {
    SorvGraphColorsGet()->plot1 = 0x123456;
    SorvGraphColorsGet()->overlay[7] = 0x654321;
    // Copied after the two edits, so the comparison after Cancel fails if Default writes its
    // colours to the scheme at once.
    const GraphColors before = *SorvGraphColorsGet();
    CColorDlg dlg(0, nullptr);
    testgui::OnNextModal([&](wxDialog& d) {
        Press(d, 1111);
        EXPECT_EQ(dlg.SingleSwatch(2)->m_color, SorvGraphColorsDefaultsGet()->plot1);
        EXPECT_FALSE(static_cast<wxCheckBox*>(d.FindWindow(1236))->GetValue());
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(*SorvGraphColorsGet(), before);
    // Cancel does not bring the grid style back: SetUp made it 2, and Default leaves it at 0.
    EXPECT_EQ(SorvGridStyleGet(), 0);
}

TEST_F(Fixture, OverlayColourChooser) {
    GraphColors c = *SorvGraphColorsGet();
    COvrClrDlg dlg(7, c, nullptr);
    EXPECT_EQ(dlg.GetTitle(), wxS("Overlay colors"));
    ASSERT_EQ(dlg.List()->GetItemCount(), 15u);
    EXPECT_EQ(dlg.List()->GetSelection(), 7);
    EXPECT_EQ(dlg.List()->ColorAt(14), c.overlay[14]);
    testgui::OnNextModal([&](wxDialog& d) {
        dlg.List()->SetSelection(11);
        Press(d, wxID_OK);
    });
    ASSERT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(dlg.GetIndex(), 11);

    // Valid indexes are 0 to 14, so 15 falls back to the first entry.
    COvrClrDlg outside(15, c, nullptr);
    EXPECT_EQ(outside.List()->GetSelection(), 0);
    testgui::OnNextModal([&](wxDialog& d) {
        d.Show();
        testgui::Pump(20);
        testgui::SavePng(testgui::CaptureClient(outside.List()), "overlay_colors");
        wxCommandEvent ev(wxEVT_LISTBOX_DCLICK, outside.List()->GetId());  // double click acts as OK
        ev.SetEventObject(outside.List());
        ev.SetInt(0);
        outside.List()->GetEventHandler()->ProcessEvent(ev);
    });
    ASSERT_EQ(outside.ShowModal(), wxID_OK);
    EXPECT_EQ(outside.GetIndex(), 0);
}
