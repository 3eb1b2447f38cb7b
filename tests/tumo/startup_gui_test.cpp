// Tumo's start-up without a window (buffers, defaults, plain wave formats,
// settings), its About box, and the window copy to the clipboard.
#include "tumo/tumo_app.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include "audio/wave_device.h"
#include "korvo/core/korvo_pens.h"
#include "korvo/core/korvo_records.h"
#include "platform/profile.h"
#include "shell/ui/app_helpers.h"
#include "tests/support/gui_harness.h"
#include "tests/support/menu_walk.h"
#include "tumo/tumo_records.h"

namespace {

// Runs the start-up against a profile in a temporary folder, then shows the About box and copies a
// real frame. The start-up takes its buffer allocation as an optional last argument, and one that
// returns 0 must make it return false with no message box. Boxes, buffers, the wave format flag
// and the colour source outlive a single call, so the tests clear or set them first.
TEST(TumoStartUp, AFailedBufferAllocationEndsStartUpSilently) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Tumo", dir.Path());
    testgui::RecordedBoxes().clear();
    EXPECT_FALSE(TumoStartUpState(profile, {}, [] { return 0; }));
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

TEST(TumoStartUp, DefaultsThenPlainFormatsThenTheSavedSettings) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Tumo", dir.Path());
    profile.SetInt("Settings", "NumAverages", 16);
    profile.SetFloat("Settings", "ReferenceResistor", 8.2f);
    KorvoSetDesktopColorSource(KorvoReadDesktopColors);
    // Set to 1 beforehand, so that the 0 read later shows the start-up itself switched it off.
    audio::WaveSetExtensible(1);
    ASSERT_TRUE(TumoStartUpState(profile, {}));
    ASSERT_NE(TumoGenBuffer(), nullptr);
    EXPECT_EQ(audio::WaveGetExtensible(), 0);
    // The saved 16 wins over the built-in 100, which holds only if the settings are read after the
    // defaults are filled in.
    EXPECT_EQ(TumoMeasureSetupGet()->NumAverages, 16);
    EXPECT_EQ(TumoMeasureSetupGet()->ReferenceResistor, 8.2f);
    EXPECT_EQ(TumoMeasureSetupDefault()->NumAverages, 100);  // the copy keeps the built-in values
    // The addresses are compared, not the contents: the record must point at the very buffer that
    // was allocated.
    EXPECT_EQ(TumoGenSetupGet()->buffer, TumoGenBuffer());
    EXPECT_EQ(TumoCalibrationGet()->spectrum, TumoCalSpectrum());
    const KorvoDesktopColors desktop = KorvoReadDesktopColors();
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kArea], desktop.buttonFace);
    EXPECT_EQ(TumoColorsNormal()->words[TumoColors::kAxisText], desktop.buttonText);
    // The buffers go only after the checks above, which still compare the pointers into them.
    TumoBuffersFree();
    KorvoSetDesktopColorSource(nullptr);
}

TEST(TumoAboutBox, CaptionTextAndOk) {
    CAboutDlg dlg(nullptr, kTumoProgramName, kTumoProgramName, kTumoVersion);
    const testgui::ModalFace face = testgui::ShowModalAndRead(dlg);
    EXPECT_EQ(face.result, wxID_OK);
    EXPECT_EQ(face.title, "About TUMO");
    EXPECT_EQ(face.texts, std::vector<std::string>{std::string("TUMO Version ") + kTumoVersion});
    EXPECT_TRUE(face.hasOk);
}

TEST(TumoClipboard, CopiesAWindowAndRefusesNone) {
    EXPECT_EQ(TumoCopyWindowBitmap(nullptr), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("copy"), wxDefaultPosition, wxSize(200, 150));
    frame->Show();
    EXPECT_EQ(TumoCopyWindowBitmap(frame), 1);
    // A top-level window is ended with Destroy, not delete, so that events still pending for it
    // can be handled first.
    frame->Destroy();
    wxRect r;
    TumoClipSizePreset(3, &r);
    EXPECT_EQ(r.GetSize(), wxSize(600, 400));
    // A number without a preset falls back to 400 by 266; it does not leave the 600 by 400 from
    // the call before in r.
    TumoClipSizePreset(99, &r);
    EXPECT_EQ(r.GetSize(), wxSize(400, 266));
}


}  // namespace
