// The distortion-against-frequency window's copies: the window's picture
// (Ctrl+P), the graph with caption and file line (two lines and 4 pixels
// taller than the graph) and without them (the graph's size); and its
// accelerators walked.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_graph_ui.h"
#include "korvo/measure/dist_freq_dlg.h"
#include "shell/ui/copy_options.h"
#include "tests/korvo/measure/korvo_view_fixture.h"
#include "tests/support/menu_walk.h"

using namespace korvo_id;

namespace {

using korvotest::ClipboardBitmap;
using KorvoDistFreqCopy = korvotest::KorvoViewFrame;

// The accelerators of the window (table 156) for the menu walk.
const bool kWalkSource = [] {
    testgui::AddMenuSource([](wxWindow& w) {
        testgui::WindowCommands c;
        if (dynamic_cast<CDistDlg*>(&w))
            c.accelerators = {CommandId(kEditCopy), CommandId(kBwBackground), CommandId(kCopyWindow)};
        return c;
    });
    return true;
}();

// Answers the caption dialog that the next copy opens.
void AnswerCaption(const std::string& caption, bool addFile) {
    testgui::OnNextModal([caption, addFile](wxDialog& c) {
        auto& dlg = dynamic_cast<CUserInpStr&>(c);
        dlg.CaptionCtrl()->ChangeValue(wxString::FromUTF8(caption));
        dlg.SizeCtrl()->SetSelection(0);
        dlg.AddCtrl()->SetValue(addFile);
        testgui::Press(dlg, wxID_OK);
    });
}

TEST_F(KorvoDistFreqCopy, CaptionAndFileLineMakeTheCopyTwoLinesTaller) {
    Load(1);
    bool shown = false;
    testgui::OnNextModal([&](wxDialog& dd) {
        shown = true;
        auto& d = dynamic_cast<CDistDlg&>(dd);
        ASSERT_TRUE(d.HasGraph());
        const wxSize client = d.Graph().GetClientSize();
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(KorvoFontSmall(wxRect(client)));
        const int line = dc.GetTextExtent(wxS("12346")).y;
        dc.SelectObject(wxNullBitmap);

        // Ctrl+P: the window's picture.
        testgui::Pump(50);
        wxCommandEvent ctrlP(wxEVT_MENU, CommandId(kCopyWindow));
        d.ProcessWindowEvent(ctrlP);
        const wxBitmap window = ClipboardBitmap();
        testgui::SavePng(window, "korvo_dist_freq_window");
        EXPECT_EQ(window.GetSize(), d.GetClientSize());

        AnswerCaption("two-way box, 1 m", true);
        testgui::Press(d, CDistDlg::kCopy);
        const wxBitmap full = ClipboardBitmap();
        testgui::SavePng(full, "korvo_dist_freq_copy");
        EXPECT_EQ(full.GetWidth(), client.x);
        EXPECT_EQ(full.GetHeight(), client.y + 2 * line + 4);
        EXPECT_FALSE(d.Graph().IsDrawing());

        // Ctrl+C without caption or file line: the graph's own size.
        AnswerCaption("", false);
        wxCommandEvent ctrlC(wxEVT_MENU, CommandId(kEditCopy));
        d.ProcessWindowEvent(ctrlC);
        EXPECT_EQ(ClipboardBitmap().GetSize(), client);

        d.EndModal(wxID_OK);
    });
    Menu(CommandId(kPercentageDistortion));
    EXPECT_TRUE(shown);
}

// The window's buttons and its accelerators all reach their handlers.
TEST_F(KorvoDistFreqCopy, EveryCommandOfTheWindowReachesAHandler) {
    Load(1);
    int shown = 0;
    EXPECT_EQ(testgui::DeadCommandsInModals([&] { Menu(CommandId(kPercentageDistortion)); }, "DistDlg", &shown),
              std::vector<std::string>{});
    EXPECT_EQ(shown, 1);
}

}  // namespace
