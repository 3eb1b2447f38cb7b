// Korvo's Setup menu under Xvfb, each dialog opened through its menu command
// on the virtual loopback with a pumped clock: the measurement setup's test
// tone and levels, its refusals, OK into the run's setup and the run bar, and
// no device left open on any way out; the calibration's input full scale from
// a known sine; the device dialog's list, selection and .cal files with
// Korvo's texts; the compensation dialog and the menu's check marks; and the
// four items disabled while a measurement runs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "audio/cal_file.h"
#include "audio/driver_loopback.h"
#include "audio/fr_comp.h"
#include "audio/wave_device.h"
#include "korvo/core/korvo_device_values.h"
#include "korvo/core/korvo_playrec.h"
#include "korvo/core/korvo_setup_cmds.h"
#include "korvo/core/korvo_setup_dlg.h"
#include "korvo/core/korvo_settings.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/fr_comp_dlg.h"
#include "shell/ui/graph_colors.h"
#include "shell/ui/graph_style.h"
#include "shell/ui/peak_meter.h"
#include "tests/korvo/core/korvo_frame_fixture.h"
#include "tests/support/loopback_pump.h"

namespace fs = std::filesystem;
using namespace korvo_id;

namespace {

struct KorvoSetupMenu : korvotest::KorvoFrame {
    void SetUp() override {
        KorvoFrame::SetUp();
        testgui::UseLoopback(lb);
    }
    void TearDown() override {
        KorvoRecStop();
        KorvoPlayStop();
        mmdevice::SetFileChooser({});
        CFrCompDlg::SetFileChooser({});
        KorvoFrame::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    // Opens the menu command's dialog and runs `drive` inside its modal loop;
    // a dialog the test left open is cancelled. Returns what ShowModal gave.
    void Drive(int command, const std::function<void(wxDialog&)>& drive) {
        testgui::OnNextModal([drive](wxDialog& d) {
            drive(d);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        Menu(CommandId(command));
    }
    static bool NoDeviceOpen() { return !audio::WaveIsInputOpen() && !audio::WaveIsOutputOpen(); }
    bool Checked(int command) {
        frame->GetMenuBar()->UpdateMenus();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(CommandId(command));
        return item && item->IsChecked();
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

template <class T>
T* Ctrl(wxWindow& parent, int id) {
    T* c = dynamic_cast<T*>(parent.FindWindow(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

void SetText(wxWindow& d, int id, const char* text) { Ctrl<wxTextCtrl>(d, id)->ChangeValue(wxString::FromUTF8(text)); }

void Toggle(wxWindow& d, int id, bool on) {
    auto* t = Ctrl<wxToggleButton>(d, id);
    t->SetValue(on);
    wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
    e.SetEventObject(t);
    e.SetInt(on);
    t->GetEventHandler()->ProcessEvent(e);
}

void Spin(wxWindow& d, int id, bool up) {
    auto* s = Ctrl<wxSpinButton>(d, id);
    wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    e.SetEventObject(s);
    s->GetEventHandler()->ProcessEvent(e);
}

// ---- Setup > Measurements

TEST_F(KorvoSetupMenu, GenerateShowsTheToneOnBothMetersAndCancelStopsIt) {
    ASSERT_TRUE(Start());
    const KorvoRunSetup before = *KorvoRunSetupGet();
    Drive(kMeasurementSetup, [&](wxDialog& d) {
        auto& dlg = dynamic_cast<CKorvoSetup&>(d);
        EXPECT_EQ(d.GetTitle(), wxS("Measurement Setup"));
        EXPECT_EQ(Ctrl<wxChoice>(d, CKorvoSetup::kSystem)->GetString(1), wxS("Dual chanel - Frequency response"));
        SetText(d, CKorvoSetup::kLevel, "-6");
        SetText(d, CKorvoSetup::kTestFrequency, "1000");
        Toggle(d, CKorvoSetup::kGenerate, true);
        EXPECT_TRUE(dlg.Generating());
        EXPECT_EQ(Ctrl<wxToggleButton>(d, CKorvoSetup::kGenerate)->GetLabel(), wxS("Stop"));
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        for (int i = 0; i < 6; ++i) testgui::PumpLoopback(lb, 4096);
        const PeakMeterState& meter = dlg.Meter()->State();
        EXPECT_NEAR(meter.LeftDb(), -6.0, 0.2);
        EXPECT_NEAR(meter.RightDb(), -6.0, 0.2);
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_measurement_setup");

        // The spin lowers the level by 1 dB and the tone plays on at it.
        Spin(d, CKorvoSetup::kLevelSpin, false);
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, CKorvoSetup::kLevel)->GetValue(), wxS("-7"));
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        EXPECT_TRUE(audio::WaveIsInputOpen());
        for (int i = 0; i < 6; ++i) testgui::PumpLoopback(lb, 4096);
        EXPECT_NEAR(meter.LeftDb(), -7.0, 0.2);
        testgui::Press(d, wxID_CANCEL);
    });
    EXPECT_TRUE(NoDeviceOpen());
    EXPECT_EQ(*KorvoRunSetupGet(), before);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
}

// The level spin's arrows clicked with the mouse: up raises the level by
// 1 dB up to 0 dB, down lowers it by 1 dB down to -50 dB, again and again.
TEST_F(KorvoSetupMenu, TheLevelSpinsArrowsStepBothWaysUnderTheMouse) {
    ASSERT_TRUE(Start());
    Drive(kMeasurementSetup, [&](wxDialog& d) {
        auto* spin = Ctrl<wxSpinButton>(d, CKorvoSetup::kLevelSpin);
        auto* level = Ctrl<wxTextCtrl>(d, CKorvoSetup::kLevel);
        ASSERT_TRUE(spin && level);
        testgui::Pump(50);
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_measurement_setup_spin");
        // The toolkit draws the arrows side by side ("-" left, "+" right) or,
        // upright, "+" above "-".
        const wxSize size = spin->GetSize();
        const bool sideBySide = size.x > size.y;
        const wxPoint up = sideBySide ? wxPoint(3 * size.x / 4, size.y / 2) : wxPoint(size.x / 2, size.y / 4);
        const wxPoint down = sideBySide ? wxPoint(size.x / 4, size.y / 2) : wxPoint(size.x / 2, 3 * size.y / 4);
        const struct {
            const char* before;
            bool up;
            const char* after;
        } cases[] = {{"-10", true, "-9"}, {"-9", true, "-8"},   {"-8", false, "-9"}, {"-9", false, "-10"},
                     {"-1", true, "0"},   {"0", true, "0"},     {"0", false, "-1"},  {"-49", false, "-50"},
                     {"-50", false, "-50"}, {"-50", true, "-49"}};
        for (const auto& c : cases) {
            level->ChangeValue(wxString::FromUTF8(c.before));
            testgui::RealClick(spin, c.up ? up : down);
            testgui::PumpUntil([&] { return level->GetValue() != wxString::FromUTF8(c.before); }, 500);
            EXPECT_EQ(level->GetValue().utf8_string(), c.after) << c.before << (c.up ? " up" : " down");
        }
        testgui::Press(d, wxID_CANCEL);
    });
    EXPECT_TRUE(NoDeviceOpen());
}

TEST_F(KorvoSetupMenu, ATestToneAboveHalfTheRateIsRefusedAndClosingStoresNothing) {
    ASSERT_TRUE(Start());
    KorvoRunSetupGet()->KorvoStartFr = 55.0f;  // not yet on the run bar
    const KorvoRunSetup before = *KorvoRunSetupGet();
    Drive(kMeasurementSetup, [&](wxDialog& d) {
        Ctrl<wxChoice>(d, CKorvoSetup::kRate)->SetSelection(0);  // 11025 Hz
        SetText(d, CKorvoSetup::kTestFrequency, "6000");
        Toggle(d, CKorvoSetup::kGenerate, true);
        EXPECT_EQ(LastBox(), "Error:Test frequency larger than fs/2!");
        EXPECT_FALSE(Ctrl<wxToggleButton>(d, CKorvoSetup::kGenerate)->GetValue());
        EXPECT_EQ(Ctrl<wxToggleButton>(d, CKorvoSetup::kGenerate)->GetLabel(), wxS("Generate"));
        EXPECT_TRUE(NoDeviceOpen());

        // Generating, then Default: tone stopped, one channel kept, 1000 Hz back.
        Ctrl<wxChoice>(d, CKorvoSetup::kRate)->SetSelection(3);
        Ctrl<wxChoice>(d, CKorvoSetup::kSystem)->SetSelection(0);
        SetText(d, CKorvoSetup::kTestFrequency, "2000");
        Toggle(d, CKorvoSetup::kGenerate, true);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        testgui::Press(d, CKorvoSetup::kDefault);
        EXPECT_TRUE(NoDeviceOpen());
        EXPECT_EQ(Ctrl<wxToggleButton>(d, CKorvoSetup::kGenerate)->GetLabel(), wxS("Generate"));
        EXPECT_EQ(Ctrl<wxChoice>(d, CKorvoSetup::kSystem)->GetSelection(), 0);
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, CKorvoSetup::kTestFrequency)->GetValue(), wxS("1000"));

        // Closing the window while the tone plays.
        Toggle(d, CKorvoSetup::kGenerate, true);
        EXPECT_TRUE(audio::WaveIsInputOpen());
        d.Close();
    });
    EXPECT_TRUE(NoDeviceOpen());
    EXPECT_EQ(*KorvoRunSetupGet(), before);
    EXPECT_EQ(KorvoRunSetupDefault()->testFrequency, 1000.0f);  // the default copy is never written
    // Whatever the result, the run bar shows the run's setup again.
    EXPECT_EQ(Ctrl<wxTextCtrl>(*frame->Bar(kRunBar), kStartEdit)->GetValue(), wxS("      55"));
}

TEST_F(KorvoSetupMenu, OkStoresTheRunAndTheRunBarShowsIt) {
    ASSERT_TRUE(Start());
    Drive(kMeasurementSetup, [&](wxDialog& d) {
        Ctrl<wxComboBox>(d, CKorvoSetup::kStart)->SetValue(wxS("4"));
        testgui::Press(d, wxID_OK);
        EXPECT_EQ(LastBox(), "Given value is out of range.\n");
        ASSERT_TRUE(d.IsModal());  // the dialog stays
        EXPECT_EQ(wxWindow::FindFocus(), d.FindWindow(CKorvoSetup::kStart));

        Ctrl<wxComboBox>(d, CKorvoSetup::kStart)->SetValue(wxS("100"));
        Ctrl<wxComboBox>(d, CKorvoSetup::kStop)->SetValue(wxS("10000"));
        Ctrl<wxChoice>(d, CKorvoSetup::kIncrement)->SetSelection(3);
        SetText(d, CKorvoSetup::kIoDelay, "2.5");
        SetText(d, CKorvoSetup::kTestFrequency, "440");
        Toggle(d, CKorvoSetup::kGenerate, true);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        testgui::Press(d, wxID_OK);
    });
    EXPECT_TRUE(NoDeviceOpen());
    const KorvoRunSetup& run = *KorvoRunSetupGet();
    EXPECT_EQ(run.KorvoStartFr, 100.0f);
    EXPECT_EQ(run.KorvoStopFr, 10000.0f);
    EXPECT_EQ(run.KorvoResolution, 36);
    EXPECT_FLOAT_EQ(run.KorvoIOdelay, 0.0025f);
    EXPECT_EQ(run.testFrequency, 440.0f);
    wxPanel* bar = frame->Bar(kRunBar);
    EXPECT_EQ(Ctrl<wxTextCtrl>(*bar, kStartEdit)->GetValue(), wxS("     100"));
    EXPECT_EQ(Ctrl<wxTextCtrl>(*bar, kStopEdit)->GetValue(), wxS("   10000"));
    EXPECT_EQ(Ctrl<wxChoice>(*bar, kStepCombo)->GetSelection(), 3);
    EXPECT_EQ(Ctrl<wxTextCtrl>(*bar, kDelayEdit)->GetValue(), wxS("2.50"));

    // Reopened, the dialog shows "1/48 octave" again.
    Drive(kMeasurementSetup, [&](wxDialog& d) {
        EXPECT_EQ(Ctrl<wxChoice>(d, CKorvoSetup::kIncrement)->GetStringSelection(), wxS("1/48 octave"));
        EXPECT_EQ(Ctrl<wxComboBox>(d, CKorvoSetup::kStart)->GetValue(), wxS("100.00"));
        testgui::Press(d, wxID_CANCEL);
    });
}

// ---- Setup > Calibrate devices

// The test sine at -3 dB (1/sqrt 2 of full scale) through a left input 6 dB
// down, from a generator said to give 500 mV rms: the input's RMS is
// 0.5 x 10^(-6/20), so its full scale is 500 x sqrt 2 / (sqrt 2 x RMS) = 1000 / 10^(-6/20) mV.
TEST_F(KorvoSetupMenu, CalibrationEstimatesTheLeftInputFromAKnownSineAndOkStoresIt) {
    audio::LoopbackSettings ls;
    ls.latency = 0;
    ls.left.gainDb = -6.0;
    lb.SetSettings(ls);
    ASSERT_TRUE(Start());
    const CalibrateLayout ids;
    const float expected = 1000.0f / std::pow(10.0f, -6.0f / 20.0f);
    Drive(kCalibrate, [&](wxDialog& d) {
        auto& dlg = dynamic_cast<CCalibrateDlg&>(d);
        Ctrl<wxChoice>(d, ids.level)->SetSelection(0);
        SetText(d, ids.known, "500");
        Toggle(d, ids.estimateInput, true);
        ASSERT_EQ(dlg.Mode(), 1);
        EXPECT_TRUE(audio::WaveIsOutputOpen());
        for (int t = 0; t < 300000 && dlg.Mode() != 0; t += 4096) testgui::PumpLoopback(lb, 4096);
        testgui::PumpUntil([&] { return dlg.Mode() == 0; }, 5000);
        EXPECT_EQ(dlg.Mode(), 0);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        EXPECT_NEAR(dlg.Estimated().lineInFullScaleMv, expected, expected * 2e-3f);
        EXPECT_TRUE(NoDeviceOpen());
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_calibrate");
        testgui::Press(d, ids.acceptInput);
        testgui::Press(d, wxID_OK);
    });
    const KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    EXPECT_NEAR(dev.LineInFSmV, expected, expected * 2e-3f);
    // The right input was not measured: its estimate is still 1000 mV.
    EXPECT_NEAR(dev.LRdiffdB, 20.0f * std::log10(dev.LineInFSmV / 1000.0f), 1e-4f);
    EXPECT_EQ(dev.LineOutFSmV, 1000.0f);
    EXPECT_EQ(dev.MicSens, KorvoDeviceSetupGet()->MicSens);
    EXPECT_TRUE(NoDeviceOpen());
}

// ---- Setup > Audio devices

TEST_F(KorvoSetupMenu, AudioDevicesListsTheLoopbackAndOkSelectsIt) {
    ASSERT_TRUE(Start());
    KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    dev.InpDeviceNum = dev.OutDeviceNum = -1;
    dev.PcmFormat = 5;  // 32-bit float, which no radio names
    dev.UseWDM = 0;
    audio::WaveSetInDevice(-1);
    audio::WaveSetOutDevice(-1);
    const DeviceSetupLayout& ids = KorvoDeviceSetupLayout();
    EXPECT_FALSE(Checked(kAudioDevices));
    Drive(kAudioDevices, [&](wxDialog& d) {
        EXPECT_NE(d.GetId(), 132);  // Korvo's own template
        auto* in = Ctrl<wxChoice>(d, ids.inDevice);
        auto* out = Ctrl<wxChoice>(d, ids.outDevice);
        ASSERT_EQ(in->GetCount(), 1u);
        EXPECT_EQ(in->GetString(0), wxS("Virtual loopback"));
        EXPECT_EQ(out->GetString(0), wxS("Virtual loopback"));
        in->SetSelection(0);
        out->SetSelection(0);
        Ctrl<wxCheckBox>(d, ids.extensible)->SetValue(true);
        Ctrl<wxCheckBox>(d, ids.useMic)->SetValue(true);
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_audio_devices");
        testgui::Press(d, wxID_OK);
    });
    EXPECT_EQ(dev.InpDeviceNum, 0);
    EXPECT_EQ(dev.OutDeviceNum, 0);
    EXPECT_EQ(audio::WaveGetInDevice(), 0);
    EXPECT_EQ(audio::WaveGetOutDevice(), 0);
    EXPECT_EQ(audio::WaveGetExtensible(), 1);
    EXPECT_EQ(dev.UseWDM, 1);
    EXPECT_EQ(dev.PcmFormat, 5);  // kept while no other format is chosen
    EXPECT_EQ(dev.UseMic, 1);
    EXPECT_TRUE(Checked(kAudioDevices));

    // The next run plays on the loopback.
    EXPECT_EQ(KorvoPlayLoop(1, 2, KorvoGenBuffer(), 1000, 48000), 1);
    EXPECT_TRUE(audio::WaveIsOutputOpen());
    KorvoPlayStop();

    // Choosing a format replaces the float format.
    Drive(kAudioDevices, [&](wxDialog& d) {
        auto* r = Ctrl<wxRadioButton>(d, ids.format24);
        r->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, ids.format24);
        e.SetEventObject(r);
        r->GetEventHandler()->ProcessEvent(e);
        testgui::Press(d, wxID_OK);
    });
    EXPECT_EQ(dev.PcmFormat, 3);
}

// The .cal image as the file's layout gives it: "PCAL", 256, seven floats, two integers.
std::string CalImage(const CalRecord& c, std::int32_t version = 256) {
    std::string b = "PCAL";
    auto put = [&](const void* p) { b.append(static_cast<const char*>(p), 4); };
    put(&version);
    for (float f : {c.lineInFullScaleMv, c.lineOutFullScaleMv, c.lrDiffDb, c.extLeftGain, c.extRightGain,
                    c.powerAmpGain, c.micSensMvPa})
        put(&f);
    put(&c.useMic);
    put(&c.micChannel);
    return b;
}

TEST_F(KorvoSetupMenu, CalFilesOfEitherProgramLoadAndKorvosTextsAreShown) {
    ASSERT_TRUE(Start());
    const DeviceSetupLayout& ids = KorvoDeviceSetupLayout();
    const CalRecord sorvs{1234.5f, 777.0f, -1.5f, 10.0f, 0.5f, 25.0f, 48.2f, 1, 1};
    const fs::path fromSorv = File("sorv.cal", CalImage(sorvs));
    const fs::path saved = dir.Path() / "korvo.cal";
    const fs::path newer = File("newer.cal", CalImage(sorvs, 257));
    const fs::path foreign = File("foreign.cal", "RIFF" + CalImage(sorvs).substr(4));
    fs::path next;
    mmdevice::SetFileChooser([&](wxWindow*, bool) { return next; });
    Drive(kAudioDevices, [&](wxDialog& d) {
        next = fromSorv;
        testgui::Press(d, ids.load);
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, ids.lineIn)->GetValue(), wxS("1234.5"));
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, ids.micSens)->GetValue(), wxS("48.2"));
        EXPECT_TRUE(Ctrl<wxCheckBox>(d, ids.useMic)->GetValue());
        EXPECT_EQ(Ctrl<wxChoice>(d, ids.micChannel)->GetSelection(), 1);

        next = dir.Path() / "missing.cal";
        testgui::Press(d, ids.load);
        EXPECT_EQ(LastBox(), "Cant open file");
        next = foreign;
        testgui::Press(d, ids.load);
        EXPECT_EQ(LastBox(), "This is not calibration file!");
        next = newer;
        SetText(d, ids.lineIn, "999");
        testgui::Press(d, ids.load);
        EXPECT_EQ(LastBox(), "Can't read newer version of .cal file!");
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, ids.lineIn)->GetValue(), wxS("999"));  // the dialog keeps its values

