// Edit > Copy of Korvo's frequency-response view: the caption dialog, then
// the picture on the clipboard with its footer (the file line, the shown
// overlays' names, the caption) as many lines taller as the shared plan says.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "korvo/core/korvo_graph_ui.h"
#include "shell/ui/color_dlg.h"
#include "shell/ui/copy_options.h"
#include "shell/ui/graph_window.h"
#include "tests/korvo/measure/korvo_view_fixture.h"
#include "tests/support/copy_as_shown.h"

using namespace korvo_id;

namespace {

using korvotest::ClipboardBitmap;
using KorvoViewCopy = korvotest::KorvoViewFrame;

TEST_F(KorvoViewCopy, CaptionFileLineAndTwoOverlaysMakeThePlannedFooter) {
    Load(2);
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CUserInpStr&>(d);
        dlg.CaptionCtrl()->ChangeValue(wxS("two-way box, 1 m"));
        dlg.SizeCtrl()->SetSelection(2);
        dlg.AddCtrl()->SetValue(true);
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kEditCopy));
    EXPECT_EQ(KorvoClipOptionsGet()->sizePreset, 2);
    EXPECT_EQ(KorvoClipOptionsGet()->addFileNameAndDate, 1);
    const wxBitmap bmp = ClipboardBitmap();
    testgui::SavePng(bmp, "korvo_view_copy");

    // The plan of the footer for this size: file line, the overlays' line(s), caption.
    wxRect area;
    KorvoClipSizePreset(2, area);
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    dc.SetFont(KorvoFontSmall(area));
    const int w = dc.GetTextExtent(wxS("12345678")).x + 2;
    const wxSize label = dc.GetTextExtent(wxS("Overlay files: "));
    const std::vector<int> names = {dc.GetTextExtent(wxS("ovr0.hsw")).x, dc.GetTextExtent(wxS("ovr1.hsw")).x};
    const OverlayFooterPlan plan = PlanOverlayFooter(w, area.width - w, label.x, names, true, true);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(plan.lines, 3);
    EXPECT_EQ(bmp.GetWidth(), area.width);
    EXPECT_EQ(bmp.GetHeight(), area.height + plan.lines * label.y + 4);

    // The overlays' colour bars on their line, after each name.
    const wxImage img = bmp.ConvertToImage();
    const int y = area.height + 2 + plan.overlayLine * label.y + label.y / 2 + 1;
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(testgui::ColourNear(img, plan.entries[i].x + names[i] + 8, y, Overlay(int(i)), 1)) << i;

    // Without the file line and caption, and with the overlays hidden: no footer.
    for (KorvoData& o : Doc().model.overlays) o.SetShown(0);
    testgui::Pump(50);
    const int windowHeight = view->Canvas()->GetClientSize().y;
    const wxBitmap bare = view->RenderCopy("", 0, false, wxDateTime::Now());
    EXPECT_EQ(bare.GetHeight(), windowHeight);
    // The file line alone: one line of the window size's small font.
    const wxBitmap file = view->RenderCopy("", 0, true, wxDateTime::Now());
    wxMemoryDC window(probe);
    window.SetFont(KorvoFontSmall(wxRect(view->Canvas()->GetClientSize())));
    EXPECT_EQ(file.GetHeight(), bare.GetHeight() + FooterExtraHeight(1, window.GetTextExtent(wxS("Overlay files: ")).y));
    EXPECT_FALSE(view->Busy());
}

// Edit > Copy reaches another program: a PNG of the view's size, the picture
// the view renders for the copy.
TEST_F(KorvoViewCopy, IsReadByAnotherProgramAsAPngOfTheView) {
    Load();
    auto render = [&] { return view->RenderCopy("", 0, false, wxDateTime::Now()); };
    EXPECT_TRUE(testgui::CopyAsShownIsPasted([&] { Menu(CommandId(kEditCopy)); }, render,
                                             view->Canvas()->GetClientSize()));
}

// Edit > Colors and grid style and Use thick pen redraw the view in the new
// pens (read off the view's own painter, which no closing dialog can cover).
TEST_F(KorvoViewCopy, ColoursAndThickPenFromTheEditMenu) {
    Load();
    SetColorChooser([](wxWindow*, ColorRef& c) {
        c = 0x0000FF;  // red, 0x00BBGGRR
        return true;
    });
    testgui::OnNextModal([](wxDialog& d) {
        auto& dlg = dynamic_cast<CColorDlg&>(d);
        testgui::Click(dlg.SingleSwatch(2), wxPoint(3, 3));  // "Plot pen1"
        testgui::Press(dlg, wxID_OK);
    });
    Menu(CommandId(kColorsAndGrid));
    SetColorChooser({});
    EXPECT_EQ(KorvoColorsNormal()->words[KorvoColors::kPlot1], 0x0000FFu);
    auto rows = [&](const wxImage& img) {
        int n = 0;
        for (int y = Y(72) - 6; y <= Y(72) + 6; ++y)
            if (testgui::ColourNear(img, X(1000), y, *wxRED, 0)) ++n;
        return n;
    };
    const wxImage thin = view->RenderCopy("", 0, false, wxDateTime::Now()).ConvertToImage();
    EXPECT_EQ(rows(thin), 1);
    Menu(CommandId(kThickPen));
    EXPECT_EQ(KorvoThickPen(), 1);
    const wxBitmap thick = view->RenderCopy("", 0, false, wxDateTime::Now());
    testgui::SavePng(thick, "korvo_view_colors_thick");
    EXPECT_EQ(rows(thick.ConvertToImage()), 2);
}

}  // namespace
