// Korvo's main frame and document driven through their menus and bars under
// Xvfb: the command line's document, Open and Overlay > Load of refused files,
// Save As, File Info, Scale level, LF box diffraction with undo, the exports
// and the CSV format, every document command's enable rule, the run bar, the
// disabled items of features still to come, and the placement kept across a
// restart.
#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filehistory.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_doc_dialogs.h"
#include "korvo/core/korvo_exports.h"
#include "res/korvo/korvo_ids.h"
#include "shell/ui/command_ids.h"
#include "shell/ui/csv_format_dlg.h"
#include "shell/ui/diffr_eq_dlg.h"
#include "tests/korvo/core/korvo_frame_fixture.h"
#include "tests/support/menu_walk.h"

namespace fs = std::filesystem;
using namespace korvo_id;

namespace {

using korvotest::HswOf;
using korvotest::ReadAll;
using KorvoFrame = korvotest::KorvoFrame;

TEST_F(KorvoFrame, CommandLineDocumentNamesTheWindowAndEntersTheRecentFiles) {
    const fs::path file = File("woofer.hsw", HswOf(12, 80, "note"));
    // Start takes the path as the command line would give it and reports whether start-up
    // succeeded.
    ASSERT_TRUE(Start(file.string()));
    EXPECT_EQ(frame->GetTitle(), wxS("woofer.hsw - Korvo"));
    EXPECT_EQ(Doc().model.current.count, 12);
    // The curve carries the bare file name, while the recent files list keeps the full path.
    EXPECT_EQ(Doc().model.current.GetFileName(), "woofer.hsw");
    EXPECT_EQ(Doc().model.note, "note");
    ASSERT_GE(manager->GetFileHistory()->GetCount(), 1u);
    EXPECT_EQ(manager->GetFileHistory()->GetHistoryFile(0).utf8_string(), file.string());
    EXPECT_EQ(frame->GetMinSize(), wxSize(450, 350));
    // Saves a picture of the window; nothing is compared with it here.
    testgui::SavePng(testgui::CaptureClient(frame), "korvo_main_frame");
}

TEST_F(KorvoFrame, ARefusedCommandLineDocumentEndsStartUpWithItsMessage) {
    const fs::path file = File("bad.hsw", "RIFF0000WAVE");
    // A document named on the command line that cannot be read ends the start, unlike a refused
    // Open in a running program, which leaves the window and its document in place.
    EXPECT_FALSE(Start(file.string()));
    EXPECT_EQ(LastBox(), kHswNotValid);
}

TEST_F(KorvoFrame, OpenOfAForeignFileKeepsTheDocument) {
    const fs::path good = File("good.hsw", HswOf(8, 70, "mine"));
    ASSERT_TRUE(Start(good.string()));
    // The path set here is the answer the file chooser gives to the next command, and lastChoice
    // records what the chooser was asked for.
    chosen = File("song.wav", "RIFF0000WAVEfmt ");
    Menu(wxID_OPEN);
    EXPECT_EQ(LastBox(), kHswNotValid);
    // Brings the title up to date before it is compared, so a wrongly changed document name could
    // not hide behind an old title.
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("good.hsw - Korvo"));
    EXPECT_EQ(Doc().model.current.count, 8);
    EXPECT_EQ(Doc().model.note, "mine");
    EXPECT_EQ(Doc().GetFilename().utf8_string(), good.string());
    // One entry, from the start: a refused file does not enter the recent files.
    EXPECT_EQ(manager->GetFileHistory()->GetCount(), 1u);
    EXPECT_EQ(lastChoice.filterName, "Korvo Files (*.hsw)");
    // Save writes the opened file, not the foreign one.
    Doc().Modify(true);
    // chosen still names the foreign file, so a Save that had taken over its path would overwrite
    // it. Both files are read back to see which one was written.
    Menu(wxID_SAVE);
    EXPECT_EQ(ReadAll(*chosen), "RIFF0000WAVEfmt ");
    EXPECT_EQ(ReadAll(good), HswEncode(Doc().model.current, "mine"));
    // A file of a newer version warns and is read.
    std::string newer = HswOf(5, 60);
    // 261 is 0x0105, and only its low byte differs in the header, at offset 4.
    newer[4] = char(261 & 0xFF);
    newer.erase(20, 12);  // 261 has the older header: d4 count only
    // One four-byte count of zero goes back where three were, which leaves the header 8 bytes
    // shorter than the current one.
    newer.insert(20, std::string(4, '\0'));
    chosen = File("newer.hsw", newer);
    // Cleared so that the count of 1 below means this Open showed exactly one message.
    testgui::RecordedBoxes().clear();
    Menu(wxID_OPEN);
    ASSERT_EQ(testgui::RecordedBoxes().size(), 1u);
    EXPECT_EQ(LastBox(), kHswNewer);
    EXPECT_EQ(Doc().model.current.count, 5);
}

