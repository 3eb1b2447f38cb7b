// A main frame with its document manager, template and a new document, for
// the frame's GUI tests. Header-only.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "platform/profile.h"
#include "shell/main_frame.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_doc.h"
#include "tests/support/gui_harness.h"

// SetUp resets the global records before building the manager, template, frame and document, so
// the frame never starts from an earlier test's settings. A derived fixture that overrides SetUp
// or TearDown must call these versions too.
struct FrameFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGraphColorsSetDefaults();
        SorvIsBWBkgColorSet(0);
        SorvTfSetupSetDefaults();
        SorvSpectrumSetupSetDefaults();
        // The analyser view keeps its graph top (fitted after its second
        // block) in this record, which outlives the frame: each frame starts
        // from the record as a program starts with it.
        *SorvVamViewParamsGet() = VamViewParams{};
        testgui::RecordedBoxes().clear();
        profile = std::make_unique<plat::Profile>(plat::kCompanyKey, "SorvFrameTest", dir.Path());
        manager = new CVamDocManager;
        manager->Initialize();
        // The manager owns the template and deletes it with itself, so the pointer is not kept.
        new wxDocTemplate(manager, wxS("Sorv Files (*.pir)"), wxS("*.pir"), wxS(""), wxS("pir"), wxS("Sorv.Document"), wxS("Sorv.Document"),
                          CLASSINFO(CVamDoc), CLASSINFO(CPirView));
        frame = new CMainFrame(manager, profile.get());
        previousTop = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(frame);
        ASSERT_NE(manager->CreateDocument(wxString(), wxDOC_NEW), nullptr);
        frame->Show();
        testgui::Pump(50);
    }
    void TearDown() override {
        // Clearing the modified flag keeps the close from asking whether to save.
        if (CVamDoc* d = frame->Doc()) d->Modify(false);
        manager->CloseDocuments(true);
        // Destroy() defers the deletion of a top-level window; pumping events lets it finish
        // before the manager the frame was given is deleted.
        frame->Destroy();
        testgui::Pump(20);
        testgui::RestoreTopWindow(previousTop);
        delete manager;
    }
    CVamDoc& Doc() { return *frame->Doc(); }
    bool HasItem(int command) { return frame->GetMenuBar()->FindItem(CommandId(command)) != nullptr; }
    bool ItemEnabled(int command) {
        // Refreshes the menu states through the update handlers first. A missing item also reads
        // as false; HasItem tells the two apart.
        frame->GetMenuBar()->UpdateMenus();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(CommandId(command));
        return item && item->IsEnabled();
    }
    bool ItemChecked(int command) {
        frame->GetMenuBar()->UpdateMenus();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(CommandId(command));
        return item && item->IsCheckable() && item->IsChecked();
    }
    std::string Pane(int i) { return frame->GetStatusBar()->GetStatusText(i).utf8_string(); }

    // Declared before `profile`, so it is destroyed after it and the folder outlives the profile
    // stored there.
    testgui::TempDir dir;
    std::unique_ptr<plat::Profile> profile;
    CVamDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
    wxWindow* previousTop = nullptr;
};