        SetText(d, ids.lineIn, "1234.5");
        next = saved;
        testgui::Press(d, ids.save);
        testgui::Press(d, wxID_OK);
    });
    // What Korvo wrote is the file Sorv reads, byte for byte.
    EXPECT_EQ(korvotest::ReadAll(saved), CalImage(sorvs));
    const KorvoDeviceSetup& dev = *KorvoDeviceSetupGet();
    EXPECT_EQ(dev.LineInFSmV, 1234.5f);
    EXPECT_EQ(dev.LineOutFSmV, 777.0f);
    EXPECT_EQ(dev.LRdiffdB, -1.5f);
    EXPECT_EQ(dev.PowerAmpGain, 25.0f);
    EXPECT_EQ(dev.micChannel, 1);
}

// ---- Setup > FR compensation

void WriteMic(const fs::path& p) {
    std::ofstream f(p, std::ios::binary);
    f << "Test microphone\r\n";
    const float freqs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int i = 0; i < 10; ++i) f << freqs[i] << "\t" << (i % 3) - 1 << "\r\n";
}

TEST_F(KorvoSetupMenu, CompensationLoadsACurveAndTheMenuShowsTheSwitch) {
    ASSERT_TRUE(Start());
    theFrComp = CFrCompCurve{};
    const fs::path mic = dir.Path() / "mic.mic";
    WriteMic(mic);
    CFrCompDlg::SetFileChooser([&](wxWindow*) { return mic; });
    EXPECT_FALSE(Checked(kFrCompensation));
    const FrCompDlgLayout ids = KorvoFrCompLayout();
    Drive(kFrCompensation, [&](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 144);
        testgui::Press(d, ids.load);
        EXPECT_EQ(Ctrl<wxTextCtrl>(d, ids.path)->GetValue().utf8_string(), mic.string());
        Ctrl<wxToggleButton>(d, ids.useComp)->SetValue(true);
        // The curve is drawn in a colour of its own over the graph's background
        // (a loaded machine may paint late: captured until it is there, bounded).
        auto& dlg = dynamic_cast<CFrCompDlg&>(d);
        ASSERT_NE(dlg.Graph(), nullptr);
        const GraphColors& scheme = *SorvGraphColorsGet();
        EXPECT_NE(scheme.plot1, scheme.graphBackground);
        const wxColour curve = ColorRefToWx(scheme.plot1);
        int hits = 0;
        testgui::PumpUntil([&] {
            dlg.Graph()->Refresh();
            dlg.Graph()->Update();
            hits = testgui::CountColourNear(testgui::CaptureClient(dlg.Graph()).ConvertToImage(), curve, 60);
            return hits > 50;
        });
        EXPECT_GT(hits, 50);
        testgui::SavePng(testgui::CaptureClient(&d), "korvo_fr_compensation");
        testgui::Press(d, wxID_OK);
    });
    EXPECT_EQ(theFrComp.useComp, 1);
    EXPECT_EQ(theFrComp.x.size(), 10u);
    EXPECT_TRUE(Checked(kFrCompensation));
    theFrComp = CFrCompCurve{};
}