TEST_F(KorvoFrame, SaveAsNamesTheCurveOnlyWhenTheSaveWorked) {
    ASSERT_TRUE(Start());
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("Untitled - Korvo"));
    std::string note;
    // Decoded straight into the model, past Open, so there is a curve to save but neither a curve
    // name nor a path. The note goes to a local string, so the document's own note stays empty.
    ASSERT_EQ(HswDecode(HswOf(9, 75), Doc().model.current, &note).error, "");
    // The folder does not exist, so the save must fail.
    chosen = dir.Path() / "missing" / "x.hsw";
    Menu(wxID_SAVEAS);
    EXPECT_EQ(LastBox(), "Cant create file");
    // The name is given after a successful write. Set earlier, it would leave the curve named
    // after a file that does not exist.
    EXPECT_EQ(Doc().model.current.GetFileName(), "");
    EXPECT_EQ(lastChoice.proposedName, "Untitled.hsw");
    chosen = dir.Path() / "saved.hsw";
    Menu(wxID_SAVEAS);
    frame->UpdateTitle();
    EXPECT_EQ(frame->GetTitle(), wxS("saved.hsw - Korvo"));
    EXPECT_EQ(Doc().model.current.GetFileName(), "saved.hsw");
    EXPECT_EQ(ReadAll(*chosen), HswEncode(Doc().model.current, ""));
    // New clears the path and the curve: a later Save asks instead of overwriting.
    Menu(wxID_NEW);
    EXPECT_EQ(Doc().PathName(), "");
    EXPECT_TRUE(Doc().model.current.IsEmpty());
    // No path chosen stands for a chooser that was cancelled.
    chosen.reset();
    // Marked as modified so that Save has a reason to write.
    Doc().Modify(true);
    const std::string before = ReadAll(dir.Path() / "saved.hsw");
    Menu(wxID_SAVE);
    // With the path cleared, the cancelled chooser ends the Save and the earlier file keeps its
    // bytes. Had the old path survived New, the empty curve would have replaced it.
    EXPECT_EQ(ReadAll(dir.Path() / "saved.hsw"), before);
}

TEST_F(KorvoFrame, AModifiedDocumentAsksBeforeNew) {
    ASSERT_TRUE(Start(File("m.hsw", HswOf(6, 80)).string()));
    // The cut is just a quick way to a modified document.
    Menu(CommandId(kCutAboveCursor));
    ASSERT_TRUE(Doc().IsModified());
    // Cancel must stop New altogether, so the curve is still there afterwards.
    testgui::SetBoxAnswer(wxCANCEL);
    Menu(wxID_NEW);
    EXPECT_EQ(LastBox(), "Save changes to m.hsw?");
    EXPECT_FALSE(Doc().model.current.IsEmpty());
    // No goes on with New and discards the cut without saving it.
    testgui::SetBoxAnswer(wxNO);
    Menu(wxID_NEW);
    // Puts the usual answer back for message boxes that follow.
    testgui::SetBoxAnswer(wxOK);
    EXPECT_TRUE(Doc().model.current.IsEmpty());
    // overlayWork serves as a spare record to decode into, which leaves the current curve out of
    // the check.
    EXPECT_EQ(HswDecode(ReadAll(dir.Path() / "m.hsw"), Doc().model.overlayWork, nullptr).error, "");
    EXPECT_EQ(Doc().model.overlayWork.count, 6);  // the file was not written
}

