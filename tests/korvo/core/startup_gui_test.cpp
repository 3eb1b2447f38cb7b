// Korvo's start-up without a window (buffers, defaults, dither, settings) and
// its About box.
#include "korvo/core/korvo_app.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include "audio/generator.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_records.h"
#include "platform/profile.h"
#include "shell/ui/app_helpers.h"
#include "tests/support/gui_harness.h"

namespace {

TEST(KorvoStartUp, AFailedBufferAllocationEndsStartUpWithAMessage) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Korvo", dir.Path());
    KorvoAppSettings app;
    // The list of recorded boxes outlives a single test, so it is emptied before the count below.
    testgui::RecordedBoxes().clear();
    // The last argument does the buffer allocation; returning 0 reports that it failed.
    EXPECT_FALSE(KorvoStartUpState(profile, app, {}, [] { return 0; }));
    // Fatal on failure, because the next line reads the first entry.
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Not enough memory to run program");
}

TEST(KorvoStartUp, EmptyProfileGivesTheDefaultsAndDitherAt1Over65534) {
    testgui::TempDir dir;
    // The profile lives in a fresh folder, so no stored setting can replace a default.
    plat::Profile profile(plat::kCompanyKey, "Korvo", dir.Path());
    KorvoAppSettings app;
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    // Dither is switched off first, so finding it on afterwards proves that start-up enabled it.
    GenSetDither(0);
    ASSERT_TRUE(KorvoStartUpState(profile, app, KorvoDefaultServices()));
    ASSERT_NE(KorvoGenBuffer(), nullptr);
    EXPECT_EQ(*KorvoRunSetupGet(), *KorvoRunSetupDefault());
    EXPECT_EQ(KorvoRunSetupGet()->KorvoIntgTime, 0.2f);
    EXPECT_EQ(*KorvoColorsNormal(), *KorvoColorsDefaultNormal());
    const KorvoDesktopColors desktop = KorvoReadDesktopColors();
    // These two colours come from the desktop at run time, so they are compared with a fresh
    // reading and not with fixed numbers.
    EXPECT_EQ(KorvoColorsNormal()->words[12], desktop.buttonFace);
    EXPECT_EQ(KorvoColorsNormal()->words[16], desktop.buttonText);
    EXPECT_TRUE(GenDitherOn());
    EXPECT_FLOAT_EQ(GenDitherAmount(), 1.0f / 65534.0f);

    // Pens from the schemes: thick curves, thin grid, marker left empty.
    KorvoPenSet pens;
    ASSERT_EQ(KorvoPensCreate(pens, 0, 1, 2), 1);
    EXPECT_EQ(pens.Pen(kKorvoPenPlot1).GetWidth(), 2);
    EXPECT_EQ(pens.Pen(kKorvoPenGrid).GetStyle(), wxPENSTYLE_DOT);
    EXPECT_LE(pens.Pen(kKorvoPenTick).GetWidth(), 1);
    EXPECT_FALSE(pens.Pen(kKorvoPenMarker).IsOk());
    // Recolours the set created above; curve 1 also goes from width 2 to width 1.
    KorvoPensUseBW(pens, 0, 0);
    EXPECT_EQ(pens.Pen(kKorvoPenPlot1).GetColour(), wxColour(0, 0, 0));  // black-and-white curve 1
    EXPECT_EQ(pens.Pen(kKorvoPenPlot1).GetWidth(), 1);  // the thinnest line: one unit of the picture
    // Start-up allocated the buffers and set process-wide state. Freeing them and removing the
    // colour source keeps this test from reaching into later ones.
    KorvoBuffersFree();
    KorvoSetDesktopColorSource(nullptr);
}

TEST(KorvoAboutBox, CaptionTextAndOk) {
    CAboutDlg dlg(nullptr, kKorvoProgramName, kKorvoProgramName, kKorvoVersion);
    const testgui::ModalFace face = testgui::ShowModalAndRead(dlg);
    // The helper shows the dialog modally and returns what it read, so title, texts and button are
    // checked after the dialog has closed.
    EXPECT_EQ(face.result, wxID_OK);
    EXPECT_EQ(face.title, "About KORVO");
    EXPECT_EQ(face.texts, std::vector<std::string>{std::string("KORVO Version ") + kKorvoVersion});
    EXPECT_TRUE(face.hasOk);
}

// Korvo's compensation dialog: the shared dialog under Korvo's numbers.
TEST(KorvoFrComp, TheDialogCarriesKorvosNumbers) {
    const FrCompDlgLayout layout = KorvoFrCompLayout();
    int range = 1;
    CFrCompCurve curve;
    CFrCompDlg dlg(nullptr, curve, &range, layout);
    EXPECT_EQ(dlg.GetId(), 144);
    EXPECT_EQ(dlg.GetTitle(), wxS("Frequency Response for Compensation"));
    // Fatal on failure, because the graph is dereferenced on the next line.
    ASSERT_NE(dlg.Graph(), nullptr);
    EXPECT_EQ(dlg.Graph()->GetId(), 1047);
    // The controls are looked up by number, so renumbering the layout breaks this test even if the
    // dialog looks the same.
    for (int id : {1036, 1033, 1034, 1049, 1071, 1043}) EXPECT_NE(dlg.FindWindow(id), nullptr) << id;
    EXPECT_EQ(dlg.FindWindow(1071)->GetLabel(), wxS("data"));
}

}  // namespace
