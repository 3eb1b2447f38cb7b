// Tumo's main frame and document driven through their menus and bars under
// Xvfb: the command line's document, Open and Overlay > Load of refused files,
// File Info, the exports, the CSV format, RLC at the cursor, the start and stop
// spins, the stepped-sine start of a profile, the disabled items of features
// still to come, the missing user manual's message, and the placement kept
// across a restart.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "platform/profile.h"
#include "res/tumo/tumo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/file_chooser.h"
#include "tests/support/gui_harness.h"
#include "tests/support/dialog_hooks.h"
#include "tests/support/menu_walk.h"
#include "tests/tumo/tumo_frame_fixture.h"
#include "tumo/tumo_app.h"
#include "tumo/tumo_doc.h"
#include "tumo/tumo_exports.h"
#include "tumo/tumo_file.h"
#include "tumo/tumo_info_dlg.h"
#include "tumo/tumo_main_frame.h"
#include "tumo/tumo_records.h"
#include "tumo/tumo_view.h"

namespace fs = std::filesystem;
using namespace tumo_id;

namespace {

using tumotest::Curve;
using tumotest::ReadAll;
using TumoFrame = tumotest::TumoFrame;

TEST_F(TumoFrame, CommandLineDocumentNamesTheWindow) {
    const fs::path file = File("woofer.tum", TumEncode(Curve(12, 6), "note"));
    ASSERT_TRUE(Start(file.string()));
    EXPECT_EQ(frame->GetTitle(), wxS("woofer.tum - Tumo"));
    EXPECT_EQ(Doc().model.curve.count, 12);
    EXPECT_EQ(Doc().model.note, "note");
    testgui::SavePng(testgui::CaptureClient(frame), "tumo_main_frame");
}

TEST_F(TumoFrame, ARefusedCommandLineDocumentEndsStartUpWithItsMessage) {
    const fs::path file = File("bad.tum", "RIFF0000WAVE");
    EXPECT_FALSE(Start(file.string()));
    EXPECT_EQ(LastBox(), "This is not .tum file!");
}

TEST_F(TumoFrame, OpenOfAForeignFileKeepsTheDocument) {
    const fs::path good = File("good.tum", TumEncode(Curve(8, 4), "mine"));
    ASSERT_TRUE(Start(good.string()));
    chosen = File("song.wav", "RIFF0000WAVEfmt ");
    Menu(wxID_OPEN);
    EXPECT_EQ(LastBox(), "This is not .tum file!");
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("good.tum - Tumo"));
    EXPECT_EQ(Doc().model.curve.count, 8);
    EXPECT_EQ(Doc().model.note, "mine");
    EXPECT_EQ(Doc().GetFilename().utf8_string(), good.string());
    EXPECT_EQ(manager->GetFileHistory()->GetHistoryFile(0).utf8_string(), good.string());
    EXPECT_EQ(lastChoice.filterName, "Tumo Files (*.tum)");
    // Save writes the opened file, not the foreign one.
    Doc().Modify(true);
    Menu(wxID_SAVE);
    EXPECT_EQ(ReadAll(chosen.value()), "RIFF0000WAVEfmt ");
    std::string note;
    TumoCurve back;
    ASSERT_EQ(TumDecode(ReadAll(good), back, &note), "");
    EXPECT_EQ(back.count, 8);
}

TEST_F(TumoFrame, OverlaysFromTheMenu) {
    ASSERT_TRUE(Start());
    chosen = File("r_l.tum", TumEncode(Curve(10, 8), ""));
    Menu(CommandId(kOverlayLoad));
    EXPECT_EQ(Doc().model.overlay.count, 10);
    EXPECT_EQ(lastChoice.filterName, "Impedance Files (*.tum)");
    // A file of 577 points is refused and the overlay kept.
    std::string big = TumEncode(Curve(12, 1), "");
    big[12] = char(577 & 0xFF);
    big[13] = char(577 >> 8);
    chosen = File("big.tum", big);
    Menu(CommandId(kOverlayLoad));
    EXPECT_EQ(LastBox(), "This is not proper tum file!");
    EXPECT_EQ(Doc().model.overlay.count, 10);
    Menu(CommandId(kOverlayDelete));
    EXPECT_EQ(Doc().model.overlay.count, 0);
    Menu(CommandId(kOverlaySet));
    EXPECT_EQ(Doc().model.overlay.count, Doc().model.curve.count);
}

