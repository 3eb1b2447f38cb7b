// The impulse-response view drawn into bitmaps: cursor line, gate colouring,
// the overlay only at the document's rate, and hostile records and tiny views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "shell/pir_view.h"
#include "shell/core/sorv_records.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_doc.h"
#include "tests/support/gui_harness.h"

namespace {

struct PirViewTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(SorvBuffersAlloc(), 1);
        SorvGraphColorsSetDefaults();
        SorvIsBWBkgColorSet(0);
        SorvOnLoadCursorPosSet(0);
        doc = std::make_unique<CVamDoc>();
        doc->OnNewDocument();
        view = std::make_unique<CPirView>();
        view->SetDocument(doc.get());
    }
    void TearDown() override {
        // The document goes with its last view.
        doc->Modify(false);
        view.reset();
        (void)doc.release();
    }
    // A record at 48 kHz: a fast sine of amplitude 0.5 so that every column of
    // a zoomed-out trace holds a vertical stroke.
    void Fill(int count) {
        doc->params.sampleRate = 48000;
        doc->params.sampleRateKhz = 48.0f;
        doc->params.sampleCount = count;
        doc->params.contentKind = 1;
        for (int i = 0; i < count; ++i) doc->impulseResponse[std::size_t(i)] = 0.5f * float(std::sin(1.3 * i));
        view->LoadFromDocument();
    }
    wxImage Draw(int w, int h, const char* png = nullptr) {
        wxBitmap bmp(w, h, 24);
        {
            wxMemoryDC dc(bmp);
            view->clientRect = wxRect(0, 0, w, h);
            view->Draw(dc);
        }
        if (png) testgui::SavePng(bmp, png);
        return bmp.ConvertToImage();
    }
    static bool Is(const wxImage& img, int x, int y, ColorRef c) {
        const wxColour w = ColorRefToWx(c);
        return img.GetRed(x, y) == w.Red() && img.GetGreen(x, y) == w.Green() && img.GetBlue(x, y) == w.Blue();
    }
    // Count of pixels of the colour in a column of the plot.
    int InColumn(const wxImage& img, int x, ColorRef c) const {
        int n = 0;
        for (int y = view->plotRect.GetTop() + 1; y < view->plotRect.GetBottom(); ++y) n += Is(img, x, y, c);
        return n;
    }
    std::unique_ptr<CVamDoc> doc;
    std::unique_ptr<CPirView> view;
};

TEST_F(PirViewTest, CursorLineAndGateColouring) {
    Fill(32768);
    view->nav.cursor = 3000;
    view->nav.marker = 9000;
    Draw(900, 600);  // lays the plot out
    view->nav.ZoomAll();
    const wxImage img = Draw(900, 600, "pir_view_gate");
    const GraphColors& c = *SorvGraphColorsGet();
    const int L = view->plotRect.GetLeft();
    const int spp = view->nav.samplesPerPixel;
    ASSERT_GT(spp, 2);
    // The cursor line at ((cursor − first)/spp)·pps.
    const int xc = L + (3000 - view->nav.first) / spp;
    EXPECT_EQ(xc, L + view->nav.ColumnOf(3000));
    EXPECT_GT(InColumn(img, xc, c.cursor), view->plotRect.GetHeight() / 2);
    EXPECT_EQ(InColumn(img, xc + 3, c.cursor), 0);
    // Inside the gate the trace is plot1, outside plot3.
    const int inside = L + 6000 / spp, before = L + 1000 / spp, after = L + 20000 / spp;
    EXPECT_GT(InColumn(img, inside - 1, c.plot1), 10);
    EXPECT_EQ(InColumn(img, inside - 1, c.plot3), 0);
    EXPECT_GT(InColumn(img, before - 1, c.plot3), 10);
    EXPECT_EQ(InColumn(img, before - 1, c.plot1), 0);
    EXPECT_GT(InColumn(img, after - 1, c.plot3), 10);

    // Without a marker everything is plot1.
    view->nav.marker = -1;
    const wxImage plain = Draw(900, 600);
    EXPECT_GT(InColumn(plain, before - 1, c.plot1), 10);
    EXPECT_EQ(InColumn(plain, before - 1, c.plot3), 0);
}

TEST_F(PirViewTest, OverlayOnlyAtTheDocumentsRate) {
    Fill(32768);
    // A small main trace with one peak, so the larger overlay shows beside it.
    for (int i = 0; i < 32768; ++i) doc->impulseResponse[std::size_t(i)] *= 0.2f;
    doc->impulseResponse[100] = 0.5f;
    view->LoadFromDocument();
    doc->overlay.assign(32768, 0.0f);
    for (int i = 0; i < 32768; ++i) doc->overlay[std::size_t(i)] = 0.45f * float(std::cos(0.7 * i));
    doc->overlayParams = doc->params;
    Draw(900, 600);
    view->nav.ZoomAll();
    const ColorRef over = SorvGraphColorsGet()->OverlayColor(0);
    auto overlayPixels = [&](const wxImage& img) {
        int n = 0;
        for (int x = view->plotRect.GetLeft() + 10; x < view->plotRect.GetRight() - 10; x += 7) n += InColumn(img, x, over);
        return n;
    };
    EXPECT_GT(overlayPixels(Draw(900, 600, "pir_view_overlay")), 50);
    doc->overlayParams.sampleRate = 44100;
    EXPECT_EQ(overlayPixels(Draw(900, 600)), 0);
}

TEST_F(PirViewTest, HostileRecordsAndTinyViewsDraw) {
    Fill(4096);
    doc->impulseResponse[10] = std::numeric_limits<float>::quiet_NaN();
    doc->impulseResponse[20] = 1e30f;
    doc->impulseResponse[30] = -std::numeric_limits<float>::infinity();
    doc->impulseResponse[40] = -1e30f;
    view->LoadFromDocument();
    EXPECT_EQ(view->nav.peakIndex, 20);
    view->nav.cursor = 10;  // the read-out of a NaN sample
    view->nav.marker = 30;
    for (auto [w, h] : {std::pair{900, 600}, {1, 600}, {1, 1}, {40, 40}, {0, 0}, {600, 1}}) {
        if (w == 0) continue;
        for (int z = 0; z < 4; ++z) {
            Draw(w, h);
            view->nav.ZoomIn();
            view->nav.ZoomIn();
        }
        view->nav.ZoomAll();
    }
    // An all-zero record keeps a finite scale.
    Fill(1000);
    std::fill(doc->impulseResponse.begin(), doc->impulseResponse.begin() + 1000, 0.0f);
    view->LoadFromDocument();
    EXPECT_FLOAT_EQ(view->nav.peak, 1e-9f);
    Draw(300, 200);
    SUCCEED();
}

}  // namespace
