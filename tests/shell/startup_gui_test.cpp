/*
 * Runs the program's start-up against profiles in temporary folders, then checks the About box and
 * the recent file list. A test fills a profile, hands it to the start-up or load code, and reads
 * the outcome back from the global records, the generator, the FFT module and the wave layer. That
 * state is shared by the whole process, so tests set or restore what they depend on. The failed
 * allocation comes first and frees the buffers, and the next test allocates them for real.
 */
#include "shell/vam_app.h"

#include <wx/button.h>
#include <wx/filehistory.h>

#include <gtest/gtest.h>

#include "audio/generator.h"
#include "audio/wave_device.h"
#include "dsp/fft.h"
#include "platform/profile.h"
#include "shell/core/sorv_records.h"
#include "tests/support/gui_harness.h"

namespace {

// Runs first: no buffer exists yet in this program.
TEST(StartUp, AFailedBufferAllocationEndsStartUpWithAMessage) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    AppSettings app;
    testgui::RecordedBoxes().clear();
    SorvBuffersFree();  // whatever ran before
    // The last argument replaces the allocator with one that returns null for any size, which
    // brings about the out-of-memory path without using up memory.
    EXPECT_FALSE(SorvStartUpState(profile, app, {}, [](std::size_t) -> float* { return nullptr; }));
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Not enough memory to run the program");
}

TEST(StartUp, EmptyProfileGivesTheDefaults) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    AppSettings app;
    // A value the profile knows nothing about: it must survive the load, since a missing key
    // leaves the field alone.
    app.lastPirMeasurementMode = 2;
    FftSetDoublePrecision(0, 0);  // the FFT module's start state, whatever ran before
    ASSERT_TRUE(SorvStartUpState(profile, app, SorvDefaultServices()));
    ASSERT_NE(SorvSignalBufferGet(), nullptr);
    // The generator must write into the shared signal buffer itself, so the pointers are compared,
    // not the contents.
    EXPECT_EQ(SorvGenParamsGet()->signal, SorvSignalBufferGet());
    EXPECT_EQ(*SorvGraphColorsGet(), *SorvGraphColorsDefaultsGet());
    EXPECT_EQ(SorvGraphColorsGet()->plot1, 0x00FF00u);
    EXPECT_EQ(*SorvTfSetupGet(), *SorvTfSetupDefaultsGet());
    EXPECT_EQ(SorvTfSetupGet()->generatorType, 4);
    EXPECT_EQ(SorvGenParamsGet()->tfGenType, 4);
    EXPECT_EQ(SorvSpectrumSetupGet()->fftLength, 8192);
    EXPECT_EQ(app.lastPirMeasurementMode, 2);  // a missing key keeps the current value
    EXPECT_EQ(app.use64bitFft, 0);
}

TEST(StartUp, SavedFftPrecisionAndGeneratorSettingsReachTheirModules) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    profile.SetInt("Settings", "Use64bitFFT", 1);
    profile.SetInt("Settings", "DitherType", 3);
    profile.SetFloat("Settings", "GenPeakLevel", -20.0f);
    AppSettings app;
    const SettingsServices services = SorvDefaultServices();
    ASSERT_TRUE(SorvStartUpState(profile, app, services));
    EXPECT_TRUE(services.isDoublePrecisionFft());
    EXPECT_TRUE(GenDitherOn());
    // 1 / (16 × 32767) is about 1.9e-6, a sixteenth of a 16-bit step at a full scale of 1.
    EXPECT_FLOAT_EQ(GenDitherAmount(), 1.0f / (16 * 32767.0f));
    // The peak level is saved in dB and used as a factor: 10^(-20/20) = 0.1.
    EXPECT_FLOAT_EQ(GenGetLevel(), 0.1f);
    // A new profile that is not loaded, so the 1 found in it was put there by SaveSettings; -1
    // would mean that the key is missing.
    plat::Profile out(plat::kCompanyKey, "Sorv", dir.Path());
    SaveSettings(out, app, services);
    EXPECT_EQ(out.GetInt("Settings", "Use64bitFFT", -1), 1);
    // The precision belongs to the FFT module, not to this test's settings, and would stay on for
    // later tests.
    services.setDoublePrecisionFft(false);
}

TEST(AboutBox, CaptionTextAndOk) {
    std::string title;
    bool hasOk = false;
    // Runs inside ShowModal below. What it sees is copied to locals, because the checks come after
    // the dialog has closed.
    testgui::OnNextModal([&](wxDialog& dlg) {
        title = dlg.GetTitle().utf8_string();
        hasOk = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)) != nullptr;
        testgui::SavePng(testgui::CaptureClient(&dlg), "about_box");
        dlg.EndModal(wxID_OK);
    });
    SorvAboutDlg dlg(nullptr);
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_EQ(title, "About SORV");
    EXPECT_TRUE(hasOk);
}

}  // namespace

namespace {

TEST(StartUp, DeviceNumbersReachTheWaveLayer) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    const SettingsServices services = SorvDefaultServices();
    const int outputs = services.outputDeviceCount();
    ASSERT_GT(outputs, 0);  // the virtual loopback device at least
    // The highest valid index, taken from the real device count, must pass unchanged; 1000 for the
    // input is past the end and must fall back to 0.
    profile.SetInt("Devices", "OutDeviceNum", outputs - 1);
    profile.SetInt("Devices", "InpDeviceNum", 1000);
    profile.SetInt("Devices", "PcmFormat", 4);
    AppSettings app;
    LoadSettings(profile, app, services);
    EXPECT_EQ(SorvDeviceSetupGet()->outDeviceNum, outputs - 1);
    // The number has to arrive in the wave layer as well as in the setup record.
    EXPECT_EQ(audio::WaveGetOutDevice(), outputs - 1);
    EXPECT_EQ(SorvDeviceSetupGet()->inDeviceNum, 0);
    EXPECT_EQ(audio::WaveGetInDevice(), 0);
    EXPECT_EQ(audio::WaveGetExtensible(), 1);
}

}  // namespace

namespace {

TEST(RecentFiles, FourEntriesMostRecentFirst) {
    testgui::TempDir dir;
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    wxFileHistory history(kRecentFileCount);
    for (const char* f : {"/m/a.pir", "/m/b.pir", "/m/c.pir", "/m/d.pir", "/m/e.pir"})
        history.AddFileToHistory(wxString::FromUTF8(f));
    // Five files go into a list of four, so the oldest, a.pir, drops out and File4 is b.pir.
    ASSERT_EQ(history.GetCount(), 4u);
    SaveRecentFiles(profile, history);
    EXPECT_EQ(profile.GetString("Recent File List", "File1"), "/m/e.pir");
    EXPECT_EQ(profile.GetString("Recent File List", "File4"), "/m/b.pir");

    wxFileHistory again(kRecentFileCount);
    // wxFileHistory puts an added file on top, so loading File1 first would reverse the list.
    // Checking both ends catches that.
    LoadRecentFiles(profile, again);
    ASSERT_EQ(again.GetCount(), 4u);
    EXPECT_EQ(again.GetHistoryFile(0), wxS("/m/e.pir"));
    EXPECT_EQ(again.GetHistoryFile(3), wxS("/m/b.pir"));

    // A shorter list leaves no stale entries behind.
    wxFileHistory one(kRecentFileCount);
    one.AddFileToHistory(wxS("/m/x.pir"));
    // Saved over the same profile, which still holds four entries, so File2 to File4 have to be
    // removed.
    SaveRecentFiles(profile, one);
    EXPECT_FALSE(profile.Has("Recent File List", "File2"));
}

}  // namespace
