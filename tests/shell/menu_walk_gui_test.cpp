// Every enabled menu item, toolbar button and accelerator of Sorv's main
// frame reaches a handler, in each of the four modes (the impulse-response
// view's commands included), and File > New, Open, Save and Save As do what
// their items say.
#include <filesystem>
#include <fstream>
#include <optional>

#include <gmock/gmock.h>

#include "res/sorv/sorv_ids.h"
#include "audio/wave_device.h"
#include "shell/rt_view.h"
#include "shell/pir_view.h"
#include "shell/ui/file_chooser.h"
#include "tests/support/dialog_hooks.h"
#include "tests/shell/menu_walk_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

struct MenuWalk : FrameFixture {
    void SetUp() override {
        menuwalk::AddSorvMenuSources();
        FrameFixture::SetUp();
    }
};

TEST_F(MenuWalk, EveryEnabledCommandOfEachModeReachesAHandler) {
    for (int mode : kModes) {
        frame->SwitchMode(mode);
        ASSERT_EQ(frame->Mode(), mode);
        testgui::Pump(10);
        const std::string where = ModeLayoutOf(mode)->name;
        EXPECT_THAT(testgui::DeadCommands(*frame, where, menuwalk::FrameCommands()), IsEmpty());
    }
    // Back in the impulse-response mode with a response loaded, the view's
    // commands that need one are enabled too.
    frame->SwitchMode(kModeImpulseResponse);
    menuwalk::LoadResponse(*this);
    EXPECT_THAT(testgui::DeadCommands(*frame, "impulse response loaded", menuwalk::FrameCommands()), IsEmpty());
}

// Each enabled item, clicked, does something a user sees: a window or a
// message, a file or print dialog, a changed document, check mark, menu or
// picture. Exit comes last, with changes to save, and asks.
struct EffectWalk : MenuWalk {
    void Walk(int mode, const std::string& where, const std::vector<int>& last) {
        testgui::DialogHooks hooks;
        testgui::EffectProbe probe = hooks.ProbeOf(*frame, [this]() -> wxDocument* { return frame->Doc(); },
                                                   [this]() -> wxWindow* {
                                                       if (RealTimeView* v = frame->RtView()) return v->Canvas();
                                                       if (CPirView* v = frame->PirView()) return v->Canvas();
                                                       return nullptr;
                                                   });
        probe.restore = [this, mode] {
            bool left = false;
            testgui::SetBoxAnswer(wxOK);
            if (audio::WaveIsInputOpen() || audio::WaveIsOutputOpen()) {
                audio::WaveInClose();
                audio::WaveOutClose();
                left = true;
            }
            if (frame->Mode() != mode) {
                frame->unconvertedFr = 0;
                frame->SwitchMode(mode);
                left = true;
            }
            return left;
        };
        // Run and the analyser's Fit need a sound card and a spectrum the
        // walk does not have.
        std::vector<int> skip = {CommandId(sorv_id::kRecorderRun), CommandId(sorv_id::kGeneratorRun)};
        if (mode == kModeSpectrum) skip.push_back(CommandId(sorv_id::kFitGraphTop));
        if (last.empty()) skip.push_back(wxID_EXIT);
        EXPECT_THAT(testgui::IdleCommands(*frame, where, probe, {}, last, skip), IsEmpty());
        testgui::SetBoxAnswer(wxOK);
    }
};

TEST_F(EffectWalk, EveryEnabledCommandOfTheRealTimeModesHasAnEffect) {
    for (int mode : kModes) {
        if (mode == kModeImpulseResponse) continue;
        frame->SwitchMode(mode);
        ASSERT_EQ(frame->Mode(), mode);
        testgui::Pump(10);
        Walk(mode, ModeLayoutOf(mode)->name, {});
    }
}

TEST_F(EffectWalk, EveryEnabledCommandOfTheImpulseResponseModeHasAnEffect) {
    ASSERT_EQ(frame->Mode(), kModeImpulseResponse);
    Walk(kModeImpulseResponse, "impulse response, empty", {});
    menuwalk::LoadResponse(*this);
    Doc().overlay.clear();  // Set as overlay then has one to make
    frame->PirView()->nav.cursor = 400;
    Walk(kModeImpulseResponse, "impulse response loaded", {wxID_EXIT});
}

