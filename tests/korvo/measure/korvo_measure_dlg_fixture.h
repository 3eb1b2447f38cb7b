// Korvo's frame with the view's windows registered and the pumped virtual
// loopback as its only sound device, for the measuring windows (Dlg, on
// KorvoMeasureDlg) opened from the frame's menu: the window's toggle buttons,
// its menu commands and a run pumped to its end. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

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
    static void Toggle(wxDialog& dlg, int id, bool on) {
        auto* b = dynamic_cast<wxToggleButton*>(dlg.FindWindow(id));
        ASSERT_NE(b, nullptr);
        b->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
        e.SetInt(on ? 1 : 0);
        e.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(e);
    }
    static bool RecordChecked(wxDialog& dlg) {
        return dynamic_cast<wxToggleButton*>(dlg.FindWindow(KorvoMeasureDlg::kRecord))->GetValue();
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
