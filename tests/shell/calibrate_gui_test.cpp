// Setup > Calibrate devices on the virtual loopback with a pumped clock: the
// test sine looped back gives the input full scale in closed form, a
// full-scale sine added to the input is refused as near clipping, OK writes
// the device setup and Cancel leaves it alone.
#include <cmath>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/bridge.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "shell/device_setup_cmd.h"
#include "shell/core/sorv_records.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_pump.h"

namespace {

struct CalibrateTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        testgui::RecordedBoxes().clear();
        dlg = new CCalibrateDlg(nullptr, CalibrateLayout{}, SorvCalibrateValues(), SorvCalibrateEngine(),
                                &SorvCalibrateApply);
        dlg->Show();
        testgui::Pump(20);
    }
    void TearDown() override {
        dlg->Destroy();
        testgui::Pump(10);
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        audio::WaveDeviceList::SetDrivers({});
    }
    template <class T>
    T* Ctrl(int id) {
        return dynamic_cast<T*>(dlg->FindWindow(id));
    }
    void Toggle(int id, bool on) {
        auto* t = Ctrl<wxToggleButton>(id);
        t->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
        e.SetEventObject(t);
        e.SetInt(on);
        t->GetEventHandler()->ProcessEvent(e);
    }
    void Press(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        dlg->GetEventHandler()->ProcessEvent(e);
    }
    // Advances the clock until the measurement has ended (bounded).
    void RunMeasurement() {
        for (int t = 0; t < 300000 && dlg->Mode() != 0; t += 1024) testgui::PumpLoopback(lb, 1024);
        testgui::PumpUntil([&] { return dlg->Mode() == 0; }, 5000);
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    CCalibrateDlg* dlg = nullptr;
    CalibrateLayout ids;
};

// The sine at -6.0206 dB (0.5 of full scale) of a generator said to give
// 500 mV rms: full scale = 500 x sqrt(2) / 0.5. Accepted and OK'd, it reaches
// the device setup with the right input's full scale made from the difference.
TEST_F(CalibrateTest, LoopedBackSineGivesTheInputFullScaleAndOkStoresIt) {
    testgui::SavePng(testgui::CaptureClient(dlg), "calibrate");
    Ctrl<wxChoice>(ids.level)->SetSelection(1);
    Ctrl<wxTextCtrl>(ids.known)->ChangeValue(wxS("500"));
    Toggle(ids.estimateInput, true);
    EXPECT_EQ(dlg->Mode(), 1);
    EXPECT_EQ(Ctrl<wxToggleButton>(ids.estimateInput)->GetLabel(), wxS("Wait"));
    EXPECT_FALSE(Ctrl<wxToggleButton>(ids.generate)->IsEnabled());
    RunMeasurement();
    ASSERT_EQ(dlg->Mode(), 0);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    const float expected = static_cast<float>(500.0 * std::sqrt(2.0) / 0.5);
    EXPECT_NEAR(dlg->Estimated().lineInFullScaleMv, expected, expected * 2e-4f);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_FALSE(Ctrl<wxToggleButton>(ids.estimateInput)->GetValue());
    EXPECT_TRUE(Ctrl<wxButton>(ids.acceptInput)->IsEnabled());

    // Now the right input, which the loopback feeds at the same level.
    Ctrl<wxChoice>(ids.inChannel)->SetSelection(1);
    Toggle(ids.estimateInput, true);
    RunMeasurement();
    EXPECT_NEAR(dlg->Estimated().lrDiffDb, 0.0f, 0.01f);

    EXPECT_EQ(SorvDeviceSetupGet()->lineInFullScaleMv, 1000.0f);  // nothing stored before OK
    Press(ids.acceptInput);
    Press(wxID_OK);
    const SorvDeviceSetup& d = *SorvDeviceSetupGet();
    EXPECT_NEAR(d.lineInFullScaleMv, expected, expected * 2e-4f);
    EXPECT_EQ(d.lrDiffDb, dlg->Current().lrDiffDb);
    EXPECT_FLOAT_EQ(d.lineIn2FullScaleMv, d.lineInFullScaleMv / std::pow(10.0f, d.lrDiffDb / 20.0f));
    EXPECT_EQ(d.lineOutFullScaleMv, 1000.0f);
}

// A full-scale sine added to the input: "Input near clipping", nothing to accept.
TEST_F(CalibrateTest, ClippedInputIsRefused) {
    lb.InjectSine(0, 1000.0, 1.0);
    Toggle(ids.estimateMic, true);
    EXPECT_EQ(dlg->Mode(), 2);
    EXPECT_FALSE(audio::WaveIsOutputOpen());  // the microphone hears the calibrator alone
    RunMeasurement();
    lb.ClearInjections();
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Input near clipping\nPlease repeat the measurement!");
    EXPECT_FALSE(Ctrl<wxButton>(ids.acceptMic)->IsEnabled());
    EXPECT_EQ(Ctrl<wxToggleButton>(ids.estimateMic)->GetLabel(), wxS("Estimate Mic. Sensitivity"));
}

// Silence: below -60 dBFS. Then the output estimate, accepted, and Cancel:
// the device setup keeps its values.
TEST_F(CalibrateTest, QuietInputIsRefusedAndCancelStoresNothing) {
    Toggle(ids.estimateMic, true);
    RunMeasurement();
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Input level < -60 dBFS\nPlease repeat the measurement!");

    Toggle(ids.generate, true);
    EXPECT_TRUE(audio::WaveIsOutputOpen());
    EXPECT_EQ(Ctrl<wxToggleButton>(ids.generate)->GetLabel(), wxS("Stop Generator"));
    EXPECT_FALSE(Ctrl<wxToggleButton>(ids.estimateInput)->IsEnabled());
    Ctrl<wxTextCtrl>(ids.reading)->ChangeValue(wxS("707.1"));
    Press(ids.estimateOutput);
    EXPECT_NEAR(dlg->Estimated().lineOutFullScaleMv, 1414.2f, 0.1f);
    Press(ids.acceptOutput);
    EXPECT_NEAR(dlg->Current().lineOutFullScaleMv, 1414.2f, 0.1f);
    Toggle(ids.generate, false);
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(Ctrl<wxToggleButton>(ids.generate)->GetLabel(), wxS("Generate sinus (400Hz)"));
    const SorvDeviceSetup before = *SorvDeviceSetupGet();
    Press(wxID_CANCEL);
    EXPECT_EQ(*SorvDeviceSetupGet(), before);
}

// A started measurement released before its block: devices closed, texts back.
TEST_F(CalibrateTest, ReleasingTheToggleCancelsTheMeasurement) {
    Toggle(ids.estimateInput, true);
    EXPECT_TRUE(audio::WaveIsInputOpen());
    Toggle(ids.estimateInput, false);
    EXPECT_EQ(dlg->Mode(), 0);
    EXPECT_FALSE(audio::WaveIsInputOpen());
    EXPECT_FALSE(audio::WaveIsOutputOpen());
    EXPECT_EQ(Ctrl<wxToggleButton>(ids.estimateInput)->GetLabel(), wxS("Estimate Max Input mV"));
    EXPECT_TRUE(Ctrl<wxToggleButton>(ids.generate)->IsEnabled());
}

}  // namespace