TEST_F(KorvoFrame, OverlaysFromTheMenu) {
    ASSERT_TRUE(Start(File("main.hsw", HswOf(10, 80)).string()));
    chosen = File("other.hsw", HswOf(6, 70));
    Menu(CommandId(kOverlayLoad));
    ASSERT_EQ(Doc().model.overlays.size(), 1u);
    EXPECT_EQ(Doc().model.overlays[0].GetFileName(), "other.hsw");
    EXPECT_EQ(lastChoice.filterName, "Korvo Files (*.hsw)");
    // Overlays are not part of the saved document, so loading one does not mark it as modified.
    EXPECT_FALSE(Doc().IsModified());
    // The first 70 bytes are enough to be recognised as the right kind of file but not to hold the
    // points, so the message is the one for damage and not the one for a foreign file.
    chosen = File("short.hsw", HswOf(6, 70).substr(0, 70));
    Menu(CommandId(kOverlayLoad));
    EXPECT_EQ(LastBox(), kHswDamaged);
    EXPECT_EQ(Doc().model.overlays.size(), 1u);
    // A path that was never created: the failure to open has its own message, apart from those
    // about content.
    chosen = dir.Path() / "gone.hsw";
    Menu(CommandId(kOverlayLoad));
    EXPECT_EQ(LastBox(), "Cant open file");
    Menu(CommandId(kOverlaySet));
    Menu(CommandId(kOverlaySet));
    EXPECT_EQ(Doc().model.overlays.size(), 3u);
    // Loaded and set overlays share one list and one run of colours: the loaded one has 0 and the
    // two set from the curve have 1 and 2.
    EXPECT_EQ(Doc().model.overlays[2].colorIndex, 2);
    Menu(CommandId(kOverlayDeleteLast));
    EXPECT_EQ(Doc().model.overlays.size(), 2u);
    Menu(CommandId(kOverlayDeleteAll));
    EXPECT_TRUE(Doc().model.overlays.empty());
}

TEST_F(KorvoFrame, FileInfoEditsTheNote) {
    const fs::path file = File("info.hsw", HswOf(5, 80, "old"));
    ASSERT_TRUE(Start(file.string()));
    std::string shown;
    // The handler has to be registered before the command, because Menu returns only after the
    // modal dialog has closed. The references it captures are therefore still valid when it runs.
    testgui::OnNextModal([&](wxDialog& d) {
        // A cast to a reference throws if another dialog opens, so the test cannot go on with the
        // wrong window.
        auto& dlg = dynamic_cast<CFileInfo&>(d);
        EXPECT_EQ(dlg.GetId(), kFileInfoDialog);
        shown = dynamic_cast<wxStaticText*>(dlg.FindWindow(kFileInfoSummary))->GetLabel().utf8_string();
        EXPECT_EQ(dlg.Note()->GetId(), kFileInfoNote);
        EXPECT_EQ(dlg.Note()->GetValue(), wxS("old"));
        dlg.Note()->SetValue(wxS("new note"));
        // SetValue marks the control as unmodified, so the edit has to be flagged by hand to count
        // as typing.
        dlg.Note()->MarkDirty();
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kFileInfo));
    // The dialog shows the summary for the full path, not for the bare file name.
    EXPECT_EQ(shown, KorvoFileInfoText(Doc().model.current, file.string()));
    EXPECT_EQ(Doc().model.note, "new note");
    EXPECT_TRUE(Doc().IsModified());
    // Unedited, OK leaves the document as it was.
    Doc().Modify(false);
    testgui::OnNextModal([](wxDialog& d) { testgui::Press(d, wxID_OK); });
    Menu(CommandId(kFileInfo));
    EXPECT_FALSE(Doc().IsModified());
    // The note goes into the file.
    Doc().Modify(true);
    Menu(wxID_SAVE);
    std::string note;
    // A fresh record, so the note is known to come from the file and not from the open document.
    auto back = std::make_unique<KorvoData>();
    ASSERT_EQ(HswDecode(ReadAll(file), *back, &note).error, "");
    EXPECT_EQ(note, "new note");
}