TEST_F(TumoFrame, FileInfoEditsTheNote) {
    const fs::path file = File("info.tum", TumEncode(Curve(5, 6), "old"));
    ASSERT_TRUE(Start(file.string()));
    std::string shown;
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<CTumInfo&>(d);
        testgui::Pump(100);
        testgui::SavePng(testgui::CaptureClient(&dlg), "tumo_file_info");
        shown = dynamic_cast<wxStaticText*>(dlg.FindWindow(kIdInfoText))->GetLabel().utf8_string();
        EXPECT_EQ(dlg.Note()->GetValue(), wxS("old"));
        dlg.Note()->SetValue(wxS("new note"));
        dlg.Note()->MarkDirty();
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kFileInfo));
    EXPECT_EQ(shown, TumoFileInfoText(Doc().model.curve, file.string()));
    EXPECT_EQ(Doc().model.note, "new note");
    EXPECT_TRUE(Doc().IsModified());
    // Unedited, OK leaves the document as it was.
    Doc().Modify(false);
    testgui::OnNextModal([](wxDialog& d) { testgui::Press(d, wxID_OK); });
    Menu(CommandId(kFileInfo));
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(TumoFrame, ExportsFromTheMenuAndTheCsvSeparator) {
    const fs::path file = File("drv.tum", TumEncode(Curve(7, 6), ""));
    ASSERT_TRUE(Start(file.string()));
    const TumoCurve& c = Doc().model.curve;
    struct Case {
        int command;
        const char* name;
        std::string expected;
    } cases[] = {{kExportTxt, "drv.txt", TumoExportTxt(c)},
                 {kExportZma, "drv.ZMA", TumoExportZma(c)},
                 {kExportCsv, "drv.csv", TumoExportCsv(c, '.')}};
    for (const Case& k : cases) {
        chosen = dir.Path() / k.name;
        Menu(CommandId(k.command));
        // Proposed beside the document.
        EXPECT_EQ(fs::path(lastChoice.proposedName), file.parent_path() / k.name);
        EXPECT_EQ(ReadAll(*chosen), k.expected) << k.name;
    }
    // Setup > CSV format: the comma, then the CSV export follows it.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CCSVformat&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("CSV decimal format"));
        dlg.Combo()->SetSelection(1);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kCsvFormat));
    EXPECT_EQ(TumoDecimalSep(), ',');
    Menu(CommandId(kExportCsv));
    EXPECT_EQ(ReadAll(*chosen), TumoExportCsv(c, ','));
    // A path that cannot be written: the message, and nothing written.
    chosen = dir.Path() / "missing" / "drv.ZMA";
    Menu(CommandId(kExportZma));
    EXPECT_EQ(LastBox(), "Cant create file");
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST_F(TumoFrame, ExportProposesTheDocumentsFolderEvenWhenItsNameHoldsTum) {
    fs::create_directories(dir.Path() / "my.tumo");
    const fs::path file = File("my.tumo/spk.tum", TumEncode(Curve(7, 6), ""));
    ASSERT_TRUE(Start(file.string()));
    chosen.reset();
    Menu(CommandId(kExportTxt));
    EXPECT_EQ(fs::path(lastChoice.proposedName), dir.Path() / "my.tumo" / "spk.txt");
}

TEST_F(TumoFrame, SaveAsThenReopenAndRlc) {
    ASSERT_TRUE(Start());
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Tumo"));
    Doc().model.curve = Curve(9, 10);
    Doc().model.curve.phase[4] = 45.0f;
    Doc().model.curve.frequency[4] = 1000.0f;
    Doc().model.curve.magnitude[4] = 10.0f;
    Doc().model.curve.frequency[5] = 1200.0f;
    Doc().model.curve.cursor = 4;
    chosen = dir.Path() / "saved.tum";
    Menu(wxID_SAVEAS);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("saved.tum - Tumo"));
    EXPECT_EQ(ReadAll(*chosen), Doc().model.Save());
    Menu(CommandId(kRlcAtCursor));
    EXPECT_NE(LastBox().find("L=1.1254 mH"), std::string::npos) << LastBox();
    // New clears the path: a later Save asks again instead of overwriting.
    Menu(wxID_NEW);
    EXPECT_EQ(Doc().PathName(), "");
    chosen.reset();
    Doc().Modify(true);
    const std::string before = ReadAll(dir.Path() / "saved.tum");
    Menu(wxID_SAVE);
    EXPECT_EQ(ReadAll(dir.Path() / "saved.tum"), before);
}

// Help > User manual without a manual says where it was looked for: the
// program's own folder and the two share folders beside it.
TEST_F(TumoFrame, UserManualMissingNamesEveryFolderSearched) {
    ASSERT_TRUE(Start());
    Menu(CommandId(kHelpManual));
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path root = bin.parent_path();
    EXPECT_EQ(LastBox(), "The user manual (tumo.html) was not found. It is looked for in:\n" + bin.string() + "\n" +
                             (root / "share" / "tumo").string() + "\n" + (root / "share" / "doc" / "tumo").string());
}

