#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "shell/ui/peak_meter.h"
#include "tests/support/gui_harness.h"

TEST(PeakMeterWindow, PaintsBarsInTheirZoneColours) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("meter"), wxDefaultPosition, wxSize(400, 120));
    auto* panel = new wxPanel(frame);
    auto* meter = new CPeakMeter(panel, wxID_ANY, wxPoint(0, 0), wxSize(301, 40));
    frame->Show();
    const auto draw = [meter] {
        wxBitmap bmp(301, 40, 24);
        {
            wxMemoryDC dc(bmp);
            meter->Draw(dc, bmp.GetSize());
        }
        return bmp.ConvertToImage();
    };
    meter->SetRange(0, 90, 0);
    meter->SetLevels(0.0f, 2.0f);  // left empty, right full and red
    wxImage img = draw();
    testgui::SavePng(wxBitmap(img), "peak_meter");
    auto px = [&](int x, int y) { return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); };
    EXPECT_EQ(px(150, 5), "#C0C0C0");  // left bar empty: background
    EXPECT_EQ(px(150, 35), "#FF0000");     // right bar red
    meter->SetLevels(std::pow(10.0f, -0.3f), 0.01f);  // -6 dB green, -40 dB green
    img = draw();
    EXPECT_EQ(px(100, 5), "#00FF80");
    EXPECT_EQ(px(200, 35), "#C0C0C0");  // -40 dB ends at x = 300 * 50 / 90 = 166
    EXPECT_EQ(px(150, 35), "#00FF80");
    // The right peak mark stays at 0 dB.
    EXPECT_EQ(px(299, 35), "#FF0000");
    frame->Destroy();
    testgui::Pump();
}
