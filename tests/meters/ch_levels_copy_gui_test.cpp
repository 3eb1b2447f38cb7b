// The two-channel graph's Copy: the footer names the visible overlays, each
// marked in the colour its left curve is drawn with (pen 2k mod 14, k counting
// the hidden overlays too), not in its own colour index; and the information
// dialog's Copy puts the statistics on the clipboard.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>

#include "tests/meters/ch_levels_window_fixture.h"

namespace {

using ChLevelsCopy = ChLevelsWindow;

int CountColour(const wxImage& img, const wxRect& r, ColorRef colour) {
    const wxColour c = ColorRefToWx(colour);
    int n = 0;
    for (int y = r.y; y < r.GetBottom() + 1; ++y)
        for (int x = r.x; x < r.GetRight() + 1; ++x)
            if (img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() && img.GetBlue(x, y) == c.Blue()) ++n;
    return n;
}

TEST_F(ChLevelsCopy, TheFootersOverlayMarksHaveTheCurvesColours) {
    Open([](CDlgChLevels& d) {
        auto& overlays = SorvThirdOct2ChOverlaysGet();
        for (int k = 0; k < 3; ++k) {
            for (int b = 0; b < 30; ++b) {
                d.record.leftLevels[b] = -20 - 10 * k;
                d.record.rightLevels[b] = -80;
            }
            d.record.filePath = "take" + std::to_string(k) + ".VL3";
            AddOverlayFromRecord(d.record);
        }
        overlays[0].visible = 0;
        overlays[1].visible = 0;
        ASSERT_EQ(overlays[2].colorIndex, 2);
        CThirdOct2ChView& g = d.graph;
        const ColorRef curve = g.Colors().OverlayColor(4);  // 2·2 mod 14
        const ColorRef index = g.Colors().OverlayColor(2);  // its own colour index
        ASSERT_NE(curve, index);
        const auto footer = g.FooterOverlays();
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_EQ(footer[0].name, "take2.VL3");
        EXPECT_EQ(footer[0].colour, ColorRefToWx(curve));

        const wxBitmap bmp = g.RenderCopy("two inputs", 0, true, wxDateTime(15, wxDateTime::Dec, 2026, 4, 5, 6));
        testgui::SavePng(bmp, "ch_levels_copy");
        const wxImage img = bmp.ConvertToImage();
        const wxRect plot = g.LastLayout().plot;
        // The plot holds the overlay's curve; the footer its mark (12 × 3) and
        // nothing of the colour index's.
        EXPECT_GT(CountColour(img, plot, curve), 100);
        const wxRect footerRows(0, g.GetClientSize().y, img.GetWidth(), img.GetHeight() - g.GetClientSize().y);
        ASSERT_GT(footerRows.height, 0);
        EXPECT_EQ(CountColour(img, footerRows, curve), 36);
        EXPECT_EQ(CountColour(img, footerRows, index), 0);
        // The current file's line carries the first curve's mark.
        EXPECT_EQ(CountColour(img, footerRows, g.Colors().plot1), 36);
    });
}

TEST_F(ChLevelsCopy, TheInformationsCopyTakesTheStatistics) {
    Open([](CDlgChLevels& d) {
        d.record.leftLevel = -6.5;
        d.record.weighting = 'Z';
        bool shown = false;
        testgui::OnNextModal([&](wxDialog& info) {
            shown = true;
            testgui::SavePng(testgui::CaptureClient(&info), "ch_levels_info");
            testgui::Press(info, CMeterInfoDlg::kIdCopy);
            info.EndModal(wxID_CANCEL);
        });
        wxCommandEvent e(wxEVT_MENU, CommandId(CDlgChLevels::kFileInfo));
        d.GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(shown);
        std::string text;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) text = data.GetText().utf8_string();
            wxTheClipboard->Close();
        }
        EXPECT_EQ(text, ChLevelsInfoText(d.record));
    });
}

}  // namespace
