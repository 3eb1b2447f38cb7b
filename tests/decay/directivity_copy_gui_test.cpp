// Copy of the directivity window's graph: through the Copy button and the
// caption dialog, at "Current screen size" without a footer it is the
// graph's client size; the file and caption lines make it 2h + 4 taller; a
// preset size gives the preset's rectangle.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "shell/ui/graph_fonts.h"
#include "tests/decay/directivity_window_support.h"

namespace {

using namespace dirwin;

// Three responses at -90, 0 and 90° with the 1 kHz band's results.
void SmallSet(CDirectivityData& d) {
    d.responseCount = 3;
    d.angles[0] = -90;
    d.angles[1] = 0;
    d.angles[2] = 90;
    d.responses.assign(3, std::vector<float>{0.0f});
    d.thirdOctaveCount = 1;
    d.bandFrequency[0] = 1000;
    d.bandPolar = {{-6, 0, -6}};
    d.bandQ[0] = 2;
    d.bandMinus6Angle[0] = 180;
    d.qValid = 1;
}

TEST_F(DirectivityWindow, CopyIsTheClientSizeOrTwoLinesTaller) {
    SmallSet(*SorvDirectivityDataGet());
    SorvDirectivityParamsGet()->drawMode = kDirPolarFull;
    OpenDirectivity(*frame, [&](CDlgDirectivityPlot& d) {
        EXPECT_EQ(d.graph.display.band, 0);
        const wxSize client = d.graph.GetClientSize();
        const wxBitmap copy = decaytest::CopyAtScreenSize(d);
        EXPECT_EQ(copy.GetSize(), client);
        // The copy holds the diagram, not only its background.
        ASSERT_TRUE(copy.IsOk());
        EXPECT_FALSE(OnlyBackground(copy.ConvertToImage(), d.graph.Background()));
        testgui::SavePng(copy, "directivity_copy");

        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(theGraphFonts.SmallFont(wxRect(client)));
        const int h = dc.GetTextExtent(wxS("12345678")).y;
        const wxBitmap both = d.graph.RenderCopy("front, 1 m", 0, true, wxDateTime::Now());
        EXPECT_EQ(both.GetWidth(), client.x);
        EXPECT_EQ(both.GetHeight(), client.y + 2 * h + 4);
        testgui::SavePng(both, "directivity_copy_footer");
        const wxBitmap preset = d.graph.RenderCopy("", 3, false, wxDateTime::Now());
        EXPECT_EQ(preset.GetSize(), wxSize(600, 400));
    });
}

}  // namespace