TEST_F(TumoFrame, StartAndStopSpinsRefuseCrossing) {
    profile->SetFloat("Settings", "LowCutOffHz", 9000.0f);
    profile->SetFloat("Settings", "HighCutOffHz", 10000.0f);
    ASSERT_TRUE(Start());
    auto* start = dynamic_cast<wxTextCtrl*>(frame->Bar(kBarTop)->FindWindow(kStartEdit));
    auto* stop = dynamic_cast<wxTextCtrl*>(frame->Bar(kBarTop)->FindWindow(kStopEdit));
    EXPECT_EQ(start->GetValue(), wxS("    9000"));
    auto spin = [&](int id, bool up) {
        wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        e.SetEventObject(frame->Bar(kBarTop)->FindWindow(id));
        frame->Bar(kBarTop)->FindWindow(id)->ProcessWindowEvent(e);
    };
    spin(kStartSpin, true);
    EXPECT_EQ(start->GetValue(), wxS("   10000"));
    spin(kStartSpin, true);  // 15000 would pass the stop frequency
    EXPECT_EQ(TumoMeasureSetupGet()->LowCutOffHz, 10000.0f);
    spin(kStopSpin, false);  // 9000 would fall below the start frequency
    EXPECT_EQ(stop->GetValue(), wxS("   10000"));
    spin(kStopSpin, true);
    spin(kStopSpin, true);
    EXPECT_EQ(stop->GetValue(), wxS("   20000"));
    spin(kStopSpin, true);  // 25000 is above 48000 / 2.2
    EXPECT_EQ(TumoMeasureSetupGet()->HighCutOffHz, 20000.0f);
    spin(kStartSpin, false);
    EXPECT_EQ(start->GetValue(), wxS("    9000"));
}

TEST_F(TumoFrame, GeneratorTypeFiveStartsInSteppedSineMode) {
    profile->SetInt("Settings", "GeneratorType", 5);
    profile->SetInt("Settings", "SteppedSineMode", 0);
    ASSERT_TRUE(Start());
    wxPanel* bar = frame->Bar(kBarTop);
    EXPECT_EQ(dynamic_cast<wxChoice*>(bar->FindWindow(kGenCombo))->GetStringSelection(), wxS("Stepped Sine"));
    EXPECT_FALSE(bar->FindWindow(kAvgCombo)->IsEnabled());
    EXPECT_FALSE(bar->FindWindow(kResetButton)->IsEnabled());
    EXPECT_EQ(TumoMeasureSetupGet()->SteppedSineMode, 1);
    // Back to pink noise from the combo.
    auto* gen = dynamic_cast<wxChoice*>(bar->FindWindow(kGenCombo));
    gen->SetSelection(0);
    wxCommandEvent e(wxEVT_CHOICE, kGenCombo);
    e.SetInt(0);
    e.SetEventObject(gen);
    gen->ProcessWindowEvent(e);
    EXPECT_TRUE(bar->FindWindow(kAvgCombo)->IsEnabled());
    EXPECT_EQ(TumoGenSetupGet()->GeneratorType, 4);
    EXPECT_EQ(TumoMeasureSetupGet()->SteppedSineMode, 0);
}

// The main window as the program makes it: every enabled menu item, toolbar
// button and accelerator reaches a handler.
TEST_F(TumoFrame, EveryEnabledCommandReachesAHandler) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(testgui::DeadCommands(*frame, "Tumo"), std::vector<std::string>{});
}