TEST_F(KorvoFrame, ScaleLevelRefusesOutOfRangeAndUndoRestores) {
    ASSERT_TRUE(Start(File("s.hsw", HswOf(6, 80)).string()));
    const float before = Doc().model.current.magnDb[0];
    bool stayedOpen = false;
    // One handler makes both attempts in the same dialog: first a value out of range, then a valid
    // one.
    testgui::OnNextModal([&](wxDialog& d) {
        auto& dlg = dynamic_cast<ScaleMagnDlg&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("Scale Magnitude Level"));
        dlg.Level()->SetValue(wxS("150"));
        testgui::Press(dlg, wxID_OK);
        // A refused OK leaves the dialog running, and that is what allows the second attempt.
        stayedOpen = dlg.IsModal();
        dlg.Level()->SetValue(wxS("-6.5"));
        dlg.AlsoDistortion()->SetValue(true);
        testgui::Press(dlg, wxID_OK);
    });
    // Answers the message about the range, which appears while the dialog is still open.
    testgui::SetBoxAnswer(wxOK);
    Menu(CommandId(kScaleLevel));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(LastBox(), "Please enter a number between -100 and 100.");
    EXPECT_FLOAT_EQ(Doc().model.current.magnDb[0], before - 6.5f);
    // The test curve's second harmonic starts at 80 - 40 = 40 dB and moves with the magnitude
    // because the distortion box was ticked, giving 33.5 dB.
    EXPECT_FLOAT_EQ(Doc().model.current.d2Db[0], 80.0f - 40.0f - 6.5f);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(Enabled(CommandId(kEditUndo)));
    Menu(CommandId(kEditUndo));
    // Exact here, where the scaled value needed a tolerance: undo brings back the stored curve and
    // adds nothing.
    EXPECT_EQ(Doc().model.current.magnDb[0], before);
    // The single entry is used up, so the command goes off again.
    EXPECT_FALSE(Enabled(CommandId(kEditUndo)));
}

TEST_F(KorvoFrame, BoxDiffractionWithKorvosLayoutIsUndone) {
    ASSERT_TRUE(Start(File("b.hsw", HswOf(6, 80)).string()));
    const float before = Doc().model.current.magnDb[0];
    // The dialog is reached through its control numbers, which are part of the layout being
    // tested. A changed number makes FindWindow return null.
    testgui::OnNextModal([](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 153);
        EXPECT_EQ(d.GetTitle(), wxS("LF Box Diffraction"));
        auto* form = dynamic_cast<wxChoice*>(d.FindWindow(1204));
        ASSERT_NE(form, nullptr);
        form->SetSelection(2);
        dynamic_cast<wxTextCtrl*>(d.FindWindow(1266))->SetValue(wxS("40"));
        dynamic_cast<wxTextCtrl*>(d.FindWindow(1099))->SetValue(wxS("60"));
        testgui::Press(d, wxID_OK);
    });
    Menu(CommandId(kBoxDiffraction));
    // The setup outlives the dialog, so the values entered can be read after it has closed.
    EXPECT_EQ(KorvoDiffrSetupGet()->boxForm, 2);
    // Ties control 1099 to the height: it got 60, while the other field got 40.
    EXPECT_EQ(KorvoDiffrSetupGet()->heightCm, 60.0f);
    EXPECT_LT(Doc().model.current.magnDb[0], before);
    EXPECT_TRUE(Doc().IsModified());
    Menu(CommandId(kEditUndo));
    EXPECT_EQ(Doc().model.current.magnDb[0], before);
}