// File commands through the frame, as the menu and Ctrl+O / Ctrl+S send them.
struct FileCommands : MenuWalk {
    void TearDown() override {
        SetFileChooser({});
        MenuWalk::TearDown();
    }
    void Command(int number) {
        wxCommandEvent e(wxEVT_MENU, CommandId(number));
        frame->GetEventHandler()->ProcessEvent(e);
    }
    // The chooser answers with `path` and keeps what it was asked.
    void ChooseWith(std::optional<fs::path> path) {
        SetFileChooser([this, path](const FileChoice& c, wxWindow*) {
            asked.push_back(c);
            return path;
        });
    }
    std::vector<FileChoice> asked;
};

TEST_F(FileCommands, OpenSaveSaveAsAndNew) {
    menuwalk::LoadResponse(*this);
    const fs::path source = dir.Path() / "walk.pir";
    const float first = Doc().impulseResponse[300];
    ASSERT_NE(first, 0.0f);
    Command(sorv_id::kFileNew);
    EXPECT_EQ(Doc().impulseResponse[300], 0.0f);
    EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));

    // Open: the chooser with the .pir filter, then the file into the document.
    ChooseWith(source);
    Command(sorv_id::kFileOpen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].filterPattern, "*.pir");
    EXPECT_EQ(Doc().impulseResponse[300], first);
    EXPECT_EQ(Doc().GetTitle(), wxS("walk.pir"));

    // A refused file leaves the document as it was.
    const fs::path bad = dir.Path() / "bad.pir";
    std::ofstream(bad) << "not a response";
    ChooseWith(bad);
    testgui::RecordedBoxes().clear();
    Command(sorv_id::kFileOpen);
    EXPECT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(Doc().impulseResponse[300], first);
    EXPECT_EQ(Doc().GetTitle(), wxS("walk.pir"));

    // Save writes to the document's own path without asking.
    Doc().impulseResponse[300] = 0.25f;
    Doc().Modify(true);
    asked.clear();
    Command(sorv_id::kFileSave);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(Doc().IsModified());
    {
        PirParams base;
        PirFileContent content;
        ASSERT_EQ(PirReadFile(source, PirReadPurpose::kOpen, base, content), "");
        EXPECT_EQ(content.samples[300], 0.25f);
    }

    // Save As: a cancelled dialog changes nothing; a save that worked takes
    // the path and title.
    ChooseWith(std::nullopt);
    Command(sorv_id::kFileSaveAs);
    EXPECT_EQ(Doc().GetTitle(), wxS("walk.pir"));
    const fs::path copy = dir.Path() / "copy.pir";
    ChooseWith(copy);
    Command(sorv_id::kFileSaveAs);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(Doc().GetTitle(), wxS("copy.pir"));
    EXPECT_EQ(fs::path(Doc().GetFilename().utf8_string()), copy);
}

TEST_F(FileCommands, NewAsksToSaveChangesAndCancelKeepsTheDocument) {
    menuwalk::LoadResponse(*this);
    const float first = Doc().impulseResponse[300];
    Doc().Modify(true);
    testgui::RecordedBoxes().clear();
    testgui::SetBoxAnswer(wxCANCEL);
    Command(sorv_id::kFileNew);
    testgui::SetBoxAnswer(wxOK);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(testgui::RecordedBoxes()[0].text, "Save changes to walk.pir?");
    EXPECT_EQ(Doc().impulseResponse[300], first);
    EXPECT_TRUE(Doc().IsModified());

    // No: the changes go and the document is new.
    testgui::SetBoxAnswer(wxNO);
    Command(sorv_id::kFileNew);
    testgui::SetBoxAnswer(wxOK);
    EXPECT_EQ(Doc().impulseResponse[300], 0.0f);
    EXPECT_FALSE(Doc().IsModified());
}

// An imported response has no path: Save asks where to write it.
TEST_F(FileCommands, SaveWithoutAPathIsSaveAs) {
    asked.clear();
    const fs::path target = dir.Path() / "new.pir";
    ChooseWith(target);
    Command(sorv_id::kFileSave);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(Doc().GetTitle(), wxS("new.pir"));
}

}  // namespace