// Each enabled item of the main window, clicked, does something a user sees:
// a window or a message, a file or print dialog, a changed document, check
// mark, menu or picture. Exit comes last, with changes to save, and asks.
// Changes to save: File > New and Exit ask in the program's own box; Cancel
// keeps the curve and the window, No drops the changes.
TEST_F(TumoFrame, AModifiedDocumentAsksBeforeNewAndExit) {
    ASSERT_TRUE(Start(File("m.tum", TumEncode(Curve(6, 8), "")).string()));
    Doc().Modify(true);
    for (int id : {wxID_EXIT, wxID_NEW}) {
        testgui::RecordedBoxes().clear();
        testgui::SetBoxAnswer(wxCANCEL);
        Menu(id);
        testgui::Pump(5);
        EXPECT_EQ(LastBox(), "Save changes to m.tum?") << id;
        EXPECT_EQ(Doc().model.curve.count, 6) << id;
        EXPECT_TRUE(frame->IsShown()) << id;
    }
    testgui::SetBoxAnswer(wxNO);
    Menu(wxID_NEW);
    testgui::SetBoxAnswer(wxOK);
    EXPECT_EQ(Doc().GetTitle(), wxS("Untitled"));
    EXPECT_NE(Doc().model.curve.count, 6);
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(TumoFrame, EveryEnabledCommandHasAnEffect) {
    const fs::path file = File("walk.tum", TumEncode(Curve(12, 6), "walk"));
    ASSERT_TRUE(Start(file.string()));
    testgui::DialogHooks hooks;
    testgui::EffectProbe probe = hooks.ProbeOf(
        *frame, [this]() -> wxDocument* { return frame->Doc(); },
        [this]() -> wxWindow* {
            auto* v = dynamic_cast<CTumoView*>(manager->GetCurrentView());
            return v ? v->Canvas() : nullptr;
        },
        // The overlay the document holds beside its curve.
        [this] { return std::to_string(Doc().model.curve.count) + ":" + std::to_string(Doc().model.overlay.count); });
    // After New the curve is opened again, so the rest runs with one.
    probe.restore = [&] {
        if (Doc().GetTitle() == wxS("walk.tum")) return false;
        manager->CreateDocument(wxString::FromUTF8(file.string()), wxDOC_SILENT);
        testgui::Pump(5);
        return true;
    };
    // Start needs a sound card the walk does not have. The first recent file
    // is the open, unchanged document: reading it again shows nothing new.
    EXPECT_EQ(testgui::IdleCommands(*frame, "Tumo", probe, {}, {wxID_EXIT}, {CommandId(kRecordStart), wxID_FILE1}),
              std::vector<std::string>{});
    testgui::SetBoxAnswer(wxOK);
}

TEST_F(TumoFrame, PendingItemsAreDisabledAndTheBuiltOnesEnabled) {
    ASSERT_TRUE(Start());
    for (int c : TumoPendingCommands()) {
        if (!frame->GetMenuBar()->FindItem(CommandId(c))) continue;  // print direct has no item
        EXPECT_FALSE(Enabled(CommandId(c))) << c;
    }
    for (int c : {kFileInfo, kExportTxt, kExportZma, kExportCsv, kOverlaySet, kOverlayDelete, kOverlayLoad,
                  kRlcAtCursor, kCsvFormat, kPrintSetup, kGraphSetup, kFitGraph, kViewMagnitude,
                  kViewMagnitudePhase, kBwBackground, kThickPen, kCalibrate, kTspAddedMass, kTspClosedBox})
        EXPECT_TRUE(Enabled(CommandId(c))) << c;
    for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_SAVEAS), int(wxID_EXIT), CommandId(kHelpManual), int(wxID_ABOUT)})
        EXPECT_NE(frame->GetMenuBar()->FindItem(id), nullptr) << id;
    // The right-hand bar works on the graph.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->Bar(kBarRight)->FindWindow(kMaxSpin)->IsEnabled());
    EXPECT_TRUE(frame->Bar(kBarRight)->FindWindow(CommandId(kFitGraph))->IsEnabled());
}

// The Help menu shows no key, and F1 (which the toolkit gives a help item
// of its own) does nothing; the item opens the manual, which is not beside
// the test program: the message says so.
TEST_F(TumoFrame, HelpMenuShowsNoKeyAndF1DoesNothing) {
    ASSERT_TRUE(Start());
    // The keys a menu item shows are those the toolkit bound to it.
    using Closures = void* (*)(void*);
    using Length = unsigned (*)(void*);
    using Free = void (*)(void*);
    const auto closures = reinterpret_cast<Closures>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
    const auto length = reinterpret_cast<Length>(dlsym(RTLD_DEFAULT, "g_list_length"));
    const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_list_free"));
    ASSERT_TRUE(closures && length && release);
    wxMenuBar* bar = frame->GetMenuBar();
    const int helpMenu = bar->FindMenu(wxS("Help"));
    ASSERT_NE(helpMenu, wxNOT_FOUND);
    for (wxMenuItem* item : bar->GetMenu(helpMenu)->GetMenuItems()) {
        void* keys = closures(item->GetMenuItem());
        EXPECT_EQ(length(keys), 0u) << item->GetItemLabelText().utf8_string();
        release(keys);
    }
    auto* view = dynamic_cast<CTumoView*>(manager->GetCurrentView());
    ASSERT_NE(view, nullptr);
    testgui::RealKey(view->Canvas(), WXK_F1);
    testgui::Pump(100);
    EXPECT_TRUE(testgui::RecordedBoxes().empty());
    Menu(CommandId(kHelpManual));
    EXPECT_NE(LastBox().find("(tumo.html) was not found"), std::string::npos) << LastBox();
}

TEST_F(TumoFrame, PlacementIsKeptAcrossARestart) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->GetMinSize(), wxSize(470, 350));
    frame->SetSize(wxRect(40, 50, 700, 480));
    testgui::Pump(50);
    const wxRect before = frame->GetRect();
    Stop();
    ASSERT_TRUE(Start());
    testgui::Pump(50);
    EXPECT_EQ(frame->GetSize(), before.GetSize());
}

}  // namespace