TEST_F(KorvoFrame, ExportsFromTheMenuAndTheCsvSeparator) {
    ASSERT_TRUE(Start(File("drv.hsw", HswOf(7, 80)).string()));
    KorvoData& c = Doc().model.current;
    // Each row gives the command, the name and filter it must propose, and the exporter that
    // writes the same content directly.
    struct Case {
        int command;
        const char* name;
        const char* filter;
        // The two distortion exporters go in by name, so they have exactly this type. The other
        // three are wrapped in lambdas that adapt them to it.
        bool (*write)(KorvoData&, int, const fs::path&);
    } cases[] = {
        {kExportMagnPhaseTxt, "magn-ph.txt", "Txt Files (*.txt)",
         [](KorvoData& k, int u, const fs::path& p) { return KorvoExportMagnPhaseTxt(k, u, p); }},
        {kExportFrd, "mgph.frd", "FRD Text Files (*.frd)",
         [](KorvoData& k, int u, const fs::path& p) { return KorvoExportFrd(k, u, p); }},
        {kExportDistTxt, "swp-dist.txt", "Txt Files (*.txt)", KorvoExportDistTxt},
        {kExportMagnPhaseCsv, "magn-phase.csv", "CSV Files (*.csv)",
         [](KorvoData& k, int u, const fs::path& p) { return KorvoExportMagnPhaseCsv(k, u, p); }},
        {kExportDistCsv, "magn-dist.csv", "CSV Files (*.csv)", KorvoExportDistCsv},
    };
    for (const Case& k : cases) {
        chosen = dir.Path() / k.name;
        Menu(CommandId(k.command));
        EXPECT_EQ(lastChoice.proposedName, k.name);
        EXPECT_EQ(lastChoice.filterName, k.filter);
        // The expected file is written by calling the exporter with unit 0, so this test covers
        // the way from the menu to the file, and the content itself is covered by the exporters'
        // own tests.
        ASSERT_TRUE(k.write(c, 0, dir.Path() / "expected"));
        EXPECT_EQ(ReadAll(*chosen), ReadAll(dir.Path() / "expected")) << k.name;
    }
    // Setup > CSV format: the comma, then the CSV export follows it.
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CCSVformat&>(d);
        EXPECT_EQ(dlg.GetTitle(), wxS("CSV decimal format"));
        EXPECT_EQ(dlg.Combo()->GetId(), 1228);
        // Entry 1 of the list is the comma.
        dlg.Combo()->SetSelection(1);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kCsvFormat));
    EXPECT_EQ(KorvoDecimalSep(), ',');
    chosen = dir.Path() / "comma.csv";
    Menu(CommandId(kExportMagnPhaseCsv));
    // The first 26 characters reach into the third heading, far enough to show both semicolons.
    EXPECT_EQ(ReadAll(*chosen).substr(0, 26), "Freq(Hz);\t Magn(dB); \tPhas");
    // A path that cannot be written: the message, and nothing written.
    chosen = dir.Path() / "missing" / "x.frd";
    Menu(CommandId(kExportFrd));
    EXPECT_EQ(LastBox(), "Cant create file");
    // The failed export must not create the missing folder on its way.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST_F(KorvoFrame, EveryDocumentCommandFollowsItsEnableRule) {
    ASSERT_TRUE(Start());
    // These commands work on the points of the current curve, so they share one rule: off while
    // the curve is empty and off while measuring.
    const int needCurve[] = {kExportMagnPhaseTxt, kExportFrd,     kExportDistTxt, kExportMagnPhaseCsv,
                             kExportDistCsv,      kFileInfo,      kScaleLevel,    kBoxDiffraction,
                             kCutBelowCursor,     kCutAboveCursor};
    // An empty document.
    for (int c : needCurve) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    for (int c : {kOverlayDeleteAll, kOverlayDeleteLast, kEditUndo}) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    // These stay on without a curve. The smoothing items are off only for a curve already smoothed
    // or during a measurement.
    for (int c : {kOverlaySet, kOverlayLoad, kSmoothOctave1, kSmoothOctave2, kSmoothOctave3, kCsvFormat, kPrintSetup})
        EXPECT_TRUE(Enabled(CommandId(c))) << c;
    // A measured curve, an overlay and an edit.
    chosen = File("m.hsw", HswOf(9, 80));
    Menu(wxID_OPEN);
    Menu(CommandId(kOverlaySet));
    // Does two jobs: it makes the undo entry that turns Undo on, and it marks the curve as
    // smoothed for the check further down.
    Menu(CommandId(kSmoothOctave3));
    for (int c : needCurve) EXPECT_TRUE(Enabled(CommandId(c))) << c;
    for (int c : {kOverlayDeleteAll, kOverlayDeleteLast, kEditUndo}) EXPECT_TRUE(Enabled(CommandId(c))) << c;
    // Smoothed: no second smoothing.
    for (int c : {kSmoothOctave1, kSmoothOctave2, kSmoothOctave3}) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    // While a measurement runs, no document command and no file command.
    KorvoSetMeasuring(1);
    for (int c : needCurve) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    for (int c : {kOverlaySet, kOverlayLoad, kOverlayDeleteAll, kEditUndo}) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    for (int id : {wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS}) EXPECT_FALSE(Enabled(id)) << id;
    // The CSV format touches neither the curve nor a file, so it stays available.
    EXPECT_TRUE(Enabled(CommandId(kCsvFormat)));
    const int overlays = int(Doc().model.overlays.size());
    Menu(CommandId(kOverlaySet));  // the accelerator still arrives: nothing happens
    EXPECT_EQ(int(Doc().model.overlays.size()), overlays);
    // Must be switched off again, or the commands would stay disabled for whatever runs next.
    KorvoSetMeasuring(0);
    EXPECT_TRUE(Enabled(wxID_OPEN));
}