// A compensation file named in the profile that is gone: the switch is off
// after start-up and the menu item unchecked; a file that is there keeps it on.
TEST_F(KorvoSetupMenu, AMissingCompensationFileLeavesTheSwitchOff) {
    theFrComp = CFrCompCurve{};
    services.loadMicComp = KorvoDefaultServices().loadMicComp;
    profile->SetInt("Devices", "UseMicComp", 1);
    profile->SetString("Devices", "MicCompPath", (dir.Path() / "gone.mic").string());
    ASSERT_TRUE(Start());
    EXPECT_EQ(theFrComp.useComp, 0);
    EXPECT_FALSE(Checked(kFrCompensation));
    Stop();

    const fs::path mic = dir.Path() / "here.mic";
    WriteMic(mic);
    profile->SetString("Devices", "MicCompPath", mic.string());
    ASSERT_TRUE(Start());
    EXPECT_EQ(theFrComp.useComp, 1);
    EXPECT_TRUE(Checked(kFrCompensation));
    theFrComp = CFrCompCurve{};
}

// ---- While a measurement runs

TEST_F(KorvoSetupMenu, TheFourItemsWaitWhileAMeasurementRuns) {
    ASSERT_TRUE(Start());
    const int items[] = {kAudioDevices, kCalibrate, kMeasurementSetup, kFrCompensation};
    for (int id : items) EXPECT_TRUE(Enabled(CommandId(id))) << id;
    KorvoSetMeasuring(1);
    for (int id : items) EXPECT_FALSE(Enabled(CommandId(id))) << id;
    // The command itself (an accelerator arrives even for a disabled item)
    // opens nothing: the dialog waiting here is the one opened afterwards.
    bool opened = false;
    testgui::OnNextModal([&](wxDialog& d) {
        opened = true;
        d.EndModal(wxID_CANCEL);
    });
    Menu(CommandId(kMeasurementSetup));
    EXPECT_FALSE(opened);
    KorvoSetMeasuring(0);
    Menu(CommandId(kMeasurementSetup));
    EXPECT_TRUE(opened);
}

}  // namespace
