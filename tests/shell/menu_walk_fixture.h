// Sorv's windows in the menu walk (tests/support/menu_walk.h): the graph
// dialogs' menu buttons and accelerators, the main frame's accelerators, and
// every analysis window registered with the impulse-response view, opened on
// a loaded response. Header-only; a test that registers more windows (their
// library's register function before the frame is made) walks them with
// DeadCommandsOfAnalysisWindows.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/sorv/sorv_resources.h"
#include "shell/analysis_windows.h"
#include "shell/main_frame.h"
#include "shell/core/pir_file.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_dialog.h"
#include "tests/shell/frame_fixture.h"
#include "tests/support/menu_walk.h"

namespace menuwalk {

// Graph dialogs keep their menus on buttons and answer the analysis accelerators.
inline void AddSorvMenuSources() {
    static const bool added = [] {
        testgui::AddMenuSource([](wxWindow& w) {
            testgui::WindowCommands c;
            if (auto* g = dynamic_cast<GraphDialog*>(&w)) {
                c.menus = g->Menus();
                c.accelerators = g->AcceleratorCommands();
            }
            return c;
        });
        return true;
    }();
    (void)added;
}

// The main frame's accelerator table.
inline testgui::WalkOptions FrameCommands() {
    testgui::WalkOptions o;
    for (const SorvAccelerator& a : SorvAcceleratorEntries()) o.accelerators.push_back(CommandId(a.command));
    return o;
}

// A response every analysis accepts: a decaying two-tap impulse at sample 300
// of 16,384 at 48 kHz, opened as a .pir in the frame's document. Of content
// kind 0 it is a time record, as Signal recording leaves one.
inline void LoadResponse(FrameFixture& f, int count = 16384, int peak = 300, int contentKind = 1) {
    PirParams p;
    p.sampleRateKhz = 48.0f;
    p.sampleRate = 48000;
    p.sampleCount = count;
    p.micSensVPa = 1.0f;
    p.contentKind = contentKind;
    std::vector<float> s(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < 4000 && peak + i < count; ++i)
        s[static_cast<std::size_t>(peak + i)] = float(std::exp(-i / 400.0) * ((i % 2) ? -0.3 : 0.6));
    const auto bytes = PirEncode(p, s, "");
    const std::filesystem::path file = f.dir.Path() / "walk.pir";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.Doc().OnOpenDocument(wxString::FromUTF8(file.string())));
}

// The analyses of a centred log-sweep response (the harmonic distortions)
// open only on a response whose peak is in the middle of 64k samples.
inline bool NeedsCentredResponse(int command) { return command == 37803; }

// Opens each registered analysis window from the frame's menu item (with the
// view's cursor on the response) and walks every modal window that shows.
// A registered window that does not open is reported too.
inline std::vector<std::string> DeadCommandsOfAnalysisWindows(FrameFixture& f) {
    AddSorvMenuSources();
    std::vector<std::string> dead;
    for (const AnalysisWindowEntry& entry : SorvAnalysisWindows()) {
        const std::string where = "analysis window " + std::to_string(entry.command);
        const bool centred = NeedsCentredResponse(entry.command);
        if (centred) LoadResponse(f, 65536, 32768);
        int shown = 0;
        std::vector<std::string> more = testgui::DeadCommandsInModals(
            [&] {
                wxCommandEvent e(wxEVT_MENU, CommandId(entry.command));
                f.frame->GetEventHandler()->ProcessEvent(e);
            },
            where, &shown);
        if (shown == 0) dead.push_back(where + ": did not open");
        dead.insert(dead.end(), more.begin(), more.end());
        if (centred) LoadResponse(f);
    }
    return dead;
}

}  // namespace menuwalk