TEST_F(KorvoFrame, RunBarSpinsStepDelayAndAutoOverlay) {
    // The settings go into the profile before Start, since the run bar takes its first values from
    // there.
    profile->SetFloat("Settings", "KorvoStartFr", 9000.0f);
    profile->SetFloat("Settings", "KorvoStopFr", 10000.0f);
    ASSERT_TRUE(Start());
    wxPanel* bar = frame->Bar(kRunBar);
    auto* start = dynamic_cast<wxTextCtrl*>(bar->FindWindow(kStartEdit));
    auto* stop = dynamic_cast<wxTextCtrl*>(bar->FindWindow(kStopEdit));
    // The number is right-aligned in a field of eight characters, hence the leading blanks.
    EXPECT_EQ(start->GetValue(), wxS("    9000"));
    // Sends the event a click on one of the arrows would cause, straight to the spin button's
    // window.
    auto spin = [&](int id, bool up) {
        wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        e.SetEventObject(bar->FindWindow(id));
        bar->FindWindow(id)->ProcessWindowEvent(e);
    };
    // The step grows with the frequency: 9000 goes up by 1000 to 10000, and from there the next
    // step is 5000.
    spin(kStartSpin, true);
    EXPECT_EQ(start->GetValue(), wxS("   10000"));
    spin(kStartSpin, true);  // 15000 would pass the stop frequency
    EXPECT_EQ(KorvoRunSetupGet()->KorvoStartFr, 10000.0f);
    spin(kStopSpin, false);  // 9000 would fall below the start frequency
    // Start and stop may be equal, so 10000 stays; the refused step leaves both the field and the
    // setup as they were.
    EXPECT_EQ(stop->GetValue(), wxS("   10000"));
    // Two steps of 5000, by way of 15000.
    spin(kStopSpin, true);
    spin(kStopSpin, true);
    EXPECT_EQ(stop->GetValue(), wxS("   20000"));
    spin(kStopSpin, true);  // 25000 is above 48000 / 2.1
    // The limit is about 22857 Hz, so 20000 is the last step that fits.
    EXPECT_EQ(KorvoRunSetupGet()->KorvoStopFr, 20000.0f);

    // Step: index 3 is 36 per octave.
    auto* step = dynamic_cast<wxChoice*>(bar->FindWindow(kStepCombo));
    EXPECT_EQ(step->GetSelection(), 1);
    // SetSelection sends no event of its own, so the choice event is built by hand below.
    step->SetSelection(3);
    wxCommandEvent choice(wxEVT_CHOICE, kStepCombo);
    choice.SetInt(3);
    choice.SetEventObject(step);
    step->ProcessWindowEvent(choice);
    EXPECT_EQ(KorvoRunSetupGet()->KorvoResolution, 36);

    // The delay in milliseconds, read in the C locale whatever the desktop's.
    auto* delay = dynamic_cast<wxTextCtrl*>(bar->FindWindow(kDelayEdit));
    // Copied into a string because the next call to setlocale may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // This locale has a decimal comma. A reading that followed it would stop at the point and take
    // "1.5" as 1, for a delay of 0.001 s.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"))
        << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    // SetValue sends the text event at once, so the value is read while the German locale is still
    // active.
    delay->SetValue(wxS("1.5"));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_FLOAT_EQ(KorvoRunSetupGet()->KorvoIOdelay, 0.0015f);
    testgui::RecordedBoxes().clear();
    // A number with something after it is refused as a whole. The leading 1 is not taken, and the
    // last good delay stays.
    delay->SetValue(wxS("1a"));
    EXPECT_EQ(LastBox(), "Please enter valid floating point number");
    EXPECT_FLOAT_EQ(KorvoRunSetupGet()->KorvoIOdelay, 0.0015f);

    auto* autoOverlay = dynamic_cast<wxCheckBox*>(bar->FindWindow(kAutoOverlayCheck));
    // Sets the tick without an event, as with the choice above, so the event follows by hand.
    autoOverlay->SetValue(true);
    wxCommandEvent check(wxEVT_CHECKBOX, kAutoOverlayCheck);
    check.SetInt(1);
    check.SetEventObject(autoOverlay);
    autoOverlay->ProcessWindowEvent(check);
    EXPECT_EQ(KorvoRunSetupGet()->autoOverlay, 1);
}

