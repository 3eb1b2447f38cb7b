/*
 * Drives the statistics dialog of a recorded history as a user would. A callback queued with
 * OnNextModal runs while ShowModal has the dialog up, edits or presses something and ends it; the
 * test then looks at the clipboard or at the history's note. The callback has to be queued before
 * ShowModal, which does not return until the dialog is ended. The dialog works on the history
 * handed to it, so the effect of OK shows directly in h.note.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

#include "meters/ui/spl_file_info_ui.h"
#include "meters/spl_history.h"
#include "tests/support/gui_harness.h"

namespace {

using testgui::Press;


// 120 blocks of 0.1 s give twelve 1 s entries, well inside the 30 s asked of Begin.
CSplHistory Recorded() {
    CSplHistory h;
    h.Begin('A', 'A', 30, 1.0, 0.1);
    for (int b = 0; b < 120; ++b) {
        h.AppendFast(60.0f + b % 5);
        if (b % 10 == 9) h.AppendSecond(70, 61, 62, 90, 0);
    }
    h.Finish();
    h.SetStatistics(70, 40, 71, 39, 72, 41, 99.5f);
    return h;
}

// Empty when the clipboard cannot be opened or holds no text; Close is called only after a
// successful Open.
std::string ClipboardText() {
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
        wxTheClipboard->Close();
    }
    return text;
}

TEST(SplFileInfo, ShowsTheStatisticsAndCopiesThem) {
    CSplHistory h = Recorded();
    h.note = "first note";
    CSplFileInfo dlg(nullptr, h);
    EXPECT_EQ(dlg.GetTitle(), wxS("SPL statistics and user info"));
    EXPECT_EQ(dlg.GetId(), 256);
    ASSERT_NE(dlg.FindWindow(1207), nullptr);
    ASSERT_NE(dlg.FindWindow(1206), nullptr);
    ASSERT_NE(dlg.FindWindow(1148), nullptr);
    EXPECT_EQ(dlg.Statistics()->GetFont().GetPointSize(), 9);
    std::string expected = h.StatisticsHead(CSplHistory::HeadForm::Dialog);
    wxString shown = dlg.Statistics()->GetValue();
    // The control returns bare line feeds while StatisticsHead ends its lines with CR LF, so the
    // shown text is converted before the comparison.
    shown.Replace(wxS("\n"), wxS("\r\n"));
    EXPECT_EQ(shown.utf8_string(), expected);
    EXPECT_EQ(dlg.Note()->GetValue(), wxS("first note"));
    testgui::OnNextModal([&](wxDialog& d) {
        testgui::SavePng(testgui::CaptureClient(&d), "spl_file_info");
        Press(d, CSplFileInfo::kIdCopy);
        d.EndModal(wxID_CANCEL);
    });
    dlg.ShowModal();
    EXPECT_EQ(ClipboardText(), expected);
}

TEST(SplFileInfo, OkStoresAnEditedNoteAndCancelDoesNot) {
    CSplHistory h = Recorded();
    {
        CSplFileInfo dlg(nullptr, h);
        EXPECT_EQ(dlg.Note()->GetValue(), wxS(""));
        testgui::OnNextModal([&](wxDialog& d) {
            dlg.Note()->SetValue(wxS("not kept"));
            // SetValue clears the control's modified flag. MarkDirty sets it again as typing
            // would, so here it is Cancel that keeps the note out.
            dlg.Note()->MarkDirty();
            d.EndModal(wxID_CANCEL);
        });
        dlg.ShowModal();
        EXPECT_EQ(h.note, "");
    }
    {
        CSplFileInfo dlg(nullptr, h);
        testgui::OnNextModal([&](wxDialog& d) {
            Press(d, wxID_OK);  // unmodified: the note stays as it is
        });
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
        EXPECT_EQ(h.note, "");
    }
    {
        CSplFileInfo dlg(nullptr, h);
        testgui::OnNextModal([&](wxDialog& d) {
            dlg.Note()->SetValue(wxS("Fan on, 3 m from the wall"));
            dlg.Note()->MarkDirty();
            Press(d, wxID_OK);
        });
        EXPECT_EQ(dlg.ShowModal(), wxID_OK);
        EXPECT_EQ(h.note, "Fan on, 3 m from the wall");
    }
    // The note survives a save and a read, and the dialog shows it again.
    testgui::TempDir dir;
    ASSERT_EQ(h.WriteFile(dir.Path() / "n.spl"), 1);
    CSplHistory r;
    ASSERT_EQ(r.ReadFile(dir.Path() / "n.spl"), 1);
    EXPECT_EQ(r.note, "Fan on, 3 m from the wall");
    CSplFileInfo again(nullptr, r);
    EXPECT_EQ(again.Note()->GetValue(), wxS("Fan on, 3 m from the wall"));
}

}  // namespace
