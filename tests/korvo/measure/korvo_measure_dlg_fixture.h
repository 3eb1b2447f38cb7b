// Korvo's frame with the view's windows registered and the pumped virtual
// loopback as its only sound device, for the measuring windows (Dlg, on
// KorvoMeasureDlg) opened from the frame's menu: the window's toggle buttons
// and check boxes, its menu commands, its stop-value text and a run pumped
// to its end. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "audio/driver_loopback.h"
#include "audio/wave_device.h"
#include "korvo/measure/korvo_measure_dlg.h"
#include "tests/korvo/measure/korvo_view_fixture.h"
#include "tests/support/loopback_step.h"

namespace korvotest {

template <class Dlg>
struct MeasureDlgFrame : KorvoViewFrame {
    void SetUp() override {
        KorvoViewFrame::SetUp();
        audio::WaveDeviceList::SetDrivers({&lb});
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        KorvoViewFrame::TearDown();
    }
    // The frame started on the loopback with exact float samples.
    void StartOnLoopback(const audio::LoopbackSettings& s) {
        lb.SetSettings(s);
        ASSERT_TRUE(Start());
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        KorvoDeviceSetupGet()->PcmFormat = 5;
    }
    // The frame's menu command opens the window, modal, and `action` runs in it.
    void OpenWindow(int command, const std::function<void(Dlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            ran = true;
            auto* dlg = dynamic_cast<Dlg*>(&d);
            ASSERT_NE(dlg, nullptr);
            testgui::Pump(30);
            action(*dlg);
            if (dlg->IsModal()) testgui::Press(*dlg, wxID_CANCEL);
        });
        Menu(command);
        EXPECT_TRUE(ran);
    }
    // A toggle button or a check box set as the user does: its value, then its event.
    template <class Control>
    static void Click(wxDialog& dlg, int id, bool on, wxEventType type) {
        auto* c = dynamic_cast<Control*>(dlg.FindWindow(id));
        ASSERT_NE(c, nullptr) << id;
        c->SetValue(on);
        wxCommandEvent e(type, id);
        e.SetInt(on ? 1 : 0);
        e.SetEventObject(c);
        c->GetEventHandler()->ProcessEvent(e);
    }
    static void Toggle(wxDialog& dlg, int id, bool on) { Click<wxToggleButton>(dlg, id, on, wxEVT_TOGGLEBUTTON); }
    static void Tick(wxDialog& dlg, int id, bool on) { Click<wxCheckBox>(dlg, id, on, wxEVT_CHECKBOX); }
    static bool RecordChecked(wxDialog& dlg) {
        return dynamic_cast<wxToggleButton*>(dlg.FindWindow(KorvoMeasureDlg::kRecord))->GetValue();
    }
    // The stop-value text with its limit.
    static wxString StopText(wxDialog& dlg) {
        return dynamic_cast<wxStaticText*>(dlg.FindWindow(KorvoMeasureDlg::kStopText))->GetLabel();
    }
    // "Record" pressed, the run pumped to its end; "Record" unchecked and
    // both devices closed after it.
    void Record(wxDialog& dlg) {
        Toggle(dlg, KorvoMeasureDlg::kRecord, true);
        ASSERT_EQ(KorvoIsMeasuring(), 1) << LastBox();
        RunUntil([] { return !KorvoIsMeasuring(); });
        EXPECT_FALSE(RecordChecked(dlg));
        EXPECT_FALSE(audio::WaveIsInputOpen());
        EXPECT_FALSE(audio::WaveIsOutputOpen());
    }
    static void Command(wxWindow& w, int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        w.GetEventHandler()->ProcessEvent(e);
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void RunUntil(const std::function<bool()>& done) {
        testloop::RunUntil(lb, done, [] { testgui::Pump(1); });
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

}  // namespace korvotest
