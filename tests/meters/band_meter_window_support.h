// The band meters' window tests: a main frame with the meters registered, a
// meter opened from its Tools command and driven inside its modal loop, the
// loopback run of the pumped virtual device, and the user's actions on the
// meter's menus and combos. Header-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <wx/combobox.h>
#include <wx/image.h>

#include "audio/bridge.h"
#include "audio/wave_device.h"
#include "meters/ui/meters_register.h"
#include "shell/analysis_windows.h"
#include "shell/ui/file_chooser.h"
#include "shell/ui/graph_window.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/gui_harness.h"
#include "tests/support/loopback_pump.h"

namespace testmeters {

// Dlg is the meter's window, `command` its Tools command; reset() puts the
// meter's settings and overlays back to their start.
template <class Dlg>
struct MeterWindowFixture : FrameFixture {
    MeterWindowFixture(int command, std::function<void()> reset) : command_(command), reset_(std::move(reset)) {}
    void SetUp() override {
        MetersRegisterWindows();
        reset_();
        FrameFixture::SetUp();
    }
    void TearDown() override {
        FrameFixture::TearDown();
        SorvClearAnalysisWindows();
        reset_();
        SetFileChooser({});
    }
    // Opens the meter from its Tools command and runs action inside its modal loop.
    void Open(const std::function<void(Dlg&)>& action) {
        bool ran = false;
        testgui::OnNextModal([&](wxDialog& d) {
            auto* dlg = dynamic_cast<Dlg*>(&d);
            ran = dlg != nullptr;
            if (dlg) action(*dlg);
            if (d.IsModal()) d.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(command_));
        frame->GetEventHandler()->ProcessEvent(e);
        ASSERT_TRUE(ran) << "the meter did not open";
    }

private:
    int command_;
    std::function<void()> reset_;
};

// The fixture on the pumped virtual loopback with the default device setup
// (140 dB at full scale).
template <class Base>
struct MeterRunFixture : Base {
    using Base::Base;
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        ASSERT_TRUE(AudioBridgeSetBuffers(SorvRecordLeftGet(), SorvRecordRightGet(), SorvSignalBufferGet()));
        testgui::UseLoopback(lb);
        Base::SetUp();
        *SorvDeviceSetupGet() = SorvDeviceSetup{};
    }
    void TearDown() override {
        if (audio::WaveIsOutputOpen()) audio::WaveOutClose();
        if (audio::WaveIsInputOpen()) audio::WaveInClose();
        Base::TearDown();
        audio::WaveDeviceList::SetDrivers({});
    }
    void RunFor(std::int64_t frames) {
        for (std::int64_t t = 0; t < frames; t += 1024) testgui::PumpLoopback(lb, 1024);
    }
    audio::LoopbackDriver lb{audio::LoopbackDriver::Clock::Manual};
};

// A menu command of the meter's window.
inline void Command(wxWindow& w, int command) {
    wxCommandEvent e(wxEVT_MENU, CommandId(command));
    w.GetEventHandler()->ProcessEvent(e);
}

// Chooses entry `index` of a combo as the user does.
inline void Choose(wxWindow& d, int id, int index) {
    auto* c = dynamic_cast<wxComboBox*>(d.FindWindow(id));
    c->SetSelection(index);
    wxCommandEvent e(wxEVT_COMBOBOX, id);
    e.SetEventObject(c);
    c->GetEventHandler()->ProcessEvent(e);
}

inline int Selection(wxWindow& d, int id) { return dynamic_cast<wxComboBox*>(d.FindWindow(id))->GetSelection(); }

// Pixels of a colour inside a graph's plot.
inline int PlotPixels(GraphWindow& g, ColorRef colour) {
    const wxImage img = testgui::CaptureClient(&g).ConvertToImage();
    const wxRect p = g.LastLayout().plot;
    const wxColour c = ColorRefToWx(colour);
    int n = 0;
    for (int y = p.y + 1; y < p.GetBottom(); ++y)
        for (int x = p.x + 1; x < p.GetRight(); ++x)
            if (img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() && img.GetBlue(x, y) == c.Blue()) ++n;
    return n;
}

inline std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testmeters
