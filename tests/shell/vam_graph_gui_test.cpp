// The analyser's per-bin curves drawn from the few vertices of each pixel
// column against the same curves drawn through every bin: on spectra with
// one-bin peaks and notches the two pictures are equal, pixel for pixel, on
// both per-bin axes, with overlay and difference, thin and thick pens.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "shell/core/sorv_records.h"
#include "shell/ui/graph_style.h"
#include "shell/vam_graph.h"
#include "tests/support/gui_harness.h"

namespace {

// A noise floor near -110 dB with one-bin peaks (a bin is a fraction of a
// pixel column at these sizes), deep one-bin notches, and a rising slope.
void FillLevels(std::vector<float>& levels, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> floor(-4.0f, 4.0f);
    for (int i = 1; i < n / 2; ++i) levels[i] = -110.0f + floor(rng) + 20.0f * float(i) / float(n);
    for (int k = 0; k < 40; ++k) {
        const int bin = 1 + int(rng() % unsigned(n / 2 - 1));
        levels[bin] = k % 3 == 0 ? -190.0f : -10.0f - float(k % 7);
    }
}

struct Picture {
    wxImage curves;
    int curvePixels = 0;
};

struct VamCurvePixels : ::testing::Test {
    void SetUp() override {
        SorvGraphColorsSetDefaults();
        model.params.levelTop = 0;
        model.params.levelRange = 140;
        model.processedBlocks = 10;  // no automatic top between the two drawings
    }
    void Spectrum(int n, float rate, unsigned seed) {
        model.fftSize = n;
        model.sampleRate = rate;
        model.binWidth = rate / float(n);
        FillLevels(model.levels, n, seed);
    }
    void Overlay(int n, float rate, unsigned seed) {
        std::vector<float> power(std::size_t(n / 2), 1e-12f);
        std::mt19937 rng(seed);
        for (int k = 0; k < 30; ++k) power[1 + rng() % unsigned(n / 2 - 1)] = 1e-2f;
        overlay.SetFromPower(power.data(), n, rate, 1.0f);
        model.overlay = &overlay;
        model.ComputeOverlayLevels();
    }
    wxImage Draw(const wxSize& size, bool reduce, int difference) {
        wxBitmap bmp(size, 24);
        {
            wxMemoryDC dc(bmp);
            painter.reduceCurves = reduce;
            VamGraphInputs in;
            in.differenceFlag = difference;
            painter.Draw(dc, wxRect(wxPoint(0, 0), size), model, in);
        }
        return bmp.ConvertToImage();
    }

    VamModel model{VamViewParams{}, nullptr};
    CSpectrumOverlay overlay;
    VamGraphPainter painter;
};

TEST_F(VamCurvePixels, ReducedColumnsDrawTheSamePixelsAsEveryBin) {
    struct Case {
        const char* name;
        int axis;  // 0 linear, 1 logarithmic
        int n;
        float rate;
        wxSize size;
        int thick;
        bool withOverlay;
    };
    const Case cases[] = {
        {"lin_131072_48k", 0, 131072, 48000, {900, 560}, 0, false},
        {"log_131072_192k", 1, 131072, 192000, {900, 560}, 0, false},
        {"log_4096_48k", 1, 4096, 48000, {640, 400}, 0, false},
        {"lin_32768_thick", 0, 32768, 48000, {500, 300}, 1, false},
        {"log_131072_overlay_thick", 1, 131072, 48000, {1200, 800}, 1, true},
        {"lin_131072_overlay", 0, 131072, 48000, {900, 560}, 0, true},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painter.UseScheme(false, c.thick);
        model.params.freqAxisType = c.axis;
        model.params.freqLow = c.axis == 0 ? 0.0f : 10.0f;
        model.params.freqHigh = c.rate / 2;
        Spectrum(c.n, c.rate, ++seed);
        model.overlay = nullptr;
        if (c.withOverlay) Overlay(c.n, c.rate, ++seed);
        const int difference = c.withOverlay ? 1 : 0;
        const wxImage every = Draw(c.size, false, difference);
        const wxImage reduced = Draw(c.size, true, difference);
        EXPECT_EQ(painter.differenceDrawn, c.withOverlay);
        testgui::SavePng(wxBitmap(reduced), std::string("vam_columns_") + c.name);
        ASSERT_EQ(every.GetSize(), reduced.GetSize());
        const int bytes = every.GetWidth() * every.GetHeight() * 3;
        int differing = 0, curve = 0;
        const wxColour plot = ColorRefToWx(SorvGraphColorsGet()->plot1);
        for (int i = 0; i < bytes; i += 3) {
            const unsigned char* a = every.GetData() + i;
            const unsigned char* b = reduced.GetData() + i;
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differing;
            if (a[0] == plot.Red() && a[1] == plot.Green() && a[2] == plot.Blue()) ++curve;
        }
        EXPECT_EQ(differing, 0);
        if (differing != 0) testgui::SavePng(wxBitmap(every), std::string("vam_every_") + c.name);
        // The pictures hold a curve, peaks and all: not two empty plots.
        EXPECT_GT(curve, c.size.x / 2);
    }
}

}  // namespace
