/*
 * Runs the audio device setup dialog modally, with a loopback driver as the only registered one,
 * and checks what it leaves behind. The tests prepare the global setup record, queue a callback
 * with OnNextModal and then start the dialog, so the callback has to be queued first. Inside the
 * callback, controls are found by numeric id and changed, and the dialog is closed. The outcome is
 * then read from the global record, the recorded message boxes or the files written. That state is
 * global, so SetUp resets it before a test.
 */
#include "shell/device_setup_cmd.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "audio/cal_file.h"
#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "platform/profile.h"
#include "shell/core/sorv_records.h"
#include "shell/vam_app.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;

struct Fixture : ::testing::Test {
    void SetUp() override {
        audio::WaveDeviceList::SetDrivers({&lb});
        SorvRecordsReset();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
        testgui::RecordedBoxes().clear();
        // The lambda reads `file` when the dialog asks, not when it is installed, so a test steers
        // Load and Save by assigning `file` just before pressing the button. The flag is ignored:
        // both directions get the same path.
        mmdevice::SetFileChooser([this](wxWindow*, bool) { return file; });
    }
    void TearDown() override {
        // The chooser holds `this` and the driver list was given the address of `lb`, so both are
        // dropped before the fixture is destroyed.
        mmdevice::SetFileChooser({});
        audio::WaveDeviceList::SetDrivers({});
    }
    // Delivers the event a click would send. Setting a wxWidgets control from code does not run
    // the dialog's handlers, so tests set the value first and then call this. ProcessEvent returns
    // after the handlers have run, so effects can be checked on the next line. The int of 1 means
    // "checked", so this only suits switching something on.
    static void Choose(wxDialog& d, int id, int eventType) {
        wxCommandEvent ev(eventType, id);
        ev.SetEventObject(d.FindWindow(id));
        ev.SetInt(1);
        d.FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
    }
    // The casts in these three helpers are unchecked: the id must exist in the dialog and belong
    // to a control of that type.
    static wxTextCtrl* Edit(wxDialog& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static wxChoice* Combo(wxDialog& d, int id) { return static_cast<wxChoice*>(d.FindWindow(id)); }
    static wxCheckBox* Check(wxDialog& d, int id) { return static_cast<wxCheckBox*>(d.FindWindow(id)); }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
    std::filesystem::path file;
};

TEST_F(Fixture, OkStoresTheChoicesAndTheySurviveARestart) {
    testgui::TempDir dir;
    SorvDeviceSetupGet()->inDeviceNum = 5;  // only one device of each direction
    // The starting values differ from the ones expected after OK (format 2 becomes 3, useWdm 0
    // becomes 1), so the final checks can't pass on an untouched record.
    SorvDeviceSetupGet()->pcmFormat = 2;
    SorvDeviceSetupGet()->useWdm = 0;
    audio::WaveSetExtensible(0);
    testgui::OnNextModal([&](wxDialog& d) {
        EXPECT_EQ(d.GetTitle(), wxS("Audio Devices Setup"));
        EXPECT_EQ(d.GetId(), 132);
        // A failed ASSERT leaves only this callback, not the whole test; here it prevents
        // GetString(0) on an empty list.
        ASSERT_EQ(Combo(d, 1022)->GetCount(), 1u);
        EXPECT_EQ(Combo(d, 1022)->GetString(0), wxS("Virtual loopback"));
        EXPECT_EQ(Combo(d, 1024)->GetString(0), wxS("Virtual loopback"));
        EXPECT_EQ(Combo(d, 1022)->GetSelection(), 0) << "a device number beyond the list selects the first";
        EXPECT_FALSE(Combo(d, 1325)->IsEnabled()) << "no microphone: no channel";
        EXPECT_FALSE(Check(d, 1278)->GetValue());
        static_cast<wxRadioButton*>(d.FindWindow(1008))->SetValue(true);
        Choose(d, 1008, wxEVT_RADIOBUTTON);
        EXPECT_TRUE(Check(d, 1278)->GetValue()) << "24 bit ticks Extensible";
        Check(d, 1029)->SetValue(true);
        Choose(d, 1029, wxEVT_CHECKBOX);
        EXPECT_TRUE(Combo(d, 1325)->IsEnabled());
        Combo(d, 1325)->SetSelection(1);
        // ChangeValue sends no text event, so OK has to pick these values up from the fields
        // themselves.
        Edit(d, 1026)->ChangeValue(wxS("2000"));
        Edit(d, 1304)->ChangeValue(wxS("6"));
        Edit(d, 1027)->ChangeValue(wxS("12.5"));
        testgui::SavePng(testgui::CaptureClient(&d), "device_setup");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(SorvAudioDevicesDialog(nullptr), wxID_OK);
    const SorvDeviceSetup& s = *SorvDeviceSetupGet();
    EXPECT_EQ(s.inDeviceNum, 0);
    EXPECT_EQ(s.pcmFormat, 3);
    // One choice reaches several places: the format also goes to the generator parameters, and the
    // Extensible flag and input device to the wave layer.
    EXPECT_EQ(SorvGenParamsGet()->sampleFormat, 3);
    EXPECT_EQ(s.useWdm, 1);
    EXPECT_EQ(audio::WaveGetExtensible(), 1);
    EXPECT_EQ(audio::WaveGetInDevice(), 0);
    EXPECT_EQ(s.useMic, 1);
    EXPECT_EQ(s.micChannel, 1);
    EXPECT_EQ(s.micSensMvPa, 12.5f);
    // The typed full scale is divided by the 6 dB gain: 2000 / 10^(6/20) = 2000 / 1.9953, about
    // 1002.37 mV. The comparison is exact, so the expression stays in float throughout.
    const float right = 2000.0f / std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_EQ(s.lineIn2FullScaleMv, right);

    // A restart: settings saved, records back to their start, loaded again.
    plat::Profile profile(plat::kCompanyKey, "Sorv", dir.Path());
    AppSettings app;
    SaveSettings(profile, app, SorvDefaultServices());
    // `s` refers to the live record, so the expected values must be copied before the reset wipes
    // them.
    SorvDeviceSetup saved = s;
    saved.micChannel = 0;  // not a profile value
    SorvRecordsReset();
    // Shows that the reset really changed the record; otherwise the comparison after loading could
    // pass with nothing loaded.
    ASSERT_NE(*SorvDeviceSetupGet(), saved);
    ASSERT_TRUE(SorvStartUpState(profile, app, SorvDefaultServices()));
    EXPECT_EQ(*SorvDeviceSetupGet(), saved);
    EXPECT_EQ(SorvGenParamsGet()->sampleFormat, 3);
}

TEST_F(Fixture, AValueOutOfRangeKeepsTheDialogOpen) {
    const SorvDeviceSetup before = *SorvDeviceSetupGet();
    testgui::OnNextModal([&](wxDialog& d) {
        struct Case {
            int id;
            const char* text;
            const char* message;
        };
        // The texts fail in different ways: below the minimum, not a number, infinite and empty.
        // Each must give the range message with that field's own limits.
        const Case cases[] = {
            {1026, "0.5", "Please enter a number between 1 and 100000."},
            {1031, "abc", "Please enter a number between 1e-07 and 1e+07."},
            {1304, "inf", "Please enter a number between -50 and 50."},
            {1027, "", "Please enter a number between 0.0001 and 10000."},
        };
        for (const Case& c : cases) {
            // The valid text is kept and put back after the case, so the next OK meets a single
            // bad field and its one box can't come from an earlier case.
            const wxString good = Edit(d, c.id)->GetValue();
            Edit(d, c.id)->ChangeValue(wxString::FromUTF8(c.text));
            testgui::RecordedBoxes().clear();
            Press(d, wxID_OK);
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << c.text;
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, c.message);
            EXPECT_TRUE(d.IsModal()) << "still open";
            EXPECT_EQ(wxWindow::FindFocus(), Edit(d, c.id)) << "the focus is back on the field";
            Edit(d, c.id)->ChangeValue(good);
        }
        // OK was refused in every case, so the test has to end the dialog itself.
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(SorvAudioDevicesDialog(nullptr), wxID_CANCEL);
    // A refused OK must not store the fields that were valid either.
    EXPECT_EQ(*SorvDeviceSetupGet(), before);
}

TEST_F(Fixture, LoadAndSaveSetupThroughCalFiles) {
    testgui::TempDir dir;
    CalRecord rec;
    // The file holds the full scale apart from the gain: 775 mV with a gain of 10 shows as 775 in
    // field 1026, not as a quotient like the one in the device record.
    rec.lineInFullScaleMv = 775.0f;
    rec.extLeftGain = 10.0f;
    rec.useMic = 1;
    rec.micChannel = 1;
    rec.micSensMvPa = 40.0f;
    const auto good = dir.Path() / "chain.cal";
    ASSERT_EQ(CalFileWrite(good, rec), kCalOk);
    const SorvDeviceSetup before = *SorvDeviceSetupGet();

    // Cancel after Load setup changes nothing.
    testgui::OnNextModal([&](wxDialog& d) {
        file = good;
        Press(d, 1192);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        EXPECT_EQ(Edit(d, 1026)->GetValue(), wxS("775"));
        EXPECT_EQ(Edit(d, 1027)->GetValue(), wxS("40"));
        EXPECT_TRUE(Check(d, 1029)->GetValue());
        // Loading a file must also bring the channel list in line with the microphone box, with no
        // click to trigger it.
        EXPECT_TRUE(Combo(d, 1325)->IsEnabled());
        EXPECT_EQ(Combo(d, 1325)->GetSelection(), 1);
        d.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(SorvAudioDevicesDialog(nullptr), wxID_CANCEL);
    EXPECT_EQ(*SorvDeviceSetupGet(), before);

    // Refused files leave the fields; Save setup writes what the fields hold.
    std::vector<std::uint8_t> newer(44, 0);
    {
        // Starting from the valid file leaves the version bytes as the only difference, so the
        // refusal can't have another cause.
        std::ifstream in(good, std::ios::binary);
        in.read(reinterpret_cast<char*>(newer.data()), 44);
    }
    // The version is stored low byte first from offset 4: 1 + 1 * 256 = 257.
    newer[4] = 1;
    newer[5] = 1;  // version 257
    {
        // The inner scope closes both streams, so their contents are on disk before the dialog
        // reads them.
        std::ofstream out(dir.Path() / "newer.cal", std::ios::binary);
        out.write(reinterpret_cast<const char*>(newer.data()), 44);
        std::ofstream junk(dir.Path() / "junk.cal", std::ios::binary);
        junk << "not a calibration";
    }
    testgui::OnNextModal([&](wxDialog& d) {
        const struct {
            const char* name;
            const char* message;
        } refused[] = {{"newer.cal", "Can't read newer version of .cal file!"},
                       {"junk.cal", "This is not a calibration file!"},
                       {"missing.cal", "Can't open the file"}};
        for (const auto& r : refused) {
            testgui::RecordedBoxes().clear();
            file = dir.Path() / r.name;
            Press(d, 1192);
            ASSERT_EQ(testgui::RecordedBoxes().size(), 1u) << r.name;
            EXPECT_EQ(testgui::RecordedBoxes()[0].text, r.message);
            // 1000 is the value from the reset record; it also shows that the 775 loaded in the
            // cancelled run did not leak into this one.
            EXPECT_EQ(Edit(d, 1026)->GetValue(), wxS("1000")) << "unchanged";
        }
        Edit(d, 1033)->ChangeValue(wxS("316"));
        file = dir.Path() / "saved.cal";
        testgui::RecordedBoxes().clear();
        Press(d, 1193);
        EXPECT_TRUE(testgui::RecordedBoxes().empty());
        // The parent folders don't exist, so the save can't create its file and reports the same
        // message as a failed load.
        file = dir.Path() / "no" / "such" / "dir.cal";
        Press(d, 1193);
        ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
        EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Can't open the file");
        d.EndModal(wxID_CANCEL);
    });
    SorvAudioDevicesDialog(nullptr);
    CalRecord saved;
    ASSERT_EQ(CalFileRead(dir.Path() / "saved.cal", saved), kCalOk);
    // Save setup works from the fields, independently of OK: the edited 316 is in the file
    // although the dialog was cancelled, next to the untouched 1000.
    EXPECT_EQ(saved.lineOutFullScaleMv, 316.0f);
    EXPECT_EQ(saved.lineInFullScaleMv, 1000.0f);
}

TEST_F(Fixture, SetupMenuItemFollowsTheDevicesAndTheMicrophone) {
    plat::Profile profile(plat::kCompanyKey, "Sorv", testgui::TempDir().Path());
    // The frame takes ownership of the menu bar and its menus, and is itself released with
    // Destroy() rather than delete.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("frame"));
    auto* bar = new wxMenuBar;
    auto* setup = new wxMenu;
    setup->AppendCheckItem(kIdSetupAudioDevices, wxS("&Audio devices..."));
    bar->Append(setup, wxS("&Setup"));
    frame->SetMenuBar(bar);
    SorvBindAudioDevices(*frame);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(kIdSetupAudioDevices);
    ASSERT_NE(item, nullptr);
        SorvDeviceSetupGet()->useMic = 1;
    // The item's state changes only when the update handlers run, so this call precedes each group
    // of checks.
    frame->UpdateWindowUI();
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_TRUE(item->IsChecked());
    // An open output alone is enough to disable the item; it is closed again before the command is
    // sent.
    ASSERT_EQ(audio::WaveOutOpen(2, 2, 48000, [](void*, std::uint32_t, int, int) { return 1; }, 0), 0);
    frame->UpdateWindowUI();
    EXPECT_FALSE(item->IsEnabled()) << "not while a device is open";
    audio::WaveOutClose();

    // The command opens the dialog.
    bool opened = false;
    testgui::OnNextModal([&](wxDialog& d) {
        opened = d.GetTitle() == wxS("Audio Devices Setup");
        d.EndModal(wxID_CANCEL);
    });
    wxCommandEvent command(wxEVT_MENU, kIdSetupAudioDevices);
    // Returns only after the modal dialog has ended, so `opened` is final on the next line and
    // stays false if no dialog came up.
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(opened);
    frame->Destroy();
}

}  // namespace
