// A started Korvo for the GUI tests: profile, start-up state, document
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

#include "korvo/core/korvo_app.h"
#include "korvo/core/korvo_doc.h"
#include "korvo/core/korvo_hsw.h"
#include "korvo/core/korvo_main_frame.h"
#include "korvo/core/korvo_records.h"
#include "platform/profile.h"
#include "shell/ui/file_chooser.h"
#include "tests/support/frame_commands.h"
#include "tests/support/gui_harness.h"

namespace korvotest {

namespace fs = std::filesystem;

using testgui::ReadAll;
using testgui::WriteAll;

// The .hsw image of a two-channel curve of n points from 20 Hz with D2 and D3.
inline std::string HswOf(int n, float level, const std::string& note = {}) {
    auto c = std::make_unique<KorvoData>();
    for (int i = 0; i < n; ++i) {
        c->PushPoint(20.0f * std::pow(1.2f, float(i)), level + float(i % 4), float(i * 10 % 180));
        c->SetLastD2(level - 40.0f);
        c->SetLastD3(level - 50.0f);
        c->SetLastThd(level - 39.0f);
    }
    c->cursor = n / 2;
    return HswEncode(*c, note);
}

struct KorvoFrame : ::testing::Test {
    void SetUp() override {
        testgui::RecordedBoxes().clear();
        profile = std::make_unique<plat::Profile>(plat::kCompanyKey, "KorvoFrameTest", dir.Path());
        SetFileChooser([this](const FileChoice& c, wxWindow*) -> std::optional<fs::path> {
            lastChoice = c;
            return chosen;
        });
    }
    // Start-up as the program does it, with the command line's path.
    bool Start(const std::string& path = {}) {
        KorvoAppSettings app;
        if (!KorvoStartUpState(*profile, app, services)) return false;
        manager = new CKorvoDocManager;
        manager->Initialize();
        previousTop = wxTheApp->GetTopWindow();
        frame = KorvoMakeMainWindow(*wxTheApp, *manager, profile.get());
        if (!KorvoOpenStartDocument(*manager, path)) return false;
        frame->UpdateTitle();
        frame->Show();
        testgui::Pump(50);
        return true;
    }
    void Stop() {
        if (!frame) return;
        if (CKorvoDoc* d = frame->Doc()) d->Modify(false);
        frame->Close(true);
        manager->CloseDocuments(true);
        frame->Destroy();
        testgui::Pump(20);
        testgui::RestoreTopWindow(previousTop);
        delete manager;
        frame = nullptr;
        KorvoBuffersFree();
        KorvoRecordsReset();
    }
    void TearDown() override {
        Stop();
        SetFileChooser({});
    }
    void Menu(int id) { testgui::SendMenu(frame, id); }
    bool Enabled(int id) { return testgui::MenuEnabled(frame, id); }
    std::string LastBox() { return testgui::LastBox(); }
    CKorvoDoc& Doc() { return *frame->Doc(); }
    fs::path File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir.Path() / name;
        WriteAll(p, bytes);
        return p;
    }

    testgui::TempDir dir;
    SettingsServices services;  // what start-up's settings load reaches (none by default)
    std::unique_ptr<plat::Profile> profile;
    CKorvoDocManager* manager = nullptr;
    korvo::CMainFrame* frame = nullptr;
    wxWindow* previousTop = nullptr;
    std::optional<fs::path> chosen;
    FileChoice lastChoice;
};

}  // namespace korvotest
