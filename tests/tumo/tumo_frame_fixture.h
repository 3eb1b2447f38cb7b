// A started Tumo for the GUI tests: profile, start-up state, document
// manager, template, main frame and the first document, with the file
// chooser answered by the test and menu commands sent through the frame.
// Header-only.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>

#include "platform/profile.h"
#include "shell/ui/file_chooser.h"
#include "tests/support/frame_commands.h"
#include "tests/support/gui_harness.h"
#include "tumo/tumo_app.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_main_frame.h"
#include "tumo/tumo_records.h"

namespace tumotest {

namespace fs = std::filesystem;

using testgui::ReadAll;
using testgui::WriteAll;

// A stepped-sine curve of n points from 20 Hz.
inline TumoCurve Curve(int n, float ohms) {
    TumoCurve c;
    c.count = 0;
    for (int i = 0; i < n; ++i) c.Append(20.0f * std::pow(1.5f, float(i)), ohms + float(i % 3), float(i * 10 - 40));
    c.cursor = n / 2;
    return c;
}

struct TumoFrame : ::testing::Test {
    void SetUp() override {
        testgui::RecordedBoxes().clear();
        profile = std::make_unique<plat::Profile>(plat::kCompanyKey, "TumoFrameTest", dir.Path());
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            lastChoice = c;
            return chosen;
        });
    }
    // Start-up as the program does it, with the command line's path.
    bool Start(const std::string& path = {}) {
        if (!TumoStartUpState(*profile, {})) return false;
        manager = new CTumoDocManager;
        manager->Initialize();
        previousTop = wxTheApp->GetTopWindow();
        frame = TumoMakeMainWindow(*wxTheApp, *manager, profile.get());
        if (!TumoOpenStartDocument(*manager, path)) return false;
        frame->UpdateTitle();
        frame->Show();
        testgui::Pump(50);
        return true;
    }
    void Stop() {
        if (!frame) return;
        if (CTumoDoc* d = frame->Doc()) d->Modify(false);
        frame->Close(true);
        manager->CloseDocuments(true);
        frame->Destroy();
        testgui::Pump(20);
        testgui::RestoreTopWindow(previousTop);
        delete manager;
        frame = nullptr;
        TumoBuffersFree();
        TumoRecordsReset();
    }
    void TearDown() override {
        Stop();
        SetFileChooser({});
    }
    void Menu(int id) { testgui::SendMenu(frame, id); }
    bool Enabled(int id) { return testgui::MenuEnabled(frame, id); }
    std::string LastBox() { return testgui::LastBox(); }
    CTumoDoc& Doc() { return *frame->Doc(); }
    fs::path File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.Path() / name;
        WriteAll(p, bytes);
        return p;
    }

    testgui::TempDir dir;
    std::unique_ptr<plat::Profile> profile;
    CTumoDocManager* manager = nullptr;
    tumo::CMainFrame* frame = nullptr;
    wxWindow* previousTop = nullptr;
    std::optional<fs::path> chosen;
    FileChoice lastChoice;
};

}  // namespace tumotest