// The main window as the program makes it: every enabled menu item, toolbar
// button and accelerator reaches a handler.
TEST_F(KorvoFrame, EveryEnabledCommandReachesAHandler) {
    // A curve, an overlay and an undo entry turn on the commands that depend on them, so that the
    // walk reaches those as well.
    ASSERT_TRUE(Start(File("walk.hsw", HswOf(9, 80)).string()));
    Menu(CommandId(kOverlaySet));
    Menu(CommandId(kSmoothOctave2));
    // Comparing with an empty list makes a failure print the commands that have no handler.
    EXPECT_EQ(testgui::DeadCommands(*frame, "Korvo"), std::vector<std::string>{});
}

// A program without the measuring and overlay windows (this test program
// registers none) keeps their items off rather than doing nothing.
TEST_F(KorvoFrame, ItemsOfWindowsNotInTheProgramAreDisabled) {
    // A curve is loaded so that its absence cannot be the reason these items are off.
    ASSERT_TRUE(Start(File("w.hsw", HswOf(9, 80)).string()));
    for (int c : {kManageOverlays, kPercentageDistortion, kLinearity, kDistortionVsAmplitude, kDisplacement})
        EXPECT_FALSE(Enabled(CommandId(c))) << c;
}

TEST_F(KorvoFrame, PendingItemsAreDisabled) {
    ASSERT_TRUE(Start());
    for (int c : KorvoPendingCommands()) EXPECT_FALSE(Enabled(CommandId(c))) << c;
    // Checks that the standard items exist in the menu, not whether they are enabled.
    for (int id : {wxID_NEW, wxID_OPEN, wxID_SAVEAS, wxID_EXIT, wxID_HELP, wxID_ABOUT})
        EXPECT_NE(frame->GetMenuBar()->FindItem(id), nullptr) << id;
    // The graph bar's spins work the view; Fit waits for a curve.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(frame->Bar(kGraphBar)->FindWindow(kTopSpin)->IsEnabled());
    // In contrast to the spin, this one needs points to fit the graph to, and the document is
    // empty.
    EXPECT_FALSE(Enabled(CommandId(kFitGraphTop)));
}

TEST_F(KorvoFrame, PlacementIsKeptAcrossARestart) {
    ASSERT_TRUE(Start());
    // Larger than the minimum of 450 by 350, so the size restored cannot be the minimum by chance.
    frame->SetSize(wxRect(40, 50, 700, 480));
    // Gives the resize time to arrive before the rectangle is read.
    testgui::Pump(50);
    const wxRect before = frame->GetRect();
    // The placement has to be saved while the window closes, for the next Start to find it.
    Stop();
    ASSERT_TRUE(Start());
    testgui::Pump(50);
    // Compares the size only; the position is left unchecked.
    EXPECT_EQ(frame->GetSize(), before.GetSize());
}

}  // namespace
