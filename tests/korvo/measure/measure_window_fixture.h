// Korvo started with the view's windows registered and the pumped virtual
// loopback as its devices (no latency), for the measuring windows opened from
// the Record menu: the window opened with an action run inside it, "Record"
// and the other toggle buttons pressed as the user does, menu commands sent
// to the window, the loopback pumped while the toolkit's events are
// delivered. Header-only.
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
struct MeasureWindowFrame : KorvoViewFrame {
    void SetUp() override {
        KorvoViewFrame::SetUp();
        audio::WaveDeviceList::SetDrivers({&lb});
        audio::LoopbackSettings s;
        s.latency = 0;
        lb.SetSettings(s);
    }
    void TearDown() override {
        Stop();
        audio::WaveDeviceList::SetDrivers({});
        KorvoViewFrame::TearDown();
    }
    // Korvo started on the loopback with exact samples both ways.
    void StartOnLoopback() {
        ASSERT_TRUE(Start());
        audio::WaveSetOutDevice(0);
        audio::WaveSetInDevice(0);
        KorvoDeviceSetupGet()->PcmFormat = 5;
    }
    // The window of the frame's menu command, with `action` run inside it;
    // Cancel closes it when the action left it open.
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
        Menu(CommandId(command));
        EXPECT_TRUE(ran);
    }
    static void Toggle(Dlg& dlg, int id, bool on) {
        auto* b = dynamic_cast<wxToggleButton*>(dlg.FindWindow(id));
        ASSERT_NE(b, nullptr);
        b->SetValue(on);
        wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
        e.SetInt(on ? 1 : 0);
        e.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(e);
    }
    static bool RecordChecked(Dlg& dlg) {
        return dynamic_cast<wxToggleButton*>(dlg.FindWindow(KorvoMeasureDlg::kRecord))->GetValue();
    }
    static void Command(wxWindow& w, int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        w.GetEventHandler()->ProcessEvent(e);
    }
    void RunUntil(const std::function<bool()>& done) {
        testloop::RunUntil(lb, done, [] { testgui::Pump(1); });
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

}  // namespace korvotest
